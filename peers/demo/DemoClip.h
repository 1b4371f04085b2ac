#pragma once
// The host's media of the demo service, made at start-up with the ffmpeg and lame tools: a
// 320×240 test pattern in H.264 (baseline, a key frame every second) and a 440 Hz tone in
// MP3, cut into the units the media server relays; and the service's other sounds, whole MP3
// files its web server serves (DemoSounds).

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

// The MP3 files of the web server, synthesised: a voice post of a past debate (a warbling
// voice-like tone of kVoiceSeconds), and a game's sound effect (a two-note chime) and its
// background music (a looping tune of eight notes).
struct DemoSounds {
    static constexpr int kVoiceSeconds = 3;

    std::string voice, effect, music;

    // Makes the three files in `dir`; false with the reason when a tool failed.
    bool make(const std::filesystem::path& dir, std::string& error);
};

}  // namespace peers::demo
