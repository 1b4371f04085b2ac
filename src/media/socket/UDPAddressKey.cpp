/*
 * Converts a server address and port to 20 XORed bytes and back. Both directions derive the same
 * key bytes from the key index, so a second XOR with the same index restores the input.
 */
#include "media/socket/UDPAddressKey.h"

#include "media/socket/UDPHead.h"

#include <cstring>

namespace {

// Byte `at` (0 to 19) of key `index`.
uint8_t KeyByte(uint32_t index, int at) {
    uint32_t x = (index + 1) * 2654435761u;
    // Starts afresh for each byte: byte 0 takes one step, byte 19 takes twenty.
    for (int i = 0; i <= at; ++i) x = x * 1103515245u + 12345u;
    return static_cast<uint8_t>(x >> 24);
}

}  // namespace

bool UnscrambleInputServer(uint32_t keyIndex, const uint8_t scrambled[20], char text[17], uint32_t& port) {
    if (keyIndex >= kAddressKeyCount) return false;
    uint8_t plain[20];
    for (int i = 0; i < 20; ++i) plain[i] = scrambled[i] ^ KeyByte(keyIndex, i);
    std::memcpy(text, plain, 16);
    text[16] = '\0';
    port = udp::Get32(plain + 16);
    return true;
}

bool ScrambleInputServer(uint32_t keyIndex, const char* text, uint32_t port, uint8_t out[20]) {
    if (keyIndex >= kAddressKeyCount) return false;
    uint8_t plain[20] = {};
    // Zero-fills a short text; one of 16 characters has no terminator here, so the reader adds it.
    std::strncpy(reinterpret_cast<char*>(plain), text, 16);
    udp::Put32(plain + 16, port);
    for (int i = 0; i < 20; ++i) out[i] = plain[i] ^ KeyByte(keyIndex, i);
    return true;
}
