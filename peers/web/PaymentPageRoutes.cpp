/*
 * Builds the coins and VIP pages as HTML text and plays the payment that their links lead to. A
 * choice page links to the pay route, which picks a result address, rewrites its query pairs for a
 * coins payment and redirects there; the result page then reads "nStatus" from its own query, not
 * from the shared State. The same "nStatus" decides whether coins are added, so the page shown and
 * the balance agree. State holds the result addresses and the coin callback under a mutex, and the
 * callback is called after the mutex is released.
 */
#include "peers/web/PaymentPageRoutes.h"

#include "peers/web/HtmlEscape.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace peers {

struct PaymentPageRoutes::State {
    std::mutex mutex;
    // Relative, so a browser resolves it beside "pay.aspx", which is where the result page is
    // routed.
    std::string result = "PayResult.aspx?nStatus=1&uid=5&amount=30";
    // Empty means that Alipay payments use `result` as well.
    std::string alipayResult;
    std::function<void(int64_t)> addCoins;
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

// Both texts go into the markup as they are, so a caller escapes whatever comes from a request.
WebReply page(const std::string& title, const std::string& body) {
    return WebReply::text(
        "<html><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\"><title>" + title +
            "</title>" + kStyle + "</head><body>" + body + "</body></html>",
        "text/html; charset=utf-8");
}

// A choice of the page: its text and what a tap on it makes "支付" pay (none: nothing).
struct Choice {
    std::string text;
    // Written inside a single-quoted script string within an attribute, so it must hold no quotes.
    std::string pay;
};

// A page of choices: the heading, who pays, the choices (the second one taken) and the two ways
// to pay, "支付" first; `item` marks the payments of this page ("" for coins).
WebReply choicePage(const WebRequest& request, const std::string& title, const std::string& heading,
                    const std::vector<Choice>& choices, const std::string& item) {
    // The account's name and number come from the address, hence the escaping; a missing one shows
    // as empty.
    std::string body = "<div class=\"head\"><h1>" + heading + "</h1><div>账号：" +
                       web::htmlEscaped(request.queryValue("username").value_or("")) + "（" +
                       web::htmlEscaped(request.queryValue("useridx").value_or("")) + "）</div></div>";
    body += "<div class=\"section\"><h2>选择金额</h2>";
    for (size_t i = 0; i < choices.size(); ++i) {
        // Index 1 is the choice marked at first, which has to agree with the amount askedAmount
        // takes when none is given.
        body += std::string("<div class=\"option") + (i == 1 ? " chosen" : "") + "\"";
        // A choice without an address gets no handler, so a tap neither moves the mark nor changes
        // the link.
        if (!choices[i].pay.empty()) body += " onclick=\"choose(this, '" + choices[i].pay + "')\"";
        body += ">" + choices[i].text + "</div>";
    }
    // The pair follows "?" in the first link but "&" in the second, which already has a query:
    // "vip" gives "pay.aspx?item=vip" and "pay.aspx?way=alipay&item=vip".
    const std::string marked = item.empty() ? "" : "item=" + item;
    body += "</div><a class=\"pay\" href=\"pay.aspx" + (marked.empty() ? "" : "?" + marked) +
            "\">支付</a><a class=\"pay alipay\" href=\"pay.aspx?way=alipay" + (marked.empty() ? "" : "&" + marked) +
            "\">支付宝支付</a>";
    body += "<p class=\"note\">支付完成后即时到账，如有疑问请联系客服。</p>";
    // querySelector returns the first match, and the Alipay link has the class "pay" too, so "支付"
    // must stay first in the page. The tap replaces its whole address, dropping an "item" pair if
    // there was one.
    body +=
        "<script>function choose(option, pay) {"
        " document.querySelectorAll('.option').forEach(function (o) { o.classList.remove('chosen'); });"
        " option.classList.add('chosen'); document.querySelector('a.pay').setAttribute('href', pay); }</script>";
    return page(title, body);
}

// The coins page's amount asked for: the "amount" pair in whole yuan, the marked one when there
// is none; nothing for an amount the page does not offer.
std::optional<PaymentPageRoutes::Amount> askedAmount(const WebRequest& request) {
    const auto& amounts = PaymentPageRoutes::coinAmounts();
    const std::optional<std::string> asked = request.queryValue("amount");
    // Needs at least two entries in the table; the second is 30 yuan.
    if (!asked) return amounts[1];
    // At most nine digits reach stoll, so it can't throw or overflow. "", "-30" and "30.0" are
    // turned down here, while "030" passes and counts as 30. The unsigned char keeps isdigit
    // defined for bytes above 127.
    if (asked->empty() || asked->size() > 9 ||
        !std::all_of(asked->begin(), asked->end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return std::nullopt;
    const int64_t yuan = std::stoll(*asked);
    for (const auto& amount : amounts)
        if (amount.yuan == yuan) return amount;
    return std::nullopt;
}

// Where the value of `key` lies among the query pairs of `address`: its start and end.
std::optional<std::pair<size_t, size_t>> pairAt(const std::string& address, const std::string& key) {
    const size_t query = address.find('?');
    // Without a "?" the loop doesn't run at all. In "P?nStatus=1&uid=5" the key "nStatus" is found
    // at 2, and its value spans 10 to 11.
    for (size_t at = query + 1; query != std::string::npos && at <= address.size();) {
        // The last pair has no "&" after it, so its end is the end of the address, and the next
        // start then lies past it and stops the loop.
        const size_t end = std::min(address.find('&', at), address.size());
        // The comparison begins at the start of a pair and takes in the "=", so "uid" doesn't
        // match inside "newuid=8".
        if (address.compare(at, key.size() + 1, key + "=") == 0) return std::pair(at + key.size() + 1, end);
        at = end + 1;
    }
    return std::nullopt;
}

// `address` with the query pair of `key` set to `value` (added when missing).
std::string withPair(const std::string& address, const std::string& key, const std::string& value) {
    // Only the first pair of that key is replaced, and the value is inserted without any encoding.
    if (const auto at = pairAt(address, key)) return address.substr(0, at->first) + value + address.substr(at->second);
    // "P" becomes "P?amount=30", and "P?uid=5" becomes "P?uid=5&amount=30".
    return address + (address.find('?') == std::string::npos ? "?" : "&") + key + "=" + value;
}

// Whether the result address says the payment was made.
bool paid(const std::string& address) {
    // A missing pair, or a value other than exactly "1", counts as not paid.
    const auto at = pairAt(address, "nStatus");
    return at && address.substr(at->first, at->second - at->first) == "1";
}

}  // namespace

const std::vector<PaymentPageRoutes::Amount>& PaymentPageRoutes::coinAmounts() {
    // Built once and kept for the life of the program, so the returned reference stays valid. Each
    // yuan buys 100 coins.
    static const std::vector<Amount> amounts{{10, 1000}, {30, 3000}, {50, 5000}, {100, 10000}};
    return amounts;
}

PaymentPageRoutes::PaymentPageRoutes(WebPeer& peer) : m_state(std::make_shared<State>()) {
    peer.route(kCoinsPath, [](const WebRequest& r) {
        std::vector<Choice> choices;
        // The first entry becomes "10元 = 1000币", paying through "pay.aspx?amount=10".
        for (const Amount& amount : coinAmounts())
            choices.push_back({fmt::format("{}元 = {}币", amount.yuan, amount.coins),
                               fmt::format("pay.aspx?amount={}", amount.yuan)});
        return choicePage(r, "充值", "充值中心", choices, "");
    });
    peer.route(kVipPath, [](const WebRequest& r) {
        // The empty addresses leave "支付" on its "item=vip" link, which is how the pay route knows
        // to add no coins.
        return choicePage(r, "VIP", "开通VIP", {{"一个月 30元", ""}, {"三个月 80元", ""}, {"一年 300元", ""}}, "vip");
    });
    peer.route(kPayPath, [state = m_state](const WebRequest& request) {
        WebReply reply = WebReply::text("", "text/html; charset=utf-8", 302);
        std::function<void(int64_t)> addCoins;
        std::string location;
        std::optional<Amount> bought;
        {
            // The lock covers just this block, so that the coin callback below runs without it and
            // may itself call the setters.
            std::lock_guard lock(state->mutex);
            const bool alipay =
                request.queryValue("way") == std::optional<std::string>("alipay") && !state->alipayResult.empty();
            // Tests the request and not `alipay`, so an Alipay payment that falls back to the
            // ordinary result still buys no coins.
            const bool coins = request.queryValue("way") != std::optional<std::string>("alipay") &&
                               !request.queryValue("item").has_value();
            location = alipay ? state->alipayResult : state->result;
            if (coins) {
                // The coins page's payment, of the amount asked for (the result then tells that amount), paid or
                // not as the result says; an amount the page does not offer fails.
                bought = askedAmount(request);
                // Asking for 20 yuan turns the default address into
                // "PayResult.aspx?nStatus=0&uid=5&amount=0".
                if (!bought) location = withPair(location, "nStatus", "0");
                // When no amount was asked for, the address keeps the amount it was set with,
                // though 30 yuan's worth is bought.
                if (request.queryValue("amount"))
                    location = withPair(location, "amount", std::to_string(bought ? bought->yuan : 0));
                // Comes after the rewriting above, so it judges the very address the browser is
                // sent to; a result set as failed cancels the purchase.
                if (!paid(location)) bought.reset();
                addCoins = state->addCoins;
            }
        }
        // The coins are added before the redirect is answered, so the balance is already new when
        // the result page loads.
        if (bought && addCoins) addCoins(bought->coins);
        reply.headers.emplace_back("Location", location);
        return reply;
    });
    // Both result addresses show the same page.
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
    // An empty address takes the Alipay result away again.
    m_state->alipayResult = std::move(address);
}

void PaymentPageRoutes::setBalance(std::function<void(int64_t add)> add) {
    std::lock_guard lock(m_state->mutex);
    m_state->addCoins = std::move(add);
}

}  // namespace peers
