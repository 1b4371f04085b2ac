/*
 * Files media packets under their stream and sequence number and looks them up again for a resend
 * request. It has no lock of its own; MediaPeer calls it with its mutex held.
 */
#include "peers/media/ResendHistory.h"

#include "peers/media/MediaPeer.h"

namespace peers::media {

void ResendHistory::keep(const std::vector<Bytes>& packets) {
    for (const Bytes& p : packets) {
        const uint16_t command = commandOf(p);
        if (command != 20 && command != 21 && command != 22 && command != 36 && command != 37) continue;
        // Packets are appended, so one kept twice is also answered twice.
        m_units[{command == 36 || command == 37, readHead(p).seq}].push_back(p);
    }
}

std::vector<Bytes> ResendHistory::answer(std::string_view request) const {
    constexpr size_t kEntry = 28;  // the missing-packet entry follows the request's head
    // A 28-byte head plus one 28-byte entry; the entry's sequence number, count and index are
    // therefore at 36, 40 and 44.
    if (request.size() != 56 || commandOf(request) != 99) return {};
    const bool alternate = request[kEntry] == 1;
    const uint32_t seq = readU32(request, kEntry + 8), count = readU32(request, kEntry + 12),
                   index = readU32(request, kEntry + 16);
    const auto unit = m_units.find({alternate, seq});
    if (unit == m_units.end()) return {};
    std::vector<Bytes> out;
    for (const Bytes& p : unit->second) {
        const Head h = readHead(p);
        if (count == 0 || (h.count == count && h.index == index)) out.push_back(p);
    }
    return out;
}

}  // namespace peers::media
