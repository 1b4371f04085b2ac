/*
 * Builds the account screen and fills it from a BKUser load for the signed-in user. updateView
 * starts a load when the session's user id differs from the one last requested, while the refresh
 * button always starts one. Both go through loadUserAccountDataPsw, and the reply returns through
 * the BKUser delegate methods, which remove the progress view and fill the labels. The loaded
 * level also sets the session's VIP flag, which later decides the page that the recharge button
 * opens. Opening a payment page clears the remembered id, so the next updateView loads the account
 * again.
 */
#include "personal/tab/MyAccountView.h"

#include "core/models/BKUser.h"
#include "core/session/FileHelperAPI.h"
#include "core/session/UserStatus.h"
#include "core/web/ServiceKeys.h"
#include "platform/PlatformTexts.h"
#include "platform/foundation/Log.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Screen.h"
#include "shell/ShellTexts.h"
#include "shell/common/ViewControllerCustom.h"

#include <fmt/format.h>

#include <charconv>
#include <exception>

using namespace platform::ui;

namespace {

constexpr double kLeft = 20;
constexpr double kCaptionWidth = 80;
constexpr double kRowHeight = 36;

// The session keeps the id as text. A missing, non-numeric or overflowing id gives 0, while
// leading digits are enough to parse: "12ab" gives 12.
int64_t sessionUserId() {
    const std::string id = UserStatus::getGlobalUserStatus()->userid().value_or("");
    int64_t uid = 0;
    if (std::from_chars(id.data(), id.data() + id.size(), uid).ec != std::errc()) return 0;
    return uid;
}

}  // namespace

// shared_from_this needs a shared_ptr that already owns the screen, so this can't be used in a
// constructor.
std::shared_ptr<MyAccountView> MyAccountView::self() {
    return std::static_pointer_cast<MyAccountView>(shared_from_this());
}

void MyAccountView::loadView() {
    auto root = View::make(Screen::mainScreen().bounds());
    root->setBackgroundColor(custom::setViewControlBackGroundColor(*this));
    const double width = root->bounds().size.width;
    const Color captionColor = FileHelperAPI::colorWithHexString1("#a5a5a5");
    const Color valueColor = FileHelperAPI::colorWithHexString1("#474747");
    // Holds addresses of the label members, so the loop below can assign them. Row order must
    // match captions, which is read with the same index.
    const std::pair<std::shared_ptr<Label>*, std::shared_ptr<Label>*> rows[] = {{&m_nameLabel, &m_nameContent},
                                                                                {&m_numberLabel, &m_numberContent},
                                                                                {&m_levelLabel, &m_levelContent},
                                                                                {&m_pointLabel, &m_pointContent},
                                                                                {&m_goldLabel, &m_goldContent}};
    const char* captions[] = {"帐号:", "用户号:", "等级:", "积分:", "金币:"};
    double y = 20;
    for (size_t i = 0; i < std::size(rows); ++i) {
        auto caption = Label::make({kLeft, y, kCaptionWidth, kRowHeight});
        caption->setText(captions[i]);
        caption->setTextColor(captionColor);
        caption->setFont(Font::systemFontOfSize(15));
        auto value = Label::make({kLeft + kCaptionWidth, y, width - 2 * kLeft - kCaptionWidth, kRowHeight});
        value->setTextColor(valueColor);
        value->setFont(Font::systemFontOfSize(15));
        root->addSubview(caption);
        root->addSubview(value);
        *rows[i].first = caption;
        *rows[i].second = value;
        y += kRowHeight;
    }
    // Five rows of 36 starting at 20 end at 200, so the first button row sits at 220.
    y += 20;
    // The screen keeps the buttons and they keep their actions. A strong pointer in the action
    // would form a cycle and the screen would never be freed.
    std::weak_ptr<MyAccountView> weak = self();
    // y is captured by reference, so each button lands at the value y has when makeButton is
    // called, and the later y += 50 moves the next one down.
    auto makeButton = [&](const char* title, double x, double w, void (MyAccountView::*action)()) {
        auto button = Button::make({x, y, w, 40});
        button->setTitleForState(title, ControlStates::Normal);
        button->setBackgroundColor(FileHelperAPI::colorWithHexString1("#3d82c9"));
        button->addAction(
            [weak, action](const std::shared_ptr<Control>&) {
                if (auto screen = weak.lock()) ((*screen).*action)();
            },
            ControlEvent::TouchUpInside);
        root->addSubview(button);
        return button;
    };
    // Four margins surround three equal buttons. At a width of 320, each is (320 - 80) / 3 = 80
    // wide, at x = 20, 120 and 220.
    const double third = (width - 4 * kLeft) / 3;
    m_rechargeBtn = makeButton("充值", kLeft, third, &MyAccountView::btn_Recharge);
    m_becomeVipBtn = makeButton(kOpenVip, 2 * kLeft + third, third, &MyAccountView::becomeVIP);
    m_updateBtn = makeButton("刷新", 3 * kLeft + 2 * third, third, &MyAccountView::btn_updateInfor);
    y += 50;
    m_inAppRechargeBtn = makeButton(kInAppRecharge, kLeft, width - 2 * kLeft, &MyAccountView::btn_InAppRecharge);
    setView(root);
}

// Loading -------------------------------------------------------------------------------

void MyAccountView::updateView() {
    // An exception while starting the load is logged here and does not reach the caller.
    try {
        auto status = UserStatus::getGlobalUserStatus();
        if (!status->isLogin()) {
            AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles("提示", texts::kNotSignedIn,
                                                                                      nullptr, "取消", {"登录"})
                ->show();
            return;
        }
        const int64_t uid = sessionUserId();
        // An account already requested is not loaded again each time this runs.
        if (uid != m_currentUserId) loadUserAccountDataPsw(uid, status->password().value_or(""));
    } catch (const std::exception& e) {
        platform::logf("MyAccountView: updateView failed: {}", e.what());
    }
}

// Skips the id comparison in updateView, so the same account can be fetched again.
void MyAccountView::btn_updateInfor() {
    loadUserAccountDataPsw(sessionUserId(), UserStatus::getGlobalUserStatus()->password().value_or(""));
}

void MyAccountView::loadUserAccountDataPsw(int64_t userId, const std::string& psw) {
    if (!custom::connectedToNetWork(*this)) {
        custom::showMsgBox(*this);
        return;
    }
    // Recorded only after the network check. An offline attempt leaves the old id in place, so
    // updateView will still see a difference and try again.
    m_currentUserId = userId;
    custom::addProgressingViewWithMessage(*this, texts::kLoading);
    // One BKUser serves all loads of this screen, and its delegate is set once, on creation.
    if (!m_currentUser) {
        m_currentUser = std::make_shared<BKUser>();
        m_currentUser->setDelegate(std::static_pointer_cast<BKUserDelegate>(self()));
    }
    m_currentUser->loadDataFromNetPsw(userId, psw);
}

// The error detail goes to the log only; the user sees a fixed text.
void MyAccountView::loadUserDidFailWithError(BKUser&, const std::optional<std::string>& error) {
    platform::logf("MyAccountView: account load failed: {}", error.value_or(""));
    custom::removeProgressingView(*this);
    Toast::showText(texts::kAccountInfoFailed);
}

// Only ends the progress display. The labels wait for loadUserDidFinishLoadingWithResult.
void MyAccountView::loadUserDidReceiveJsonData(BKUser&, const std::string&) {
    platform::log("MyAccountView: account reply received");
    custom::removeProgressingView(*this);
}

void MyAccountView::loadUserDidFinishLoadingWithResult(BKUser& user, const std::optional<std::string>& message) {
    custom::removeProgressingView(*this);
    // A message here means the load brought no usable account, so it is shown and the labels and
    // VIP flag keep their earlier values.
    if (message) {
        Toast::showText(*message);
        return;
    }
    // The labels are created in loadView, so the view is requested before they are used.
    view();
    m_nameContent->setText(user.loginName);
    m_numberContent->setText(std::to_string(user.uid));
    m_levelContent->setText(BKUser::getStatusStringByLevel(user._level));
    // The names cross over: the points row shows score, and the gold row below it shows point.
    m_pointContent->setText(std::to_string(user.score));
    m_goldContent->setText(std::to_string(user.point));
    const bool vip = UserStatus::isVIPLevel(user._level);
    m_becomeVipBtn->setTitleForState(vip ? kUpgradeVip : kOpenVip, ControlStates::Normal);
    // openPayment reads this flag from the session, so it follows the level of the last successful
    // load.
    UserStatus::getGlobalUserStatus()->setIsVIP(vip);
}

void MyAccountView::updateUserInfoDidFailWithError(BKUser&, const std::optional<std::string>& error) {
    platform::logf("MyAccountView: update failed: {}", error.value_or(""));
    custom::removeProgressingView(*this);
}

void MyAccountView::updateUserInfoDidFinishUpdateWithResult(BKUser&, const std::optional<std::string>& message) {
    platform::logf("MyAccountView: update done: {}", message.value_or("ok"));
    custom::removeProgressingView(*this);
}

// Payment -------------------------------------------------------------------------------

std::string MyAccountView::paymentAddress(const std::string& page) { return ServiceKeys::paymentAddress(page); }

void MyAccountView::btn_Recharge() { openPayment(kRechargeButton, true); }

// Unlike openPayment, a guest or signed-out user gets a toast here and is not sent to the login
// screen.
void MyAccountView::btn_InAppRecharge() {
    auto status = UserStatus::getGlobalUserStatus();
    if (!status->isLogin() || status->isGuest()) {
        Toast::showText(texts::kNotYetSignedIn);
        return;
    }
    if (auto delegate = m_delegate.lock()) delegate->pushToInAppRecharge();
}

void MyAccountView::becomeVIP() { openPayment(kBecomeVipButton, false); }

// Guests count as signed out and go to login, with buttonName telling the delegate which button
// was tapped.
void MyAccountView::openPayment(const char* buttonName, bool rechargeButton) {
    auto status = UserStatus::getGlobalUserStatus();
    auto delegate = m_delegate.lock();
    if (!status->isLogin() || status->isGuest()) {
        if (delegate) delegate->pushToLoginViewController(buttonName);
        return;
    }
    if (!status->username()) return;
    // The coins page needs both the recharge button and VIP status. A non-VIP user tapping
    // recharge gets the VIP page, as becomeVIP always does.
    const bool coins = rechargeButton && status->isVIP();
    if (delegate)
        delegate->pushTorechargeTitle(paymentAddress(coins ? ServiceKeys::kCoinsPage : ServiceKeys::kVipPage),
                                      coins ? "充值" : "VIP");
    // A payment may change the level or balance. With 0 stored, the next updateView finds a
    // different id for a signed-in user and reloads.
    m_currentUserId = 0;
}
