/*
 * Fills a grouped settings table from fixed lists of icons, titles and row counts, and turns row
 * presses into a screen, a web address or an alert. The cell code, the counts and the switch on
 * section and row all name rows by position, so moving a row means changing them together. Screens
 * open through push(), which hides both tab bars, and viewWillAppear() brings the custom one back.
 * The login state is read from the global UserStatus when it is needed and is not kept here.
 */
#include "personal/MoreControl.h"

#include "core/session/UserStatus.h"
#include "core/util/Additions.h"
#include "core/util/AlertViewBlocks.h"
#include "personal/AboutMe.h"
#include "personal/SignOut.h"
#include "platform/services/FeedbackClient.h"
#include "platform/services/MobClick.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "shell/AppDelegate.h"
#include "shell/AppKeys.h"
#include "shell/IPersonalInfo.h"
#include "shell/IRootViewController.h"
#include "shell/ISetView.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellTexts.h"
#include "shell/common/HallScreenSupport.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/login/LoginViewController.h"

#include <array>

using namespace platform::ui;

namespace {

struct Row {
    const char* icon;
    const char* title;
};
// Indexed by section, then row, for the first three sections; the button's section has no entry.
// The last section is padded with a null row to fill the array, and its count of 2 in kRowCounts
// keeps the table from asking for it.
constexpr std::array<std::array<Row, 3>, 3> kRows = {{
    {{{"more_menu_set.png", texts::kSettings},
      {"more_informa.png", "个人资料"},
      {"more_6.png", texts::kAccountManagement}}},
    {{{"more_5.png", "使用说明"}, {"more_3.png", "反馈意见"}, {"more_4.png", "关于"}}},
    {{{"more_2.png", "给我打分"}, {"more_micro.png", "我要唱歌"}, {nullptr, nullptr}}},
}};
// Rows per section: 3, 3 and 2 from kRows, then 1 for the login button. The length of this array
// is also the number of sections.
constexpr std::array<int, 4> kRowCounts = {3, 3, 2, 1};

std::shared_ptr<IRootViewController> rootController() {
    auto app = AppDelegate::shared();
    if (!app) return nullptr;
    return std::dynamic_pointer_cast<IRootViewController>(app->tabBarController());
}

}  // namespace

std::shared_ptr<MoreControl> MoreControl::make() { return std::make_shared<MoreControl>(); }

std::shared_ptr<MoreControl> MoreControl::self() { return std::static_pointer_cast<MoreControl>(shared_from_this()); }

void MoreControl::loadView() {
    auto root = View::make(Screen::mainScreen().bounds());
    const Rect bounds = root->bounds();
    // The screen lies between the navigation bar and the tab bar; the table fills it.
    m_moreTable = TableView::make(bounds, TableViewStyle::Grouped);
    m_moreTable->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    // 10 points stay free on both sides: a view 320 wide gives a button 300 wide. The button joins
    // no view yet, since the table's last cell takes it in.
    m_loginButton = Button::make({10, 0, bounds.size.width - 20, 44});
    // A coloured button with a white title, in its row on the white cell.
    m_loginButton->setBackgroundColor(*Color::fromHexString("#3d82c9"));
    m_loginButton->setCornerRadius(6);
    root->addSubview(m_moreTable);
    setView(root);
}

void MoreControl::viewDidLoad() {
    if (auto navigation = navigationController()) {
        if (Device::currentDevice().systemVersionNumber() < 7.0)
            navigation->navigationBar()->setBackgroundImage(Image::imageNamed("customNavigationBar.png"));
        else
            navigation->navigationBar()->setTintColor(Color::fromHexString("#3d82c9"));
    }
    custom::customTitle(*this, "设置");
    custom::SetSubViewExternNone(*this);
    m_moreTable->setBackgroundColor(custom::setViewControlBackGroundColor(*this));
    m_moreTable->setDataSource(self());
    m_moreTable->setDelegate(self());
    // The button is a member of this screen, so a strong pointer in its action would make a cycle
    // and the screen would never be freed.
    std::weak_ptr<MoreControl> weak = self();
    m_loginButton->addAction(
        [weak](const auto&) {
            if (auto screen = weak.lock()) screen->loginButtonAction();
        },
        ControlEvent::TouchUpInside);
}

void MoreControl::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (auto root = rootController()) root->showSScustomTab();
    m_moreTable->reloadData();
}

int MoreControl::numberOfSectionsInTableView(TableView&) { return static_cast<int>(kRowCounts.size()); }

int MoreControl::tableViewNumberOfRowsInSection(TableView&, int section) {
    if (section < 0 || section >= static_cast<int>(kRowCounts.size())) return 0;
    return kRowCounts[static_cast<size_t>(section)];
}

// A guest session counts as not logged in: isLogin() and isGuest() both true still give "登录".
// loginButtonAction() compares with this text, so a new wording must be put there too.
std::string MoreControl::loginButtonTitle() {
    auto status = UserStatus::getGlobalUserStatus();
    return status->isLogin() && !status->isGuest() ? "退出登录" : "登录";
}

std::shared_ptr<TableViewCell> MoreControl::tableViewCellForRowAtIndexPath(TableView&, const IndexPath& indexPath) {
    auto cell = TableViewCell::make(TableViewCellStyle::Value1, "MoreCell");
    // This branch must return before the kRows lookup, which has no section 3 and would be read
    // out of bounds.
    if (indexPath.section == 3) {
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        m_loginButton->setTitleForState(loginButtonTitle(), ControlStates::Normal);
        // There is one button but a new cell at each reload, so it is taken out of the old cell
        // before it goes into the new one.
        m_loginButton->removeFromSuperview();
        cell->contentView()->addSubview(m_loginButton);
        return cell;
    }
    const Row& row = kRows[static_cast<size_t>(indexPath.section)][static_cast<size_t>(indexPath.row)];
    cell->imageView()->setImage(Image::imageNamed(row.icon));
    cell->textLabel()->setText(row.title);
    if (indexPath.section == 1 && indexPath.row == 2)
        cell->detailTextLabel()->setText(
            "V" + Additions::localizedString("CFBundleShortVersionString").value_or(std::string()));
    cell->setAccessoryView(ImageView::make({0, 0, 10, 14}));
    std::static_pointer_cast<ImageView>(cell->accessoryView())->setImage(Image::imageNamed("more_arrow.png"));
    return cell;
}

// Each screen the settings open takes the whole height: the custom tab bar goes with the
// system one, and comes back as this screen shows again.
void MoreControl::push(const std::shared_ptr<ViewController>& screen) {
    // Checked before the tab bars are hidden; otherwise a null screen would leave the user here
    // without them.
    if (!screen) return;
    if (auto root = rootController()) {
        root->hideSScustomTab();
        root->hideTabBar();
    }
    screen->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController()) navigation->pushViewControllerAnimated(screen, true);
}

void MoreControl::pushLogin() { push(LoginViewController::initWithNibNameBundle()); }

void MoreControl::tableViewDidSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRowAtIndexPathAnimated(indexPath, true);
    auto status = UserStatus::getGlobalUserStatus();
    // Section and row become one number: section 1, row 2 gives 12, the 关于 row, while the button's
    // row gives 30 and falls to the default. The codes stay distinct while a section has at most
    // 10 rows.
    switch (indexPath.section * 10 + indexPath.row) {
        case 0: {
            auto screen = ScreenRegistry::makeViewController("SetView");
            if (auto settings = screenInterface<ISetView>(screen, "ISetView")) settings->setIsFromMenuView(false);
            push(screen);
            break;
        }
        case 1: {
            if (!status->isLogin()) {
                AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles("提示", texts::kNotSignedIn,
                                                                                          self(), "取消", {"登录"})
                    ->show();
                break;
            }
            auto screen = ScreenRegistry::makeViewController("PersonalInfo");
            if (auto info = screenInterface<IPersonalInfo>(screen, "IPersonalInfo")) {
                const std::string id = status->userid().value_or("");
                info->setSelfId(id);
                info->setOtherId(id);
                // The user's own picture, as the side menu's way to the profile gives it.
                info->setUserFaceUrl(status->faceImageUrl().value_or(""));
            }
            push(screen);
            break;
        }
        case 2: push(ScreenRegistry::makeViewController("NewAccountManageViewController")); break;
        case 10: push(ScreenRegistry::makeViewController("Instructions")); break;
        case 11:
            // The feedback service's own screen; where the service is not there, the row says so.
            if (!platform::services::FeedbackClient::sharedInstance().showFeedback(className(), kFeedbackAppKey))
                AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles("提示", kNoFeedbackService,
                                                                                          nullptr, "确定")
                    ->show();
            break;
        case 12: push(AboutMe::make()); break;
        case 20:
            AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles("提示", "非常感谢您的支持！！！",
                                                                                      nullptr, "确定")
                ->show();
            break;
        case 21:
            // Sent before the address is opened, so the event records the press even when the
            // store cannot be opened.
            platform::services::MobClick::eventLabel(kSingEvent, status->username().value_or(""));
            if (!Application::sharedApplication().openURL(kSingStoreUrl))
                AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles("提示", kNoStore, nullptr,
                                                                                          "确定")
                    ->show();
            break;
        default: break;  // The button's row: only the button acts.
    }
}

// Only the not-signed-in alert of the profile row names this screen as its delegate; the other
// alerts here pass none. Index 1 is its 登录 button, so a second alert with this delegate would have
// to be told apart from it.
void MoreControl::alertViewClickedButtonAtIndex(AlertView&, int index) {
    if (index == 1) pushLogin();
}

// Decides by the button's own text, worked out anew at the press, so the action agrees with the
// current login state, guests included.
void MoreControl::loginButtonAction() {
    if (loginButtonTitle() == "登录") {
        pushLogin();
        return;
    }
    // Signing out would clear the hung-up room in forgetSignedInAccount(), so the user has to
    // leave it first.
    if (UserStatus::getGlobalUserStatus()->hangupAnchorView()) {
        AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
            "提示", "您正在房间挂机，请先退出挂机房间！", nullptr, "确定")
            ->show();
        return;
    }
    // Nothing is forgotten until 确定 is pressed. The weak pointer lets the screen go away while the
    // alert is still up.
    std::weak_ptr<MoreControl> weak = self();
    AlertViewBlocks::showAlertViewWithTitleMessageCancelButtonTitleOtherButtonTitlesOnDismissOnCancel(
        "提示", "确定要退出登录吗?", "取消", {"确定"},
        [weak](int) {
            if (auto screen = weak.lock()) screen->logOut();
        },
        [] {});
}

// The order matters: the session is cleared first, so that the snapshot for the badge and the
// button title read at the reload both show the signed-out state. The login screen then goes on
// top.
void MoreControl::logOut() {
    forgetSignedInAccount();
    // The tab's badge drops the signed-out account's unread offline messages (the offline
    // registration and its connection stay as they are).
    hallscreen::postUnreadOfflineMessages(UserStatus::getGlobalUserStatus()->snapshot());
    m_moreTable->reloadData();
    pushLogin();
}
