// What the hall carries besides its rooms: the shaking activity button and its web page, the
// banner strip that opens the game, the ad banner of review mode, and the recharge type.
#include "hall/banners/HallBanners.h"

#include "core/CoreSettingsKeys.h"
#include "core/CoreTexts.h"
#include "hall/HallViewControl.h"
#include "hall/directory/HallDirectory.h"
#include "hall/login/HallSignIn.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/lists/TableView.h"

#include "core/login/EventCount.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/util/Additions.h"
#include "core/web/InterWebView.h"
#include "core/web/ServiceKeys.h"
#include "hall/HallSettingsKeys.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PercentEscape.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/http/Http.h"
#include "platform/services/AdBannerView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/composites/Carousel.h"
#include "platform/ui/composites/Popup.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/views/Animation.h"
#include "platform/ui/views/Image.h"
#include "shell/AppDelegate.h"
#include "shell/IHPlatformLibrary.h"
#include "shell/INewAccountChangePwdView.h"
#include "shell/IRootViewController.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellTexts.h"
#include "shell/bars/JBInfoBarManager.h"
#include "shell/views/BriskoSwitchView.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <chrono>

using namespace platform::ui;
using platform::Value;
using Hall = HallViewControl;

namespace {

std::shared_ptr<UserStatus> status() { return UserStatus::getGlobalUserStatus(); }

// The banners of the hall behind a weak share of it, holding the hall (none once it has gone).
std::shared_ptr<HallBanners> hallOf(const std::weak_ptr<ViewController>& weak) {
    auto hall = std::static_pointer_cast<HallViewControl>(weak.lock());
    // The pointer shares the hall's ownership but points at its member, so a callback keeps the
    // whole hall alive while it runs and HallBanners is never deleted on its own.
    return hall ? std::shared_ptr<HallBanners>(hall, &hall->banners()) : nullptr;
}

std::string lowerMd5(const std::string& text) {
    std::string digest = Additions::md5(text);
    // The parameter is an unsigned char because tolower is undefined for negative values, which a
    // plain char can hold.
    std::transform(digest.begin(), digest.end(), digest.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return digest;
}

platform::http::Request serviceRequest(const std::string& url) {
    auto request = platform::http::get(url);
    request.timeout = platform::secondsToNanos(HallViewControl::kServiceTimeoutSeconds);
    return request;
}

// The one page of the banner strip; a tap on it opens the game.
class BannerPages : public CarouselDataSource, public CarouselDelegate {
public:
    // Holds the hall weakly, since the hall's banners hold this object through m_bannerPages and a
    // strong pointer back would be a cycle.
    BannerPages(std::shared_ptr<View> page, std::weak_ptr<ViewController> hall)
        : m_page(std::move(page)), m_hall(std::move(hall)) {}
    int numberOfItemsInCarousel(Carousel&) override { return 1; }
    std::shared_ptr<View> carouselViewForItemAtIndexReusingView(Carousel&, int, std::shared_ptr<View>) override {
        // The same view is handed out each time, which works because there is just one item.
        return m_page;
    }
    void carouselDidSelectItemAtIndex(Carousel&, int) override {
        if (auto hall = hallOf(m_hall)) hall->HPlatformClickAction();
    }

private:
    std::shared_ptr<View> m_page;
    std::weak_ptr<ViewController> m_hall;
};

// Moves the view down by dy and makes it taller by dh; negative values do the reverse. The width
// is set to 320 whatever it was before, and a null view is skipped.
void shiftFrame(const std::shared_ptr<View>& view, double dy, double dh) {
    if (!view) return;
    Rect frame = view->frame();
    frame.origin.y += dy;
    frame.size.height += dh;
    frame.size.width = 320;
    view->setFrame(frame);
}

}  // namespace

// Keeps a plain reference to the hall, so it must not outlive it. Callbacks that may run later go
// through hallOf with a weak pointer instead of using this reference.
HallBanners::HallBanners(HallViewControl& screen) : m_screen(screen) {}

HallBanners::~HallBanners() {
    if (m_shakeTimer) m_shakeTimer->invalidate();
    if (m_bannerTimer) m_bannerTimer->invalidate();
}

// Trial account ------------------------------------------------------------------------------

bool HallBanners::offerTrialPasswordChange() {
    CORVINA_ASSERT_MAIN_THREAD();
    // Returns true when the caller has to stop because the password offer takes the place of its
    // action. Both the activity button and the game entry ask here after their sign-in checks and
    // before they open anything.
    const std::string name = status()->username().value_or("");
    auto& defaults = platform::UserDefaults::standard();
    const Value trial = defaults.objectForKey(settings::kSevenDayVip);
    // The offer needs all three: a name starting with 2000, a stored string equal to that same
    // name, and the changed flag not yet set. A stored name left by another account therefore does
    // not trigger it.
    if (!name.starts_with("2000") || !trial.isString() || trial.stringValue() != name ||
        defaults.boolForKey(settings::kHaveChanged7DayVipPwd))
        return false;

    auto content = ScreenRegistry::makeView("NewAccountChangePwdView", {0, 0, 320, 220});
    auto change = screenInterface<INewAccountChangePwdView>(content, "INewAccountChangePwdView");
    // The result is true here as well, so the caller's action is dropped even though no popup
    // appears.
    if (!change) return true;
    std::weak_ptr<ViewController> weak = m_screen.weak_from_this();
    auto close = [weak] {
        auto self = hallOf(weak);
        // Once the popup has been reset, another call finds nothing to dismiss and returns.
        if (!self || !self->m_changePwdPopup) return;
        self->m_changePwdPopup->dismissAnimated(true);
        self->m_changePwdPopup.reset();
    };
    // Both answers only close the popup; neither resumes the tap that led here, so the user has to
    // tap again.
    change->setUseAccountBlock(close);
    change->setCancelBlock(close);
    m_changePwdPopup = Popup::presentView(content, true);
    // Centred across, above the middle.
    Point centre = content->center();
    // The content moves up by a quarter of its height, for example by 55 points at a height of
    // 220.
    centre.y -= content->bounds().size.height / 4;
    content->setCenter(centre);
    return true;
}

// Recharge type ------------------------------------------------------------------------------

void HallBanners::loadRechargeType() {
    CORVINA_ASSERT_MAIN_THREAD();
    std::weak_ptr<ViewController> weak = m_screen.weak_from_this();
    // The call is kept in m_rechargeCall while it runs, and either handler clears it first. Each
    // path then ends with a recharge type in the user status: the server's answer if it is usable,
    // otherwise the locally stored one.
    m_rechargeCall = platform::http::start(
        serviceRequest(ServiceRoots::webRoot() + Hall::kRechargeTypePath),
        {
            .onFailure =
                [weak](const std::string& error) {
                    auto self = hallOf(weak);
                    if (!self) return;
                    self->m_rechargeCall.reset();
                    self->readRechargeTypeFromLocal();
                    platform::logf("loadRechargeType failed: {}", error);
                },
            .digest = platform::http::readJson(
                [weak](const platform::http::Response& response, platform::http::JsonReply& reply) {
                    auto self = hallOf(weak);
                    if (!self) return;
                    self->m_rechargeCall.reset();
                    platform::logf("loadRechargeType ({}): {}", response.status, reply.body);
                    const auto& json = reply.json;
                    // A body that is not a JSON dictionary becomes an empty type, which the check
                    // below sends to the local fallback.
                    const std::string type = json && json->isDictionary() ? (*json)["ischeck"].stringValue() : "";
                    // Only status 200 with exactly "0" or "1" counts. A 200 reply with "2", or a
                    // 500 reply with "1", falls back to the stored value.
                    if (response.status != 200 || (type != "0" && type != "1")) {
                        self->readRechargeTypeFromLocal();
                        return;
                    }
                    status()->setRechargeType(type);
                    auto& defaults = platform::UserDefaults::standard();
                    // Saved so that readRechargeTypeFromLocal can return this answer when a later
                    // request fails.
                    defaults.setObjectForKey(Value(type), settings::kRechargeType);
                    defaults.synchronize();
                }),
        });
}

void HallBanners::readRechargeTypeFromLocal() {
    const Value stored = platform::UserDefaults::standard().objectForKey(settings::kRechargeType);
    // Anything but a stored "1" counts as "0", including a first run with nothing stored.
    status()->setRechargeType(stored.stringValue() == "1" ? "1" : "0");
}

// Activity button and page -------------------------------------------------------------------

void HallBanners::loadActivityBtn() {
    CORVINA_ASSERT_MAIN_THREAD();
    // Placed by its distance from the bottom, which it keeps when the view is fitted between the
    // bars after loading (the view is loaded at the screen's height).
    const Rect frame{-10, m_screen.view()->bounds().size.height - 190, 88, 88};
    // The picture and the button are separate views with the same frame: the shake turns only the
    // picture, while the button above it keeps a steady area for taps.
    m_activityImageView = ImageView::initWithImage(Image::imageNamed("activityEnter.png"));
    m_activityImageView->setFrame(frame);
    m_activityImageView->setAutoresizingMask(View::FlexibleTopMargin);
    m_screen.view()->addSubview(m_activityImageView);

    m_activityBtn = Button::buttonWithType(Button::Type::Custom);
    m_activityBtn->setFrame(frame);
    m_activityBtn->setAutoresizingMask(View::FlexibleTopMargin);
    std::weak_ptr<ViewController> weak = m_screen.weak_from_this();
    // Captures the hall weakly, because the hall's view holds the button and the button holds this
    // action.
    m_activityBtn->addAction(
        [weak](const std::shared_ptr<Control>&) {
            if (auto self = hallOf(weak)) self->activityBtnClickAction();
        },
        ControlEvent::TouchUpInside);
    m_screen.view()->addSubview(m_activityBtn);

    // A second call would otherwise leave the earlier repeating timer running beside the new one.
    if (m_shakeTimer) m_shakeTimer->invalidate();
    // Shakes every three seconds. If the hall has gone by the time of a tick, the timer stops
    // itself.
    m_shakeTimer = platform::Timer::scheduled(std::chrono::seconds(3), true, [weak](platform::Timer& timer) {
        if (auto self = hallOf(weak))
            self->sharkActivityEntery();
        else
            timer.invalidate();
    });
    // Gives the first shake right away instead of after the first three seconds.
    m_shakeTimer->fire();
}

void HallBanners::sharkActivityEntery() {
    if (!m_activityImageView) return;
    auto shake = Animation::animationWithKeyPath("transform.rotation.z");
    // The angles are in radians, about 8.6 degrees to each side. A pass takes 0.1 s there and 0.1
    // s back, so three repeats last 0.6 s and are over well before the next tick.
    shake->setFromValue(-0.15);
    shake->setToValue(0.15);
    shake->setDuration(0.1);
    shake->setAutoreverses(true);
    shake->setRepeatCount(3);
    m_activityImageView->addAnimationForKey(shake, "imageView");
    m_activityImageView->setAlpha(1);
}

void HallBanners::activityBtnClickAction() {
    CORVINA_ASSERT_MAIN_THREAD();
    // The snapshot is taken once, so the login check and the address below work from the same set
    // of session values.
    const auto session = status()->snapshot();
    if (!session.isLogin) {
        Toast::showText(texts::kSignInFirstToast);
        return;
    }
    // Comes before the bars are hidden, so an offer leaves the hall as it was.
    if (offerTrialPasswordChange()) return;
    m_screen.hideBarsForPush();

    // The pattern is a runtime string, so the compiler does not check it against the arguments.
    // Its placeholders have to fit this order: user id, name, lower-case digest of the password,
    // device id. A pattern asking for more arguments than these would make fmt throw.
    const std::string address =
        fmt::format(fmt::runtime(Hall::kActivityPattern), session.userid.value_or(""), session.username.value_or(""),
                    lowerMd5(session.password.value_or("")), EventCount::getDeviceUdid());
    // Escaping comes after the values are filled in, so it covers the names and ids as well as the
    // fixed part.
    const std::string url = platform::percentEscape(ServiceRoots::webRoot() + address);
    auto page = InterWebView::initWithNibNameBundle(InterWebView::kNibName);
    page->setIsWebBack(true);
    page->setHidesBottomBarWhenPushed(true);
    if (auto navigation = m_screen.navigationController()) navigation->pushViewControllerAnimated(page, true);
    std::weak_ptr<InterWebView> weakPage = page;
    // The address is loaded 300 ms after the push. The page is held weakly, so if it has been
    // closed and released by then, nothing is loaded.
    platform::dispatch::after(std::chrono::milliseconds(300), platform::dispatch::mainQueue(), [weakPage, url] {
        if (auto p = weakPage.lock()) p->loadInterWeb(url);
    });
}

// Ad banner (review mode) --------------------------------------------------------------------

void HallBanners::loadAdMobBannerView() {
    CORVINA_ASSERT_MAIN_THREAD();
    const double height = m_screen.view()->bounds().size.height;
    // The sum is 163 from system version 7.0 on and 143 before it. At a view height of 568 the
    // banner's top is therefore at 405 or 425.
    const double bars = Device::currentDevice().systemVersionNumber() >= 7.0 ? 50 + 64 + 49 : 50 + 44 + 49;
    m_bannerView = platform::services::AdBannerView::make({0, height - bars});
    m_bannerView->setAdUnitID(Hall::kAdUnitId);
    m_bannerView->setRootViewController(m_screen.weak_from_this());
    m_screen.view()->addSubview(m_bannerView);
    // Comes last, when the ad unit, the root controller and the place in the view are all set.
    m_bannerView->loadRequest();
}

// Banner strip -------------------------------------------------------------------------------

void HallBanners::loadAdInfo() {
    CORVINA_ASSERT_MAIN_THREAD();
    // In this state no request is made, so the strip is never built and the list keeps its full
    // height.
    if (status()->isCheck()) return;
    std::weak_ptr<ViewController> weak = m_screen.weak_from_this();
    m_adInfoCall =
        platform::http::start(serviceRequest(ServiceRoots::webRoot() + Hall::kBannerPath),
                              {
                                  .onFailure =
                                      [weak](const std::string& error) {
                                          if (auto self = hallOf(weak)) self->m_adInfoCall.reset();
                                          platform::logf("loadAdInfo failed: {}", error);
                                      },
                                  .digest = platform::http::readJson([weak](const platform::http::Response& response,
                                                                            platform::http::JsonReply& reply) {
                                      auto self = hallOf(weak);
                                      if (!self) return;
                                      self->m_adInfoCall.reset();
                                      const auto& json = reply.json;
                                      // A failed status or an unreadable body leaves the hall
                                      // without a strip; unlike the recharge type, there is no
                                      // local fallback.
                                      if (response.status != 200 || !json) {
                                          platform::logf("loadAdInfo: unreadable answer ({})", response.status);
                                          return;
                                      }
                                      if (!json->isDictionary()) return;
                                      // The whole answer is kept even when it names no picture;
                                      // only the strip depends on "pic".
                                      self->m_adInfoDic = *json;
                                      const Value& picture = (*json)["pic"];
                                      if (!picture.isNull()) self->loadAdViewWithImageUrl(picture.stringValue());
                                  }),
                              });
}

void HallBanners::loadAdViewWithImageUrl(const std::string& url) {
    CORVINA_ASSERT_MAIN_THREAD();
    // Once per screen: a closed strip comes back only with a new hall.
    if (m_bannerCarousel || m_bannerPages) return;
    const double width = m_screen.view()->bounds().size.width;
    auto page = WebImageView::make({0, 0, width, Hall::kBannerHeight});
    // The bundled picture stands in until the one from the address has loaded.
    page->setImageWithURLPlaceholderImage(url, Image::imageNamed("BriskoAdDefault.png"));

    m_bannerCarousel = Carousel::make({0, 0, width, Hall::kBannerHeight});
    m_bannerCarousel->setBackgroundColor(Color::colorWithRedGreenBlueAlpha(0.5, 0, 0.5, 0.1));
    auto pages = std::make_shared<BannerPages>(page, m_screen.weak_from_this());
    // closeAdBtnAction resets the carousel but leaves this member set. That is what makes the
    // check at the top refuse a second strip after the first was closed, so do not clear it there.
    m_bannerPages = pages;
    m_bannerCarousel->setDataSource(pages);
    m_bannerCarousel->setDelegate(pages);
    // Reloads only after the data source is set, since the carousel asks it for the item count and
    // the view.
    m_bannerCarousel->reloadData();

    m_bannerClose = Button::buttonWithType(Button::Type::Custom);
    // Sits against the right edge: at a width of 320 it starts at x = 276.
    m_bannerClose->setFrame({width - 44, 8, 44, 44});
    m_bannerClose->setImageForState(Image::imageNamed("bannerClosed.png"), ControlStates::Normal);
    std::weak_ptr<ViewController> weak = m_screen.weak_from_this();
    m_bannerClose->addAction(
        [weak](const std::shared_ptr<Control>&) {
            if (auto self = hallOf(weak)) self->closeAdBtnAction();
        },
        ControlEvent::TouchUpInside);
    // Being a subview of the carousel, the close button leaves the screen together with it.
    m_bannerCarousel->addSubview(m_bannerClose);
    m_screen.view()->addSubview(m_bannerCarousel);

    // The pages turn every 5 seconds.
    std::weak_ptr<Carousel> weakCarousel = m_bannerCarousel;
    // Holds the carousel weakly, so the timer does not keep a removed strip alive and stops itself
    // once the strip is gone.
    m_bannerTimer = platform::Timer::scheduled(std::chrono::seconds(5), true, [weakCarousel](platform::Timer& timer) {
        auto carousel = weakCarousel.lock();
        if (!carousel) {
            timer.invalidate();
            return;
        }
        // The remainder wraps from the last page to the first: with three pages, index 2 leads to
        // (2 + 1) % 3 = 0. With the single page of BannerPages the tick changes nothing.
        if (carousel->numberOfItems() > 1)
            carousel->scrollToItemAtIndexAnimated((carousel->currentItemIndex() + 1) % carousel->numberOfItems(), true);
    });

    // The block below captures both views by value, so they stay valid while it exists.
    auto strip = m_screen.directory().switchView();
    auto table = m_screen.directory().table();
    View::animateWithDurationAnimations(0.3, [strip, table] {
        shiftFrame(strip, Hall::kBannerHeight, 0);
        // The table's top moves down by the banner height and its height shrinks by the same
        // amount, so its bottom edge stays where it was.
        shiftFrame(table, Hall::kBannerHeight, -Hall::kBannerHeight);
    });
}

void HallBanners::closeAdBtnAction() {
    CORVINA_ASSERT_MAIN_THREAD();
    // A second tap finds no carousel and returns, so the views below are not moved up twice.
    if (!m_bannerCarousel) return;
    m_bannerCarousel->removeFromSuperview();
    m_bannerCarousel.reset();
    m_bannerClose.reset();
    if (m_bannerTimer) m_bannerTimer->invalidate();
    m_bannerTimer.reset();
    auto strip = m_screen.directory().switchView();
    auto table = m_screen.directory().table();
    // Undoes the shifts of loadAdViewWithImageUrl with the signs reversed. The two blocks have to
    // change together, or the table would not return to its old frame.
    View::animateWithDurationAnimations(0.3, [strip, table] {
        shiftFrame(strip, -Hall::kBannerHeight, 0);
        shiftFrame(table, -Hall::kBannerHeight, Hall::kBannerHeight);
    });
}

// Game entry ---------------------------------------------------------------------------------

void HallBanners::HPlatformClickAction() {
    CORVINA_ASSERT_MAIN_THREAD();
    const auto session = status()->snapshot();
    // Guests are turned away even if they count as logged in, while the activity button checks the
    // login alone.
    if (session.isGuest || !session.isLogin) {
        Toast::showText(texts::kNotYetSignedIn);
        return;
    }
    if (offerTrialPasswordChange()) return;
    // The name and the lower-case digest are joined by a bar and encrypted as one text, which
    // becomes the second value of the game address.
    const std::string text = session.username.value_or("") + "|" + lowerMd5(session.password.value_or(""));
    const std::optional<std::string> cipher = ServiceKeys::encryptForGames(text);
    // Without a cipher, or without an installed game library further down, the tap ends with no
    // message.
    if (!cipher) return;
    const std::string address =
        ServiceRoots::gameHost() + fmt::format(fmt::runtime(Hall::kGamePattern), session.userid.value_or(""), *cipher);
    const std::string url = platform::percentEscape(address);
    auto games = IHPlatformLibrary::installed();
    if (!games) return;
    auto app = AppDelegate::shared();
    // The side menu controller presents the game if there is one; otherwise the hall itself does,
    // so the caller passed on is not null.
    std::shared_ptr<ViewController> caller;
    if (app && app->menuController()) caller = app->menuController();
    games->loadHPlatformPlatformURLPlarformID(caller ? caller : m_screen.shared_from_this(), url, 2);
    games->setLogEnabled(true);
}
