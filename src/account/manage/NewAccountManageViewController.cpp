/*
 * Shows a grouped list of three account actions and sends a tap on each to another screen.
 * viewDidLoad dresses the navigation bar and makes the screen the table's data source and
 * delegate; from then on the table asks for rows and reports taps. The sign-in state is read from
 * the global user status at the moment of a tap, so the rows look the same whether or not anyone
 * is signed in. Titles and tap branches are tied only by row number, so reordering one means
 * reordering the other.
 */
#include "account/manage/NewAccountManageViewController.h"

#include "account/manage/AccountBindingViewController.h"
#include "account/password/ChangePasswordViewController.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/views/Screen.h"
#include "shell/AppDelegate.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellTexts.h"
#include "shell/account/AccountManager.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/menu/MeunViewController.h"

#include <iterator>

using namespace platform::ui;

std::shared_ptr<NewAccountManageViewController> NewAccountManageViewController::initWithNibNameBundle(
    const std::string& nibName) {
    // Another name is only logged: loadView builds the view in code, so the result is the same
    // screen.
    if (nibName != kNibName)
        platform::logf("NewAccountManageViewController: no layout named {}; the screen's own is used", nibName);
    return std::make_shared<NewAccountManageViewController>();
}

// Works only once a shared_ptr owns the screen, so it must not be called from a constructor;
// initWithNibNameBundle meets this with make_shared.
std::shared_ptr<NewAccountManageViewController> NewAccountManageViewController::self() {
    return std::static_pointer_cast<NewAccountManageViewController>(shared_from_this());
}

void NewAccountManageViewController::loadView() { setView(View::make(Screen::mainScreen().bounds())); }

void NewAccountManageViewController::viewDidLoad() {
    view()->setBackgroundColor(custom::setViewControlBackGroundColor(*this));
    custom::customTitle(*this, texts::kAccountManagement);
    // The button handlers hold the screen weakly, because the screen's own navigation item keeps
    // the buttons and a strong capture would keep the screen alive through them.
    std::weak_ptr<NewAccountManageViewController> weak = self();
    navigationItem().setLeftBarButtonItem(
        custom::leftBarItemSyleButtonWithTitleTargetAction(*this, "", nullptr, [weak](const auto&) {
            if (auto screen = weak.lock()) screen->backAction();
        }));
    navigationItem().setRightBarButtonItem(
        custom::leftLoginSyleButtonWithTitleTargetAction(*this, texts::kBackToHall, nullptr, [weak](const auto&) {
            if (auto screen = weak.lock()) screen->rightBtnAction();
        }));
    // The whole view: below an opaque bar the view begins under it, and under a translucent one
    // the navigation controller insets the list by the bar's height.
    m_tableView = TableView::make(view()->bounds(), TableViewStyle::Grouped);
    // With the table's backdrop removed and its colour clear, the background colour set on the
    // view above shows through.
    m_tableView->setBackgroundView(nullptr);
    m_tableView->setBackgroundColor(Color::clearColor());
    m_tableView->setSectionHeaderHeight(30);
    m_tableView->setDataSource(self());
    m_tableView->setDelegate(self());
    view()->addSubview(m_tableView);
}

// Does nothing when the app delegate or the side menu is missing. Otherwise the left controller is
// shown first, without animation, and then told to return to the hall; if it is of another type,
// it is merely shown.
void NewAccountManageViewController::rightBtnAction() {
    auto app = AppDelegate::shared();
    auto menu = app ? app->menuController() : nullptr;
    if (!menu) return;
    menu->showLeftController(false);
    if (auto left = std::dynamic_pointer_cast<MeunViewController>(menu->leftViewController())) left->backToHall();
}

void NewAccountManageViewController::backAction() { custom::backAction(*this); }

namespace {
// The rows: the password change, the account switch and the binding to Sina Weibo.
constexpr const char* kRowTitles[] = {texts::kChangePassword, "帐号切换", "帐号绑定"};
}  // namespace

// The count follows kRowTitles, so a new title appears as a row at once, but tapping it only
// deselects it until the tap handler gets a branch for its number.
int NewAccountManageViewController::tableViewNumberOfRowsInSection(TableView&, int) {
    return static_cast<int>(std::size(kRowTitles));
}

std::shared_ptr<TableViewCell> NewAccountManageViewController::tableViewCellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    // A reused cell may still carry another row's title, so the title is set on each pass and not
    // only when a cell is made.
    auto cell = tableView.dequeueReusableCellWithIdentifier("Cell");
    if (!cell) cell = TableViewCell::make(TableViewCellStyle::Default, "Cell");
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    if (indexPath.row >= 0 && indexPath.row < static_cast<int>(std::size(kRowTitles)))
        cell->textLabel()->setText(kRowTitles[indexPath.row]);
    return cell;
}

void NewAccountManageViewController::tableViewDidSelectRowAtIndexPath(TableView& tableView,
                                                                      const IndexPath& indexPath) {
    // Deselecting comes first because the branches below return early, and a row that ends in a
    // toast would otherwise stay highlighted.
    tableView.deselectRowAtIndexPathAnimated(indexPath, true);
    auto navigation = navigationController();
    auto status = UserStatus::getGlobalUserStatus();
    if (indexPath.row == 0) {
        // A missing name counts as empty and so matches neither marker below. The markers are
        // found anywhere in the name and case matters: "mySina1" gets the no-password toast, while
        // "sina1" goes on to the password screen.
        const std::string name = status->username().value_or("");
        if (!status->isLogin() || status->isGuest()) {
            Toast::showText(texts::kSignInFirst);
        } else if (name.find("Sina") != std::string::npos || name.find("QQ") != std::string::npos) {
            Toast::showText(texts::kNoPasswordForWeiboOrQq);
        } else if (navigation) {
            navigation->pushViewControllerAnimated(ChangePasswordViewController::make(), true);
        }
        return;
    }
    // The notification to leave a hung-up room goes out before the account screen is pushed, and
    // also when there is no navigation controller to push it.
    if (indexPath.row == 1) {
        if (status->hangupAnchorView())
            platform::NotificationCenter::defaultCenter().post(notification::kQuitMyHangUpRoom);
        if (navigation)
            navigation->pushViewControllerAnimated(AccountManager::initWithStyle(TableViewStyle::Grouped), true);
        return;
    }
    // Needs only a navigation controller; the sign-in state is not checked here.
    if (indexPath.row == 2 && navigation)
        navigation->pushViewControllerAnimated(AccountBindingViewController::make(), true);
}
