/*
 * Makes sound fixtures at test time: a sine tone becomes 16-bit samples behind a WAVE header, and
 * the written file is then handed to the external lame program. Both files have fixed names in the
 * temporary directory.
 */
#include "platform/media/MediaTestFiles.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/media/WaveFile.h"

#include <cmath>
#include <cstdlib>

#ifndef LAME_EXECUTABLE
#define LAME_EXECUTABLE "lame"
#endif

using namespace platform;
using namespace platform::media;

// A WAVE of `seconds` of a 440 Hz tone.
std::string toneWave(double rate, double seconds) {
    const auto frames = static_cast<uint32_t>(rate * seconds);
    std::string data;
    for (uint32_t i = 0; i < frames; ++i) {
        const auto v = static_cast<int16_t>(std::lround(std::sin(2 * M_PI * 440 * i / rate) * 12000));
        // Low byte first, as WAVE data requires.
        data.push_back(static_cast<char>(v & 0xff));
        data.push_back(static_cast<char>((v >> 8) & 0xff));
    }
    // Two bytes a frame: 22050 Hz for one second gives 44100 data bytes.
    return WaveFile::header(AudioFormat::pcm16(rate, 1), frames * 2) + data;
}

// An MP3 of one second made by the lame program from a WAVE we write.
std::filesystem::path makeMp3(const std::string& options) {
    const auto wav = paths::temporary() / "tone.wav";
    const auto mp3 = paths::temporary() / "tone.mp3";
    if (!writeFileAtomically(wav, toneWave(22050, 1.0))) return {};
    const std::string cmd = std::string("\"") + LAME_EXECUTABLE + "\" --quiet -m m " + options + " \"" + wav.string() +
                            "\" \"" + mp3.string() + "\"";
    // A nonzero status, as when lame cannot be run, becomes the empty path.
    if (std::system(cmd.c_str()) != 0) return {};
    return mp3;
}
