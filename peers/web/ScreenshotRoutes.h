#pragma once
// The hosts' screenshot pictures of the loopback web server: GET "screenshot/3/<id>.jpg"
// (whatever the query: the client adds a token against caching) answers the picture set for
// that user, else the common one (JPEG bytes); 404 for other paths below "screenshot/3/" or
// while no picture is set. Install on any WebPeer.

#include "peers/base/WebPeer.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace peers {

class ScreenshotRoutes {
public:
    static constexpr const char* kPrefix = "/screenshot/3/";

    explicit ScreenshotRoutes(WebPeer& peer);

    // The picture of every user without one of his own.
    void setPicture(std::string jpeg);
    void setPicture(int userId, std::string jpeg);

private:
    struct State {
        std::mutex mutex;
        std::string common;
        std::map<int, std::string> pictures;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace peers
