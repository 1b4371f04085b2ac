#include "peers/web/PaymentPageRoutes.h"

#include <mutex>

namespace peers {

struct PaymentPageRoutes::State {
    std::mutex mutex;
    std::string result = "PayResult.aspx?nStatus=1&uid=5&amount=30";
    std::string alipayResult;
};

namespace {

WebReply page(const std::string& title, const std::string& body) {
    return WebReply::text("<html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body>" + body +
                              "</body></html>",
                          "text/html; charset=utf-8");
}

}  // namespace

PaymentPageRoutes::PaymentPageRoutes(WebPeer& peer) : m_state(std::make_shared<State>()) {
    const std::string links = "<a href=\"pay.aspx\">支付</a> <a href=\"pay.aspx?way=alipay\">支付宝支付</a>";
    peer.route(kCoinsPath, [links](const WebRequest&) { return page("充值", links); });
    peer.route(kVipPath, [links](const WebRequest&) { return page("VIP", links); });
    peer.route(kPayPath, [state = m_state](const WebRequest& request) {
        WebReply reply = WebReply::text("", "text/html; charset=utf-8", 302);
        std::lock_guard lock(state->mutex);
        const bool alipay = request.queryValue("way") == std::optional<std::string>("alipay") && !state->alipayResult.empty();
        reply.headers.emplace_back("Location", alipay ? state->alipayResult : state->result);
        return reply;
    });
    for (const char* path : {kAlipayResultPath, kResultPath})
        peer.route(path, [](const WebRequest&) { return page("支付结果", "<p>支付结果</p>"); });
}

void PaymentPageRoutes::setResult(std::string address) {
    std::lock_guard lock(m_state->mutex);
    m_state->result = std::move(address);
}

void PaymentPageRoutes::setAlipayResult(std::string address) {
    std::lock_guard lock(m_state->mutex);
    m_state->alipayResult = std::move(address);
}

}  // namespace peers
