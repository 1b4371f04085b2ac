/*
 * Shows the saved logins in a table and lets the user switch to one, add another or delete one.
 * The list is read from the local store before each appearance, and the table is reloaded once the
 * screen is visible. Choosing a row starts a login on a worker, whose answer comes back through
 * the automatic-login callbacks and ends in the hall or in a refusal message. Adding an account
 * goes through the login screen with this object as its delegate. Deleting clears the account's
 * stored data and its offline-message registration, and signs the user out if it was the current
 * account.
 */
#include "shell/account/AccountManager.h"

#include "core/CoreNotifications.h"
#include "core/login/AutoLogin.h"
#include "core/login/OffChatSocketManager.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "shell/AppDelegate.h"
#include "shell/ShellTexts.h"
#include "shell/common/HallScreenSupport.h"
#include "shell/common/NavigationItemMargin.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/login/LoginResultDelivery.h"
#include "shell/login/LoginViewController.h"
#include "shell/menu/MeunViewController.h"

#include <fmt/format.h>

using namespace platform::ui;

namespace {

// A cell's circle and name label are found again by these tags when the cell is reused, so the two
// values must differ.
constexpr int kCircleTag = 10;
constexpr int kNameTag = 11;

}  // namespace

std::shared_ptr<AccountManager> AccountManager::initWithStyle(TableViewStyle style) {
    return std::make_shared<AccountManager>(style);
}

AccountManager::~AccountManager() = default;  // automatic login holds its delegate weakly

// Needs a shared_ptr that already owns the object, as initWithStyle provides; shared_from_this
// throws std::bad_weak_ptr without one, for instance inside the constructor.
std::shared_ptr<AccountManager> AccountManager::self() {
    return std::static_pointer_cast<AccountManager>(shared_from_this());
}

// View ----------------------------------------------------------------------------------

void AccountManager::loadView() {
    auto root = View::make(Screen::mainScreen().bounds());
    m_tableView = TableView::make(root->bounds(), m_style);
    m_tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self()));
    m_tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self()));
    root->addSubview(m_tableView);
    setView(root);
}

void AccountManager::viewDidLoad() {
    custom::customTitle(*this, texts::kSwitchAccount);
    // Held weakly, so the button's action does not keep the screen alive and does nothing once the
    // screen is gone.
    std::weak_ptr<AccountManager> weak = self();
    margin::setLeftBarButtonItem(navigationItem(), custom::leftBarItemSyleButtonWithTitleTargetAction(
                                                       *this, "返回", self(), [weak](const auto&) {
                                                           if (auto screen = weak.lock()) custom::backAction(*screen);
                                                       }));
    const Color background = custom::setViewControlBackGroundColor(*this);
    view()->setBackgroundColor(background);
    m_tableView->setBackgroundColor(background);
    // A background view would be drawn over the colour just set.
    m_tableView->setBackgroundView(nullptr);
}

// Runs on every appearance, so an account added through the pushed login screen is in the list on
// return. The current name is read again too, because it decides which row gets the selected
// circle. The bar button starts over as the one that begins editing.
void AccountManager::viewWillAppear(bool) {
    m_nowLoginUserName = UserStatus::getGlobalUserStatus()->username();
    PDataBase store;
    store.open();
    m_accounts = store.getLoginHistory();
    store.close();
    setEditOrFinishButtonSetEnabled(false, true);
}

void AccountManager::viewDidAppear(bool) {
    if (m_tableView) m_tableView->reloadData();
}

// `edit` tells whether the list is being edited: true gives the cancel button that ends editing,
// false the button that begins it. A new button is made on each call because its action captures
// `edit` by value, so title and action change together.
void AccountManager::setEditOrFinishButtonSetEnabled(bool edit, bool enabled) {
    auto button = Button::buttonWithType(Button::Type::Custom);
    button->setFrame({0, 0, 49, 30});
    button->setBackgroundImageForState(Image::imageNamed("btn_title.png"), ControlStates::Normal);
    button->titleLabel()->setFont(Font::systemFontOfSize(15));
    button->setTitleForState(edit ? "取消" : "编辑", ControlStates::Normal);
    button->setEnabled(enabled);
    std::weak_ptr<AccountManager> weak = self();
    button->addAction(
        [weak, edit](const auto&) {
            auto screen = weak.lock();
            if (!screen) return;
            if (edit) {
                screen->finishAction();
            } else {
                screen->editAction();
            }
        },
        ControlEvent::TouchUpInside);
    margin::setRightBarButtonItem(navigationItem(), BarButtonItem::initWithCustomView(button));
}

// With no saved account there is nothing to edit, so the button opens the login screen and the
// list stays out of editing mode.
void AccountManager::editAction() {
    if (m_accounts.empty()) {
        pushLogin();
        return;
    }
    platform::log("edit...");
    // The button is replaced along with the table's mode; changing one without the other would
    // leave a button that repeats the current state.
    setEditOrFinishButtonSetEnabled(true, true);
    m_tableView->setEditingAnimated(true, true);
}

void AccountManager::finishAction() {
    platform::log("finish...");
    setEditOrFinishButtonSetEnabled(false, true);
    m_tableView->setEditingAnimated(false, true);
}

// The delegate is set before the push, so the login screen can report back through loginSuccess
// from the moment it shows. Without a navigation controller nothing is shown.
void AccountManager::pushLogin() {
    auto login = LoginViewController::initWithNibNameBundle();
    login->setDelegate(std::static_pointer_cast<LoginViewControllerDelegate>(self()));
    login->setIsFromAccountView(true);
    if (auto navigation = navigationController()) navigation->pushViewControllerAnimated(login, true);
}

// List ----------------------------------------------------------------------------------

int AccountManager::numberOfSectionsInTableView(TableView&) { return 2; }

// Section 0 has one row per saved account and section 1 the single row for adding one: three
// accounts give 3 and 1 rows, no accounts 0 and 1.
int AccountManager::tableViewNumberOfRowsInSection(TableView&, int section) {
    return section == 0 ? static_cast<int>(m_accounts.size()) : 1;
}

std::shared_ptr<TableViewCell> AccountManager::tableViewCellForRowAtIndexPath(TableView& tableView,
                                                                              const IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    // The subviews are added only when a cell is first made; adding them for a reused cell would
    // stack a second circle and label on the old ones.
    if (!cell) {
        cell = TableViewCell::make(TableViewCellStyle::Default, kCellIdentifier);
        auto circle = ImageView::make({10, 15, 14, 14});
        circle->setTag(kCircleTag);
        cell->contentView()->addSubview(circle);
        auto name = Label::make({44, 10, 120, 24});
        name->setTag(kNameTag);
        name->setBackgroundColor(Color::clearColor());
        cell->contentView()->addSubview(name);
    }
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    // The static casts rely on this identifier being used only for cells built above, where each
    // tag is given to a view of the matching type.
    auto circle = std::static_pointer_cast<ImageView>(cell->contentView()->viewWithTag(kCircleTag));
    auto name = std::static_pointer_cast<Label>(cell->contentView()->viewWithTag(kNameTag));
    const auto row = static_cast<size_t>(indexPath.row);
    // The row is checked against the list as well as the section, so an index beyond m_accounts
    // gets the add-account look instead of reading past the end.
    if (indexPath.section == 0 && row < m_accounts.size()) {
        const BKUser& account = m_accounts[row];
        // The name is optional; when it is absent no row is marked as current.
        const bool current = m_nowLoginUserName && account.loginName == *m_nowLoginUserName;
        // Both branches set visibility, frame, alignment and text in full, because a reused cell
        // may last have served the other section.
        circle->setHidden(false);
        circle->setImage(Image::imageNamed(current ? "btn_circle_selected.png" : "btn_circle_normal.png"));
        name->setFrame({44, 10, 120, 24});
        name->setTextAlignment(TextAlignment::Left);
        name->setText(account.loginName);
    } else {
        circle->setHidden(true);
        // On a screen 320 wide the label runs from -10 to 310, so its text is centred at 150, a
        // little left of the middle.
        name->setFrame({-10, 10, Screen::mainScreen().bounds().size.width, 24});
        name->setTextAlignment(TextAlignment::Center);
        name->setText("添加帐号");
    }
    return cell;
}

bool AccountManager::tableViewCanEditRowAtIndexPath(TableView&, const IndexPath& indexPath) {
    return indexPath.section == 0;
}

TableViewCellEditingStyle AccountManager::tableViewEditingStyleForRowAtIndexPath(TableView&,
                                                                                 const IndexPath& indexPath) {
    return indexPath.section == 0 ? TableViewCellEditingStyle::Delete : TableViewCellEditingStyle::None;
}

// The unread badge is emptied first, whichever row was touched and before the network check. The
// progress view goes up only after that check, as it is doLoginResult that takes it down again
// once a login has been started.
void AccountManager::tableViewDidSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
    postNoNewMessages();
    tableView.deselectRowAtIndexPathAnimated(indexPath, true);
    if (indexPath.section == 1) {
        pushLogin();
        return;
    }
    platform::log("登录, 并跳转到大厅...");
    if (!custom::connectedToNetWork(*this)) {
        custom::showMsgBox(*this);
        return;
    }
    custom::addProgressingViewWithMessage(*this, texts::kSigningIn);
    doChangeLogin(indexPath.row);
}

// The counts travel as texts, not numbers. Posted when a row is chosen and again when the last
// account is deleted.
void AccountManager::postNoNewMessages() {
    platform::NotificationCenter::defaultCenter().post(
        notification::kOffChatNewMessage, nullptr,
        platform::Value::dictionary({{"UnReadcount", platform::Value("0")}, {"readedCount", platform::Value("0")}}));
}

// Switching -----------------------------------------------------------------------------

void AccountManager::doChangeLogin(int row) {
    // The negative test must come first: cast to size_t, -1 would become a huge value.
    if (row < 0 || static_cast<size_t>(row) >= m_accounts.size()) return;
    const BKUser& account = m_accounts[static_cast<size_t>(row)];
    m_nowLoginUserName = account.loginName;
    m_nowLoginUserPassword = account.password;
    platform::log("change login...");
    // The answer arrives later through autoLoginSuccess or autoLoginFailed, for which this object
    // is passed as the delegate.
    startLoginOnWorker(std::static_pointer_cast<AutoLoginDelegate>(self()), m_nowLoginUserName, m_nowLoginUserPassword);
}

// Success is handed on as code 0, which doLoginResult tells apart from every refusal code.
void AccountManager::autoLoginSuccess() { deliverLoginResult(self(), 0); }

void AccountManager::autoLoginFailed(int code) { deliverLoginResult(self(), code); }

// The progress view is removed before the code is looked at, so it goes away on refusal as well. A
// refusal keeps the user on this screen with the list still usable; only code 0 goes on to the
// badge and the hall.
void AccountManager::doLoginResult(int code) {
    custom::removeProgressingView(*this);
    if (code != 0) {
        showLoginRefusal(code);
        return;
    }
    // The tab's badge, emptied when the row was chosen, learns the account's unread offline
    // messages.
    hallscreen::postUnreadOfflineMessages(UserStatus::getGlobalUserStatus()->snapshot());
    backToHall(true);
}

// Answers the login screen opened by pushLogin, where no automatic login took part, so the result
// does not pass through doLoginResult.
void AccountManager::loginSuccess() {
    platform::log("add login success...");
    backToHall(true);
}

void AccountManager::loginFailed() {
    platform::log("add login failed...");
    custom::removeProgressingView(*this);
}

// Opens the side menu's left controller and lets the menu do the actual return to the hall. With
// `delayed` the same steps run on the main run loop after kBackToHallDelay seconds; without it
// they run before this method returns.
void AccountManager::backToHall(bool delayed) {
    // Captures nothing and looks the application up when it runs, so a delayed return still works
    // if this screen has been destroyed by then.
    auto go = [] {
        auto app = AppDelegate::shared();
        if (!app || !app->menuController()) {
            platform::log("AccountManager: no side-menu container");
            return;
        }
        app->menuController()->showLeftController(false);
        // If the left controller is of another type, the cast gives null and only the side menu is
        // shown.
        if (auto menu = std::dynamic_pointer_cast<MeunViewController>(app->leftController())) menu->backToHall();
    };
    if (!delayed) {
        go();
        return;
    }
    custom::removeProgressingView(*this);
    platform::RunLoop::main().performAfter(platform::secondsToNanos(kBackToHallDelay), go);
}

// Deleting ------------------------------------------------------------------------------

void AccountManager::tableViewCommitEditingStyleForRowAtIndexPath(TableView&, TableViewCellEditingStyle style,
                                                                  const IndexPath& indexPath) {
    // Accepts just what the two editing methods above offer: a delete in the accounts section.
    if (style != TableViewCellEditingStyle::Delete || indexPath.section != 0) return;
    deleteAccount(indexPath.row);
}

// Works from the outside in: stored data first, then the server registration, then the signed-in
// state, and the visible list last. `row` indexes m_accounts, which must therefore stay unchanged
// until the erase.
void AccountManager::deleteAccount(int row) {
    if (row < 0 || static_cast<size_t>(row) >= m_accounts.size()) return;
    // A copy rather than a reference, so the steps below do not depend on the list element.
    const BKUser account = m_accounts[static_cast<size_t>(row)];
    platform::logf("uid: {}", account.uid);

    PDataBase store;
    store.open();
    store.deleteLoginByUID(account.uid);
    if (account.uid == 0) store.deleteAllScratchId(1);
    store.deleteAllMessageByUID(account.uid);
    store.deleteOffMsgRegister(account.uid);
    store.deleteAllOffListByUid(account.uid);
    store.deleteAllVoicesByUid(account.uid);
    store.close();

    // The uid is captured as its own text, so the block needs neither this screen nor the account
    // when it runs. It connects first if necessary, because the cancellation goes to the server,
    // and disconnects last.
    OffChatSocketManager::shareManager().inOrder([uid = std::to_string(account.uid)](OffChatSocketManager& offline) {
        if (!offline.isConnected()) offline.connectToServer();
        offline.CancelReginsterOffMessage(uid);
        offline.disConnect();
    });

    // Deleting the account in use also signs it out: the login and VIP flags, the user id, the
    // password and both room references are cleared before the hall is shown, so the hall does not
    // find the deleted account's state. The return is immediate, as there is no login to wait for.
    if (m_nowLoginUserName && account.loginName == *m_nowLoginUserName) {
        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(false);
        status->setIsVIP(false);
        status->setUserid(std::nullopt);
        status->setPassword(std::nullopt);
        status->setSelRoom(nullptr);
        status->setEnterRoom(nullptr);
        backToHall(false);
    }

    // Later rows move up by one: deleting row 1 of three leaves the former row 2 at index 1. The
    // reload must follow so that the table asks for the new row count.
    m_accounts.erase(m_accounts.begin() + row);
    if (m_tableView) m_tableView->reloadData();
    // With no account left, no unread count can belong to anyone, so the badge is emptied.
    if (m_accounts.empty()) postNoNewMessages();
}
