#pragma once
// Sound fixtures made at test time.

#include <filesystem>
#include <string>

// A mono 16-bit WAVE of `seconds` of a 440 Hz tone at amplitude 12000.
std::string toneWave(double rate, double seconds);
// A one-second mono MP3 of that tone at 22050 Hz, made by the lame program with `options`
// (constant 32 kbit/s by default); empty on failure.
std::filesystem::path makeMp3(const std::string& options = "--cbr -b 32");
