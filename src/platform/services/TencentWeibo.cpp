#include "platform/services/TencentWeibo.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/ServiceScript.h"

#include <chrono>

namespace platform::services {

namespace {
double wallSeconds() {
    return std::chrono::duration<double>(Clock::current().wall().time_since_epoch()).count();
}
}  // namespace

bool TencentWeibo::isAuthValid() const {
    return !m_accessToken.empty() && m_expireTime > wallSeconds();
}

void TencentWeibo::cancelAuth() {
    ServiceScript::shared().record("tencentWeibo", "cancelAuth");
    m_accessToken.clear();
    m_openId.clear();
    m_expireTime = 0;
}

void TencentWeibo::loginWithDelegate(std::weak_ptr<TencentWeiboDelegate> delegate) {
    auto& script = ServiceScript::shared();
    script.record("tencentWeibo", "login");
    const auto answer = script.take("tencentWeibo", "login");
    std::weak_ptr<TencentWeibo> weakSelf = weak_from_this();
    RunLoop::main().perform([weakSelf, delegate, answer] {
        auto self = weakSelf.lock();
        auto d = delegate.lock();
        if (!self) return;
        if (!answer || answer->dictionaryValue().contains("error")) {
            if (d) d->tencentWeiboAuthorizeDidFailWithError(*self, answer ? (*answer)["error"].stringValue() : kNotAvailable);
        } else if ((*answer)["cancel"].boolValue()) {
            if (d) d->tencentWeiboAuthorizeDidCancel(*self);
        } else {
            self->m_accessToken = (*answer)["accessToken"].stringValue();
            self->m_openId = (*answer)["openId"].stringValue();
            self->m_expireTime = wallSeconds() + (*answer)["expiresIn"].doubleValue();
            if (d) d->tencentWeiboDidAuthorize(*self);
        }
    });
}

void TencentWeibo::refreshAuth(std::weak_ptr<TencentWeiboDelegate> delegate) {
    auto& script = ServiceScript::shared();
    script.record("tencentWeibo", "refresh");
    const auto answer = script.take("tencentWeibo", "refresh");
    std::weak_ptr<TencentWeibo> weakSelf = weak_from_this();
    RunLoop::main().perform([weakSelf, delegate, answer] {
        auto self = weakSelf.lock();
        auto d = delegate.lock();
        if (!self) return;
        if (!answer || answer->dictionaryValue().contains("error")) {
            if (d) d->tencentWeiboRefreshAuthorizeDidFail(*self, answer ? (*answer)["error"].stringValue() : kNotAvailable);
        } else {
            self->m_expireTime = wallSeconds() + (*answer)["expiresIn"].doubleValue();
            if (d) d->tencentWeiboDidRefreshAuthorize(*self);
        }
    });
}

void TencentWeibo::requestWithParams(Value params, const std::string& apiName, const std::string& httpMethod,
                                     std::weak_ptr<TencentWeiboDelegate> delegate) {
    auto& script = ServiceScript::shared();
    script.record("tencentWeibo", "request",
                  Value::dictionary({{"api", Value(apiName)}, {"params", std::move(params)}, {"method", Value(httpMethod)}}));
    const auto answer = isAuthValid() ? script.take("tencentWeibo", apiName) : std::nullopt;
    std::weak_ptr<TencentWeibo> weakSelf = weak_from_this();
    RunLoop::main().perform([weakSelf, delegate, answer] {
        auto self = weakSelf.lock();
        auto d = delegate.lock();
        if (!self || !d) return;
        if (!answer || answer->dictionaryValue().contains("error")) {
            d->tencentWeiboRequestDidFailWithError(*self, answer ? (*answer)["error"].stringValue() : kNotAvailable);
        } else {
            d->tencentWeiboRequestDidReceiveRawData(*self, (*answer)["raw"].stringValue());
        }
    });
}

bool TencentWeibo::handleOpenURL(const std::string& url) {
    ServiceScript::shared().record("tencentWeibo", "handleOpenURL", Value::dictionary({{"url", Value(url)}}));
    return url.rfind("wb" + m_appKey, 0) == 0;
}

}  // namespace platform::services
