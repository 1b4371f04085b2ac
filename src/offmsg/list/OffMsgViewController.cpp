/*
 * Shows the stored offline conversations as a list and keeps it in step with arriving messages,
 * the partners' states and the message channel. On appearing, the screen settles on one of three
 * forms: a button to open the service, a bar asking to log in, or the list itself, which is then
 * read from the database, connected and polled by a timer. Notifications reach it through weak
 * references on the main thread, where they change the rows and redraw them. Connecting and
 * closing run on the socket manager's own queue. The rows and their preview views lie in two
 * arrays matched by index, so a change to one has to be made to the other as well.
 */
#include "offmsg/list/OffMsgViewController.h"

#include "core/CoreNotifications.h"
#include "core/CoreSettingsKeys.h"
#include "core/login/OffChatSocketManager.h"
#include "core/models/Room.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "offmsg/OffMsgNotifications.h"
#include "offmsg/chat/OffChatViewController.h"
#include "offmsg/views/OffChatFaicalView.h"
#include "offmsg/views/OffMsgClassCell.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Image.h"
#include "protocol/ProtocolTexts.h"
#include "shell/AppDelegate.h"
#include "shell/IRootViewController.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellTexts.h"
#include "shell/bars/JBInfoBarManager.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/login/LoginViewController.h"
#include "shell/views/TopCustomView.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <optional>

using namespace platform::ui;
using platform::Value;

namespace {

// Marks the separator inside a cell, so that a reused cell is seen to have one already.
constexpr int kSeparatorTag = 1000;
constexpr double kScreenWidth = 320;
constexpr double kBottomButtonHeight = 44;
// The login bar's text fits its 230 points beside the button.
constexpr double kLoginTextSize = 15;

// Reads the leading digits and gives 0 where there are none or the number does not fit: "12a"
// gives 12, while "" and " 12" give 0. Callers rely on that 0 as "no id".
int64_t toInt64(const std::string& text) {
    int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

void hideBars() {
    if (auto app = AppDelegate::shared()) {
        if (auto root = app->rootViewController()) {
            root->hideSScustomTab();
            root->hideTabBar();
        }
    }
}

// The hang-up banner's text for a hang-up news: the room the news names, unless a hang-up is
// stored (`fromDefaults`), whose text the screen reads from the store.
std::string hangupNewsText(const platform::Notification& n, bool& fromDefaults) {
    std::string text = "无挂机房间";
    auto& defaults = platform::UserDefaults::standard();
    // This runs on the thread that posts the news, so it just notes that a stored hang-up exists;
    // the handler has hangeTextFromStore read it later on the main thread.
    fromDefaults =
        !defaults.objectForKey(settings::kHangeRoom).isNull() && !defaults.objectForKey(settings::kHangeState).isNull();
    if (!fromDefaults) {
        // In this news `uid` is read as a room number. With type 1 and 12345 the text becomes
        // "您挂机于:12345房间"; with 10 or less the text for no room stays.
        if (auto message = n.userInfo["object"].object<BriskoChatMessage>();
            message && message->msgType == 1 && message->uid > 10)
            text = fmt::format("您挂机于:{}房间", message->uid);
    }
    return text;
}

// The hang-up banner's text for the room this session keeps hung up (the room the hall's hang-up
// bar shows), none when it keeps none: the service's word on a hang-up may be older.
std::optional<std::string> sessionHangupText() {
    auto status = UserStatus::getGlobalUserStatus();
    if (!status->hangupAnchorView()) return std::nullopt;
    const auto room = status->enterRoom();
    // The same lower bound as for the news above: room numbers up to 10 are not shown as hang-up
    // rooms.
    if (!room || room->roomId() <= 10) return std::nullopt;
    return fmt::format("您挂机于:{}房间", room->roomId());
}

}  // namespace

// The notification centre and the socket manager live on without the screen, so both registrations
// have to be taken back here. A token of 0 means that none was made. The repeating status timer
// would otherwise go on firing, with its weak reference finding nothing.
OffMsgViewController::~OffMsgViewController() {
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    if (m_sockToken != 0) OffChatSocketManager::shareManager().removeSockStateObserver(m_sockToken);
    if (m_statusTimer) m_statusTimer->invalidate();
    if (m_closeTimer) m_closeTimer->invalidate();
}

// The base class hands out a share of its own type, hence the cast. The screen must already be
// owned by a shared pointer, so this cannot be used in the constructor or the destructor.
std::shared_ptr<OffMsgViewController> OffMsgViewController::self() {
    return std::static_pointer_cast<OffMsgViewController>(ViewController::shared_from_this());
}

// 0 when nobody is logged in or the id is not a number; the database calls below are then made
// with 0.
int64_t OffMsgViewController::ownId() {
    auto id = UserStatus::getGlobalUserStatus()->userid();
    return id ? toInt64(*id) : 0;
}

// Partner 1001 in room 88 becomes "1_1001_88". The same key goes out in the status query and is
// looked up in the reply, so the two uses must keep one form.
std::string OffMsgViewController::buddyKey(const OffMsgListItem& item) {
    return fmt::format("{}_{}_{}", 1, item.fromUid, item.roomid);
}

// Packs the keys, each followed by a space, into as few queries as their order allows, none longer
// than `limit`. With a limit of 25 and entries of 10 characters, two fill a query with 20 and the
// third starts the next one.
std::vector<std::string> OffMsgViewController::statusQueries(const std::vector<std::shared_ptr<OffMsgListItem>>& rows,
                                                             std::size_t limit) {
    std::vector<std::string> queries;
    std::string current;
    for (const auto& row : rows) {
        std::string entry = buddyKey(*row) + " ";
        if (entry.size() > limit) continue;  // cannot fit any query
        // An empty `current` cannot get here, because a single entry over the limit was skipped
        // above; so no empty query is pushed.
        if (current.size() + entry.size() > limit) {
            queries.push_back(std::move(current));
            // A moved-from string has no promised content, so it is emptied before it is filled
            // again.
            current.clear();
        }
        current += entry;
    }
    if (!current.empty()) queries.push_back(std::move(current));
    return queries;
}

int OffMsgViewController::unreadSum() const {
    int sum = 0;
    for (const auto& row : m_listArray) sum += row->unReadCount;
    return sum;
}

// Builds the views and registers for the news; rows are not read until viewWillAppear. The login
// bar has to be made here because viewWillAppear uses it unchecked, and the title's mark and
// spinner because updateOffState does.
void OffMsgViewController::viewDidLoad() {
    auto screen = self();
    buildTitleView();
    buildBarButtons();
    m_bOpenRevOffMsg = false;
    m_offMsgTableView = TableView::make(Rect{0, 0, kScreenWidth, view()->frame().size.height});
    // The list follows the screen as the tab bar controller sizes it, so its last rows never lie
    // under the tab bar.
    m_offMsgTableView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    m_offMsgTableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    m_offMsgTableView->setDataSource(screen);
    m_offMsgTableView->setDelegate(screen);
    view()->addSubview(m_offMsgTableView);

    // The room this session keeps has precedence over the stored one. The banner is placed with
    // the table's inset as it is now; viewWillAppear moves it if that has changed.
    if (UserStatus::getGlobalUserStatus()->isLogin())
        showTopViewWithContent(sessionHangupText().value_or(hangeTextFromStore()));

    observeNotifications();
    showEmptyPicture(true);
    buildLoginBar();

    auto& manager = OffChatSocketManager::shareManager();
    manager.setStyle(0);
    // On the manager's queue: a connect under way there holds the connection for up to its bound,
    // and closing waits for the client's threads.
    manager.inOrder([](OffChatSocketManager& offline) {
        // Queued here, before viewWillAppear queues its connect, so an old connection is closed
        // first and the new one is not cut off.
        if (offline.isConnected()) offline.disConnect();
    });
}

// The title with the connection mark and its spinner.
void OffMsgViewController::buildTitleView() {
    custom::customTitle(*this, texts::kOfflineMessages);
    auto titleView = View::make(Rect{0, 0, 120, 44});
    auto titleLabel = Label::make(Rect{0, 0, 90, 44});
    titleLabel->setText(texts::kOfflineMessages);
    // As the shell's titles: white and bold on the blue bar.
    titleLabel->setFont(Font::boldSystemFontOfSize(17));
    titleLabel->setTextColor(Color::whiteColor());
    titleLabel->setTextAlignment(TextAlignment::Right);
    titleView->addSubview(titleLabel);
    // The mark and the spinner share one place: both are centred on (100, 22), the mark 12 points
    // wide and the spinner 20. updateOffState therefore shows one of them at a time.
    m_stateImageView = ImageView::make(Rect{94, 16, 12, 12});
    titleView->addSubview(m_stateImageView);
    m_indicatorView = ActivityIndicatorView::initWithActivityIndicatorStyle(ActivityIndicatorView::Style::White);
    m_indicatorView->setFrame(Rect{90, 12, 20, 20});
    titleView->addSubview(m_indicatorView);
    navigationItem().setTitleView(titleView);
}

// The side menu's button on the left; the room search (outside review mode) and the community
// news (pushed and system messages, room invitations) on the right.
void OffMsgViewController::buildBarButtons() {
    // The navigation item belongs to this screen and holds the buttons, so their actions refer
    // back to it weakly.
    std::weak_ptr<OffMsgViewController> weak = self();
    auto menuButton = Button::make(Rect{0, 0, 44, 44});
    menuButton->setImageForState(Image::imageNamed("nav_menu_icon.png"), ControlStates::Normal);
    menuButton->addAction(
        [](const std::shared_ptr<Control>&) {
            if (auto app = AppDelegate::shared(); app && app->menuController())
                app->menuController()->showLeftController(true);
        },
        ControlEvent::TouchUpInside);
    navigationItem().setLeftBarButtonItem(BarButtonItem::initWithCustomView(menuButton));
    if (!UserStatus::getGlobalUserStatus()->isCheck()) {
        auto searchButton = Button::make(Rect{0, 0, 44, 44});
        searchButton->setImageForState(Image::imageNamed("nav_search_icon.png"), ControlStates::Normal);
        searchButton->addAction(
            [weak](const std::shared_ptr<Control>&) {
                auto me = weak.lock();
                if (!me) return;
                JBInfoBarManager::sharedManager().hideHangupBarAtOnce();
                JBInfoBarManager::sharedManager().hideInfoBarAtOnce();
                hideBars();
                auto search = ScreenRegistry::makeViewController("SearchRoom");
                auto nav = me->navigationController();
                if (!search || !nav) return;
                search->setHidesBottomBarWhenPushed(true);
                nav->pushViewControllerAnimated(search, true);
            },
            ControlEvent::TouchUpInside);
        navigationItem().setRightBarButtonItem(BarButtonItem::initWithCustomView(searchButton));
    }
    auto news = custom::leftLoginSyleButtonWithTitleTargetAction(*this, kNewsTitle, nullptr, [weak](const auto&) {
        if (auto me = weak.lock()) me->showCommunityNews();
    });
    // The present items are read back and extended, because setting the array alone would drop the
    // search button put there above.
    auto rightItems = navigationItem().rightBarButtonItems();
    rightItems.push_back(news);
    navigationItem().setRightBarButtonItems(std::move(rightItems));
}

// The arrivals, status replies, hang-up news, channel state and the return to the foreground,
// each handed to the main thread.
void OffMsgViewController::observeNotifications() {
    std::weak_ptr<OffMsgViewController> weak = self();
    auto& center = platform::NotificationCenter::defaultCenter();
    // Wraps a piece of work so that it runs on the main queue with the screen locked for its
    // duration. Work that is still waiting when the screen goes is dropped.
    auto onMain = [weak](auto work) {
        platform::dispatch::async(platform::dispatch::mainQueue(), [weak, work = std::move(work)] {
            if (auto me = weak.lock()) work(*me);
        });
    };
    auto messageHandler = [onMain](bool online) {
        return [onMain, online](const platform::Notification& n) {
            auto message = n.userInfo["object"].object<BriskoChatMessage>();
            if (!message) return;
            // Copied before the change of thread, so the waiting work does not depend on an object
            // the sender still holds.
            BriskoChatMessage copy = *message;
            onMain([copy, online](OffMsgViewController& me) { me.reloadUIWithMessageStatus(copy, online); });
        };
    };
    // Both kinds of arrival take the same path. The flag alone differs: an online message also
    // marks the partner's row with state 1, an offline one leaves the state as it is.
    center.addObserver(notification::kDisplayNewChatMessage, this, messageHandler(true));
    center.addObserver(notification::kDisplayOffChatMessage, this, messageHandler(false));
    center.addObserver(notification::kOffListUsersStatus, this, [onMain](const platform::Notification& n) {
        const Value* status = n.objectAs<Value>();
        // The pointer leads into the notification, which may be gone when the main thread gets to
        // the work, so the value itself is captured. Without one, an empty value is passed on.
        Value copy = status ? *status : Value();
        onMain([copy](OffMsgViewController& me) { me.reloadUIWithUserStatus(copy); });
    });
    center.addObserver(notification::kOffChatNewMessage, this, [onMain](const platform::Notification& n) {
        // The counts this screen posts through postUnreadCount come back here too. Zero takes the
        // close button away; other counts are left to the methods that know the setting.
        if (n.userInfo["UnReadcount"].intValue() != 0) return;
        onMain([](OffMsgViewController& me) { me.hideCloseOffMsgButton(); });
    });
    center.addObserver(notification::kDisplayHangeRoomMessage, this, [onMain](const platform::Notification& n) {
        bool fromDefaults = false;
        const std::string text = hangupNewsText(n, fromDefaults);
        onMain([text, fromDefaults](OffMsgViewController& me) {
            // Asked again on the main thread, since the user may have logged out while the work
            // was waiting.
            if (!UserStatus::getGlobalUserStatus()->isLogin()) return;
            // The order of trust: the room of the running session, then a stored hang-up, and last
            // the room named in the news.
            if (const auto hungUp = sessionHangupText())
                me.showTopViewWithContent(*hungUp);
            else
                me.showTopViewWithContent(fromDefaults ? me.hangeTextFromStore() : text);
        });
    });
    center.addObserver(notification::kOffMsgDidNotReceive, this, [onMain](const platform::Notification&) {
        onMain([](OffMsgViewController& me) { me.closeOffMsgStatusAndHeartTimer(); });
    });
    center.addObserver(notification::kEnterForeground, this, [onMain](const platform::Notification&) {
        onMain([](OffMsgViewController& me) { me.reconnectInForeground(); });
    });
    m_sockToken = OffChatSocketManager::shareManager().addSockStateObserver(
        [onMain](const std::optional<std::string>&, const std::optional<std::string>&) {
            // The reported texts are not used. updateOffState asks the manager for its present
            // state, so after several quick changes the mark ends on the latest one.
            onMain([](OffMsgViewController& me) { me.updateOffState(); });
        });
}

// Back in the foreground: the channel is connected again off the main thread, and the
// partners' states asked for a second later.
void OffMsgViewController::reconnectInForeground() {
    custom::addProgressingViewWithMessage(*this, "加载中，请稍后...");
    std::weak_ptr<OffMsgViewController> weakMe = self();
    // Taken on the main thread before queueing, so the login uses the account of the moment the
    // app came back.
    const int32_t uid = static_cast<int32_t>(ownId());
    OffChatSocketManager::shareManager().inOrder([weakMe, uid](OffChatSocketManager& manager) {
        manager.setStyle(0);
        // Remembered for the main-thread step: the partners' states are asked for again just when
        // the connection had to be made anew.
        const bool reconnect = !manager.isConnected();
        if (reconnect) {
            manager.connectToServer();
            manager.loginWithUID(uid);
        }
        platform::dispatch::async(platform::dispatch::mainQueue(), [weakMe, reconnect] {
            auto me = weakMe.lock();
            if (!me) return;
            // The progress view goes in both cases, whether or not a connection was already there.
            custom::removeProgressingView(*me);
            if (!reconnect) return;
            platform::dispatch::after(platform::secondsToNanos(1.0), platform::dispatch::mainQueue(), [weakMe] {
                if (auto again = weakMe.lock()) again->getUerStatus();
            });
        });
    });
}

// The bar that asks a guest to register or log in.
void OffMsgViewController::buildLoginBar() {
    std::weak_ptr<OffMsgViewController> weak = self();
    const double height = view()->frame().size.height;
    m_loginToolView = View::make(Rect{0, height - kBottomButtonHeight, kScreenWidth, kBottomButtonHeight});
    m_loginToolView->setBackgroundColor(Color::fromHexString("#f9e8b5"));
    auto loginText = Label::make(Rect{10, 0, 230, kBottomButtonHeight});
    loginText->setText("注册账号免费使用离线消息功能");
    loginText->setFont(Font::systemFontOfSize(kLoginTextSize));
    m_loginToolView->addSubview(loginText);
    auto loginButton = Button::make(Rect{245, 7, 65, 30});
    loginButton->setImageForState(Image::imageNamed("registerLoginBtn"), ControlStates::Normal);
    loginButton->addAction(
        [weak](const std::shared_ptr<Control>&) {
            if (auto me = weak.lock()) me->showRegLoginView();
        },
        ControlEvent::TouchUpInside);
    m_loginToolView->addSubview(loginButton);
    view()->addSubview(m_loginToolView);
}

void OffMsgViewController::showCommunityNews() {
    auto news = ScreenRegistry::makeViewController("CommunityNews");
    if (auto nav = navigationController(); news && nav) nav->pushViewControllerAnimated(news, true);
}

// Decides which form the screen takes. Registration for offline messages is tested before the
// login, so an unregistered guest sees the open button first and is sent to the login by
// RegisterOffMsg. Both early returns hide the table, so what follows them deals with a registered,
// logged-in user.
void OffMsgViewController::viewWillAppear(bool) {
    // The banner shown while the view loaded goes below the bar the list now runs under.
    if (m_topView) {
        Rect frame = m_topView->frame();
        frame.origin.y = bannerTop();
        m_topView->setFrame(frame);
    }
    if (auto app = AppDelegate::shared()) {
        if (auto root = app->rootViewController()) root->showSScustomTab();
    }
    // The login bar keeps to the bottom of the screen as the tab bar controller sizes it.
    m_loginToolView->setFrame(
        Rect{0, view()->frame().size.height - kBottomButtonHeight, kScreenWidth, kBottomButtonHeight});
    PDataBase db;
    db.open();
    auto status = UserStatus::getGlobalUserStatus();
    // Just the value 1 counts as registered.
    if (db.getIsRegisterByUid(ownId()) != 1) {
        OffChatSocketManager::shareManager().inOrder([](OffChatSocketManager& offline) { offline.disConnect(); });
        showEmptyPicture(true);
        m_loginToolView->setHidden(true);
        m_offMsgTableView->setHidden(true);
        // Made at the first need and kept; later appearances show or hide the same button.
        if (!m_openOffmsgBtn) {
            const double height = view()->frame().size.height;
            m_openOffmsgBtn = Button::make(Rect{0, height - kBottomButtonHeight, kScreenWidth, kBottomButtonHeight});
            m_openOffmsgBtn->setImageForState(Image::imageNamed("openOffMsgBtn"), ControlStates::Normal);
            std::weak_ptr<OffMsgViewController> weak = self();
            m_openOffmsgBtn->addAction(
                [weak](const std::shared_ptr<Control>&) {
                    if (auto me = weak.lock()) me->RegisterOffMsg();
                },
                ControlEvent::TouchUpInside);
            view()->addSubview(m_openOffmsgBtn);
        }
        m_openOffmsgBtn->setHidden(false);
        return;
    }
    if (m_openOffmsgBtn) m_openOffmsgBtn->setHidden(true);
    if (!status->isLogin() || status->isGuest()) {
        m_bOpenRevOffMsg = false;
        m_loginToolView->setHidden(false);
        showEmptyPicture(true);
        m_offMsgTableView->setHidden(true);
        // No list is shown to a guest, so the partners' states need no polling.
        closeOffMsgStatusAndHeartTimer();
        return;
    }
    m_bOpenRevOffMsg = true;
    m_loginToolView->setHidden(true);
    m_offMsgTableView->setHidden(false);
    // The rows come first, because getUerStatus does nothing with an empty list.
    // connectToOffMsgServer asks for the states once more when the channel is ready, which covers
    // the case that it was not connected while the rows were read.
    readOffMessages();
    connectToOffMsgServer();
    restartStatusTimer();
    applyCloseButtonRule(db.getIsSettingByUid(ownId()));
}

// The old timer is stopped first; otherwise each appearance would add another repeating one and
// multiply the queries.
void OffMsgViewController::restartStatusTimer() {
    if (m_statusTimer) m_statusTimer->invalidate();
    std::weak_ptr<OffMsgViewController> weak = self();
    m_statusTimer =
        platform::Timer::scheduled(platform::secondsToNanos(kStatusInterval), true, [weak](platform::Timer&) {
            if (auto me = weak.lock()) me->getUerStatus();
        });
}

// Works without a running timer too. restartStatusTimer starts the polling again.
void OffMsgViewController::closeOffMsgStatusAndHeartTimer() {
    if (m_statusTimer) m_statusTimer->invalidate();
    m_statusTimer.reset();
}

// The count travels as text and is read back with intValue. This screen listens to the same
// notification, so posting 0 also hides the close button.
void OffMsgViewController::postUnreadCount(int count) {
    platform::NotificationCenter::defaultCenter().post(
        notification::kOffChatNewMessage, std::any(),
        Value::dictionary({{"UnReadcount", Value(std::to_string(count))}, {"readedCount", Value("0")}}));
}

// The view is first made with a width of 230 and filled; the width it has afterwards is kept,
// while position and height go back to the fixed place in the row.
std::shared_ptr<OffChatFaicalView> OffMsgViewController::makePreview(const std::string& content) const {
    auto preview = OffChatFaicalView::make(Rect{70, 24, 230, 25});
    preview->assembleMessageAtIndex(content, 1, 0);
    auto frame = preview->frame();
    preview->setFrame(Rect{70, 24, frame.size.width, 25});
    return preview;
}

// The picture is made when it is first to be shown. Hiding it before that does nothing.
void OffMsgViewController::showEmptyPicture(bool show) {
    if (!m_notiImageView) {
        if (!show) return;
        auto picture = ImageView::make(Rect{(kScreenWidth - 160) / 2, 120, 160, 160});
        picture->setImage(Image::imageNamed("EmptyOffMsg"));
        m_notiImageView = picture;
        view()->addSubview(m_notiImageView);
    }
    m_notiImageView->setHidden(!show);
}

// Replaces all rows with those of the database and rebuilds the previews in the same order, so
// that equal indexes belong together again. The redraw comes after both arrays are complete, since
// the cells read from both.
void OffMsgViewController::readOffMessages() {
    PDataBase db;
    db.open();
    m_listArray.clear();
    for (auto& row : db.getoffMsgListByUid(ownId()))
        m_listArray.push_back(std::make_shared<OffMsgListItem>(std::move(row)));
    // Sent after the rows are filled, because unreadSum adds up the rows in memory.
    postUnreadCount(unreadSum());
    showEmptyPicture(m_listArray.empty());
    m_allVoiceBtnArray.clear();
    for (const auto& row : m_listArray) m_allVoiceBtnArray.push_back(makePreview(row->content));
    m_offMsgTableView->reloadData();
    getUerStatus();
}

// Runs on the manager's queue, so the main thread does not wait for the connection. The user id is
// read beforehand and travels with the work.
void OffMsgViewController::connectToOffMsgServer() {
    std::weak_ptr<OffMsgViewController> weak = self();
    const auto userid = UserStatus::getGlobalUserStatus()->userid().value_or("");
    OffChatSocketManager::shareManager().inOrder([weak, userid](OffChatSocketManager& manager) {
        manager.setStyle(0);
        // A connection that is already up is left alone, so coming back to the list does not
        // register and log in a second time.
        if (!manager.isConnected()) {
            manager.connectToServer();
            manager.ReginsterOffMessage(userid);
            manager.loginWithUID(static_cast<int32_t>(toInt64(userid)));
        }
        // Asked for in both cases, with a new connection and an old one. If the connect failed,
        // getUerStatus returns at once.
        platform::dispatch::async(platform::dispatch::mainQueue(), [weak] {
            if (auto me = weak.lock()) me->getUerStatus();
        });
    });
}

// Sends the queries without waiting. The replies come as kOffListUsersStatus and end in
// reloadUIWithUserStatus.
void OffMsgViewController::getUerStatus() {
    auto& manager = OffChatSocketManager::shareManager();
    if (!manager.isConnected() || m_listArray.empty()) return;
    for (const auto& query : statusQueries(m_listArray)) manager.sendStatusMessage(query);
}

// Finds each row's state under the key that getUerStatus sent for it, for example "1_1001_88".
void OffMsgViewController::reloadUIWithUserStatus(const Value& status) {
    for (auto& row : m_listArray) row->state = status[buddyKey(*row)].intValue();
    m_offMsgTableView->reloadData();
}

// Takes its own copy because the fields are changed before storing. A system notice is written
// ahead of the list update and other messages after it; in between, the sender's row is raised or
// a new one is made. showArrival comes last, since it counts the unread messages of the changed
// rows.
void OffMsgViewController::reloadUIWithMessageStatus(BriskoChatMessage message, bool online) {
    message.showType = 1;
    // 1 stands for a received message; the sending side gives its own messages 0.
    message.fromType = 1;
    // A gift arrives with its gift text already made (by the offline-message manager).
    if (message.msgType != 2) message.fromsex = 3;
    const int64_t own = ownId();
    const std::string toName = UserStatus::getGlobalUserStatus()->username().value_or("");
    PDataBase db;
    db.open();
    // Refers to the message instead of copying it, so it stores the fields as changed above. Its
    // two calls exclude each other through `notice`, so a message is written at most once here.
    auto writeMessage = [&] {
        db.insertChatMessageSetFromoIdSetIsSelfSetFromSexSetTosexSetContentSetTimeSetRoomIDSetIconURLSetFromNickNameSetToNickName(
            own, message.fromId, 0, message.fromsex, message.tosex, message.messageContent, message.date,
            static_cast<int32_t>(message.roomidx), message.imageUrl, message.userName, toName);
    };
    // A system notice is recognised by its room name, not by its type.
    const bool notice = message.roomName == texts::kSystemMessage;
    if (notice) writeMessage();

    // Rows are matched by the sender alone, so a partner writing from another room raises the row
    // that is already there.
    auto found = std::find_if(m_listArray.begin(), m_listArray.end(),
                              [&](const auto& row) { return row->fromUid == message.fromId; });
    if (found != m_listArray.end())
        raiseRowForMessage(static_cast<std::size_t>(found - m_listArray.begin()), message, online, db);
    else
        insertRowForMessage(message, online, db);

    auto& manager = OffChatSocketManager::shareManager();
    manager.setStyle(0);
    // A notice is stored once (above); other messages are stored here unless the chat is open on the partner.
    if (!notice && message.fromId != manager.currentUID()) writeMessage();
    showArrival(db.getIsSettingByUid(own));
}

// The partner's row takes the message, counts it unread and moves to the top.
void OffMsgViewController::raiseRowForMessage(std::size_t index, const BriskoChatMessage& message, bool online,
                                              PDataBase& db) {
    // This share keeps the row alive while it is out of the array further down.
    auto row = m_listArray[index];
    row->unReadCount += 1;
    row->content = message.messageContent;
    row->strTime = message.date;
    // An offline message says nothing about the partner being there now, so the state known so far
    // stays.
    if (online) row->state = 1;
    // The new count is stored along with the text, so a later readOffMessages finds the same
    // number again.
    db.updateOffListSetFromIdSetContentSetTimeStrSetUnReadCountRoomid(
        ownId(), message.fromId, row->content, row->strTime, row->unReadCount, static_cast<int32_t>(message.roomidx));
    // Both arrays make the same move. With rows A, B, C and a message from C at index 2, the order
    // becomes C, A, B in each, and C gets a new preview because its text has changed.
    m_listArray.erase(m_listArray.begin() + static_cast<std::ptrdiff_t>(index));
    m_allVoiceBtnArray.erase(m_allVoiceBtnArray.begin() + static_cast<std::ptrdiff_t>(index));
    m_listArray.insert(m_listArray.begin(), row);
    m_allVoiceBtnArray.insert(m_allVoiceBtnArray.begin(), makePreview(row->content));
}

// A new partner: a row stored and put at the top with the message unread.
void OffMsgViewController::insertRowForMessage(const BriskoChatMessage& message, bool online, PDataBase& db) {
    const int64_t own = ownId();
    // The stored row starts with one unread message, like the one made in memory below; the two
    // must agree because readOffMessages later replaces the latter with the former.
    db.insertChatMessageListsetUidSetFuidSetFromsexSetUnreadcountSetContentSetTimeSetRoomIDSetIconURLSetfromoNickName(
        own, message.fromId, message.fromsex, 1, message.messageContent, message.date,
        static_cast<int32_t>(message.roomidx), message.imageUrl, message.userName);
    auto row = std::make_shared<OffMsgListItem>();
    row->uid = own;
    row->fromSex = message.fromsex;
    row->fromUid = message.fromId;
    row->unReadCount = 1;
    row->roomid = static_cast<int32_t>(message.roomidx);
    row->content = message.messageContent;
    row->strFromNickName = message.userName;
    row->strTime = message.date;
    row->strIconUrl = message.imageUrl;
    if (online) row->state = 1;
    m_listArray.insert(m_listArray.begin(), row);
    m_allVoiceBtnArray.insert(m_allVoiceBtnArray.begin(), makePreview(row->content));
}

// After an arrival: the unread count told, the list shown again, and the close button offered
// from three unread messages on unless the user turned it off (`setting`).
void OffMsgViewController::showArrival(int setting) {
    const int sum = unreadSum();
    postUnreadCount(sum);
    showEmptyPicture(m_listArray.empty());
    m_offMsgTableView->reloadData();
    // Below three the button is left as it is; hiding it is up to applyCloseButtonRule,
    // deleteRowAt and a posted count of 0.
    if (sum >= 3 && setting == 0) showCloseOffMsgButton();
}

// Unlike showArrival this also takes the button away. With setting 0, three unread messages show
// it and two hide it; with another setting it is hidden whatever the count.
void OffMsgViewController::applyCloseButtonRule(int setting) {
    if (unreadSum() >= 3 && setting == 0)
        showCloseOffMsgButton();
    else
        hideCloseOffMsgButton();
}

// Puts the button just below the lower edge and slides it up after two seconds. In a view 460 high
// it starts at 460 and ends at 416. A call while the button is already there repeats the slide and
// starts the five minutes anew.
void OffMsgViewController::showCloseOffMsgButton() {
    const double height = view()->frame().size.height;
    const Rect place{0, height - kBottomButtonHeight, kScreenWidth, kBottomButtonHeight};
    if (!m_closeOffMsgBtn) {
        m_closeOffMsgBtn = Button::make(place);
        m_closeOffMsgBtn->setImageForState(Image::imageNamed("closeOffMsgBtn"), ControlStates::Normal);
        std::weak_ptr<OffMsgViewController> weak = self();
        m_closeOffMsgBtn->addAction(
            [weak](const std::shared_ptr<Control>&) {
                auto me = weak.lock();
                if (!me) return;
                auto settings = ScreenRegistry::makeViewController("SetView", TableViewStyle::Grouped);
                auto nav = me->navigationController();
                if (!settings || !nav) return;
                settings->setHidesBottomBarWhenPushed(true);
                nav->pushViewControllerAnimated(settings, true);
            },
            ControlEvent::TouchUpInside);
        view()->addSubview(m_closeOffMsgBtn);
    }
    m_closeOffMsgBtn->setHidden(false);
    m_closeOffMsgBtn->setFrame(Rect{place.origin.x, height, place.size.width, place.size.height});
    // The animation holds the button itself, not the screen.
    auto button = m_closeOffMsgBtn;
    View::animateWithDurationDelayOptionsAnimationsCompletion(
        0.5, 2.0, 0, [button, place] { button->setFrame(place); }, nullptr);
    // The earlier countdown has to end, or it would take the button away too soon after a new
    // arrival.
    if (m_closeTimer) m_closeTimer->invalidate();
    std::weak_ptr<OffMsgViewController> weak = self();
    m_closeTimer = platform::Timer::scheduled(platform::secondsToNanos(300.0), false, [weak](platform::Timer&) {
        if (auto me = weak.lock()) me->hideCloseOffMsgButton();
    });
}

// Stops the countdown even if there is no button to hide, then slides the button down by its own
// height.
void OffMsgViewController::hideCloseOffMsgButton() {
    if (m_closeTimer) m_closeTimer->invalidate();
    m_closeTimer.reset();
    // A button that is already hidden is left alone; a second slide would push its frame down once
    // more.
    if (!m_closeOffMsgBtn || m_closeOffMsgBtn->isHidden()) return;
    auto button = m_closeOffMsgBtn;
    auto frame = button->frame();
    View::animateWithDurationAnimationsCompletion(
        0.3,
        [button, frame] {
            button->setFrame(
                Rect{frame.origin.x, frame.origin.y + frame.size.height, frame.size.width, frame.size.height});
        },
        [button](bool) { button->setHidden(true); });
}

// If both keys are stored they decide alone, and the database is not asked even when they say that
// no room is kept. State "1" with room "12345" gives "您挂机于:12345房间".
std::string OffMsgViewController::hangeTextFromStore() const {
    auto& defaults = platform::UserDefaults::standard();
    const Value& room = defaults.objectForKey(settings::kHangeRoom);
    const Value& state = defaults.objectForKey(settings::kHangeState);
    if (!room.isNull() && !state.isNull()) {
        if (state.stringValue() == "1" && !room.stringValue().empty())
            return fmt::format("您挂机于:{}房间", room.stringValue());
        return "无挂机房间";
    }
    PDataBase db;
    db.open();
    auto hange = db.getHangeType(static_cast<int32_t>(ownId()));
    // A text without digits becomes 0 and fails the test for a room above 10, so a user without a
    // usable entry gets the text for no room.
    const int64_t roomId = toInt64(hange["roomid"]);
    if (hange["hangeState"] == "1" && roomId > 10) return fmt::format("您挂机于:{}房间", roomId);
    return "无挂机房间";
}

// The top inset is the part of the table that lies under the bar: 64 places the banner at 64. A
// negative inset counts as 0, as does a table that has not been made yet.
double OffMsgViewController::bannerTop() const {
    return m_offMsgTableView ? std::max(0.0, m_offMsgTableView->contentInset().top) : 0;
}

// Replaces the banner on show, fades the new one in over 0.3 seconds, leaves it for 1.5 and fades
// it out over 1, so it is gone after about 2.8 seconds. The animations hold the banner strongly
// and the screen weakly.
void OffMsgViewController::showTopViewWithContent(const std::string& text) {
    m_hangeContent = text;
    if (m_topView) m_topView->removeFromSuperview();
    auto banner = TopCustomView::initWithFrameWithContentText(Rect{0, bannerTop(), kScreenWidth, 27}, text);
    m_topView = banner;
    banner->setAlpha(0);
    // A notice only: a tap on it reaches the row below.
    banner->setUserInteractionEnabled(false);
    view()->addSubview(banner);
    std::weak_ptr<OffMsgViewController> weak = self();
    View::animateWithDurationAnimationsCompletion(
        0.3, [banner] { banner->setAlpha(1); },
        [banner, weak](bool) {
            View::animateWithDurationDelayOptionsAnimationsCompletion(
                1.0, 1.5, 0, [banner] { banner->setAlpha(0); },
                [banner, weak](bool) {
                    banner->removeFromSuperview();
                    auto me = weak.lock();
                    // A newer banner may have taken its place during the fade; then m_topView must
                    // stay, since this completion belongs to the older one.
                    if (me && me->m_topView == banner) me->m_topView.reset();
                });
        });
}

// Maps the manager's state to the title. States other than "connected" and "connecting" are shown
// as offline.
void OffMsgViewController::updateOffState() {
    const auto state = OffChatSocketManager::shareManager().sockState();
    if (state == "connected") {
        m_stateImageView->setImage(Image::imageNamed("Status_Online"));
        m_indicatorView->stopAnimating();
    } else if (state == "connecting") {
        // The image is cleared because the spinner turns in the same spot.
        m_stateImageView->setImage(nullptr);
        m_indicatorView->startAnimating();
    } else {
        m_stateImageView->setImage(Image::imageNamed("Status_Offline"));
        m_indicatorView->stopAnimating();
    }
}

// Turns the offline messages on for the logged-in user and then takes the same steps as
// viewWillAppear for a registered one, so the list appears without leaving the screen.
void OffMsgViewController::RegisterOffMsg() {
    auto status = UserStatus::getGlobalUserStatus();
    if (!status->isLogin() || status->isGuest()) {
        showRegLoginView();
        return;
    }
    m_loginToolView->setHidden(true);
    m_offMsgTableView->setHidden(false);
    if (m_openOffmsgBtn) m_openOffmsgBtn->setHidden(true);
    PDataBase db;
    db.open();
    const int64_t own = ownId();
    // The present setting is read and written back with the registration, so a choice made earlier
    // about the close button is not lost.
    db.insertOffMsgRegisterIsRegisterIsSetting(own, 1, db.getIsSettingByUid(own));
    const int setting = db.getIsSettingByUid(own);
    m_bOpenRevOffMsg = true;
    readOffMessages();
    connectToOffMsgServer();
    restartStatusTimer();
    applyCloseButtonRule(setting);
}

// Does nothing for a user with a full account; a guest may go on to the login although isLogin is
// true for them.
void OffMsgViewController::showRegLoginView() {
    auto status = UserStatus::getGlobalUserStatus();
    if (status->isLogin() && !status->isGuest()) return;
    hideBars();
    auto loginScreen = LoginViewController::initWithNibNameBundle();
    auto nav = navigationController();
    if (!nav) {
        platform::log("OffMsgViewController: no login screen to show");
        return;
    }
    // The screen becomes the login's delegate before the push, so it is in place when the login
    // screen appears.
    loginScreen->setDelegate(self());
    loginScreen->setIsFromAccountView(true);
    loginScreen->setHidesBottomBarWhenPushed(true);
    nav->pushViewControllerAnimated(loginScreen, true);
}

// Removes the conversation from the database, from both arrays and from the table, in that order.
// An index outside the list is ignored.
void OffMsgViewController::deleteRowAt(int row) {
    if (row < 0 || row >= static_cast<int>(m_listArray.size())) return;
    auto item = m_listArray[static_cast<std::size_t>(row)];
    PDataBase db;
    db.open();
    const int64_t own = ownId();
    // The list entry goes by partner and room, but the messages go by partner alone, so the stored
    // messages with that partner from other rooms are deleted too.
    db.deleteOffListUserByUidFromUidRoomId(own, item->fromUid, item->roomid);
    db.deleteAllMessageByUIDBuddyUId(own, item->fromUid);
    // Id 0 is the system conversation, the one tableViewDidSelectRowAtIndexPath opens as
    // "systemMsg".
    if (item->fromUid == 0) db.deleteAllScratchId(1);
    // The arrays shrink before the table is told, because the table asks for the number of rows
    // during the deletion and must already get the new one.
    m_listArray.erase(m_listArray.begin() + row);
    if (static_cast<std::size_t>(row) < m_allVoiceBtnArray.size())
        m_allVoiceBtnArray.erase(m_allVoiceBtnArray.begin() + row);
    m_offMsgTableView->deleteRowsAtIndexPathsWithRowAnimation({IndexPath::indexPathForRowInSection(row, 0)},
                                                              TableViewRowAnimation::Fade);
    if (m_listArray.empty()) showEmptyPicture(true);
    const int sum = unreadSum();
    postUnreadCount(sum);
    // The counterpart of the limit of three in applyCloseButtonRule. The setting need not be
    // asked, since hiding is right for either value.
    if (sum <= 2) hideCloseOffMsgButton();
}

int OffMsgViewController::tableViewNumberOfRowsInSection(TableView&, int) {
    return static_cast<int>(m_listArray.size());
}

// Fills a new or reused cell. The separator stays with the cell for good, while the preview
// belongs to the row and is exchanged on each call.
std::shared_ptr<TableViewCell> OffMsgViewController::tableViewCellForRowAtIndexPath(TableView& tableView,
                                                                                    const IndexPath& indexPath) {
    auto cell =
        std::dynamic_pointer_cast<OffMsgClassCell>(tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
    // Reached when there is no cell to reuse; the checked cast gives null for a cell of another
    // class as well.
    if (!cell) cell = OffMsgClassCell::initWithStyleReuseIdentifier(TableViewCellStyle::Default, kCellIdentifier);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row beyond the list gets the cell as it is, without touching the arrays.
    if (row >= m_listArray.size()) return cell;
    cell->setItem(m_listArray[row]);
    cell->setIndex(indexPath.row);
    cell->setDelegate(self());
    auto content = cell->contentView();
    if (!content->viewWithTag(kSeparatorTag)) {
        auto line = ImageView::make(Rect{0, kRowHeight - 2, kScreenWidth, 2});
        line->setImage(Image::imageNamed("offmessagecellSperrateLine"));
        line->setTag(kSeparatorTag);
        content->addSubview(line);
    }
    // Works on a list taken beforehand, since removing a view changes the children. The old
    // preview must go, or a reused cell would show two texts on each other; m_allVoiceBtnArray
    // still holds the view, so it is not lost.
    auto subviews = content->subviews();
    for (const auto& sub : subviews) {
        if (sub->className() == "OffChatFaicalView" || sub->className() == "BriskoVoiceButton")
            sub->removeFromSuperview();
    }
    if (row < m_allVoiceBtnArray.size()) content->addSubview(m_allVoiceBtnArray[row]);
    return cell;
}

void OffMsgViewController::tableViewCommitEditingStyleForRowAtIndexPath(TableView&, TableViewCellEditingStyle style,
                                                                        const IndexPath& indexPath) {
    if (style == TableViewCellEditingStyle::Delete) deleteRowAt(indexPath.row);
}

// Opens the conversation of the row, with partner id 0 choosing the layout for system messages.
void OffMsgViewController::tableViewDidSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(m_listArray.size())) return;
    tableView.deselectRowAtIndexPathAnimated(indexPath, true);
    hideBars();
    auto item = m_listArray[static_cast<std::size_t>(indexPath.row)];
    m_currentUID = item->fromUid;
    auto chat = OffChatViewController::initWithNibNameBundle(item->fromUid == 0 ? "systemMsg" : "");
    chat->setBuddy(item);
    // The row being opened is counted as read in the posted number: with 5 unread in all and 2 in
    // this row, 3 is sent. The row's own count is not changed here.
    postUnreadCount(unreadSum() - item->unReadCount);
    auto nav = navigationController();
    if (!nav) return;
    chat->setHidesBottomBarWhenPushed(true);
    nav->pushViewControllerAnimated(chat, true);
}

// The index was given to the cell when it was filled, and the list may have become shorter by the
// time the picture arrives, hence the range check. The row is sent along as an object, so
// listeners get the new address with it.
void OffMsgViewController::OffMsgCellDidDownloadAvatarCellIndex(const std::string& url, int index) {
    if (index >= 0 && index < static_cast<int>(m_listArray.size())) {
        auto item = m_listArray[static_cast<std::size_t>(index)];
        item->strIconUrl = url;
        platform::NotificationCenter::defaultCenter().post(notification::kDidDownloadUserAvatar,
                                                           Value::dictionary({{"USER", Value::object(item)}}));
    }
    m_offMsgTableView->reloadData();
}
