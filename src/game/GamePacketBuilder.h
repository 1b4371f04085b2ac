#pragma once
// The packets the game's script sends to its server. The script gives a list of typed
// items; the packet is
//   total length T (4 bytes) | every "int" item but the last (4 bytes each) | the last item
//   (at most L bytes: a text's UTF-8 bytes or a 4-byte integer) | zero bytes up to T
// with T = 4 + 4k + L + 1, L the last item's "length". Integers are signed 32-bit,
// little-endian.
//
// The last item's length is checked before anything is sized by it: a negative one, one
// under 4 for an "int", or one above kMaxGameBody gives no packet.

#include "platform/foundation/Value.h"

#include <cstddef>
#include <optional>
#include <string>

// The largest body a game packet may carry, in both directions.
inline constexpr size_t kMaxGameBody = 1024 * 1024;

class GamePacketBuilder {
public:
    // The packet of `items` (an array of {"type","value","length"}); nullopt for an empty
    // array, a value that is not an array, or a length refused as above.
    static std::optional<std::string> build(const platform::Value& items);
};
