#pragma once
// The web payment pages of the loopback web server, under the payment root: the coins page
// "MobilePay/Alipayway.aspx" (titled "充值") and the VIP page "MobilePay/AlipayVip.aspx"
// (titled "VIP"), each a small page of its own: the account (the address's username and
// useridx), the amounts to choose from and two links: "支付" to "MobilePay/pay.aspx", which
// redirects (302) to the result address set by the test (relative to "MobilePay/" or
// absolute), as the payment site does at the end of a payment, and "支付宝支付", which pays
// through Alipay: "pay.aspx?way=alipay", redirected to a result of its own when one is set
// (setAlipayResult), else to the same result. The result pages say whether it was paid
// (nStatus=1).
//
// The coins page offers its amounts (yuan, with the coins each buys); a tap on one makes it
// the one "支付" pays ("pay.aspx?amount=<yuan>"; with no amount, the one marked at first,
// 30). Its payment, when the result says paid, adds that amount's coins to the balance
// setBalance gives; an amount asked for is told in the result (its "amount" pair set), one
// the page does not offer is a failed payment (nStatus=0), nothing added. The VIP page's
// payments ("item=vip") and payments through Alipay buy no coins.
//
//   peers::PaymentPageRoutes pages(peer);
//   pages.setResult("AlipayResult.aspx?nStatus=1&newuid=8&newpwd=p&message=5pSv5LuY");

#include "peers/base/WebPeer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace peers {

class PaymentPageRoutes {
public:
    static constexpr const char* kCoinsPath = "/MobilePay/Alipayway.aspx";
    static constexpr const char* kVipPath = "/MobilePay/AlipayVip.aspx";
    static constexpr const char* kPayPath = "/MobilePay/pay.aspx";
    static constexpr const char* kAlipayResultPath = "/MobilePay/AlipayResult.aspx";
    static constexpr const char* kResultPath = "/MobilePay/PayResult.aspx";

    // The coins page's amounts: yuan and the coins each buys; the second is marked at first.
    struct Amount {
        int64_t yuan;
        int64_t coins;
    };
    static const std::vector<Amount>& coinAmounts();

    explicit PaymentPageRoutes(WebPeer& peer);

    // Where "pay.aspx" redirects ("PayResult.aspx?nStatus=1&uid=5&amount=30" by default).
    void setResult(std::string address);
    // Where a payment through Alipay redirects instead (until set, the result above).
    void setAlipayResult(std::string address);
    // Where the coins a payment bought go: `add(n)` adds n coins. Called on the server's
    // thread; none set: they go nowhere.
    void setBalance(std::function<void(int64_t add)> add);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace peers
