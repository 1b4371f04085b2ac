/*
 * Shows the signed-in account by asking the web service for it through a BKUser. Each appearance
 * calls updateView(), which checks the session and starts a load if the user id differs from
 * m_currentUserId. The answer comes back through the BKUserDelegate methods, which take down the
 * progress view and then fill the value labels or show a toast. loadView() must have made the
 * labels before viewDidLoad() colours them.
 */
#include "account/displays/ShowAccountViewController.h"

#include "core/session/FileHelperAPI.h"
#include "core/session/UserStatus.h"
#include "platform/PlatformTexts.h"
#include "platform/foundation/Value.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/views/Screen.h"
#include "shell/ShellTexts.h"
#include "shell/common/ViewControllerCustom.h"

using namespace platform::ui;

std::shared_ptr<ShowAccountViewController> ShowAccountViewController::make() {
    return std::make_shared<ShowAccountViewController>();
}

void ShowAccountViewController::loadView() {
    auto root = View::make(Screen::mainScreen().bounds());
    // The label parameters are references to the member pointers, so one call both creates a row
    // and stores its two labels. A caption spans x 20 to 100 and its value starts at 100.
    const auto row = [&](double y, const char* caption, std::shared_ptr<Label>& captionLabel,
                         std::shared_ptr<Label>& valueLabel) {
        captionLabel = Label::make({20, y, 80, 30});
        captionLabel->setText(caption);
        valueLabel = Label::make({100, y, 200, 30});
        root->addSubview(captionLabel);
        root->addSubview(valueLabel);
    };
    row(20, "账号：", m_nameLabel, m_nameContentLable);
    row(60, "ID：", m_numberLabel, m_numberContentLabel);
    row(100, "等级：", m_levelLabel, m_levelContentLable);
    row(140, "积分：", m_pointLabel, m_pointContentLabel);
    row(180, "金币：", m_goldLabel, m_goldContentLabel);
    setView(root);
}

void ShowAccountViewController::viewDidLoad() {
    custom::customTitle(*this, texts::kMyAccount);
    // The bar button belongs to this screen, so its action holds the screen weakly to avoid a
    // cycle.
    std::weak_ptr<ShowAccountViewController> weak =
        std::static_pointer_cast<ShowAccountViewController>(shared_from_this());
    navigationItem().setLeftBarButtonItem(
        custom::leftBarItemSyleButtonWithTitleTargetAction(*this, "", nullptr, [weak](const auto&) {
            if (auto screen = weak.lock()) screen->backAction();
        }));
    view()->setBackgroundColor(custom::setViewControlBackGroundColor(*this));
    const Color caption = FileHelperAPI::colorWithHexString1(kCaptionColor);
    const Color value = FileHelperAPI::colorWithHexString1(kValueColor);
    for (const auto& l : {m_nameLabel, m_numberLabel, m_levelLabel, m_pointLabel, m_goldLabel})
        l->setTextColor(caption);
    for (const auto& l :
         {m_nameContentLable, m_numberContentLabel, m_levelContentLable, m_pointContentLabel, m_goldContentLabel}) {
        l->setTextColor(value);
    }
}

void ShowAccountViewController::viewWillAppear(bool) { updateView(); }

void ShowAccountViewController::updateView() {
    auto status = UserStatus::getGlobalUserStatus();
    if (!status->isLogin()) {
        AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles("提示", texts::kNotSignedIn, nullptr,
                                                                                  "取消", {"登录"})
            ->show();
        return;
    }
    // An account without an id is read as an empty string here, and a missing password is likewise
    // passed on as an empty one.
    const int64_t userId = platform::leadingInteger(status->userid().value_or(""));
    // An unchanged id means the labels already belong to this user or a load for them was started.
    // An id of 0 equals the field's starting value, so it starts no load on a fresh screen.
    if (userId != m_currentUserId) loadUserAccountDataPsw(userId, status->password().value_or(""));
}

void ShowAccountViewController::loadUserAccountDataPsw(int64_t userId, const std::string& psw) {
    // Without a network the method leaves before m_currentUserId changes, so the next appearance
    // tries again.
    if (!custom::connectedToNetWork(*this)) {
        custom::showMsgBox(*this);
        return;
    }
    // Recorded before the request goes out, so that appearing again while it runs does not start a
    // second one for the same user.
    m_currentUserId = userId;
    custom::addProgressingViewWithMessage(*this, texts::kLoading);
    // One BKUser serves all loads of this screen; a change of account reuses it with the new id
    // and password.
    if (!m_currentUser) {
        m_currentUser = std::make_shared<BKUser>();
        m_currentUser->setDelegate(std::static_pointer_cast<ShowAccountViewController>(shared_from_this()));
    }
    m_currentUser->password = psw;
    m_currentUser->loadDataFromNetPsw(userId, psw);
}

void ShowAccountViewController::backAction() {
    auto navigation = navigationController();
    if (!navigation) return;
    const auto& stack = navigation->viewControllers();
    // Index size - 3 skips this screen and the one below it. With four screens 0 to 3 on the stack
    // it returns to screen 1, dropping 2 and 3; with fewer than three there is no such index, so
    // one screen is popped.
    if (stack.size() < 3) {
        navigation->popViewControllerAnimated(true);
    } else {
        // Below the payment screen that pushed this one.
        navigation->popToViewControllerAnimated(stack[stack.size() - 3], true);
    }
}

// Levels up to 10, zero and negatives included, share one name. Above that only the listed numbers
// have one: 21 gives "1星主持", while 12 falls to the default and leaves the level label blank.
std::string ShowAccountViewController::getStatusGender(int level, int) {
    if (level <= 10) return "普通用户";
    switch (level) {
        case 11: return "vip";
        case 21: return "1星主持";
        case 22: return "2星主持";
        case 23: return "3星主持";
        case 24: return "4星主持";
        case 25: return "5星主持";
        case 26: return "超级主持";
        case 30: return "大亨";
        case 31: return "超亨";
        case 36: return "代理";
        case 300: return "超管";
        case 500: return "巡管";
        default: return "";
    }
}

void ShowAccountViewController::loadUserDidFailWithError(BKUser&, const std::optional<std::string>&) {
    custom::removeProgressingView(*this);
    Toast::showText(texts::kAccountInfoFailed);
}

// The raw JSON is not used here; the labels are filled from the BKUser's fields in
// loadUserDidFinishLoadingWithResult().
void ShowAccountViewController::loadUserDidReceiveJsonData(BKUser&, const std::string&) {
    custom::removeProgressingView(*this);
}

void ShowAccountViewController::loadUserDidFinishLoadingWithResult(BKUser& user,
                                                                   const std::optional<std::string>& message) {
    custom::removeProgressingView(*this);
    // A message means there is no account to show: it goes into a toast and the labels keep the
    // text they had.
    if (message) {
        Toast::showText(*message);
        return;
    }
    m_nameContentLable->setText(user.loginName);
    m_numberContentLabel->setText(std::to_string(user.uid));
    m_levelContentLable->setText(getStatusGender(user._level, user.gender));
    // The names cross over here: the points row shows the user's score, and the coins row below
    // shows the user's point.
    m_pointContentLabel->setText(std::to_string(user.score));
    m_goldContentLabel->setText(std::to_string(user.point));
}

void ShowAccountViewController::updateUserInfoDidFailWithError(BKUser&, const std::optional<std::string>&) {
    custom::removeProgressingView(*this);
}

void ShowAccountViewController::updateUserInfoDidFinishUpdateWithResult(BKUser&, const std::optional<std::string>&) {
    custom::removeProgressingView(*this);
}
