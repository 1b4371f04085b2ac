/*
 * Serves two JSON answers from a state block shared by the route handlers and the setters. The
 * handlers hold their own reference to it and read a body together with its status under the
 * mutex, so a change made while serving shows in the next request handled.
 */
#include "peers/web/HallRoutes.h"

#include "platform/foundation/Value.h"

#include <mutex>

namespace peers {

struct HallRoutes::State {
    std::mutex mutex;
    std::string banner = R"({"title":"活动"})";
    int bannerStatus = 200;
    std::string recharge = R"({"ischeck":"0"})";
    int rechargeStatus = 200;
};

HallRoutes::HallRoutes(WebPeer& peer) : m_state(std::make_shared<State>()) {
    auto state = m_state;
    peer.route(kBannerPath, [state](const WebRequest&) {
        std::lock_guard lock(state->mutex);
        return WebReply::json(state->banner, state->bannerStatus);
    });
    peer.route(kRechargeTypePath, [state](const WebRequest&) {
        std::lock_guard lock(state->mutex);
        return WebReply::json(state->recharge, state->rechargeStatus);
    });
}

void HallRoutes::setBanner(std::optional<std::string> picture) {
    platform::Value::Dictionary reply;
    reply.set("title", platform::Value("活动"));
    // Without a picture the key "pic" is left out altogether, not sent empty.
    if (picture) reply.set("pic", platform::Value(*picture));
    // The raw setter takes the mutex itself, so nothing may be locked here. Its default status
    // also puts back 200 after an earlier failure status.
    setBannerRaw(platform::Value(std::move(reply)).toJson());
}

void HallRoutes::setBannerRaw(std::string body, int status) {
    std::lock_guard lock(m_state->mutex);
    m_state->banner = std::move(body);
    m_state->bannerStatus = status;
}

void HallRoutes::setRechargeType(std::string value) {
    platform::Value::Dictionary reply;
    reply.set("ischeck", platform::Value(std::move(value)));
    setRechargeTypeRaw(platform::Value(std::move(reply)).toJson());
}

void HallRoutes::setRechargeTypeRaw(std::string body, int status) {
    std::lock_guard lock(m_state->mutex);
    m_state->recharge = std::move(body);
    m_state->rechargeStatus = status;
}

}  // namespace peers
