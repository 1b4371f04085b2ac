#include "peers/web/PaymentPageRoutes.h"

#include <mutex>

namespace peers {

struct PaymentPageRoutes::State {
    std::mutex mutex;
    std::string result = "PayResult.aspx?nStatus=1&uid=5&amount=30";
    std::string vipResult;
};

namespace {

WebReply page(const std::string& title, const std::string& body) {
    return WebReply::text("<html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body>" + body +
                              "</body></html>",
                          "text/html; charset=utf-8");
}

}  // namespace

PaymentPageRoutes::PaymentPageRoutes(WebPeer& peer) : m_state(std::make_shared<State>()) {
    peer.route(kCoinsPath, [](const WebRequest&) { return page("充值", "<a href=\"pay.aspx\">支付</a>"); });
    peer.route(kVipPath, [](const WebRequest&) { return page("VIP", "<a href=\"pay.aspx?page=vip\">支付</a>"); });
    peer.route(kPayPath, [state = m_state](const WebRequest& request) {
        WebReply reply = WebReply::text("", "text/html; charset=utf-8", 302);
        std::lock_guard lock(state->mutex);
        const bool vip = request.queryValue("page") == std::optional<std::string>("vip") && !state->vipResult.empty();
        reply.headers.emplace_back("Location", vip ? state->vipResult : state->result);
        return reply;
    });
    for (const char* path : {kAlipayResultPath, kResultPath})
        peer.route(path, [](const WebRequest&) { return page("支付结果", "<p>支付结果</p>"); });
}

void PaymentPageRoutes::setResult(std::string address) {
    std::lock_guard lock(m_state->mutex);
    m_state->result = std::move(address);
}

void PaymentPageRoutes::setVipResult(std::string address) {
    std::lock_guard lock(m_state->mutex);
    m_state->vipResult = std::move(address);
}

}  // namespace peers
