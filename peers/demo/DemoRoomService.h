#pragma once
// The demo service's room server on 127.0.0.1: it hands out the room key, accepts the enter
// request (after the key or with a password digest), names the media server, gives the
// room's media settings (the host's clip), sends the compressed user list (the host on the
// first microphone) and two public chat lines, and keeps the text of each chat line it hears.

#include "peers/base/TcpPeer.h"
#include "peers/demo/DemoDebateScript.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace peers::demo {

class DemoRoomService {
public:
    struct ChatLine {
        int from;
        const char* name;
        const char* text;
    };
    static constexpr int64_t kRoomID = 50001;
    static constexpr int kHostID = 2001;
    // The lines the room's others say after the entry, the host first.
    static constexpr ChatLine kChat[] = {
        {kHostID, "主播小美", "欢迎来到演示房间！"},
        {2002, "张三", "晚上好，大家好"},
    };

    // `userID` and `nickname` are the entering user's; the media server listens on
    // 127.0.0.1:`mediaPort`.
    DemoRoomService(const std::string& userID, const std::string& nickname, uint16_t mediaPort);
    DemoRoomService(const DemoRoomService&) = delete;
    DemoRoomService& operator=(const DemoRoomService&) = delete;

    const char* host() const { return m_server.host(); }
    uint16_t port() const { return m_server.port(); }
    // The server itself: every frame the client sent is kept there.
    const TcpPeer& server() const { return m_server; }

    // Called on the server's thread after each chat line was heard (set before the client connects).
    void setOnHeard(std::function<void()> onHeard);
    // The text of the last chat line heard ("(not GBK)" when it was not), and forgetting it.
    std::optional<std::string> heard() const;
    void forgetHeard();
    // The room's debate, played on demand.
    DemoDebateScript& debate() { return m_debate; }

private:
    struct Heard {
        std::mutex mutex;
        std::optional<std::string> text;
        std::function<void()> onHeard;
    };
    // Shared with the handlers, which run on the server's thread.
    std::shared_ptr<Heard> m_heard = std::make_shared<Heard>();
    TcpPeer m_server;
    DemoDebateScript m_debate{m_server};
};

}  // namespace peers::demo
