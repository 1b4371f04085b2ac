/*
 * Sends a banner's ad request to the service script and reports the outcome later from the main
 * run loop, so the delegate is not called from inside loadRequest().
 */
#include "platform/services/AdBannerView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/services/ServiceScript.h"

namespace platform::services {

std::shared_ptr<AdBannerView> AdBannerView::make(ui::Point origin) {
    return std::make_shared<AdBannerView>(ui::Rect(origin.x, origin.y, kWidth, kHeight));
}

void AdBannerView::loadRequest() {
    auto& script = ServiceScript::shared();
    script.record("adBanner", "loadRequest", Value::dictionary({{"adUnitID", Value(m_adUnitID)}}));
    const auto answer = script.take("adBanner", "loadRequest");
    // Held weakly, so a pending request does not keep a discarded banner alive; its answer is then
    // dropped. The delegate is looked up on delivery, so one set after the request still hears the
    // result.
    std::weak_ptr<View> weakSelf = weak_from_this();
    RunLoop::main().perform([weakSelf, answer] {
        auto self = std::static_pointer_cast<AdBannerView>(weakSelf.lock());
        if (!self) return;
        auto d = self->m_delegate.lock();
        if (answer && !answer->dictionaryValue().contains("error")) {
            self->m_hasAd = true;
            if (d) d->adViewDidReceiveAd(*self);
        } else if (d) {
            d->adViewDidFailToReceiveAdWithError(*self,
                                                 answer ? (*answer)["error"].stringValue() : "Ads are not available");
        }
    });
}

}  // namespace platform::services
