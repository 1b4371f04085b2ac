#pragma once
// Converts a recorded WAVE file (16-bit linear PCM, mono or stereo, as the recorder writes
// it) into an MP3 file with LAME at the recording's own rate and channel count. The sound
// data is found from the file's chunks; the file is streamed through fixed buffers.

#include <filesystem>
#include <string>

namespace mp3encoder {

// False with `error` set (and no MP3 file left behind) when the input cannot be read, is not
// 16-bit PCM, the output cannot be written or LAME fails.
bool waveToMp3(const std::filesystem::path& wave, const std::filesystem::path& mp3, std::string* error = nullptr);

}  // namespace mp3encoder
