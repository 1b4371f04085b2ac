#pragma once
// The in-app purchase pages of the loopback web server: the pre-check of a recharge
// ("iospay/iospaycheck.aspx", GET of "userid" and "amount", answered with a scripted "code"
// and "msg") and the receipt check ("iOsPay/iospay.aspx", a form post of "userid", "amount",
// "type", "key", "receiptdata"). The receipt check compares the key with the upper-case MD5
// of userid + amount + type + receiptdata, then answers as scripted: credited
// {"code":"A00006","billno","amount","lastCoin","lastLevel"} (the balance grows by ten coins
// a yuan), refused {"code":"A40000","msg"}, unfinished {"code":"A40001","billno","amount",
// "coin"}, or a body that is no JSON. A wrong key is refused with "校验失败".
//
//   peers::PayRoutes pay(peer);
//   pay.setCheckReply("A00006", "");
//   pay.pushVerify(peers::PayRoutes::Verify::Garbage);  // then credited again

#include "peers/base/WebPeer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace peers {

class PayRoutes {
public:
    static constexpr const char* kCheckPath = "/iospay/iospaycheck.aspx";
    static constexpr const char* kVerifyPath = "/iOsPay/iospay.aspx";

    enum class Verify { Credit, Refuse, Unfinished, Garbage };

    explicit PayRoutes(WebPeer& peer);

    // The pre-check's answer: {"code", "msg"}; the body as it is when `rawBody` is set.
    void setCheckReply(std::string code, std::string msg);
    void setCheckBody(std::string rawBody);
    // The next receipt checks answer these, in order; then Credit.
    void pushVerify(Verify verify, std::string msg = "x");
    // The balance before the next credit and the account type it reports.
    void setAccount(int64_t coins, std::string level);
    // A balance kept elsewhere, which setAccount's coins then stand aside for: `add(n)` adds n
    // coins (0 to read it) and answers the balance. Called on the server's thread.
    void setBalance(std::function<int64_t(int64_t add)> add);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace peers
