/*
 * Turns the script's list of typed items into one length-prefixed binary packet. The last item is
 * examined first, because its declared length sizes the buffer. One pass then counts the integers
 * before it, a second writes them in list order, and the last item follows. Bytes that nobody
 * writes stay zero from the buffer's construction.
 */
#include "game/GamePacketBuilder.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <cstdint>

namespace {

// Shifting an unsigned copy gives the two's complement bytes: -2 becomes fe ff ff ff. The caller
// guarantees four bytes from the offset on.
void putInt32(std::string& packet, size_t offset, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    packet[offset] = static_cast<char>(v & 0xff);
    packet[offset + 1] = static_cast<char>((v >> 8) & 0xff);
    packet[offset + 2] = static_cast<char>((v >> 16) & 0xff);
    packet[offset + 3] = static_cast<char>((v >> 24) & 0xff);
}

}  // namespace

std::optional<std::string> GamePacketBuilder::build(const platform::Value& items) {
    if (!items.isArray() || items.empty()) return std::nullopt;
    const auto& list = items.arrayValue();
    const platform::Value& last = list.back();
    const std::string lastType = last["type"].stringValue();
    const int64_t length = last["length"].longLongValue();
    if (length < 0 || static_cast<uint64_t>(length) > kMaxGameBody || (lastType == "int" && length < 4)) {
        platform::logf("game: a packet whose last item has the length {} is not sent", length);
        return std::nullopt;
    }
    size_t ints = 0;
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        if (list[i]["type"].stringValue() == "int") ++ints;
    }
    // Two leading integers and a text of length 5 give 4 + 8 + 5 + 1 = 18 bytes, with the text at
    // offset 12.
    const size_t total = 4 + 4 * ints + static_cast<size_t>(length) + 1;
    if (total > INT32_MAX) return std::nullopt;
    std::string packet(total, '\0');
    putInt32(packet, 0, static_cast<int32_t>(total));
    size_t offset = 4;
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        if (list[i]["type"].stringValue() != "int") continue;
        putInt32(packet, offset, list[i]["value"].intValue());
        offset += 4;
    }
    if (lastType == "string") {
        const std::string text = last["value"].stringValue();
        // It replaces as many bytes as it inserts, so the total size holds.
        packet.replace(offset, std::min(text.size(), static_cast<size_t>(length)),
                       text.substr(0, static_cast<size_t>(length)));
    } else if (lastType == "int") {
        putInt32(packet, offset, last["value"].intValue());
    }
    return packet;
}
