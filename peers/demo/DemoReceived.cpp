/*
 * Turns what the two demo servers have kept into printable report lines. Room frames are walked
 * once in arrival order: the commands with a case of their own add a line at once, while the rest
 * are tallied by command and appended after the walk. Media datagrams give one line per login and
 * a single total for the others. Neither function keeps anything between calls.
 */
#include "peers/demo/DemoReceived.h"

#include "platform/foundation/Charset.h"
#include "protocol/room/RoomCommands.h"

#include <fmt/format.h>

#include <map>
#include <string_view>

namespace peers::demo {

namespace {

constexpr uint16_t kMediaLogin = 1;

// The "Tx" of a chat line's XML, in UTF-8.
std::string chatText(const std::string& body) {
    const size_t open = body.find("<Tx>"), close = body.find("</Tx>");
    // The order check guards the unsigned length below, which would wrap round if the closing tag
    // came first.
    if (open == std::string::npos || close == std::string::npos || close < open) return "(no text)";
    // For "<Tx>hi</Tx>" open is 0 and close is 6, so the view starts at 4 and is 2 bytes long.
    return platform::gbkToUtf8(std::string_view(body).substr(open + 4, close - open - 4)).value_or("(not GBK)");
}

// What one of the debate's requests asks for (null for another command).
const char* debateRequest(uint32_t command) {
    switch (command) {
        case ROOM_CMD_TALK_VOTE: return "debate vote";
        case ROOM_CMD_TALK_VOTE_FINAL: return "debate final vote";
        case ROOM_CMD_TALK_FANS: return "debate follow";
        case ROOM_CMD_TALK_FANS_INFO: return "debate fan relation";
        case ROOM_CMD_TALK_COIN_BAG: return "debate lucky bags bought";
        case ROOM_CMD_TALK_BAG_INFO: return "debate bag contents";
        case ROOM_CMD_TALK_LEVEL: return "debate level";
        case ROOM_CMD_TALK_HOST_FANS: return "debate host's fans";
        default: return nullptr;
    }
}

}  // namespace

std::vector<std::string> roomServerReceived(const TcpPeer& server) {
    std::vector<std::string> lines;
    std::map<uint32_t, size_t> others;
    for (const Frame& frame : server.frames()) {
        switch (frame.command) {
            case ROOM_CMD_ENTER: lines.push_back(fmt::format("room server: room entry 0x{:x}", frame.command)); break;
            case ROOM_CMD_ENTER_MD5:
                lines.push_back(fmt::format("room server: room entry with a password digest 0x{:x}", frame.command));
                break;
            case ROOM_CMD_CHAT:
                lines.push_back(fmt::format("room server: chat 0x{:x} \"{}\"", frame.command, chatText(frame.payload)));
                break;
            case ROOM_CMD_GIFT: lines.push_back(fmt::format("room server: gift 0x{:x}", frame.command)); break;
            case ROOM_CMD_SEARCH_USER:
                lines.push_back(fmt::format("room server: world-prop receiver look-up 0x{:x}", frame.command));
                break;
            case ROOM_CMD_LUXURY_GIFT:
                lines.push_back(fmt::format("room server: world prop 0x{:x}", frame.command));
                break;
            // A command not yet in the map starts at 0, so its first frame makes the count 1.
            default: ++others[frame.command]; break;
        }
    }
    // The map is sorted, so these lines follow command number, not arrival.
    for (const auto& [command, count] : others) {
        const char* what = debateRequest(command);
        // A std::string must not be built from null, hence the test; an unnamed command 0x10 seen
        // twice reads "room server: 0x10 × 2".
        lines.push_back(
            fmt::format("room server: {}0x{:x} × {}", what ? std::string(what) + " " : std::string(), command, count));
    }
    return lines;
}

std::vector<std::string> mediaServerReceived(const media::MediaPeer& server) {
    std::vector<std::string> lines;
    for (const auto& login : server.withCommand(kMediaLogin)) {
        const media::Head head = media::readHead(login.bytes);
        lines.push_back(
            fmt::format("media server: media login {} of user {} in room {}", kMediaLogin, head.user, head.room));
    }
    // Only login lines are in the list so far, so its size is the login count; read it before
    // adding the summary.
    const size_t all = server.count(), logins = lines.size();
    // With 7 datagrams and 2 logins this reports 5; with logins alone no line is added.
    if (all > logins) lines.push_back(fmt::format("media server: {} other datagrams (probes, requests)", all - logins));
    return lines;
}

}  // namespace peers::demo
