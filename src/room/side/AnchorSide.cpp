// The room screen's side actions: the favourite state of the room, the recharge and VIP pages
// (a guest signs in first, the holder of the trial account changes its password first), the
// in-app web page, the report screen, the debate's share screen and the world-prop animation
// switch.

#include "room/side/AnchorSide.h"

#include "core/CoreSettingsKeys.h"

#include "core/config/ItemConfigUtilDelegate.h"
#include "core/models/Room.h"
#include "core/models/RoomDelegate.h"
#include "core/session/UserStatus.h"
#include "core/web/InterWebView.h"
#include "core/web/ServiceKeys.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/composites/Popup.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Image.h"
#include "room/ScreenHold.h"
#include "room/side/ReportViewController.h"
#include "shell/AppDelegate.h"
#include "shell/IAppearViewController.h"
#include "shell/INewAccountChangePwdView.h"
#include "shell/IRechargeView.h"
#include "shell/IRootViewController.h"
#include "shell/LoginViewControllerDelegate.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellNotifications.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/login/LoginViewController.h"

#include <fmt/format.h>

#include <chrono>

namespace ui = platform::ui;

namespace {

constexpr const char* kNoReportTargetToast = " 请先从右侧用户列表选择被举报人...";
// The wait between pushing a recharge screen and loading its page, used by loadLater.
constexpr auto kRechargeLoadDelay = std::chrono::milliseconds(300);
constexpr auto kAfterLoginDelay = std::chrono::seconds(1);

// A value escaped for one query field (UTF-8): letters and digits stay, "&", "=" and the
// other reserved characters are escaped, so a value cannot add a query pair.

void hideTabBars() {
    // Needs both the app delegate and its root controller; while either is absent the bars are
    // left as they are.
    auto app = AppDelegate::shared();
    auto root = app ? app->rootViewController() : nullptr;
    if (!root) return;
    root->hideSScustomTab();
    root->hideTabBar();
}

}  // namespace

// The answers of the login screen, the favourites service and the item catalogue loader,
// handed to them for the side part (held by it; reaches the part only while the room screen lives).
class AnchorSideAdapter final : public LoginViewControllerDelegate, public RoomDelegate, public ItemConfigUtilDelegate {
public:
    // The part holds this adapter, so the adapter refers to the screen weakly; a strong pointer
    // would make the screen, the part and the adapter keep each other alive.
    AnchorSideAdapter(std::weak_ptr<ui::ViewController> owner, AnchorSide& side)
        : m_owner(std::move(owner)), m_side(side) {}

    // The owner is tested before m_side is touched: the screen owns the part, so once the screen
    // has gone the reference is dangling and the answer has to be dropped.
    void loginSuccess() override {
        if (m_owner.lock()) m_side.loginSuccess();
    }
    void loginFailed() override {
        if (m_owner.lock()) m_side.loginFailed();
    }

    // A failed transfer is only logged: no toast appears and the favourite state stays as it was.
    void createFavoriteRoomDidFailWithError(Room&, const std::optional<std::string>& error) override {
        platform::logf("createFavoriteRoom didFailWithError: {}", error.value_or("(null)"));
    }
    void createFavoriteRoomDidReceiveJsonData(Room&, const std::string& json) override {
        platform::logf("createFavoriteRoom didReceiveJsonData: {}", json);
    }
    void createFavoriteRoomDidFinishLoadingWithResult(Room&, const std::optional<std::string>& errorMsg) override {
        if (m_owner.lock()) m_side.createFavoriteRoomDidFinishLoadingWithResult(errorMsg);
    }

    // The catalogue loader's answers are logged and touch nothing in the part, so they need no
    // test of the owner.
    void loadItemConfigXmlFromNetDidFailWithError(ItemConfigUtil&, const std::optional<std::string>& error) override {
        platform::logf("loadItemConfigXmlFromNet didFailWithError: {}", error.value_or("(null)"));
    }
    void loadItemConfigXmlFromNetDidReceiveXmlData(ItemConfigUtil&, const std::optional<std::string>&) override {
        platform::log("loadItemConfigXmlFromNet didReceiveXmlData");
    }
    void loadItemConfigXmlDidFinishLoadingWithVersion(ItemConfigUtil&, int64_t version) override {
        platform::logf("loadItemConfigXml didFinishLoadingWithVersion: {}", version);
    }

private:
    std::weak_ptr<ui::ViewController> m_owner;
    AnchorSide& m_side;
};

// One adapter serves the login screen and the favourites requests alike. It is made on first use
// and kept in the member, so it lasts as long as the part, however its receivers hold it.
std::shared_ptr<AnchorSideAdapter> AnchorSide::sideAdapter() {
    if (!m_sideAdapter) m_sideAdapter = std::make_shared<AnchorSideAdapter>(m_screen.weak(), *this);
    return m_sideAdapter;
}

// Keeps a reference to the holder, which must therefore outlive the part. m_calls is still empty
// here: wire() has to run before an action uses it, as calling an empty std::function throws
// std::bad_function_call.
AnchorSide::AnchorSide(const ScreenHold& screen) : m_screen(screen) {}

AnchorSide::~AnchorSide() = default;

// The conversion to RoomDelegate needs the adapter's full definition, which the header lacks. A
// request given this delegate ends in createFavoriteRoomDidFinishLoadingWithResult, like the query
// made below.
std::shared_ptr<RoomDelegate> AnchorSide::favouriteDelegate() { return sideAdapter(); }

void AnchorSide::setUpSideActions() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_shouldShowWorldPropsAnimation = true;
    // Registered for the screen, which removes its observers when it leaves the room.
    platform::NotificationCenter::defaultCenter().addObserver(
        notification::kPopShareGui, m_screen.owner(), [this, weak = m_screen.weak()](const platform::Notification&) {
            // The observer holds the screen weakly, so being registered does not keep the room
            // open. The strong reference won here moves into the queued block, so the screen, and
            // this part with it, lasts until that block has run.
            auto s = weak.lock();
            if (!s) return;
            // Posted by the debate screen on the main thread; moved there should it come from elsewhere.
            platform::RunLoop::main().perform([this, s = std::move(s)] {
                if (s) presentShareGui();
            });
        });
}

// Favourites --------------------------------------------------------------------------------

void AnchorSide::getFavouriteRoomState() {
    CORVINA_ASSERT_MAIN_THREAD();
    auto status = UserStatus::getGlobalUserStatus();
    if (!status->isLogin()) return;
    // A missing user id is read as "0" and gives uid 0, and a user who has entered no room asks
    // with room id 0; neither stops the query. A user who is not logged in has already returned.
    auto entered = status->enterRoom();
    const int64_t uid = platform::leadingInteger(status->userid().value_or("0"));
    const int64_t roomId = entered ? entered->roomId() : 0;
    // The Room is kept in a member so that it is not released when this method returns while its
    // answer is still to come. The next query replaces it.
    m_favouriteRoom = std::make_shared<Room>();
    m_favouriteRoom->setDelegate(sideAdapter());
    m_favouriteRoom->getFavoriteRoomRoomId(uid, roomId);
    m_favouriteToast = false;
}

// End of a favourites request. A present errorMsg means failure and an absent one success.
// m_favouriteToast decides only whether the user is told: with it off, as the state query leaves
// it, a success still marks the list for update and reports the room as a favourite, and a failure
// passes silently.
void AnchorSide::createFavoriteRoomDidFinishLoadingWithResult(const std::optional<std::string>& errorMsg) {
    if (errorMsg) {
        if (m_favouriteToast) ui::Toast::showText(*errorMsg);
        return;
    }
    if (m_favouriteToast) ui::Toast::showText("收藏房间成功!");
    UserStatus::getGlobalUserStatus()->setNeedUpdateFavoriteRoomList(true);
    m_calls.favouriteMarked();
}

// Recharge and VIP pages ----------------------------------------------------------------------

std::string AnchorSide::payPageAddress(const std::string& page) {
    return ServiceKeys::paymentAddress(page, UserStatus::getGlobalUserStatus()->inRoomMasterId().value_or(""));
}

bool AnchorSide::isTrialAccount() {
    const std::string name = UserStatus::getGlobalUserStatus()->username().value_or("");
    // Three conditions must hold together: the name begins with "2000" (rfind from position 0
    // matches at the start alone), it equals the name stored under kSevenDayVip, and the
    // password-changed flag is unset. So "20001234" counts while that same name is stored and the
    // flag is false; "12000" fails at once.
    auto& defaults = platform::UserDefaults::standard();
    return name.rfind("2000", 0) == 0 && defaults.stringForKey(settings::kSevenDayVip) == name &&
           !defaults.boolForKey(settings::kHaveChanged7DayVipPwd);
}

void AnchorSide::pushTorechargeView() {
    CORVINA_ASSERT_MAIN_THREAD();
    auto status = UserStatus::getGlobalUserStatus();
    // The order of the tests matters: a guest is sent to the login before the account is looked
    // at, and the trial account gets its password view even without a network, since the network
    // test comes later, in the overload with address and title.
    if (status->isGuest()) {
        // Remembered for loginSuccess, which picks the page from this text once the login is done.
        // The two must agree on the exact spelling.
        m_whichBtnClickTitle = "Recharge";
        openLoginView();
        return;
    }
    if (isTrialAccount()) {
        showNewAccountChangePwdView();
        return;
    }
    // Without a user name nothing opens and no message is shown.
    if (status->username().value_or("").empty()) return;
    if (status->isVIP())
        pushTorechargeView(payPageAddress(ServiceKeys::kCoinsPage), "充值");
    else
        pushTorechargeView(payPageAddress(ServiceKeys::kVipPage), "VIP");
}

void AnchorSide::recharge(const std::string& parameter) {
    CORVINA_ASSERT_MAIN_THREAD();
    auto status = UserStatus::getGlobalUserStatus();
    // The whole address is compared, so the parameter counts as the VIP page only if it equals
    // what payPageAddress gives now for the current user and in-room master.
    const std::string vipPage = payPageAddress(ServiceKeys::kVipPage);
    if (status->isGuest()) {
        m_whichBtnClickTitle = parameter == vipPage ? "BecomeVIP" : "Recharge";
        openLoginView();
        return;
    }
    // A VIP gets the page asked for; any other user lands on the VIP page whatever the parameter
    // was. The trial account is not tested here but in the overload called.
    if (status->isVIP())
        pushTorechargeView(parameter, parameter == vipPage ? "VIP" : "充值");
    else
        pushTorechargeView(vipPage, "VIP");
}

namespace {

// A recharge screen made by name, opened from the room; null (and a log line) without one.
std::shared_ptr<ui::ViewController> makeRechargeView() {
    auto screen = ScreenRegistry::makeViewController("RechargeView");
    // The screen must both be registered and offer IRechargeView. Callers cast to that interface
    // again without a null test, which holds because a non-null result has passed this one.
    auto recharge = screenInterface<IRechargeView>(screen, "IRechargeView");
    if (!recharge) return nullptr;
    recharge->setIsFromRoom(true);
    return screen;
}

void loadLater(const std::shared_ptr<ui::ViewController>& screen, std::string url) {
    // The wait holds the screen weakly: if the user goes back within the 300 ms and the screen is
    // released, the load is dropped instead of keeping it alive.
    std::weak_ptr<ui::ViewController> weak = screen;
    platform::RunLoop::main().performAfter(kRechargeLoadDelay, [weak, url = std::move(url)] {
        if (auto s = weak.lock())
            if (auto r = std::dynamic_pointer_cast<IRechargeView>(s)) r->loadRechargeWeb(url);
    });
}

}  // namespace

void AnchorSide::pushTorechargeView(const std::string& url, const std::string& title) {
    // The network is tested before the trial account, so offline the user sees the network message
    // and not the password view.
    if (!custom::connectedToNetWork(m_screen.controller())) {
        custom::showMsgBox(m_screen.controller());
        return;
    }
    if (isTrialAccount()) {
        showNewAccountChangePwdView();
        return;
    }
    auto screen = makeRechargeView();
    auto navigation = m_screen.controller().navigationController();
    if (!screen || !navigation) return;
    navigation->pushViewControllerAnimated(screen, true);
    std::dynamic_pointer_cast<IRechargeView>(screen)->setCustomTitle(title);
    loadLater(screen, url);
}

// Takes {address, title} in that order and ignores a shorter list. The trial test is needed again
// here because the user may have just signed in with that very account.
void AnchorSide::pushTorechargeView(const std::vector<std::string>& page) {
    if (page.size() < 2) return;
    if (isTrialAccount()) {
        showNewAccountChangePwdView();
        return;
    }
    hideTabBars();
    auto screen = makeRechargeView();
    auto navigation = m_screen.controller().navigationController();
    if (!screen || !navigation) return;
    // Set before the push, as the navigation controller reads it while pushing.
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewControllerAnimated(screen, true);
    std::dynamic_pointer_cast<IRechargeView>(screen)->setCustomTitle(page[1]);
    loadLater(screen, page[0]);
}

void AnchorSide::openLoginView() {
    hideTabBars();
    auto navigation = m_screen.controller().navigationController();
    if (!navigation) return;
    auto login = LoginViewController::initWithNibNameBundle();
    // The answer comes back through the adapter to loginSuccess or loginFailed, so
    // m_whichBtnClickTitle has to be set before this method is called.
    login->setDelegate(sideAdapter());
    login->setIsFromAccountView(true);
    login->setHidesBottomBarWhenPushed(true);
    navigation->pushViewControllerAnimated(login, true);
}

void AnchorSide::loginSuccess() {
    const bool vip = UserStatus::getGlobalUserStatus()->isVIP();
    std::vector<std::string> page;
    // The coins page needs both the "Recharge" button and a VIP user. "Recharge" by a user who
    // turns out not to be VIP, or "BecomeVIP" by anyone, leads to the VIP page. The address is
    // built now, with the session as it stands at login, not when the wait of one second ends.
    if (m_whichBtnClickTitle == "Recharge" && vip)
        page = {payPageAddress(ServiceKeys::kCoinsPage), "充值"};
    else
        page = {payPageAddress(ServiceKeys::kVipPage), "VIP"};
    // Tagged with the screen, which cancels its performs when it goes.
    platform::RunLoop::main().performAfter(
        kAfterLoginDelay,
        [this, weak = m_screen.weak(), page = std::move(page)] {
            if (weak.lock()) pushTorechargeView(page);
        },
        m_screen.owner(), "pushTorechargeView");
}

// A failed login opens no page; the remembered button title stays until the next guest press
// overwrites it.
void AnchorSide::loginFailed() {}

void AnchorSide::showNewAccountChangePwdView() {
    CORVINA_ASSERT_MAIN_THREAD();
    auto content = ScreenRegistry::makeView("NewAccountChangePwdView", ui::Rect{0, 0, 320, 220});
    // Without the expected interface the view could not be closed through its blocks, so no popup
    // is presented and the flag stays false.
    auto blocks = screenInterface<INewAccountChangePwdView>(content, "INewAccountChangePwdView");
    if (!blocks) return;
    auto popup = ui::Popup::presentView(content, true);
    m_changePwdPopup = popup;
    m_isShowNewAccountChangePwdView = true;
    std::weak_ptr<ui::Popup> weakPopup = popup;
    // Both buttons share this closure. It holds the popup weakly, since the content inside the
    // popup stores the closure. The popup is dismissed even when the room screen has gone, while
    // the members are touched only if that screen still lives.
    auto close = [this, weak = m_screen.weak(), weakPopup] {
        if (auto p = weakPopup.lock()) p->dismissAnimated(true);
        if (weak.lock()) {
            m_isShowNewAccountChangePwdView = false;
            m_changePwdPopup.reset();
        }
    };
    blocks->setUseAccountBlock(close);
    blocks->setCancelBlock(close);
}

// Web pages, report, share, world props ---------------------------------------------------------

void AnchorSide::showWeb(const std::string& parameter) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!custom::connectedToNetWork(m_screen.controller())) {
        custom::showMsgBox(m_screen.controller());
        return;
    }
    auto navigation = m_screen.controller().navigationController();
    if (!navigation) return;
    auto web = InterWebView::initWithNibNameBundle(InterWebView::kNibName);
    // The page is loaded right after the push, without the delay the recharge screen gets.
    navigation->pushViewControllerAnimated(web, true);
    web->loadInterWeb(parameter);
}

void AnchorSide::showReportView() {
    CORVINA_ASSERT_MAIN_THREAD();
    // The input part supplies the id; an empty one means that nobody is selected, and the user is
    // told to choose someone first.
    const std::string userId = m_calls.reportUserId();
    if (userId.empty()) {
        ui::Toast::showText(kNoReportTargetToast);
        return;
    }
    auto navigation = m_screen.controller().navigationController();
    if (!navigation) return;
    auto report = ReportViewController::make();
    // Id and name are set before the push because the form copies them into its labels when it is
    // about to appear.
    report->setUserIdText(userId);
    report->setScreenName(m_calls.reportUserName());
    navigation->pushViewControllerAnimated(report, true);
}

void AnchorSide::presentShareGui() { m_calls.shareAsked(); }

void AnchorSide::openOrCloseWorldPropsAnimation() {
    CORVINA_ASSERT_MAIN_THREAD();
    // The flag is flipped before the text is made, so the toast names the new state: from the
    // initial true, the first call turns it off and shows "关闭".
    m_shouldShowWorldPropsAnimation = !m_shouldShowWorldPropsAnimation;
    ui::Toast::showText(fmt::format(" 已{}动画", m_shouldShowWorldPropsAnimation ? "打开" : "关闭"));
}
