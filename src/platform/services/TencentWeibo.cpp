/*
 * Plays the Tencent Weibo client from scripted answers, with the session held as a token, an open
 * id and an expiry in seconds. Log-in, refresh and API requests share one path: record the call,
 * take the answer, then let answerOnMain() choose the error or answer callback on the main run
 * loop. The delegate is passed with each call and not stored, so different callers can listen to
 * different operations. The client must be owned by a shared_ptr, or the queued task finds nothing
 * to lock.
 */
#include "platform/services/TencentWeibo.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/ServiceScript.h"

#include <chrono>
#include <optional>

namespace platform::services {

namespace {
double wallSeconds() { return std::chrono::duration<double>(Clock::current().wall().time_since_epoch()).count(); }

// Hands an answer to the main run loop, where nothing happens once the client is gone:
// `onError(weibo, delegate, text)` when there is no answer or it holds an error, otherwise
// `onAnswer(weibo, delegate, answer)`. The delegate may be gone by then (null).
template <class OnError, class OnAnswer>
void answerOnMain(std::weak_ptr<TencentWeibo> weakSelf, std::weak_ptr<TencentWeiboDelegate> delegate,
                  std::optional<Value> answer, OnError onError, OnAnswer onAnswer) {
    // Everything is captured by value because the task runs after the calling method has returned.
    // The delegate is locked for the whole task, so the raw pointer given to the callbacks stays
    // valid while they run.
    RunLoop::main().perform([weakSelf, delegate, answer, onError, onAnswer] {
        auto self = weakSelf.lock();
        auto d = delegate.lock();
        if (!self) return;
        if (!answer || answer->dictionaryValue().contains("error")) {
            onError(*self, d.get(), answer ? (*answer)["error"].stringValue() : TencentWeibo::kNotAvailable);
        } else {
            onAnswer(*self, d.get(), *answer);
        }
    });
}
}  // namespace

// The comparison is strict, so a token is invalid from the expiry second itself, and an expiry of
// 0 never passes.
bool TencentWeibo::isAuthValid() const { return !m_accessToken.empty() && m_expireTime > wallSeconds(); }

void TencentWeibo::cancelAuth() {
    ServiceScript::shared().record("tencentWeibo", "cancelAuth");
    m_accessToken.clear();
    m_openId.clear();
    m_expireTime = 0;
}

void TencentWeibo::loginWithDelegate(std::weak_ptr<TencentWeiboDelegate> delegate) {
    auto& script = ServiceScript::shared();
    script.record("tencentWeibo", "login");
    answerOnMain(
        weak_from_this(), std::move(delegate), script.take("tencentWeibo", "login"),
        [](TencentWeibo& self, TencentWeiboDelegate* d, const std::string& error) {
            if (d) d->tencentWeiboAuthorizeDidFailWithError(self, error);
        },
        [](TencentWeibo& self, TencentWeiboDelegate* d, const Value& answer) {
            // A cancelled log-in leaves any earlier session as it was.
            if (answer["cancel"].boolValue()) {
                if (d) d->tencentWeiboAuthorizeDidCancel(self);
                return;
            }
            self.m_accessToken = answer["accessToken"].stringValue();
            self.m_openId = answer["openId"].stringValue();
            // Counted from delivery, not from the call. Delivered at 1000 with expiresIn 600, the
            // expiry is 1600: valid at 1599.5, expired at 1600.
            self.m_expireTime = wallSeconds() + answer["expiresIn"].doubleValue();
            if (d) d->tencentWeiboDidAuthorize(self);
        });
}

void TencentWeibo::refreshAuth(std::weak_ptr<TencentWeiboDelegate> delegate) {
    auto& script = ServiceScript::shared();
    script.record("tencentWeibo", "refresh");
    answerOnMain(
        weak_from_this(), std::move(delegate), script.take("tencentWeibo", "refresh"),
        [](TencentWeibo& self, TencentWeiboDelegate* d, const std::string& error) {
            if (d) d->tencentWeiboRefreshAuthorizeDidFail(self, error);
        },
        [](TencentWeibo& self, TencentWeiboDelegate* d, const Value& answer) {
            // Only the expiry moves; the token and open id are kept. A failed refresh changes
            // nothing.
            self.m_expireTime = wallSeconds() + answer["expiresIn"].doubleValue();
            if (d) d->tencentWeiboDidRefreshAuthorize(self);
        });
}

void TencentWeibo::requestWithParams(Value params, const std::string& apiName, const std::string& httpMethod,
                                     std::weak_ptr<TencentWeiboDelegate> delegate) {
    auto& script = ServiceScript::shared();
    script.record(
        "tencentWeibo", "request",
        Value::dictionary({{"api", Value(apiName)}, {"params", std::move(params)}, {"method", Value(httpMethod)}}));
    answerOnMain(
        weak_from_this(), std::move(delegate), isAuthValid() ? script.take("tencentWeibo", apiName) : std::nullopt,
        [](TencentWeibo& self, TencentWeiboDelegate* d, const std::string& error) {
            if (d) d->tencentWeiboRequestDidFailWithError(self, error);
        },
        [](TencentWeibo& self, TencentWeiboDelegate* d, const Value& answer) {
            if (d) d->tencentWeiboRequestDidReceiveRawData(self, answer["raw"].stringValue());
        });
}

bool TencentWeibo::handleOpenURL(const std::string& url) {
    ServiceScript::shared().record("tencentWeibo", "handleOpenURL", Value::dictionary({{"url", Value(url)}}));
    // True only when the address begins with this client's own scheme: a key of 801 accepts
    // addresses starting with wb801.
    return url.rfind("wb" + m_appKey, 0) == 0;
}

}  // namespace platform::services
