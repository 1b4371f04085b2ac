#pragma once
// Field readers shared by the room client's handlers and requests. Every reader is bounded
// by the message length it is given.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct _xmlNode;

namespace roomsocket {

inline bool Fits(uint32_t nLength, size_t nOffset, size_t nSize) {
    return nOffset <= nLength && nSize <= nLength - nOffset;
}

inline int32_t ReadI32(const unsigned char* p, size_t nOffset) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[nOffset]) | static_cast<uint32_t>(p[nOffset + 1]) << 8 |
                                static_cast<uint32_t>(p[nOffset + 2]) << 16 |
                                static_cast<uint32_t>(p[nOffset + 3]) << 24);
}

inline int64_t ReadI64(const unsigned char* p, size_t nOffset) {
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(ReadI32(p, nOffset))) |
                                static_cast<uint64_t>(static_cast<uint32_t>(ReadI32(p, nOffset + 4))) << 32);
}

inline void WriteI32(unsigned char* p, size_t nOffset, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    p[nOffset] = static_cast<unsigned char>(u);
    p[nOffset + 1] = static_cast<unsigned char>(u >> 8);
    p[nOffset + 2] = static_cast<unsigned char>(u >> 16);
    p[nOffset + 3] = static_cast<unsigned char>(u >> 24);
}

// The text of a fixed field: up to its first zero byte, at most `width` bytes, never past the
// message end.
std::string FixedText(const unsigned char* p, uint32_t nLength, size_t nOffset, size_t nWidth);

// Decimal value: optional blanks and sign, then the leading digits; 0 without digits. Values
// beyond 32 bits keep their low 32 bits, as the platform's conversion does.
int ToInt(std::string_view text);

// Base64 of GBK to UTF-8: decoded (up to the first zero byte), converted from GBK, else
// character by character from GB2312, else empty.
std::string DecodeGbkBase64(std::string_view text);
// GBK bytes to UTF-8; on a failure what converted before it.
std::string GbkToUtf8(std::string_view bytes);
// UTF-8 to GBK; on a failure the tolerant per-character conversion.
std::string Utf8ToGbk(std::string_view text);

// The first `nMax` bytes of a UTF-8 text, cut back to a character boundary.
std::string CutUtf8(std::string_view text, size_t nMax);

// The first `nMax` bytes of a GBK text, cut back to a character boundary.
std::string CutGbk(std::string_view bytes, size_t nMax);

// Text of the first child element of that name, or empty.
std::string ChildText(const _xmlNode* pNode, const char* szName);

// Escapes &, < and > of a value that goes into an XML record.
std::string EscapeXml(std::string_view text);

// Copies a text into a fixed field of `width` bytes; at most `width` bytes, zero-filled.
void PutText(unsigned char* p, size_t nOffset, size_t nWidth, std::string_view text);

}  // namespace roomsocket
