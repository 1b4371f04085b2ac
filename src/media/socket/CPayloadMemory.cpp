/*
 * Hashes media payloads and keeps the results in a ring, so a packet can be compared with earlier
 * ones without storing their bytes.
 */
#include "media/socket/CPayloadMemory.h"

uint64_t CPayloadMemory::Fingerprint(const uint8_t* data, size_t length) {
    uint64_t hash = 1469598103934665603ull;  // FNV-1a
    // Skipping the head makes equal payloads hash alike whatever their numbers.
    for (size_t i = udp::kHeadLen; i < length; ++i) {
        hash ^= data[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

bool CPayloadMemory::IsCopy(const uint8_t* data, size_t length, const UDPHead& head) const {
    const uint64_t fingerprint = Fingerprint(data, length);
    // A match with the same number and index is a plain repeat and does not count.
    for (const Entry& e : m_Entries)
        if (e.used && e.fingerprint == fingerprint && (e.seq != head.dwSeq || e.index != head.dwPackIndex)) return true;
    return false;
}

void CPayloadMemory::Remember(const uint8_t* data, size_t length, const UDPHead& head) {
    const uint16_t command = head.wCommandID;
    if (command != AV_UDP_SEND_P2S_VIDEO && command != AV_UDP_SEND_P2S_AUDIO && command != AV_UDP_SEND_P2S_AUDIO_EX)
        return;
    m_Entries[m_nNext] = {Fingerprint(data, length), head.dwSeq, head.dwPackIndex, true};
    // The ring wraps, so the 129th packet replaces the first.
    m_nNext = (m_nNext + 1) % kRemembered;
}
