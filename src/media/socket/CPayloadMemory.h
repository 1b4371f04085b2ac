#pragma once
// Fingerprints of the payloads of a sender's latest media packets, to know a copy of one of
// them sent again under another number or index (a forged or mangled packet). An encoder
// never makes two video packets alike, as every unit starts with its own frame header; audio
// units of silence may repeat byte for byte, so a copy of audio is only evidence where two
// packets claim one number.
//
// UDP thread only.

#include "media/socket/UDPHead.h"

#include <array>
#include <cstddef>
#include <cstdint>

class CPayloadMemory {
public:
    static constexpr size_t kRemembered = 128;

    // Whether the packet's payload is that of a remembered packet of another number or index.
    bool IsCopy(const uint8_t* data, size_t length, const UDPHead& head) const;
    // Video and audio packets (not parity).
    void Remember(const uint8_t* data, size_t length, const UDPHead& head);

private:
    struct Entry {
        uint64_t fingerprint = 0;
        uint32_t seq = 0, index = 0;
        bool used = false;
    };
    static uint64_t Fingerprint(const uint8_t* data, size_t length);

    std::array<Entry, kRemembered> m_Entries{};
    size_t m_nNext = 0;
};
