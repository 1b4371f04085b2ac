#pragma once
// Sound fixtures made at test time.

#include <filesystem>
#include <string>

// A mono 16-bit WAVE of `seconds` of a 440 Hz tone at amplitude 12000.
std::string toneWave(double rate, double seconds);
// A one-second mono MP3 of that tone at 22050 Hz, made by the lame program; empty on failure.
std::filesystem::path makeMp3();
