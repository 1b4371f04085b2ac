#pragma once
// RIFF/WAVE files of linear PCM: the recorder's container, the file capture source's input
// and one of the players' formats.

#include "platform/media/AudioFormat.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::media {

class WaveFile {
public:
    struct Info {
        AudioFormat format;
        size_t dataOffset = 0;  // where the samples start
        size_t dataSize = 0;    // bytes of samples (clamped to what the bytes hold)
    };

    // Reads the header of a PCM WAVE held in `bytes` (8- or 16-bit, 1 or 2 channels).
    static std::optional<Info> parse(std::string_view bytes);
    static std::optional<Info> readHeader(const std::filesystem::path& path);

    // A 44-byte header for `dataSize` bytes of `format`.
    static std::string header(const AudioFormat& format, uint32_t dataSize);

    // Writes a file as samples arrive: open() writes a header for 0 bytes, finish() fixes
    // the sizes.
    WaveFile() = default;
    ~WaveFile();
    WaveFile(const WaveFile&) = delete;
    WaveFile& operator=(const WaveFile&) = delete;
    bool open(const std::filesystem::path& path, const AudioFormat& format);
    bool append(const uint8_t* data, size_t size);
    bool finish();
    bool isOpen() const { return m_file != nullptr; }
    uint64_t dataBytes() const { return m_dataBytes; }

private:
    std::FILE* m_file = nullptr;
    AudioFormat m_format;
    uint64_t m_dataBytes = 0;
    bool m_failed = false;
};

}  // namespace platform::media
