/*
 * Shows the coins or VIP payment page in a web view and acts on the result address that the
 * payment site navigates to. Each navigation passes through
 * webViewShouldStartLoadWithRequestNavigationType; an address with "nStatus" goes to watchResult,
 * which checks its host, reads its fields and opens a popup. The popup's buttons come back to
 * buttonClick, which tells them apart by their titles alone. One of them signs in the account a
 * payment created, and doLoginResult then opens the password form. m_rechargeOrVIP says which page
 * is showing and so whether a success also sets the VIP flag.
 */
#include "account/payment/RechargeView.h"

#include "account/AccountTexts.h"
#include "account/displays/ShowAccountViewController.h"
#include "account/password/RechargChangePswViewController.h"
#include "account/register/RegisterSupport.h"
#include "core/CoreTexts.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/util/OutsideAddress.h"
#include "core/web/ServiceKeys.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Utf8.h"
#include "platform/services/MobClick.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/PopupPresenter.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "shell/AppDelegate.h"
#include "shell/IAnchorView.h"
#include "shell/ShellTexts.h"
#include "shell/common/HallScreenSupport.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/menu/MeunViewController.h"
#include "shell/views/PopupViewController.h"

#include <fmt/format.h>

#include <array>
#include <charconv>

using namespace platform::ui;

namespace {

// "scheme://host[:port]" of an address, lower-cased; empty when it has none.
std::string origin(const std::string& address) {
    const size_t scheme = address.find("://");
    if (scheme == std::string::npos) return {};
    const size_t end = address.find_first_of("/?#", scheme + 3);
    std::string out = address.substr(0, end);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// readResult keeps these keys only; a field that watchResult is to read must be listed here, or it
// comes out empty.
constexpr std::array<std::string_view, 7> kResultKeys = {"nStatus", "newuid", "newpwd",  "message",
                                                         "uid",     "amount", "SuccTime"};

}  // namespace

// The name is only compared for the log; loadView builds the layout in code whatever is passed.
std::shared_ptr<RechargeView> RechargeView::initWithNibNameBundle(const std::string& nibName) {
    if (nibName != kNibName) platform::logf("RechargeView: no layout named {}; the screen's own is used", nibName);
    return std::make_shared<RechargeView>();
}

RechargeView::~RechargeView() {
    // A web view that outlives the screen must not call back into it.
    if (m_rechargeWeb) m_rechargeWeb->setDelegate(nullptr);
}

std::shared_ptr<RechargeView> RechargeView::self() {
    return std::static_pointer_cast<RechargeView>(shared_from_this());
}

void RechargeView::loadView() {
    auto root = View::make(Screen::mainScreen().bounds());
    m_rechargeWeb = WebView::make(root->bounds());
    // The page fills the view as it is fitted below the navigation bar.
    m_rechargeWeb->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    root->addSubview(m_rechargeWeb);
    setView(root);
}

void RechargeView::viewDidLoad() {
    m_rechargeWeb->setDelegate(self());
    custom::customTitle(*this, "");
    // A screen opened from the menu gets no button yet; webViewDidFinishLoad gives it the menu or
    // the back button.
    if (!m_isFromMenuView) setBackButton();
}

void RechargeView::setIsFromMenuView(bool fromMenu) {
    m_isFromMenuView = fromMenu;
    // Before the view is loaded the flag is enough, since viewDidLoad reads it. Afterwards the
    // back button already set has to be taken off; passing false does not bring it back.
    if (isViewLoaded() && fromMenu) navigationItem().setLeftBarButtonItem(nullptr);
}

void RechargeView::setBackButton() {
    std::weak_ptr<RechargeView> weak = self();
    navigationItem().setLeftBarButtonItem(
        custom::leftBarItemSyleButtonWithTitleTargetAction(*this, "", nullptr, [weak](const auto&) {
            if (auto screen = weak.lock()) screen->backAction();
        }));
}

void RechargeView::setMenuButton() {
    auto button = Button::make({0, 0, 44, 44});
    button->setImageForState(Image::imageNamed("nav_menu_icon.png"), ControlStates::Normal);
    button->addAction(
        [](const auto&) {
            if (auto app = AppDelegate::shared(); app && app->menuController())
                app->menuController()->showLeftController(true);
        },
        ControlEvent::TouchUpInside);
    navigationItem().setLeftBarButtonItem(BarButtonItem::initWithCustomView(button));
}

void RechargeView::setCustomTitle(const std::string& title) {
    // Loads the view first, because viewDidLoad blanks the title and would otherwise wipe the one
    // set here.
    view();
    m_customTitle = title;
    custom::customTitle(*this, title);
    // Any title but "充值" counts as the VIP page. The right button names the page to switch to:
    // with "充值" showing it reads "VIP", otherwise "充值".
    const bool coins = title == "充值";
    m_rechargeOrVIP = coins ? "充值" : "VIP";
    std::weak_ptr<RechargeView> weak = self();
    navigationItem().setRightBarButtonItem(
        custom::leftLoginSyleButtonWithTitleTargetAction(*this, coins ? "VIP" : "充值", nullptr, [weak](const auto&) {
            if (auto screen = weak.lock()) screen->rightBarButtonAction();
        }));
}

void RechargeView::loadRechargeWeb(const std::string& url) {
    // Makes sure loadView has created m_rechargeWeb before it is used below.
    view();
    platform::services::MobClick::eventLabel("recharge_webopen",
                                             UserStatus::getGlobalUserStatus()->username().value_or(""));
    m_rechargeWeb->loadRequest(platform::http::get(url));
}

std::string RechargeView::pageURL(const std::string& page) const {
    const auto status = UserStatus::getGlobalUserStatus();
    // The room master's id goes along only when the screen was opened from a room; otherwise the
    // second argument is empty.
    return ServiceKeys::paymentAddress(page, m_isFromRoom ? status->inRoomMasterId().value_or("") : std::string());
}

// Starts over with a new web view, whose history is empty, so that backAction does not lead into
// pages from before the switch or the retry.
void RechargeView::replaceWebView() {
    if (m_rechargeWeb) {
        // The delegate goes first, so that nothing the old view reports while it is stopped
        // reaches this screen.
        m_rechargeWeb->setDelegate(nullptr);
        m_rechargeWeb->stopLoading();
        m_rechargeWeb->removeFromSuperview();
    }
    m_rechargeWeb = WebView::make(view()->bounds());
    m_rechargeWeb->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    m_rechargeWeb->setDelegate(self());
    view()->addSubview(m_rechargeWeb);
}

void RechargeView::rightBarButtonAction() {
    // The old web view loses its delegate below and can no longer report the end of its load, so
    // its indicator is taken away here.
    custom::removeProgressingView(*this);
    replaceWebView();
    // setCustomTitle changes m_rechargeOrVIP, so the test comes before it; going from "VIP", the
    // title turns to "充值" and the coins page is loaded.
    if (m_rechargeOrVIP == "VIP") {
        setCustomTitle("充值");
        loadRechargeWeb(pageURL(ServiceKeys::kCoinsPage));
    } else {
        setCustomTitle("VIP");
        loadRechargeWeb(pageURL(ServiceKeys::kVipPage));
    }
}

void RechargeView::backAction() {
    custom::removeProgressingView(*this);
    // Steps back through the page's own history first, and leaves the screen only when none is
    // left.
    if (m_rechargeWeb && m_rechargeWeb->canGoBack()) {
        m_rechargeWeb->goBack();
        return;
    }
    custom::backAction(*this);
}

// Gives an empty map when there is no "nStatus", nullopt when a known key has no value, and
// otherwise the known pairs. Reading starts at "nStatus", so fields before it are lost:
// "p?uid=5&nStatus=1&amount=10&x=" gives nStatus 1 and amount 10, and the unknown x is skipped
// although it is empty. With "amount=" in its place the whole result is rejected. Values are kept
// as they stand, without unescaping.
std::optional<std::map<std::string, std::string>> RechargeView::readResult(const std::string& address) {
    std::map<std::string, std::string> pairs;
    const size_t from = address.find("nStatus");
    if (from == std::string::npos) return pairs;
    const std::string_view rest = std::string_view(address).substr(from);
    size_t at = 0;
    // The last field sets end to the size and at to one more, which ends the loop. After a
    // trailing "&", at equals the size and one empty, unknown field is read.
    while (at <= rest.size()) {
        size_t end = rest.find('&', at);
        if (end == std::string_view::npos) end = rest.size();
        const std::string_view field = rest.substr(at, end - at);
        // Only the first "=" splits, so the padding of a Base64 value survives: "message=QQ=="
        // gives "QQ==".
        const size_t equals = field.find('=');
        const std::string_view key = field.substr(0, equals);
        const bool known = std::find(kResultKeys.begin(), kResultKeys.end(), key) != kResultKeys.end();
        if (known) {
            if (equals == std::string_view::npos || equals + 1 >= field.size()) {
                platform::log("check recharge error...please check");
                return std::nullopt;
            }
            // emplace does not overwrite: of a repeated key, the first value stays.
            pairs.emplace(std::string(key), std::string(field.substr(equals + 1)));
        }
        at = end + 1;
    }
    return pairs;
}

// Text that is not Base64, or does not decode to valid UTF-8, gives an empty message, so the popup
// is never handed broken characters.
std::string RechargeView::decodeMessage(const std::string& base64) {
    const auto decoded = platform::base64Decode(base64);
    if (!decoded || !platform::isValidUtf8(*decoded)) return {};
    return *decoded;
}

bool RechargeView::webViewShouldStartLoadWithRequestNavigationType(WebView&, const platform::http::Request& request,
                                                                   WebViewNavigationType) {
    // Each navigation starts as not successful; only watchResult can set the flag again, for this
    // one address.
    m_isRechargeSuccess = false;
    const std::string& address = request.url;
    // An error page is settled before the result check, so an "nStatus" in its address is not read
    // as a payment result.
    if (contains(address, "GenericErrorPage")) {
        custom::removeProgressingView(*this);
        return true;
    }
    if (contains(address, "nStatus")) watchResult(address);
    // The load goes ahead even for a result address; the popup appears over the page.
    return true;
}

void RechargeView::watchResult(const std::string& address) {
    // Only the payment site's own result address counts: another page's "nStatus" must not
    // make anyone VIP or sign an account in.
    const std::string site = origin(ServiceRoots::paymentRoot());
    if (site.empty() || origin(address) != site) {
        platform::logf("recharge: a result address from another host is ignored");
        return;
    }
    const auto pairs = readResult(address);
    // A result with an empty known field ends here: no popup is shown and the session stays as it
    // was.
    if (!pairs) return;
    // A missing key reads as empty text, which lets the branches below use optional fields without
    // a check.
    const auto value = [&](const char* key) {
        const auto it = pairs->find(key);
        return it == pairs->end() ? std::string() : it->second;
    };
    int status = 0;
    const std::string statusText = value("nStatus");
    // Text that does not start with a number, or is out of range, leaves status at its initial 0
    // and so counts as a failed payment.
    std::from_chars(statusText.data(), statusText.data() + statusText.size(), status);
    m_isRechargeSuccess = status == 1;
    auto session = UserStatus::getGlobalUserStatus();
    // "Alipay" anywhere in the address selects the form of result that carries an encoded message
    // and possibly a new account; other results carry the amount, and their popup text is built
    // here.
    if (contains(address, "Alipay")) {
        const std::string message = decodeMessage(value("message"));
        if (m_isRechargeSuccess) {
            if (m_rechargeOrVIP == "VIP") session->setIsVIP(true);
            // Both stay empty when the payment made no account; they are kept for the sign-in
            // button, which is pressed later.
            m_myNewUserID = value("newuid");
            m_myNewUserPwd = value("newpwd");
            // The right button offers the sign-in only if the result named a new user; otherwise
            // it leads back to the hall.
            showPopup(texts::kPaymentSucceeded, message, texts::kRechargeAgain,
                      pairs->count("newuid") ? "马上登录" : texts::kBackToHall);
        } else {
            showPopup(texts::kPaymentFailed, message, texts::kPayAgain, "联系客服");
        }
        return;
    }
    platform::logf("recharge: result of user {} at {}", value("uid"), value("SuccTime"));
    if (m_isRechargeSuccess) {
        if (m_rechargeOrVIP == "VIP") session->setIsVIP(true);
        showPopup(texts::kPaymentSucceeded, fmt::format("成功充值{}元", value("amount")), "查看账户",
                  texts::kBackToHall);
    } else {
        showPopup(texts::kPaymentFailed, "充值失败", "重新充值", texts::kBackToHall);
    }
}

// The titles given here double as commands: buttonClick compares them, so a new or reworded title
// needs a matching branch there, or it falls through to the service call.
void RechargeView::showPopup(const std::string& title, const std::string& message, const std::string& left,
                             const std::string& right) {
    auto popup = PopupViewController::initWithNibNameBundle(PopupViewController::kNibName);
    popup->setTitleMessageLeftButtonNameRightButtonName(title, message, left, right);
    popup->setDelegate(self());
    PopupPresenter::presentPopupViewControllerAnimationType(self(), popup, PopupAnimationType::Fade);
}

void RechargeView::closePopup() {
    PopupPresenter::dismissPopupViewControllerWithAnimationType(self(), PopupAnimationType::Fade);
}

void RechargeView::webViewDidStartLoad(WebView&) {
    // A load that replaces one still under way (the side menu loads the page again a moment
    // after opening it) keeps one indicator: the load's end takes one away, and a second would
    // stay over the loaded page.
    custom::removeProgressingView(*this);
    custom::addProgressingViewWithMessage(*this, texts::kPageLoading);
}

void RechargeView::webViewDidFailLoadWithError(WebView&, const std::string& error) {
    platform::logf("recharge: the page did not load: {}", error);
    custom::removeProgressingView(*this);
    Toast::showText(texts::kPageFailedToast);
    custom::customTitle(*this, texts::kPageFailedTitle);
}

void RechargeView::webViewDidFinishLoad(WebView& webView) {
    custom::removeProgressingView(*this);
    // The page's engine may run apart from the main loop: its title is taken when it answers.
    std::weak_ptr<RechargeView> weak = self();
    webView.evaluateJavaScript("document.title", [weak](const std::string& title) {
        auto view = weak.lock();
        // An empty page title, or a screen whose own title is a single space, leaves the bar as it
        // is.
        if (!view || title.empty() || view->ViewController::title() == " ") return;
        // The page may have moved between coins and VIP by its own links. Going through
        // setCustomTitle keeps m_rechargeOrVIP in step, and with it the VIP flag set on success
        // and the page that the right button opens.
        if (title == "充值" || title == "VIP") {
            view->setCustomTitle(title);
        } else {
            custom::customTitle(*view, title);
        }
    });
    // Decided anew after each load: with page history the button goes back, and on the first page
    // it opens the side menu.
    if (m_isFromMenuView) {
        if (webView.canGoBack())
            setBackButton();
        else
            setMenuButton();
    }
}

void RechargeView::leftButtonClick(const std::shared_ptr<Button>& button) { buttonClick(button); }
void RechargeView::rightButtonClick(const std::shared_ptr<Button>& button) { buttonClick(button); }

void RechargeView::buttonClick(const std::shared_ptr<Button>& button) {
    const std::string name = button ? button->titleForState(ControlStates::Normal) : std::string();
    // Popping the screen below may drop the navigation stack's reference to it; this one keeps it
    // alive to the end of the method.
    auto keep = self();
    if (name == "查看账户") {
        closePopup();
        if (auto navigation = navigationController())
            navigation->pushViewControllerAnimated(ShowAccountViewController::make(), true);
    } else if (name == texts::kPayAgain || name == texts::kRechargeAgain || name == "重新充值") {
        // The retry gets a fresh web view, so the finished payment's pages are not in its history.
        // The page follows m_customTitle: "VIP" loads the VIP page, anything else the coins page.
        replaceWebView();
        closePopup();
        loadRechargeWeb(pageURL(m_customTitle == "VIP" ? ServiceKeys::kVipPage : ServiceKeys::kCoinsPage));
    } else if (name == texts::kBackToHall) {
        closePopup();
        auto app = AppDelegate::shared();
        auto menu = app ? app->menuController() : nullptr;
        if (m_isFromMenuView) {
            if (menu) menu->showLeftController(false);
        } else {
            // Pushed over another screen: this one goes, and a room it was opened from is hung
            // up as its back button hangs it up (the hang-up bar then leads back to it); the
            // hall then shows, whichever tab this was opened on.
            custom::removeProgressingView(*this);
            std::shared_ptr<ViewController> below;
            if (auto navigation = navigationController()) {
                const auto stack = navigation->viewControllers();
                // The screen underneath has to be read before the pop, and only if this one is on
                // top; with the stack hall, room, this, it is the room.
                if (stack.size() >= 2 && stack.back() == keep) below = stack[stack.size() - 2];
                navigation->popViewControllerAnimated(false);
            }
            // Runs after the pop, when the room is the top screen again and its own back action
            // can take it off. Any screen that is not a room stays.
            if (auto room = std::dynamic_pointer_cast<IAnchorView>(below)) room->backAction();
        }
        if (auto left = std::dynamic_pointer_cast<MeunViewController>(menu ? menu->leftViewController() : nullptr))
            left->backToHall();
    } else if (name == "马上登录") {
        PopupPresenter::dismissPopupViewControllerWithAnimationType(self(), PopupAnimationType::Fade);
        // Without a new user id there is nothing to sign in, so the popup just closes.
        if (m_myNewUserID.empty()) return;
        custom::addProgressingViewToNavigationViewWithMessage(*this, "登录中...9");
        RegisterSupport::startLogin(self(), m_myNewUserID, m_myNewUserPwd);
    } else {
        // Titles not matched above end here, "联系客服" from the failed payment popup among them.
        OutsideAddress::open(std::string("tel://") + kServicePhone);
    }
}

// Success travels as code 0, so both outcomes share one path to doLoginResult.
void RechargeView::autoLoginSuccess() { autoLoginFailed(0); }

void RechargeView::autoLoginFailed(int code) {
    std::weak_ptr<RechargeView> weak = self();
    // Queued on the main queue because the result ends in toasts and navigation; if the screen is
    // gone by then, nothing happens.
    platform::dispatch::async(platform::dispatch::mainQueue(), [weak, code] {
        if (auto screen = weak.lock()) screen->doLoginResult(code);
    });
}

// Takes the indicator away for every code. Code 0 moves on to the password form, 1 shows a toast
// and leaves the screen, 3 and 5 show a toast and stay, and other codes do nothing more.
void RechargeView::doLoginResult(int code) {
    custom::removeProgressingView1(*this);
    switch (code) {
        case 0:
            // The tab's badge learns the new account's unread offline messages.
            hallscreen::postUnreadOfflineMessages(UserStatus::getGlobalUserStatus()->snapshot());
            // The password form is pushed on top of this screen, which is why its passwordChanged
            // goes back two entries rather than one.
            if (auto navigation = navigationController())
                navigation->pushViewControllerAnimated(RechargChangePswViewController::make(), true);
            break;
        case 1:
            Toast::showText(texts::kWrongAccountOrPassword);
            custom::backAction(*this);
            break;
        case 3: Toast::showText(texts::kIpBlocked); break;
        case 5: Toast::showText(texts::kSignInFailed); break;
        default: break;
    }
}
