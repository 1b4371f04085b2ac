/*
 * Runs a small room server and the real room client against each other in one process. The
 * constructor scripts the server's answers; enter() starts the client and a pump thread, then
 * turns the main loop until handle() has seen the entry, the user list and the chat lines, or a
 * failure. Reports travel from the client's callback into a queue, from there through the pump to
 * the main loop, and end in handle(), which sets the fields that enter() tests. leave() takes this
 * chain down from the client's end and also runs from the destructor.
 */
#include "app/DemoRoom.h"

#include "peers/chat/RoomPeer.h"
#include "platform/foundation/RunLoop.h"
#include "base/CAutoLock.h"
#include "protocol/room/CRoomInfo.h"
#include "protocol/base/MsgHead.h"
#include "protocol/room/RoomCommands.h"
#include "protocol/room/RoomMessages.h"
#include "protocol/room/RoomSocket.h"
#include "protocol/room/TChatFontInfo.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>

namespace room = peers::room;

namespace {

constexpr auto kEnterTimeout = std::chrono::seconds(10);
// Queued by the demo itself after the client has ended: the pump stops on it.
constexpr int kPumpStop = -1;

// The reports that handle() takes as a refused entry; the loss of the connection is treated apart,
// as it has its own error text.
constexpr int kRefusedCodes[] = {WM_ENTERROOM_FAILED, WM_MULTIROOM_PWDERROR, WM_ROOM_CLOSED};

struct DemoChat {
    int from;
    const char* name;
    const char* text;
};
constexpr DemoChat kChat[] = {
    {DemoRoom::kHostID, "主播小美", "欢迎来到演示房间！"},
    {2002, "张三", "晚上好，大家好"},
};

// Builds one public chat message from a table entry. The sender's name goes in as Base64 of its
// GBK form, while the text and the sender's number are written plainly.
peers::Bytes chatLine(const DemoChat& line) {
    return room::chatLine(3, "", "",
                          room::logXml({{"B", "0"}, {"I", "0"}, {"U", "0"}, {"FC", "0"},
                                        {"Fr", room::base64Gbk(line.name)}, {"To", ""},
                                        {"CF", std::to_string(line.from)}, {"CT", "0"}, {"Ft", "宋体"},
                                        {"Fs", "12"}, {"Tx", line.text}}));
}

}  // namespace

DemoRoom::DemoRoom(std::string userID, std::string nickname, std::string password, uint16_t mediaPort)
    : m_userID(std::move(userID)), m_password(std::move(password)) {
    // The room key goes out as soon as a client connects, before it has sent anything.
    m_server.onConnect([](peers::TcpPeer& peer, int client) { peer.send(room::roomKey("DEMO42"), client); });
    const auto person = [](int id, std::string account, std::string nick) {
        room::User user;
        user.id = id;
        user.account = std::move(account);
        user.nick = std::move(nick);
        return user;
    };
    const std::vector<room::User> people = {person(std::atoi(m_userID.c_str()), "demo", nickname),
                                            person(kHostID, "host", kChat[0].name), person(2002, "zhangsan", kChat[1].name)};
    // The captures are copies because this handler runs long after the constructor's arguments are
    // gone. One enter request is answered with the whole script in order: acceptance, media
    // address, user list, chat lines.
    auto accept = [people, mediaPort](peers::TcpPeer& peer, const peers::Frame& frame) {
        peer.send(room::enterReply({}), frame.client);
        peer.send(room::avServerAddress("127.0.0.1;", std::to_string(mediaPort) + ";", "", ""), frame.client);
        peer.send(room::userList(people, {}, {{kHostID, 0}}), frame.client);
        for (const DemoChat& line : kChat) peer.send(chatLine(line), frame.client);
    };
    m_server.on(ROOM_CMD_ENTER, accept);      // enter after the room key
    m_server.on(ROOM_CMD_ENTER_MD5, accept);  // enter with a password digest
}

DemoRoom::~DemoRoom() { leave(); }

bool DemoRoom::enter(std::string& error) {
    // The carrier probe looks up a host on the service's network; here it resolves locally.
    CRoomSocket::SetSPProbe("localhost", "127.0.0.1", "127.0.0.2");
    if (RoomSocket_Init() != 0) {
        error = "the room client could not be created";
        return false;
    }
    // Set before the thread starts and before the connection is tried, so that leave() also cleans
    // up after an enter() that fails later on.
    m_started = true;
    // The callback only queues; the reports are read on the main loop, as the screen does.
    // leave() stops this thread and runs what it handed over before the room goes away.
    m_pump = std::thread([this] {
        for (;;) {
            // An hour without a report only yields an empty result, and the loop waits again;
            // kPumpStop is the way out.
            auto message = RoomScreen_TakeMessage(std::chrono::hours(1));
            if (!message) continue;
            if (message->nMessage == kPumpStop) return;
            // The message is copied into the closure, since the local one is gone by the time the
            // main loop runs it.
            platform::RunLoop::main().perform([this, m = *message] { handle(m); });
        }
    });

    // The callback, the mutex and the room and user details are all set before connecting, so the
    // first report already finds its receiver.
    RoomSocket_SetCallback(&RoomScreen_MessageProc);
    RoomSocket_SetMutex(&m_mutex);
    RoomSocket_GetSPInfo();
    RoomSocket_SetRoomInfo(m_server.host(), m_server.port(), kRoomID, "");
    RoomSocket_SetUserInfo(m_userID.c_str(), m_password.c_str());
    if (RoomSocket_ConnectServer(m_server.host(), m_server.port()) != 0) {
        error = "the room client could not connect";
        return false;
    }
    // Any failure ends the wait at once. Success needs all three parts, the last being as many
    // chat lines as kChat holds, now 2, so a longer table lengthens the wait by itself.
    const bool done = platform::RunLoop::main().runUntil(
        [this] { return m_failure != 0 || (m_entered && m_listed && m_lines.size() >= std::size(kChat)); },
        kEnterTimeout);
    if (m_failure == WM_CONNECTION_LOST) {
        error = "the room server closed the connection";
        return false;
    }
    if (m_failure != 0) {
        error = fmt::format("the room refused the entry (report {}, result {})", m_failure, m_failureArg);
        return false;
    }
    if (!done) {
        error = fmt::format("the room did not answer within {} seconds", kEnterTimeout.count());
        return false;
    }
    readRoom();
    if (m_mediaHost.empty() || m_mediaPort == 0) {
        error = "the room named no media server";
        return false;
    }
    return true;
}

void DemoRoom::leave() {
    if (!m_started) return;
    m_started = false;
    RoomSocket_Uninit();  // no report arrives after this
    // Queued after the client has ended, so it follows the client's last report and the pump hands
    // on what came earlier before it stops.
    RoomScreen_MessageProc(kPumpStop, 0, 0, nullptr);
    if (m_pump.joinable()) m_pump.join();
    // Runs the closures the pump left on the main loop; they hold this object's pointer and must
    // not outlive it.
    while (platform::RunLoop::main().runOnce()) {
    }
}

// Runs on the main loop, the same thread that tests these fields in enter(), so they need no lock.
void DemoRoom::handle(const RoomMessage& message) {
    // The record, if any, is freed when this returns (what the room screen does once it has
    // read it).
    const platform::Value record = TakeRoomRecord(message.nMessage, message.pObject);
    switch (message.nMessage) {
    case WM_ENTERROOM_SUCCESS: m_entered = true; break;
    case ROOM_MSG_USER_LISTS_CHANGED: m_listed = true; break;
    case ROOM_MSG_FIRST_HOST: m_host = message.nArg0; break;
    case ROOM_MSG_PUBLIC_CHAT:
    case ROOM_MSG_PRIVATE_CHAT:
        if (const auto font = record.object<_TChatFontInfo>())
            m_lines.push_back({font->sFromName, font->sCharContent});
        break;
    case WM_CONNECTION_LOST:
        // The first failure is kept: a connection lost after a refusal does not replace the
        // refusal's code.
        if (m_failure == 0) m_failure = message.nMessage;
        break;
    default:
        for (int code : kRefusedCodes) {
            if (message.nMessage == code && m_failure == 0) {
                m_failure = code;
                m_failureArg = message.nArg0;
            }
        }
        break;
    }
}

void DemoRoom::readRoom() {
    // The client's own lock comes before the record lock: take both getters' answers first.
    std::map<std::string, CUserInfo*> users;
    RoomSocket_GetUserList(users);
    const CRoomInfo* info = RoomSocket_GetRoomInfo();
    CAutoLock lock(&RoomRecordLock());
    m_users.clear();
    for (const auto& [id, user] : users) m_users.push_back({std::atoi(id.c_str()), user->m_sName});
    // Without room information the media host stays empty, which enter() then reports as a missing
    // media server. The address is copied while the record lock is held.
    if (info != nullptr) {
        m_mediaHost = info->m_sAVIP;
        m_mediaPort = info->m_nAVPort;
    }
}
