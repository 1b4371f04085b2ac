/*
 * Builds the side menu's header and three-group list, and turns a tap into a change of what the
 * side-menu container shows. Header texts, photo and button title come from the global user
 * status, which is read again whenever the menu is about to appear. A chosen row leads to a show
 * method that usually gets its screen by name from the registry, sets it up through an interface
 * and hands it to putInCentre(); the hall reuses the app's tab bar controller, while feedback and
 * login are presented over the container. The list's contents, icons, group titles and tap
 * handling are tied together by position alone. Delayed calls and button actions hold weak
 * references, so a screen that has gone is skipped.
 */
#include "shell/menu/MeunViewController.h"

#include "core/login/AutoLogin.h"
#include "core/session/FileHelperAPI.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/web/PRequest.h"
#include "core/web/ReplyEnvelope.h"
#include "core/web/ServiceKeys.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/composites/Popup.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Image.h"
#include "shell/AppDelegate.h"
#include "shell/AppKeys.h"
#include "shell/IFeedbackThreadViewController.h"
#include "shell/IMyFavoriteView.h"
#include "shell/INewAccountChangePwdView.h"
#include "shell/IPersonalInfo.h"
#include "shell/IRecentVisitView.h"
#include "shell/IRechargeView.h"
#include "shell/IRootViewController.h"
#include "shell/ISetView.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellTexts.h"
#include "shell/common/NavigationItemMargin.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/login/LoginViewController.h"
#include "shell/tabbar/SSCustomTabBarView.h"

#include <fmt/format.h>

using namespace platform::ui;

namespace {

Color hex(std::string_view text) { return FileHelperAPI::colorWithHexString1(text); }

// Gives nullptr, with a log line, when the app delegate or its menu controller is missing, so
// callers check the result before they show anything.
std::shared_ptr<SideMenuController> container() {
    auto app = AppDelegate::shared();
    auto menu = app ? app->menuController() : nullptr;
    if (!menu) platform::log("MeunViewController: no side-menu container");
    return menu;
}

// From system version 7 the status bar has no background of its own and lies over the top of
// the full-screen menu: the header and the list start below it (the list still reaches the
// bottom: its height leaves room for the header and the bar).
double statusBarInset() { return Device::currentDevice().systemVersionNumber() >= 7.0 ? 20 : 0; }

}  // namespace

// Ends the last photo request along with the controller that is its delegate; the pointer is null
// if no request was ever made.
MeunViewController::~MeunViewController() {
    if (m_faceRequest) m_faceRequest->disconnect();
}

// Needs an object already owned by a shared_ptr, as make() gives: shared_from_this() can't be used
// in the constructor or the destructor.
std::shared_ptr<MeunViewController> MeunViewController::self() {
    return std::static_pointer_cast<MeunViewController>(shared_from_this());
}

// View ----------------------------------------------------------------------------------

void MeunViewController::viewDidLoad() {
    Application::sharedApplication().setStatusBarStyle(1);
    // Row tables, indexed [section][row]. The icon table below must keep the same shape, because
    // the cell code checks its indexes against this one alone and then reads both.
    // tableViewDidSelectRowAtIndexPath() and the group titles go by the same positions, so moving
    // or adding an entry means changing them together.
    m_dataList = {{"直播大厅", texts::kMyFavourites, texts::kRecentVisits},
                  {"充值"},
                  {texts::kSettings, texts::kFeedback, texts::kAboutUs}};
    m_selectedImageNameArray = {{"main_icon_hall.png", "main_icon_favority.png", "main_icon_recent.png"},
                                {"main_icon_recharge.png"},
                                {"main_icon_setting.png", "main_icon_feedback.png", "main_icon_aboutme.png"}};
    auto root = view();
    root->setBackgroundColor(hex("#212b39"));
    const Rect bounds = root->bounds();

    // The 64 is the 44 of the header plus the 20 of the status bar. From system version 7, in a
    // view 568 high, the list starts at 44 + 20 = 64 and is 568 - 64 = 504 high, so it ends
    // exactly at 568.
    m_tableView = TableView::make({0, 44 + statusBarInset(), bounds.size.width, bounds.size.height - 64});
    m_tableView->setBackgroundColor(Color::clearColor());
    m_tableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    m_tableView->setAlwaysBounceVertical(true);
    // The row tables are filled before the list gets its data source, so any count or cell it asks
    // for from here on finds them ready.
    m_tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self()));
    m_tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self()));
    root->addSubview(m_tableView);

    initHeaderView();

    // A strip 10 wide along the left edge, added after the list and the header and brought to the
    // front so that it is drawn over both.
    auto shadow = ImageView::make({0, 0, 10, bounds.size.height});
    shadow->setImage(Image::imageNamed("main_left_shadow.png"));
    root->addSubview(shadow);
    root->bringSubviewToFront(shadow);
}

// Creates the face, labels and buttons that viewWillAppear() and the photo callbacks use without a
// null check. It adds a new header at each call, so it should run once per loaded view. The
// header's lower edge, inset + 44, is where the list begins.
void MeunViewController::initHeaderView() {
    auto root = view();
    auto header = View::make({0, statusBarInset(), root->bounds().size.width, 44});
    header->setBackgroundColor(Color::clearColor());
    root->addSubview(header);

    m_userFaceImageView = WebImageView::make({12, 7, 30, 30});
    // Half of the 30-point side, which turns the square into a circle; the picture itself is cut
    // to that shape by the clipping set next.
    m_userFaceImageView->setCornerRadius(15);
    m_userFaceImageView->setClipsToBounds(true);
    showPlaceholderFace();
    header->addSubview(m_userFaceImageView);

    addUserLabels(*header);
    addHeaderButtons(*header);
}

// The user's name and number, or the personal centre's title for a guest.
void MeunViewController::addUserLabels(View& header) {
    // Captures the header by reference, which is fine because the lambda is used only inside this
    // method.
    auto label = [&](const Rect& frame) {
        auto l = Label::make(frame);
        l->setTextColor(hex("#7ac2ff"));
        l->setFont(Font::systemFontOfSize(12));
        l->setTextAlignment(TextAlignment::Left);
        l->setBackgroundColor(Color::clearColor());
        header.addSubview(l);
        return l;
    };
    m_userNameLabel = label({50, 7, 100, 15});
    m_userIdLabel = label({50, 22, 100, 15});
    // The test is isLogin() alone, so a guest account that is signed in gets its own nickname and
    // id here. A missing nickname leaves the label empty, and a missing id leaves just "ID: ".
    auto status = UserStatus::getGlobalUserStatus();
    if (status->isLogin()) {
        m_userNameLabel->setText(status->nickname().value_or(""));
        m_userIdLabel->setText(fmt::format("ID: {}", status->userid().value_or("")));
    } else {
        m_userNameLabel->setText("个人中心");
        m_userIdLabel->setText(" ");
    }
}

// The edit button, and the touch area over the face and the labels.
void MeunViewController::addHeaderButtons(View& header) {
    // The buttons are members of this controller and keep their actions, so a strong pointer in an
    // action would form a cycle and the controller would never be freed.
    std::weak_ptr<MeunViewController> weak = self();
    m_editBtn = Button::buttonWithType(Button::Type::Custom);
    m_editBtn->setFrame({160, 9, 38, 25});
    m_editBtn->setBackgroundImageForState(Image::imageNamed("main_edit_btn.png"), ControlStates::Normal);
    m_editBtn->titleLabel()->setFont(Font::systemFontOfSize(12));
    m_editBtn->addAction(
        [weak](const std::shared_ptr<Control>& sender) {
            // The cast gives nullptr if the sender isn't a button; editAction() then falls back on
            // m_editBtn.
            if (auto menu = weak.lock()) menu->editAction(std::dynamic_pointer_cast<Button>(sender));
        },
        ControlEvent::TouchUpInside);
    header.addSubview(m_editBtn);

    m_userInfoBtn = Button::buttonWithType(Button::Type::Custom);
    // Covers x from 0 to 160, and the edit button starts at 160, so the two don't overlap.
    // Bringing this one to the front puts it over the face and the labels without taking touches
    // from the edit button.
    m_userInfoBtn->setFrame({0, 0, 160, 44});
    m_userInfoBtn->addAction(
        [weak](const std::shared_ptr<Control>& sender) {
            if (auto menu = weak.lock()) menu->userInfoBtnClick(std::dynamic_pointer_cast<Button>(sender));
        },
        ControlEvent::TouchUpInside);
    header.addSubview(m_userInfoBtn);
    header.bringSubviewToFront(m_userInfoBtn);
}

// Needs the header's image view to exist: initHeaderView() calls this right after making it, and
// the photo callbacks check isViewLoaded() first. The plain setImage() comes last, so the
// placeholder is what has been set when the method returns.
void MeunViewController::showPlaceholderFace() {
    m_userFaceImageView->setImageWithURLPlaceholderImage({}, Image::imageNamed(kPlaceholderImage));
    m_userFaceImageView->setImage(Image::imageNamed(kPlaceholderImage));
}

void MeunViewController::viewWillAppear(bool) {
    // The result is dropped on purpose: asking for the view has it loaded, and the labels and
    // buttons used below are created by that load.
    view();
    auto status = UserStatus::getGlobalUserStatus();
    const bool signedIn = status->isLogin();
    const bool guest = status->isGuest();
    if (signedIn) {
        m_userNameLabel->setText(status->nickname().value_or(""));
        m_userIdLabel->setText(fmt::format("ID: {}", status->userid().value_or("")));
        if (!guest) {
            const auto face = status->faceImageUrl();
            // An address that is absent and one that is empty are treated alike: both lead to the
            // placeholder.
            if (face && !face->empty()) {
                m_userFaceImageView->setImageWithURLPlaceholderImage(*face, Image::imageNamed(kPlaceholderImage));
            } else {
                showPlaceholderFace();
            }
        }
    } else {
        m_userNameLabel->setText("个人中心");
        m_userIdLabel->setText(" ");
        showPlaceholderFace();
    }
    // The title is more than text: editAction() compares it to choose between login and the
    // profile. Signed out or guest gives "登录", a signed-in account that isn't a guest gives "管理".
    // A new wording here has to be made there too.
    m_editBtn->setTitleForState(signedIn && !guest ? "管理" : "登录", ControlStates::Normal);
}

// List ----------------------------------------------------------------------------------

int MeunViewController::numberOfSectionsInTableView(TableView&) { return static_cast<int>(m_dataList.size()); }

int MeunViewController::tableViewNumberOfRowsInSection(TableView&, int section) {
    // The sign is tested before the cast to size_t, where a negative section would turn into a
    // huge index. An unknown section simply has no rows.
    if (section < 0 || section >= static_cast<int>(m_dataList.size())) return 0;
    return static_cast<int>(m_dataList[static_cast<size_t>(section)].size());
}

double MeunViewController::tableViewHeightForRowAtIndexPath(TableView&, const IndexPath&) { return kRowHeight; }

std::shared_ptr<View> MeunViewController::tableViewViewForHeaderInSection(TableView& tableView, int section) {
    // One title for each section of m_dataList, in the same order. A section past the third still
    // gets a header, but without text, until a title is added here and the bound below is raised.
    static const char* const kTitles[] = {"用户", "购买", "其它"};
    auto header = View::make({0, 0, tableView.bounds().size.width, 22});
    header->setBackgroundColor(Color::colorWithPatternImage(Image::imageNamed("main_section_bg.png")));
    auto label = Label::make({10, 0, 200, 22});
    label->setTextColor(hex("#5e6f87"));
    label->setBackgroundColor(Color::clearColor());
    label->setFont(Font::systemFontOfSize(12));
    if (section >= 0 && section < 3) label->setText(kTitles[section]);
    header->addSubview(label);
    return header;
}

std::shared_ptr<TableViewCell> MeunViewController::tableViewCellForRowAtIndexPath(TableView& tableView,
                                                                                  const IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    // Decoration that is the same for any row is added only when a cell is first made. Doing it
    // for reused cells as well would stack another separator line on them at each reuse.
    if (!cell) {
        cell = TableViewCell::make(TableViewCellStyle::Default, kCellIdentifier);
        auto selected = View::make(cell->bounds());
        selected->setBackgroundColor(hex("#171f2b"));
        cell->setSelectedBackgroundView(selected);
        // 39.5 + 0.5 = 40, so the line lies on the bottom edge of a row of kRowHeight; changing
        // the row height means moving the line and resizing the title label.
        auto line = View::make({0, 39.5, cell->bounds().size.width, 0.5});
        line->setBackgroundColor(hex("#141c27"));
        cell->addSubview(line);
        cell->setBackgroundColor(Color::clearColor());
        cell->contentView()->setBackgroundColor(Color::clearColor());
        cell->textLabel()->setTextColor(hex("#f4f5f7"));
    }
    // A reused cell already holds its title label, found again by tag. The cast gives nullptr both
    // when no view has the tag and when that view isn't a label, and then a new label is added.
    auto title = std::dynamic_pointer_cast<Label>(cell->contentView()->viewWithTag(kTitleLabelTag));
    if (!title) {
        title = Label::make({45, 0, 100, 40});
        title->setTag(kTitleLabelTag);
        title->setTextColor(Color::whiteColor());
        title->setBackgroundColor(Color::clearColor());
        title->setTextAlignment(TextAlignment::Left);
        title->setFont(Font::systemFontOfSize(15));
        title->setTextShadowColor(Color::blackColor());
        title->setTextShadowOffset({1, 1});
        cell->contentView()->addSubview(title);
    }
    const auto s = static_cast<size_t>(indexPath.section);
    const auto r = static_cast<size_t>(indexPath.row);
    // Negative indexes have become very large values through the casts, so this one check also
    // stops them. Text and icon are set for new and reused cells alike, since a reused one still
    // shows its former row.
    if (s < m_dataList.size() && r < m_dataList[s].size()) {
        title->setText(m_dataList[s][r]);
        cell->imageView()->setImage(Image::imageNamed(m_selectedImageNameArray[s][r]));
    }
    return cell;
}

// The row is deselected first, so the highlight doesn't remain when the user comes back to the
// menu. Entries are known by section and row only: section 2, row 1 is feedback because
// m_dataList[2][1] is the feedback text.
void MeunViewController::tableViewDidSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRowAtIndexPathAnimated(indexPath, true);
    switch (indexPath.section) {
        case 0:
            if (indexPath.row == 0) showHall();
            if (indexPath.row == 1) showFavorites();
            if (indexPath.row == 2) showRecentVisits();
            break;
        case 1:
            if (indexPath.row == 0) showRecharge();
            break;
        case 2:
            if (indexPath.row == 0) showSettings();
            if (indexPath.row == 1) showFeedback();
            if (indexPath.row == 2) showAboutMe();
            break;
        default: break;
    }
}

// Entries -------------------------------------------------------------------------------

std::shared_ptr<NavigationController> MeunViewController::putInCentre(const std::shared_ptr<ViewController>& controller,
                                                                      bool opaque) {
    auto menu = container();
    // With no container or no screen nothing is changed, and the nullptr tells callers such as
    // showRecharge() to leave out their later steps.
    if (!menu || !controller) return nullptr;
    auto navigation = NavigationController::initWithRootViewController(controller);
    if (opaque) navigation->navigationBar()->setTranslucent(false);
    custom::applyStandardBarStyle(*navigation);
    // The container's menu button, on the left of a centre screen that has no button there: a
    // screen shown from the menu has no back button, and a person found no way to the menu from
    // the settings or the about page. A screen that sets its own left button later replaces it.
    if (!controller->navigationItem().leftBarButtonItem()) {
        auto button = Button::make({0, 0, 44, 44});
        button->setImageForState(Image::imageNamed("nav_menu_icon.png"), ControlStates::Normal);
        // Weak because the container will hold the navigation controller, and through it the
        // screen, its left item and this button; a strong pointer would close that circle.
        std::weak_ptr<SideMenuController> weakMenu = menu;
        button->addAction(
            [weakMenu](const auto&) {
                if (auto m = weakMenu.lock()) m->showLeftController(true);
            },
            ControlEvent::TouchUpInside);
        margin::setLeftBarButtonItem(controller->navigationItem(), BarButtonItem::initWithCustomView(button));
    }
    // Done last, so the bar style and the menu button are in place before the animated change
    // starts.
    menu->setRootControllerAnimated(navigation, true);
    return navigation;
}

// Reuses the app's one tab bar controller instead of making a new screen, so the other tabs keep
// their state. The container and the tab controller are required; the root controller and its
// custom bar are optional.
void MeunViewController::showHall() {
    auto app = AppDelegate::shared();
    auto menu = container();
    if (!app || !menu) return;
    auto tabs = app->tabBarController();
    if (!tabs) {
        platform::log("MeunViewController: no tab bar controller");
        return;
    }
    tabs->setSelectedIndex(0);
    // The custom bar keeps its own selected item, so it is moved to 0 along with the tab
    // controller's index; otherwise the two could disagree.
    if (auto root = app->rootViewController()) {
        if (auto bar = root->tabBarView()) bar->updateSelectedItem(0);
    }
    menu->setRootControllerAnimated(tabs, true);
}

// Sets the same status bar style as viewDidLoad(), in case the screen being left had changed it.
void MeunViewController::backToHall() {
    Application::sharedApplication().setStatusBarStyle(1);
    showHall();
}

void MeunViewController::showFavorites() {
    auto screen = ScreenRegistry::makeViewController("MyFavoriteView");
    auto favorites = screenInterface<IMyFavoriteView>(screen, "IMyFavoriteView");
    if (!favorites) return;
    favorites->setIsFromMenuView(true);
    if (!putInCentre(screen)) return;
    std::weak_ptr<ViewController> weak = screen;
    // The update runs kLateCall, 0.3 seconds, after the screen was put in the centre. If the user
    // has moved on and the screen is gone by then, the weak pointer is empty and nothing happens.
    platform::RunLoop::main().performAfter(platform::secondsToNanos(kLateCall), [weak] {
        if (auto s = weak.lock())
            if (auto f = std::dynamic_pointer_cast<IMyFavoriteView>(s)) f->updateView();
    });
}

void MeunViewController::showRecentVisits() {
    auto screen = ScreenRegistry::makeViewController("RecentVisitView");
    auto recent = screenInterface<IRecentVisitView>(screen, "IRecentVisitView");
    if (!recent) return;
    recent->setIsFromMenuView(true);
    // Unlike the favourites, this screen is updated at once, before it is put in the centre.
    recent->updateView();
    std::weak_ptr<ViewController> weak = screen;
    // The button is made by the left-button helper but placed on the right. Its action goes back
    // to the screen's own rightBtnAction(), through a weak pointer because the screen owns the
    // button.
    auto button =
        custom::leftLoginSyleButtonWithTitleTargetAction(*screen, texts::kBackToHall, screen, [weak](const auto&) {
            if (auto s = weak.lock())
                if (auto r = std::dynamic_pointer_cast<IRecentVisitView>(s)) r->rightBtnAction();
        });
    margin::setRightBarButtonItem(screen->navigationItem(), button);
    putInCentre(screen);
}

std::string MeunViewController::rechargeAddress() {
    // A VIP buys coins; anybody else becomes a VIP.
    return ServiceKeys::paymentAddress(UserStatus::getGlobalUserStatus()->isVIP() ? ServiceKeys::kCoinsPage
                                                                                  : ServiceKeys::kVipPage);
}

void MeunViewController::showTrialPasswordPopup() {
    auto change = ScreenRegistry::makeView("NewAccountChangePwdView", {0, 0, 320, 220});
    auto blocks = screenInterface<INewAccountChangePwdView>(change, "INewAccountChangePwdView");
    // Without the view or its interface no popup appears. The blocks can be set only after
    // presenting, since they need the popup that presentView() returns.
    if (!blocks) return;
    auto popup = Popup::presentView(change, true);
    // The popup shows the view that stores these blocks, so a strong pointer would keep both alive
    // after closing. Keeping the account and cancelling do the same thing here: they dismiss the
    // popup.
    std::weak_ptr<Popup> weak = popup;
    auto close = [weak] {
        if (auto p = weak.lock()) p->dismissAnimated(true);
    };
    blocks->setUseAccountBlock(close);
    blocks->setCancelBlock(close);
}

void MeunViewController::loadRechargeWebLater(const std::shared_ptr<ViewController>& screen, const std::string& url) {
    std::weak_ptr<ViewController> weak = screen;
    // The address is copied into the lambda, because the caller's string may be gone when it runs
    // 0.3 seconds later.
    platform::RunLoop::main().performAfter(platform::secondsToNanos(kLateCall), [weak, url] {
        if (auto s = weak.lock())
            if (auto r = std::dynamic_pointer_cast<IRechargeView>(s)) r->loadRechargeWeb(url);
    });
}

void MeunViewController::showRecharge() {
    auto status = UserStatus::getGlobalUserStatus();
    // The checks go from general to special: signed-out users and guests get a toast, a trial
    // account still on its first password gets the popup, and anyone else reaches the payment
    // page.
    if (!status->isLogin() || status->isGuest()) {
        Toast::showText(texts::kNotYetSignedIn);
        return;
    }
    if (AutoLogin::isTrialAccountOnFirstPassword()) {
        showTrialPasswordPopup();
        return;
    }

    // Title and address both depend on isVIP() and must agree: a VIP sees "充值" with the coins
    // page, another user sees "VIP" with the VIP page.
    const char* title = status->isVIP() ? "充值" : "VIP";
    const std::string url = rechargeAddress();
    auto screen = ScreenRegistry::makeViewController("RechargeView");
    auto recharge = screenInterface<IRechargeView>(screen, "IRechargeView");
    if (!recharge) return;
    recharge->setIsFromMenuView(true);
    // Asks for an opaque bar, and stops here without a container, so that no page is loaded into a
    // screen nobody sees.
    if (!putInCentre(screen, true)) return;
    recharge->setCustomTitle(title);
    // The page is loaded right away and once more after the delay, with the same address.
    recharge->loadRechargeWeb(url);
    loadRechargeWebLater(screen, url);
}

void MeunViewController::showSettings() {
    auto screen = ScreenRegistry::makeViewController("SetView", TableViewStyle::Grouped);
    auto settings = screenInterface<ISetView>(screen, "ISetView");
    if (!settings) return;
    // As with the other menu screens that have this flag, it is set before putInCentre(), so the
    // screen knows where it was opened from by the time it is shown.
    settings->setIsFromMenuView(true);
    putInCentre(screen);
}

// Presented modally instead of through putInCentre(), so the centre screen stays as it was and no
// menu button is added. The container is checked before the screen is set up.
void MeunViewController::showFeedback() {
    auto menu = container();
    auto screen = ScreenRegistry::makeViewController("FeedbackThreadViewController");
    auto feedback = screenInterface<IFeedbackThreadViewController>(screen, "IFeedbackThreadViewController");
    if (!menu || !feedback) return;
    feedback->setAppkey(kFeedbackAppKey);
    auto navigation = NavigationController::initWithRootViewController(screen);
    custom::applyStandardBarStyle(*navigation);
    // These two come after the standard style, so they win over whatever it sets for the same
    // properties.
    navigation->navigationBar()->setBarStyle(1);
    navigation->navigationBar()->setTranslucent(false);
    menu->presentViewControllerAnimatedCompletion(navigation, true);
}

void MeunViewController::showAboutMe() {
    auto screen = ScreenRegistry::makeViewController("AboutMe");
    if (!screen) return;
    putInCentre(screen);
}

void MeunViewController::showPersonalInfo() {
    auto status = UserStatus::getGlobalUserStatus();
    auto screen = ScreenRegistry::makeViewController("PersonalInfo");
    auto info = screenInterface<IPersonalInfo>(screen, "IPersonalInfo");
    if (!info) return;
    // The same id goes in as own and as other id, which opens the profile on the user's own data.
    // A missing id or photo address is passed as an empty string.
    const std::string id = status->userid().value_or("");
    info->setIsFromMenuView(true);
    info->setSelfId(id);
    info->setOtherId(id);
    info->setUserFaceUrl(status->faceImageUrl().value_or(""));
    putInCentre(screen);
}

// Header --------------------------------------------------------------------------------

void MeunViewController::editAction(const std::shared_ptr<Button>& sender) {
    // The decision rests on the title last set by viewWillAppear(), not on a fresh look at the
    // user status.
    const std::string title = (sender ? sender : m_editBtn)->titleForState(ControlStates::Normal);
    if (title == "登录") {
        // The notification is posted before the login screen is made, so its observers hear of it
        // before the user can sign in to another account.
        if (UserStatus::getGlobalUserStatus()->hangupAnchorView())
            platform::NotificationCenter::defaultCenter().post(notification::kQuitMyHangUpRoom);
        auto menu = container();
        if (!menu) return;
        auto login = LoginViewController::initWithNibNameBundle();
        // Set before presenting, so the login screen knows it was opened modally.
        login->setIsPresentModalViewController(true);
        auto navigation = NavigationController::initWithRootViewController(login);
        custom::applyStandardBarStyle(*navigation);
        menu->presentViewControllerAnimatedCompletion(navigation, true);
        return;
    }
    showPersonalInfo();
}

void MeunViewController::userInfoBtnClick(const std::shared_ptr<Button>&) {
    auto status = UserStatus::getGlobalUserStatus();
    // Signed-out users and guests have no profile to open, so the tap is ignored; they reach the
    // login through the button next to it.
    if (!status->isLogin() || status->isGuest()) return;
    showPersonalInfo();
}

void MeunViewController::getFaceImage() {
    const std::string url = fmt::format("{}{}?uidx={}", ServiceRoots::webRoot(), kFacePath,
                                        UserStatus::getGlobalUserStatus()->userid().value_or(""));
    // Only the newest request matters: the former one is disconnected first, so a late answer to
    // it doesn't replace the newer photo.
    if (m_faceRequest) m_faceRequest->disconnect();
    m_faceRequest = PRequest::requestWithURLHttpMethodParamsPostDataTypeHttpHeaderFieldsDelegate(
        url, "GET", platform::Value(), PRequest::kPostDataForm, {},
        std::static_pointer_cast<PRequestDeletegate>(self()));
    m_faceRequest->connect();
}

void MeunViewController::requestDidFailWithError(PRequest&, const std::string& error) {
    platform::logf("getFaceImage failed: {}", error);
    // The image view exists only once the view is loaded; before that there is nothing to reset.
    if (isViewLoaded()) showPlaceholderFace();
}

void MeunViewController::requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) {
    if (!isViewLoaded()) return;
    const auto reply = request.takeReply(data);
    const platform::Value& root = reply.root();
    // The photo is used only if the reply succeeded, "hasPhoto" is "1" and "photo" isn't empty. A
    // reply with "hasPhoto" 1 and an empty "photo" therefore ends at the placeholder, as a failed
    // one does.
    if (reply.isSuccess() && root.get("hasPhoto").stringValue() == "1" && !root.get("photo").stringValue().empty()) {
        // The reply gives the photo's address without a scheme, so it is put in front here.
        m_userFaceImageView->setImageWithURLPlaceholderImage("http://" + root.get("photo").stringValue(),
                                                             Image::imageNamed(kPlaceholderImage));
    } else {
        showPlaceholderFace();
    }
}
