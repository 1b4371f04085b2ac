#include "peers/chat/RoomPeer.h"

namespace peers::room {

Bytes roomKey(std::string_view key) { return PayloadWriter().text(key, 8).frame(0x1102175); }

}  // namespace peers::room
