#pragma once
// The framing of the chat servers: every message starts with a 16-byte little-endian
// header (total length including the header, command ID, time, sequence) followed by the
// payload. Helpers to build and read frames byte for byte.

#include <cstdint>
#include <string>
#include <string_view>

namespace peers {

// Bytes travel as std::string (any byte value, embedded NULs allowed).
using Bytes = std::string;

inline constexpr size_t kHeaderSize = 16;
inline constexpr uint32_t kMaxFrameLength = 0xA00000;  // 10,485,760 bytes

struct Frame {
    uint32_t length = 0;  // as written in the header
    uint32_t command = 0;
    uint32_t time = 0;
    uint32_t sequence = 0;
    Bytes payload;    // the bytes after the header
    int client = -1;  // index of the connection it came from (TcpPeer), in accept order

    // The whole frame as it travelled.
    Bytes bytes() const;
};

// Little-endian field access.
void putU32(Bytes& out, uint32_t value);
void putU16(Bytes& out, uint16_t value);
uint32_t readU32(std::string_view bytes, size_t offset);  // 0 when out of range
uint16_t readU16(std::string_view bytes, size_t offset);  // 0 when out of range

// 16 header bytes with exactly these fields.
Bytes makeHeader(uint32_t length, uint32_t command, uint32_t time, uint32_t sequence);
// A complete frame: header with the right total length, then the payload. `time` 0 means
// "now" in seconds since 1970.
Bytes makeFrame(uint32_t command, std::string_view payload = {}, uint32_t sequence = 0, uint32_t time = 0);

// Builds a payload of fixed fields at fixed offsets.
class PayloadWriter {
public:
    PayloadWriter& u8(uint8_t v);
    PayloadWriter& u16(uint16_t v);
    PayloadWriter& u32(uint32_t v);
    PayloadWriter& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    // `text` cut or NUL-padded to exactly `width` bytes.
    PayloadWriter& text(std::string_view text, size_t width);
    PayloadWriter& bytes(std::string_view raw);
    PayloadWriter& zeros(size_t count);

    size_t size() const { return m_bytes.size(); }
    const Bytes& payload() const { return m_bytes; }
    Bytes frame(uint32_t command, uint32_t sequence = 0, uint32_t time = 0) const {
        return makeFrame(command, m_bytes, sequence, time);
    }

private:
    Bytes m_bytes;
};

// Parses one frame from the start of `bytes` (header and full payload must be present).
// Returns false when fewer bytes are present or the length is outside 16..kMaxFrameLength.
bool parseFrame(std::string_view bytes, Frame& out);

// The NUL-terminated text of a fixed-width field at `offset` (stops at the first NUL or at
// the field's end; empty when out of range).
std::string readText(std::string_view bytes, size_t offset, size_t width);

}  // namespace peers
