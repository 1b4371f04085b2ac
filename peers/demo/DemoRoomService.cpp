#include "peers/demo/DemoRoomService.h"

#include "peers/chat/RoomPeer.h"
#include "peers/demo/DemoClip.h"
#include "peers/demo/DemoFault.h"
#include "platform/foundation/Charset.h"
#include "protocol/room/RoomCommands.h"

#include <fmt/format.h>

#include <cstdlib>
#include <string_view>
#include <vector>

namespace peers::demo {

namespace {

Bytes chatLine(const DemoRoomService::ChatLine& line) {
    return room::chatLine(3, "", "",
                          room::logXml({{"B", "0"}, {"I", "0"}, {"U", "0"}, {"FC", "0"},
                                        {"Fr", room::base64Gbk(line.name)}, {"To", ""},
                                        {"CF", std::to_string(line.from)}, {"CT", "0"}, {"Ft", "宋体"},
                                        {"Fs", "12"}, {"Tx", line.text}}));
}

}  // namespace

DemoRoomService::DemoRoomService(const std::string& userID, const std::string& nickname, uint16_t mediaPort) {
    m_server.onConnect([](TcpPeer& peer, int client) { peer.send(room::roomKey("DEMO42"), client); });
    const auto person = [](int id, std::string account, std::string nick) {
        room::User user;
        user.id = id;
        user.account = std::move(account);
        user.nick = std::move(nick);
        return user;
    };
    const std::vector<room::User> people = {person(std::atoi(userID.c_str()), "demo", nickname),
                                            person(kHostID, "host", kChat[0].name),
                                            person(2002, "zhangsan", kChat[1].name)};
    auto accept = [people, mediaPort](TcpPeer& peer, const Frame& frame) {
        if (demoFault() == DemoFault::RoomRefused) {  // the user is on the room's black list
            room::EnterReply refused;
            refused.result = 6;
            peer.send(room::enterReply(refused), frame.client);
            return;
        }
        peer.send(room::enterReply({}), frame.client);
        peer.send(room::avServerAddress("127.0.0.1;", std::to_string(mediaPort) + ";", "", ""), frame.client);
        // The room's media: the clip's H.264 pictures and MP3 sound, a play delay of twice "abt".
        peer.send(room::avConfig(1, 0,
                                 fmt::format("<vt>0</vt><vw>{}</vw><vh>{}</vh><vf>{}</vf><vr>0</vr><at>0</at><as>{}</as>"
                                             "<ac>1</ac><abs>16</abs><ar>0</ar><ab>1</ab><abt>100</abt>",
                                             DemoClip::kWidth, DemoClip::kHeight, DemoClip::kFrameRate,
                                             DemoClip::kSampleRate)),
                  frame.client);
        peer.send(room::userList(people, {}, {{kHostID, 0}}), frame.client);
        for (const ChatLine& line : kChat) peer.send(chatLine(line), frame.client);
    };
    // A chat line of the user: its "Tx" in GBK inside the XML after the 28 bytes of the body's head.
    m_server.on(ROOM_CMD_CHAT, [heard = m_heard](TcpPeer&, const Frame& frame) {
        const std::string& body = frame.payload;
        const size_t open = body.find("<Tx>"), close = body.find("</Tx>");
        if (open == std::string::npos || close == std::string::npos || close < open) return;
        const auto text = platform::gbkToUtf8(std::string_view(body).substr(open + 4, close - open - 4));
        std::function<void()> onHeard;
        {
            std::lock_guard lock(heard->mutex);
            heard->text = text.value_or("(not GBK)");
            onHeard = heard->onHeard;
        }
        if (onHeard) onHeard();
    });
    m_server.on(ROOM_CMD_ENTER, accept);      // enter after the room key
    m_server.on(ROOM_CMD_ENTER_MD5, accept);  // enter with a password digest
}

void DemoRoomService::setOnHeard(std::function<void()> onHeard) {
    std::lock_guard lock(m_heard->mutex);
    m_heard->onHeard = std::move(onHeard);
}

std::optional<std::string> DemoRoomService::heard() const {
    std::lock_guard lock(m_heard->mutex);
    return m_heard->text;
}

void DemoRoomService::forgetHeard() {
    std::lock_guard lock(m_heard->mutex);
    m_heard->text.reset();
}

}  // namespace peers::demo
