/*
 * Builds and takes apart binary frames, with each multi-byte field going through the putU* and
 * readU* helpers so the byte order does not depend on the host. makeFrame puts a computed length
 * in front of a payload, and PayloadWriter collects such a payload by appending, so the order of
 * its calls fixes the offsets. parseFrame goes the other way and copies the payload out of the
 * view it was given.
 */
#include "peers/base/Frame.h"

#include <algorithm>
#include <ctime>

namespace peers {

Bytes Frame::bytes() const {
    Bytes out = makeHeader(length, command, time, sequence);
    out += payload;
    return out;
}

void putU32(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void putU16(Bytes& out, uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

uint32_t readU32(std::string_view bytes, size_t offset) {
    // Testing the offset first keeps the unsigned subtraction from wrapping to a huge size when
    // the offset lies past the end.
    if (offset > bytes.size() || bytes.size() - offset < 4) return 0;
    uint32_t v = 0;
    // Starts at the highest byte: 01 02 00 00 reads as 0x0201 = 513. The unsigned cast keeps bytes
    // of 0x80 and above from being sign-extended over the others.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return v;
}

uint16_t readU16(std::string_view bytes, size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 2) return 0;
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                 (static_cast<unsigned char>(bytes[offset + 1]) << 8));
}

Bytes makeHeader(uint32_t length, uint32_t command, uint32_t time, uint32_t sequence) {
    Bytes out;
    out.reserve(kHeaderSize);
    putU32(out, length);
    putU32(out, command);
    putU32(out, time);
    putU32(out, sequence);
    return out;
}

Bytes makeFrame(uint32_t command, std::string_view payload, uint32_t sequence, uint32_t time) {
    if (time == 0) time = static_cast<uint32_t>(::time(nullptr));
    Bytes out;
    out.reserve(kHeaderSize + payload.size());
    out = makeHeader(static_cast<uint32_t>(kHeaderSize + payload.size()), command, time, sequence);
    out.append(payload);
    return out;
}

PayloadWriter& PayloadWriter::u8(uint8_t v) {
    m_bytes.push_back(static_cast<char>(v));
    return *this;
}
PayloadWriter& PayloadWriter::u16(uint16_t v) {
    putU16(m_bytes, v);
    return *this;
}
PayloadWriter& PayloadWriter::u32(uint32_t v) {
    putU32(m_bytes, v);
    return *this;
}
PayloadWriter& PayloadWriter::text(std::string_view text, size_t width) {
    const size_t n = std::min(text.size(), width);
    m_bytes.append(text.substr(0, n));
    m_bytes.append(width - n, '\0');
    return *this;
}
PayloadWriter& PayloadWriter::bytes(std::string_view raw) {
    m_bytes.append(raw);
    return *this;
}
PayloadWriter& PayloadWriter::zeros(size_t count) {
    m_bytes.append(count, '\0');
    return *this;
}

bool parseFrame(std::string_view bytes, Frame& out) {
    if (bytes.size() < kHeaderSize) return false;
    const uint32_t length = readU32(bytes, 0);
    // The three tests run before `out` is touched, so a failed parse leaves it as it was; bytes
    // beyond `length` are ignored.
    if (length < kHeaderSize || length > kMaxFrameLength || bytes.size() < length) return false;
    out.length = length;
    out.command = readU32(bytes, 4);
    out.time = readU32(bytes, 8);
    out.sequence = readU32(bytes, 12);
    out.payload.assign(bytes.substr(kHeaderSize, length - kHeaderSize));
    return true;
}

std::string readText(std::string_view bytes, size_t offset, size_t width) {
    if (offset >= bytes.size()) return {};
    std::string_view field = bytes.substr(offset, width);
    const size_t nul = field.find('\0');
    // Without a NUL, find returns npos and substr keeps the whole field.
    return std::string(field.substr(0, nul));
}

}  // namespace peers
