#pragma once
// What the hall carries besides its rooms: the shaking activity button and its web page, the
// banner strip that opens the game, the ad banner of review mode, the recharge type, and the
// change-password popup a trial account gets before the activity page or the game. Owned by the
// hall (HallViewControl::banners()), which it never outlives; its timers and web calls reach it
// through the hall's weak share, so they stop with the hall.
//
// Threads: main thread only (checked on the entry points); the web replies come back on it.

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Timer;
}  // namespace platform
namespace platform::services {
class AdBannerView;
}  // namespace platform::services
namespace platform::ui {
class Button;
class Carousel;
class CarouselDataSource;
class ImageView;
class Popup;
}  // namespace platform::ui

class HallViewControl;

class HallBanners final {
public:
    explicit HallBanners(HallViewControl& screen);
    ~HallBanners();
    HallBanners(const HallBanners&) = delete;
    HallBanners& operator=(const HallBanners&) = delete;

    void loadRechargeType();
    void readRechargeTypeFromLocal();
    void loadActivityBtn();
    void sharkActivityEntery();
    void activityBtnClickAction();
    void loadAdMobBannerView();
    void loadAdInfo();
    void loadAdViewWithImageUrl(const std::string& url);
    void closeAdBtnAction();
    void HPlatformClickAction();
    // A trial account still on its first password: the change-password popup is shown (and
    // true returned) instead of what was asked.
    bool offerTrialPasswordChange();

    const std::shared_ptr<platform::ui::ImageView>& activityImageView() const { return m_activityImageView; }
    const std::shared_ptr<platform::ui::Button>& activityBtn() const { return m_activityBtn; }
    const std::optional<platform::Value>& adInfoDic() const { return m_adInfoDic; }
    const std::shared_ptr<platform::ui::Carousel>& bannerCarousel() const { return m_bannerCarousel; }
    const std::shared_ptr<platform::ui::Button>& bannerCloseButton() const { return m_bannerClose; }
    const std::shared_ptr<platform::services::AdBannerView>& bannerView() const { return m_bannerView; }
    const std::shared_ptr<platform::ui::Popup>& changePasswordPopup() const { return m_changePwdPopup; }

private:
    HallViewControl& m_screen;
    std::shared_ptr<platform::ui::ImageView> m_activityImageView;
    std::shared_ptr<platform::ui::Button> m_activityBtn;
    std::shared_ptr<platform::Timer> m_shakeTimer;
    std::optional<platform::Value> m_adInfoDic;
    std::shared_ptr<platform::ui::Carousel> m_bannerCarousel;
    std::shared_ptr<platform::ui::CarouselDataSource> m_bannerPages;
    std::shared_ptr<platform::ui::Button> m_bannerClose;
    std::shared_ptr<platform::Timer> m_bannerTimer;
    std::shared_ptr<platform::services::AdBannerView> m_bannerView;
    std::shared_ptr<platform::ui::Popup> m_changePwdPopup;
    std::shared_ptr<void> m_adInfoCall;
    std::shared_ptr<void> m_rechargeCall;
};
