#pragma once
// Step two of `corvina --demo`: a loopback room server and the room client entering it the
// way the room screen does. The server hands out the room key, accepts the enter request,
// names the media server, sends the compressed user list (one host on the first
// microphone) and two public chat lines. The client's reports are queued by the room
// screen's callback and handled on the main run loop.

#include "peers/base/TcpPeer.h"
#include "base/CMutex.h"
#include "protocol/room/RoomScreenLink.h"

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class DemoRoom {
public:
    struct User {
        int id = 0;
        std::string name;
    };
    struct ChatLine {
        std::string from;
        std::string text;
    };

    static constexpr int64_t kRoomID = 50001;
    static constexpr int kHostID = 2001;

    // The server tells the client that the media server listens on 127.0.0.1:`mediaPort`.
    DemoRoom(std::string userID, std::string nickname, std::string password, uint16_t mediaPort);
    ~DemoRoom();
    DemoRoom(const DemoRoom&) = delete;
    DemoRoom& operator=(const DemoRoom&) = delete;

    // Connects and runs the main loop until the room was entered, its user list arrived and
    // both chat lines were heard. False with the reason otherwise.
    bool enter(std::string& error);
    // Ends the room client (no report arrives afterwards) and frees what was still queued.
    void leave();

    const std::vector<User>& users() const { return m_users; }
    const std::vector<ChatLine>& chatLines() const { return m_lines; }
    int host() const { return m_host; }
    // The media server address the client settled on.
    const std::string& mediaHost() const { return m_mediaHost; }
    int mediaPort() const { return m_mediaPort; }

private:
    void handle(const RoomMessage& message);
    void readRoom();

    const std::string m_userID;
    const std::string m_password;
    peers::TcpPeer m_server;
    CMutex m_mutex;
    std::thread m_pump;  // takes the queued reports and hands them to the main loop
    bool m_started = false;

    // Main loop only.
    bool m_entered = false;
    bool m_listed = false;
    int m_failure = 0;  // the client's report code of a refused enter or lost connection
    int m_failureArg = 0;
    int m_host = 0;
    std::vector<User> m_users;
    std::vector<ChatLine> m_lines;
    std::string m_mediaHost;
    int m_mediaPort = 0;
};
