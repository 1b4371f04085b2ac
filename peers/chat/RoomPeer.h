#pragma once
// Builders of the messages a room server sends, for the loopback room peer of the tests.

#include "peers/base/Frame.h"

#include <cstdint>
#include <string>

namespace peers::room {

// Room key (0x1102175): the key text in an 8-byte field.
Bytes roomKey(std::string_view key);

}  // namespace peers::room
