#pragma once
// The input server's address travels scrambled (login result 17 and command 144): 16 bytes
// of dotted address text and the 32-bit port, XORed with one of 80 keys chosen by the key
// index that travels beside them.

#include <cstdint>

constexpr uint32_t kAddressKeyCount = 80;

// `text` receives at most 16 characters and a terminator. False for a key index above 79.
bool UnscrambleInputServer(uint32_t keyIndex, const uint8_t scrambled[20], char text[17], uint32_t& port);
// The inverse, for the server side (tests and peers). False for a key index above 79.
bool ScrambleInputServer(uint32_t keyIndex, const char* text, uint32_t port, uint8_t out[20]);
