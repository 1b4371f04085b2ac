#pragma once
// An ad banner (320 × 50 points) placed in a screen. It asks for an ad when told and tells
// its delegate, on the main run loop, whether one came. Main thread only.
//
// Scripted answers (ServiceScript, service "adBanner"): key "loadRequest" holds {} for an
// ad or {"error": text}. Without a script no ad comes ("not available").

#include "platform/ui/views/View.h"

#include <memory>
#include <string>

namespace platform::ui {
class ViewController;
}

namespace platform::services {

class AdBannerView;

class AdBannerViewDelegate {
public:
    virtual ~AdBannerViewDelegate() = default;
    virtual void adViewDidReceiveAd(AdBannerView& /*view*/) {}
    virtual void adViewDidFailToReceiveAdWithError(AdBannerView& /*view*/, const std::string& /*error*/) {}
};

class AdBannerView : public ui::View {
public:
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 50;

    // A banner of the standard size with its top-left corner at `origin`.
    static std::shared_ptr<AdBannerView> make(ui::Point origin);
    explicit AdBannerView(const ui::Rect& frame) : ui::View(frame) {}

    const std::string& adUnitID() const { return m_adUnitID; }
    void setAdUnitID(std::string id) { m_adUnitID = std::move(id); }
    void setRootViewController(std::weak_ptr<ui::ViewController> controller) { m_root = std::move(controller); }
    std::shared_ptr<ui::ViewController> rootViewController() const { return m_root.lock(); }
    void setDelegate(std::weak_ptr<AdBannerViewDelegate> delegate) { m_delegate = std::move(delegate); }

    void loadRequest();
    bool hasAd() const { return m_hasAd; }
    std::string className() const override { return "AdBannerView"; }

private:
    std::string m_adUnitID;
    std::weak_ptr<ui::ViewController> m_root;
    std::weak_ptr<AdBannerViewDelegate> m_delegate;
    bool m_hasAd = false;
};

}  // namespace platform::services
