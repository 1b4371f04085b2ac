#pragma once
// DES-ECB as OpenSSL computes it, the reference our own DES and the peers' checks are held
// against: the key is its first 8 bytes (a shorter key is zero-extended), the text is
// zero-padded to whole blocks, and the cipher text travels as upper-case hexadecimal.

#include <string>

namespace testsupport {

// The zero-padded `text` enciphered under `key`, upper-case hexadecimal.
std::string referenceDesHex(const std::string& key, const std::string& text);

// The reverse: upper-case or lower-case hexadecimal deciphered under `key`, the zero padding
// dropped. A trailing odd digit or partial block is ignored.
std::string referenceDesDecipher(const std::string& key, const std::string& hex);

}  // namespace testsupport
