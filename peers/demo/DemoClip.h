#pragma once
// The host's media of the demo service, made at start-up with the ffmpeg and lame tools: a
// 320×240 test pattern in H.264 (baseline, a key frame every second) and a 440 Hz tone in
// MP3, cut into the units the media server relays.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace peers::demo {

struct DemoClip {
    using Bytes = std::vector<uint8_t>;

    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;
    static constexpr int kFrameRate = 25;
    static constexpr uint32_t kSampleRate = 32000;
    static constexpr uint32_t kAudioUnitMs = 72;  // two MP3 frames of 1,152 samples

    std::vector<Bytes> video;  // one transport unit per picture
    std::vector<Bytes> audio;  // two MP3 frames per unit

    // Whether both tools can be run.
    static bool toolsPresent();
    // Makes `seconds` of media in `dir`; false with the reason when a tool failed.
    bool make(const std::filesystem::path& dir, int seconds, std::string& error);
};

}  // namespace peers::demo
