#pragma once
// Short sounds played once, fire and forget (the phone's system sounds). A sound is
// registered from a file and played by its id; each play runs to its end on its own.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::media {

class AudioPlayer;

class SystemSound {
public:
    using SoundId = uint32_t;  // 0 is never a valid id

    // Registers the sound in `path` (MP3 or WAVE); 0 when it cannot be read or decoded.
    static SoundId create(const std::filesystem::path& path);
    // Plays the sound once; false for an unknown id or without a sound device.
    static bool play(SoundId id);
    static void dispose(SoundId id);
    // Sounds still playing (tests).
    static size_t playingCount();

private:
    struct Registry;
    static Registry& registry();
};

}  // namespace platform::media
