#include "engine/support/base64.h"

#include <cstddef>
#include <new>

namespace gx {

namespace {

int symbolValue(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Decodes into `out` (room for `capacity` bytes); false on error.
bool base64DecodeInto(const unsigned char* in, size_t inLength, unsigned char* out, size_t capacity,
                      size_t* outLength) {
    size_t written = 0;
    unsigned int group = 0;
    int pending = 0;
    auto put = [&](unsigned int byte) {
        if (written < capacity) out[written++] = static_cast<unsigned char>(byte);
    };
    for (size_t i = 0; i < inLength; ++i) {
        const unsigned char c = in[i];
        if (c == '=') {
            if (pending == 1) return false;
            if (pending == 2) put(group >> 4);
            if (pending == 3) {
                put(group >> 10);
                put((group >> 2) & 0xFF);
            }
            pending = 0;
            break;
        }
        const int v = symbolValue(c);
        if (v < 0) continue;
        group = (group << 6) | static_cast<unsigned int>(v);
        if (++pending == 4) {
            put((group >> 16) & 0xFF);
            put((group >> 8) & 0xFF);
            put(group & 0xFF);
            group = 0;
            pending = 0;
        }
    }
    *outLength = written;
    return true;
}

}  // namespace

int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out) {
    if (out == nullptr) return 0;
    *out = nullptr;
    if (in == nullptr && inLength > 0) return 0;
    // Sized with integers: at most three bytes for every four symbols, plus one.
    const size_t capacity = static_cast<size_t>(inLength) / 4 * 3 + 3;
    auto* buffer = new (std::nothrow) unsigned char[capacity];
    if (buffer == nullptr) return 0;
    size_t length = 0;
    if (!base64DecodeInto(in, inLength, buffer, capacity, &length) || length > 0x7FFFFFFF) {
        delete[] buffer;
        return 0;
    }
    *out = buffer;
    return static_cast<int>(length);
}

}  // namespace gx
