#pragma once
// What the demo's room and media servers received from the client, one readable line per
// frame or kind of datagram (the servers keep everything they receive, under their locks).

#include "peers/base/TcpPeer.h"
#include "peers/media/MediaPeer.h"

#include <string>
#include <vector>

namespace peers::demo {

// The room server's frames in arrival order: the entry, chat lines with their text, and
// every other command with its number.
std::vector<std::string> roomServerReceived(const TcpPeer& server);
// The media server's logins (with user and room) and the count of its other datagrams.
std::vector<std::string> mediaServerReceived(const media::MediaPeer& server);

}  // namespace peers::demo
