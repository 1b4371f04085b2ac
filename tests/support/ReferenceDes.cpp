/*
 * Passes text through OpenSSL's low-level DES one 8-byte block at a time, with both directions
 * sharing one key setup. The define must precede the OpenSSL include to silence its deprecation
 * warnings.
 */
#define OPENSSL_SUPPRESS_DEPRECATED
#include "support/ReferenceDes.h"

#include <openssl/des.h>

#include <cstdio>
#include <cstring>

namespace testsupport {

namespace {

void schedule(const std::string& key, DES_key_schedule& out) {
    DES_cblock keyBlock = {};
    for (size_t i = 0; i < key.size() && i < 8; ++i) keyBlock[i] = static_cast<unsigned char>(key[i]);
    // The unchecked call skips the parity and weak-key tests, so arbitrary text works as a key.
    DES_set_key_unchecked(&keyBlock, &out);
}

}  // namespace

std::string referenceDesHex(const std::string& key, const std::string& text) {
    DES_key_schedule keys;
    schedule(key, keys);
    std::string padded = text;
    // Rounds up to whole blocks: 9 bytes become 16, 8 stay 8, and empty text gives an empty
    // result.
    padded.resize((text.size() + 7) / 8 * 8, '\0');
    std::string hex;
    hex.reserve(padded.size() * 2);
    for (size_t at = 0; at < padded.size(); at += 8) {
        DES_cblock in, out;
        std::memcpy(in, padded.data() + at, 8);
        DES_ecb_encrypt(&in, &out, &keys, DES_ENCRYPT);
        char digits[3];
        for (unsigned char byte : out) {
            std::snprintf(digits, sizeof(digits), "%02X", byte);
            hex += digits;
        }
    }
    return hex;
}

std::string referenceDesDecipher(const std::string& key, const std::string& hex) {
    DES_key_schedule keys;
    schedule(key, keys);
    std::string bytes;
    // A pair such as "zz" makes std::stoi throw.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    std::string plain;
    for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        DES_cblock in, out;
        std::memcpy(in, bytes.data() + i, 8);
        DES_ecb_encrypt(&in, &out, &keys, DES_DECRYPT);
        plain.append(reinterpret_cast<const char*>(out), 8);
    }
    while (!plain.empty() && plain.back() == '\0') plain.pop_back();
    // NULs that ended the original text are gone too.
    return plain;
}

}  // namespace testsupport
