#pragma once
// A fixture's part: the loopback login server, a base configuration whose one login server it
// is, its acceptance of a login, and the users of the login requests it got.

#include "core/login/LoginServersSupport.h"
#include "peers/base/TcpPeer.h"
#include "peers/chat/LoginPeer.h"

#include <memory>
#include <string>
#include <vector>

struct LoginServerPeer {
    peers::TcpPeer loginServer;

    // A base configuration (lowest version 1.0) listing only this login server.
    std::shared_ptr<BaseConfig> loginServerConfig() const { return loopbackLoginServers({loginServer.port()}); }

    // Answers the next login request: user `userNumber` at `level`, named `name`.
    void acceptLogin(const std::string& userNumber, const std::string& level = "3", const std::string& name = "小明") {
        const peers::login::Elements account = {{"LV", level},
                                                {"NM", peers::login::gbkBase64(name)},
                                                {"CP", "10.0.0.8"},
                                                {"LT", "2024-05-01 10:00:00"},
                                                {"refRoomID", "0"}};
        loginServer.reply(peers::login::kRequest,
                          {peers::login::resultReply(0, userNumber), peers::login::accountReply(account)});
    }

    // The user names of the login requests the server got.
    std::vector<std::string> loginUsers() const {
        std::vector<std::string> out;
        for (const auto& frame : loginServer.frames()) {
            peers::login::LoginRequest request;
            if (peers::login::readLoginRequest(frame, request)) out.push_back(request.user);
        }
        return out;
    }
};
