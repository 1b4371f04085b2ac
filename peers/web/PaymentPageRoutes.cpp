#include "peers/web/PaymentPageRoutes.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace peers {

struct PaymentPageRoutes::State {
    std::mutex mutex;
    std::string result = "PayResult.aspx?nStatus=1&uid=5&amount=30";
    std::string alipayResult;
};

namespace {

constexpr const char* kStyle = R"(<style>
body { margin: 0; background: #f2f2f2; color: #333333; font-family: sans-serif; font-size: 14px; }
.head { background: #ff6a3c; color: #ffffff; padding: 14px 12px; }
.head h1 { margin: 0 0 4px 0; font-size: 18px; }
.section { background: #ffffff; margin: 10px 0; padding: 8px 12px; }
.section h2 { margin: 0 0 6px 0; color: #888888; font-size: 13px; font-weight: normal; }
.option { border: 1px solid #dddddd; margin: 6px 0; padding: 8px; }
.chosen { border-color: #ff6a3c; color: #ff6a3c; }
a.pay { display: block; margin: 12px 12px; padding: 10px 0; background: #ff6a3c; color: #ffffff;
        text-align: center; text-decoration: none; font-size: 16px; }
a.alipay { background: #1a8fe3; }
.note { margin: 0 12px; color: #999999; font-size: 12px; }
.result { background: #ffffff; margin: 10px 0; padding: 24px 12px; text-align: center; font-size: 18px; }
</style>)";

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

WebReply page(const std::string& title, const std::string& body) {
    return WebReply::text(
        "<html><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\"><title>" + title +
            "</title>" + kStyle + "</head><body>" + body + "</body></html>",
        "text/html; charset=utf-8");
}

// A page of choices: the heading, who pays, the choices (the second one taken) and the two ways
// to pay, "支付" first.
WebReply choicePage(const WebRequest& request, const std::string& title, const std::string& heading,
                    const std::vector<std::string>& choices) {
    std::string body = "<div class=\"head\"><h1>" + heading + "</h1><div>账号：" +
                       escaped(request.queryValue("username").value_or("")) + "（" +
                       escaped(request.queryValue("useridx").value_or("")) + "）</div></div>";
    body += "<div class=\"section\"><h2>选择金额</h2>";
    for (size_t i = 0; i < choices.size(); ++i)
        body += std::string("<div class=\"option") + (i == 1 ? " chosen" : "") + "\">" + choices[i] + "</div>";
    body +=
        "</div><a class=\"pay\" href=\"pay.aspx\">支付</a><a class=\"pay alipay\" "
        "href=\"pay.aspx?way=alipay\">支付宝支付</a>";
    body += "<p class=\"note\">支付完成后即时到账，如有疑问请联系客服。</p>";
    return page(title, body);
}

}  // namespace

PaymentPageRoutes::PaymentPageRoutes(WebPeer& peer) : m_state(std::make_shared<State>()) {
    peer.route(kCoinsPath, [](const WebRequest& r) {
        return choicePage(r, "充值", "充值中心",
                          {"10元 = 1000币", "30元 = 3000币", "50元 = 5000币", "100元 = 10000币"});
    });
    peer.route(kVipPath, [](const WebRequest& r) {
        return choicePage(r, "VIP", "开通VIP", {"一个月 30元", "三个月 80元", "一年 300元"});
    });
    peer.route(kPayPath, [state = m_state](const WebRequest& request) {
        WebReply reply = WebReply::text("", "text/html; charset=utf-8", 302);
        std::lock_guard lock(state->mutex);
        const bool alipay =
            request.queryValue("way") == std::optional<std::string>("alipay") && !state->alipayResult.empty();
        reply.headers.emplace_back("Location", alipay ? state->alipayResult : state->result);
        return reply;
    });
    for (const char* path : {kAlipayResultPath, kResultPath})
        peer.route(path, [](const WebRequest& r) {
            const bool paid = r.queryValue("nStatus").value_or("") == "1";
            return page("支付结果",
                        std::string("<div class=\"result\">") + (paid ? "支付成功" : "支付失败") + "</div>");
        });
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
