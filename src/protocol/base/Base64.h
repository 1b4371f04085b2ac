#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" fill, no line breaks) for the texts that travel
// inside the XML records.

#include <cstddef>
#include <string>
#include <string_view>

// Encodes into an area of nOutSize bytes (not zero-terminated); writes only whole groups of
// four that fit and returns the number of characters written. An area of
// Base64EncodedLength(nLength) bytes takes the whole encoding.
int Base64Encode(const unsigned char* pIn, size_t nLength, char* pOut, size_t nOutSize);
// Decodes into an area of nOutSize bytes (not zero-terminated) and returns the number of
// bytes written; characters outside the alphabet ("=", blanks, bytes from 0x80) are skipped,
// a single character left at the end gives nothing. At most three quarters of the input.
int Base64Decode(const char* pIn, size_t nLength, unsigned char* pOut, size_t nOutSize);

constexpr size_t Base64EncodedLength(size_t nLength) { return (nLength + 2) / 3 * 4; }

// The same, sized from the input.
std::string Base64Encode(std::string_view bytes);
std::string Base64Decode(std::string_view text);
