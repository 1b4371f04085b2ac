#pragma once
// The validation-code picture service of the loopback web server: GET
// "active/getcode/cu_getcode_s.aspx?type=2&coid=<code>" answers the picture set for that code
// (JPEG bytes), 404 for a code without one. Install on any WebPeer.

#include "peers/base/WebPeer.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace peers {

class ValidateCodeRoutes {
public:
    static constexpr const char* kPath = "/active/getcode/cu_getcode_s.aspx";

    explicit ValidateCodeRoutes(WebPeer& peer);

    void setPicture(const std::string& code, std::string jpeg);

private:
    struct State {
        std::mutex mutex;
        std::map<std::string, std::string> pictures;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace peers
