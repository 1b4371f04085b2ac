#pragma once
// A base configuration whose login servers are loopback peers, tried in the order given.
//
//   UserStatus::getGlobalUserStatus()->setBaseConfig(loopbackLoginServers({loginServer.port()}));

#include "core/config/BaseConfig.h"
#include "core/login/LoginServer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline std::shared_ptr<BaseConfig> loopbackLoginServers(const std::vector<uint16_t>& ports) {
    auto config = std::make_shared<BaseConfig>();
    config->lowestVer = "1.0";
    config->loginServerList.emplace();
    for (uint16_t port : ports) {
        auto server = std::make_shared<LoginServer>();
        server->ip = "127.0.0.1";
        server->port = std::to_string(port);
        config->loginServerList->push_back(server);
    }
    return config;
}
