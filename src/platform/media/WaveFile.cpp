/*
 * Parses PCM WAVE bytes into a format and a sample range, and writes such files incrementally.
 * Reading walks the chunks until the samples are found. Writing goes open(), append() as often as
 * needed, then finish(), which rewrites the header in place once the length is known; until then
 * the header on disk describes 0 bytes. A failed write is remembered, so later appends are refused
 * and finish() reports false.
 */
#include "platform/media/WaveFile.h"

#include "platform/foundation/Files.h"

#include <cstring>

namespace platform::media {

namespace {
// Little-endian whatever the host: bytes 44 AC 00 00 give 44100. Reading through uint8_t keeps
// bytes from 0x80 up from turning negative, and the top byte is widened to unsigned before it is
// shifted into bit 31.
uint32_t le32(const char* p) {
    const auto* u = reinterpret_cast<const uint8_t*>(p);
    return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<uint32_t>(u[3]) << 24);
}
uint16_t le16(const char* p) {
    const auto* u = reinterpret_cast<const uint8_t*>(p);
    return static_cast<uint16_t>(u[0] | (u[1] << 8));
}
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>(v >> 8));
}
}  // namespace

std::optional<WaveFile::Info> WaveFile::parse(std::string_view bytes) {
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") return std::nullopt;
    Info info;
    bool haveFormat = false;
    size_t pos = 12;
    // Each chunk is a 4-byte id, a 4-byte size and a body; ids other than the two handled here are
    // stepped over.
    while (pos + 8 <= bytes.size()) {
        const std::string_view id = bytes.substr(pos, 4);
        const uint64_t size = le32(bytes.data() + pos + 4);
        const size_t body = pos + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > bytes.size()) return std::nullopt;
            const uint16_t tag = le16(bytes.data() + body);
            const uint16_t channels = le16(bytes.data() + body + 2);
            const uint32_t rate = le32(bytes.data() + body + 4);
            const uint16_t bits = le16(bytes.data() + body + 14);
            if ((tag != 1 && tag != 0xFFFE) || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) ||
                rate < 1000 || rate > 384000) {
                return std::nullopt;
            }
            info.format = AudioFormat{static_cast<double>(rate), channels, bits, AudioFormat::kSignedIntegerPacked};
            haveFormat = true;
        } else if (id == "data") {
            // The frame length comes from the format chunk, so samples that precede it cannot be
            // measured.
            if (!haveFormat) return std::nullopt;
            info.dataOffset = body;
            // A declared size beyond the end of the bytes is cut to what is there, then to whole
            // frames: with 4-byte frames, 1002 bytes become 1000.
            info.dataSize = static_cast<size_t>(std::min<uint64_t>(size, bytes.size() - body));
            const size_t frame = static_cast<size_t>(info.format.bytesPerFrame());
            info.dataSize -= info.dataSize % frame;
            return info;
        }
        // Bodies are padded to an even length that the size field leaves out: a size of 5 advances
        // 6 bytes.
        pos = body + static_cast<size_t>(size) + (size & 1);
        if (pos < body) break;  // overflow
    }
    return std::nullopt;
}

std::optional<WaveFile::Info> WaveFile::readHeader(const std::filesystem::path& path) {
    auto bytes = readFile(path);
    if (!bytes) return std::nullopt;
    return parse(*bytes);
}

std::string WaveFile::header(const AudioFormat& format, uint32_t dataSize) {
    std::string h;
    h.reserve(44);
    h += "RIFF";
    // The RIFF size counts what follows it: 4 for "WAVE", 24 for the format chunk and 8 for the
    // data chunk's header, so 1000 sample bytes give 1036.
    put32(h, 36 + dataSize);
    h += "WAVEfmt ";
    put32(h, 16);
    put16(h, 1);
    put16(h, static_cast<uint16_t>(format.channels));
    put32(h, static_cast<uint32_t>(format.sampleRate));
    put32(h, static_cast<uint32_t>(format.sampleRate) * static_cast<uint32_t>(format.bytesPerFrame()));
    put16(h, static_cast<uint16_t>(format.bytesPerFrame()));
    put16(h, static_cast<uint16_t>(format.bitsPerChannel));
    h += "data";
    put32(h, dataSize);
    return h;
}

WaveFile::~WaveFile() { finish(); }

bool WaveFile::open(const std::filesystem::path& path, const AudioFormat& format) {
    // Reusing the object completes and closes the previous file first.
    finish();
    m_file = std::fopen(path.c_str(), "wb");
    if (m_file == nullptr) return false;
    m_format = format;
    m_dataBytes = 0;
    m_failed = false;
    const std::string h = header(format, 0);
    m_failed = std::fwrite(h.data(), 1, h.size(), m_file) != h.size();
    return !m_failed;
}

bool WaveFile::append(const uint8_t* data, size_t size) {
    if (m_file == nullptr || m_failed) return false;
    if (std::fwrite(data, 1, size, m_file) != size) {
        m_failed = true;
        return false;
    }
    m_dataBytes += size;
    return true;
}

bool WaveFile::finish() {
    if (m_file == nullptr) return false;
    bool ok = !m_failed;
    // Sizes are 32-bit: a longer recording keeps its first 4 GB described.
    const uint32_t size = static_cast<uint32_t>(std::min<uint64_t>(m_dataBytes, 0xFFFFFFFFu - 36));
    const std::string h = header(m_format, size);
    ok = ok && std::fseek(m_file, 0, SEEK_SET) == 0 && std::fwrite(h.data(), 1, h.size(), m_file) == h.size();
    // fclose comes first in the expression so the file is closed even after an earlier failure.
    ok = std::fclose(m_file) == 0 && ok;
    m_file = nullptr;
    return ok;
}

}  // namespace platform::media
