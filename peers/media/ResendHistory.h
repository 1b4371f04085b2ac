#pragma once
// What the loopback media server keeps of the streams it relays, to answer the client's
// resend requests (command 99): the packets of each unit by stream and sequence number.

#include "peers/base/Frame.h"

#include <cstdint>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace peers::media {

class ResendHistory {
public:
    // Keeps media and parity packets (commands 20, 21, 22, 36, 37); others are ignored.
    void keep(const std::vector<Bytes>& packets);
    // The packets a 56-byte resend request names: every packet of the unit when its count
    // is 0, else the one with its count and index. Nothing for a malformed request.
    std::vector<Bytes> answer(std::string_view request) const;
    void clear() { m_units.clear(); }

private:
    // (alternate stream, sequence number) -> the unit's packets.
    std::map<std::pair<bool, uint32_t>, std::vector<Bytes>> m_units;
};

}  // namespace peers::media
