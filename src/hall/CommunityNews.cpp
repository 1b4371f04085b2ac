/*
 * Reads one summary per message type from the local store into m_list and shows it as a table.
 * readShowMessages() is the single place that fills the list; it runs on each appearance and on
 * the kMessagesStored notification, and the table callbacks then read m_list by row. A tapped row
 * pushes the detail screen for its type, which hands a chosen room back through the delegate call
 * and on to m_roomEntry. The table must exist before viewDidLoad(), and the room entry is made
 * there.
 */
#include "hall/CommunityNews.h"

#include "core/session/FileHelperAPI.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "hall/CommunityCell.h"
#include "hall/DetailedCommunityView.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "shell/AppDelegate.h"
#include "shell/IRootViewController.h"
#include "shell/ShellNotifications.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/room/RoomEntry.h"

using namespace platform::ui;
using platform::Value;

namespace {

constexpr int kDividerTag = 1000;

// Null while there is no application delegate, so callers test the result before using it.
std::shared_ptr<IRootViewController> rootScreen() {
    auto app = AppDelegate::shared();
    return app ? app->rootViewController() : nullptr;
}

}  // namespace

std::shared_ptr<CommunityNews> CommunityNews::make() { return std::make_shared<CommunityNews>(); }

// The notification center knows the observers by this address, so they must be gone before the
// object is.
CommunityNews::~CommunityNews() { platform::NotificationCenter::defaultCenter().removeObserversOf(this); }

void CommunityNews::loadView() {
    ViewController::loadView();
    m_table = TableView::make(view()->bounds());
    view()->addSubview(m_table);
}

void CommunityNews::viewDidLoad() {
    ViewController::viewDidLoad();
    const Color background = custom::setViewControlBackGroundColor(*this);
    view()->setBackgroundColor(background);
    m_table->setBackgroundColor(background);
    custom::customTitle(*this, kTitle);
    // Pushed over the conversation list, whose tab stays selected under it: the way back.
    custom::backBarItemWhenPushed(*this);
    if (auto navigation = navigationController()) {
        auto bar = navigation->navigationBar();
        if (Device::currentDevice().systemVersionNumber() >= 7.0)
            bar->setBarTintColor(FileHelperAPI::colorWithHexString1("#3d82c9"));
        else
            bar->setBackgroundImage(Image::imageNamed("customNavigationBar.png"));
    }
    m_table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    // shared_from_this() needs an owning shared_ptr, which make() provides; a screen built on the
    // stack would fail here.
    auto self = std::dynamic_pointer_cast<CommunityNews>(shared_from_this());
    m_table->setDataSource(self);
    m_table->setDelegate(self);
    m_roomEntry = RoomEntry::make(shared_from_this(), RoomEntry::communityOptions());

    // The center keeps the block, so it holds the screen weakly. A strong pointer would keep the
    // screen alive, and the destructor that removes the observer would never run.
    std::weak_ptr<ViewController> weak = weak_from_this();
    platform::NotificationCenter::defaultCenter().addObserver(
        kMessagesStored, this, [weak](const platform::Notification&) {
            if (auto me = std::static_pointer_cast<CommunityNews>(weak.lock())) me->readShowMessages();
        });
}

void CommunityNews::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    platform::log("CommunityNews viewWillAppear...");
    auto& center = platform::NotificationCenter::defaultCenter();
    std::weak_ptr<ViewController> weak = weak_from_this();
    // viewWillAppear() runs again whenever a pushed screen is left, so the old observer is removed
    // first; otherwise one notification would be handled once per past appearance. Removal is by
    // name and leaves the kMessagesStored observer of viewDidLoad() in place.
    center.removeObserversOf(this, notification::kShowOnline);
    center.addObserver(notification::kShowOnline, this, [weak](const platform::Notification&) {
        if (auto me = std::static_pointer_cast<CommunityNews>(weak.lock()); me && me->m_roomEntry)
            me->m_roomEntry->makeRightViewVisible();
    });
    // This screen leaves the panel as it is on "hiddenOnline".
    center.removeObserversOf(this, notification::kHiddenOnline);
    center.addObserver(notification::kHiddenOnline, this, [](const platform::Notification&) {});
    // Undoes the hiding done when a row was opened.
    if (auto root = rootScreen()) root->showSScustomTab();
    readShowMessages();
}

// Rebuilds the list from scratch with a store opened just for this call. Without a user id it asks
// for user 0. The reload comes last, so that the table's row count and m_list agree again.
void CommunityNews::readShowMessages() {
    auto id = UserStatus::getGlobalUserStatus()->userid();
    const int64_t uid = id ? Value(*id).longLongValue() : 0;
    PDataBase store;
    store.open();
    const auto types = store.getMessageTypeListByUID(uid);
    m_list.clear();
    for (const int type : types) {
        const int notRead = store.getNotReadMessageCountByTypeSetType(uid, type);
        auto newest = store.getMessageLimitCountByUidAndTypeSetTypeSetCount(uid, type, 1);
        // A type without a stored message gets no row: with types 0, 2 and 100 and nothing found
        // for 2, the list holds two entries, for 0 and 100.
        if (newest.empty()) continue;
        m_list.push_back({type, std::move(newest.front()), notRead});
    }
    store.close();
    m_table->reloadData();
}

int CommunityNews::tableViewNumberOfRowsInSection(TableView&, int) { return static_cast<int>(m_list.size()); }

double CommunityNews::tableViewHeightForRowAtIndexPath(TableView&, const IndexPath&) { return kRowHeight; }

std::shared_ptr<TableViewCell> CommunityNews::tableViewCellForRowAtIndexPath(TableView& tableView,
                                                                             const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<CommunityCell>(
        tableView.dequeueReusableCellWithIdentifier(CommunityCell::kIdentifier));
    // The divider is added just when a cell is created; adding it on reuse would stack another one
    // each time. It fills the bottom 2 points of the row, from y 76 to 78.
    if (!cell) {
        cell = CommunityCell::make();
        auto divider = ImageView::initWithImage(Image::imageNamed("divider_horizontal_timeline.png"));
        divider->setFrame({0, kRowHeight - 2, Screen::mainScreen().bounds().size.width, 2});
        divider->setTag(kDividerTag);
        cell->contentView()->addSubview(divider);
    }
    if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < m_list.size()) {
        const Entry& entry = m_list[static_cast<size_t>(indexPath.row)];
        cell->setShowMessageDataNotReadMessageCountMessageType(entry.lastMessage, entry.notReadCount, entry.type);
    }
    return cell;
}

void CommunityNews::tableViewDidSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRowAtIndexPathAnimated(indexPath, true);
    if (auto root = rootScreen()) {
        root->hideSScustomTab();
        root->hideTabBar();
    }
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= m_list.size()) return;
    // The detail screen gets the type alone and reads the messages itself. It marks them as read,
    // so the count in this list is out of date until viewWillAppear() reads the store again on
    // return.
    auto detail = DetailedCommunityView::make(m_list[static_cast<size_t>(indexPath.row)].type);
    // The detail screen locks this pointer at the moment of use, so it does not keep the overview
    // alive.
    detail->setDelegate(std::dynamic_pointer_cast<DetailedCommunityViewDelegate>(shared_from_this()));
    detail->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController()) navigation->pushViewControllerAnimated(detail, true);
}

void CommunityNews::pushAnchorFromDetailedCommunityView(const std::shared_ptr<Room>& room) {
    if (room) enterAnthorRoom(room);
}

void CommunityNews::enterAnthorRoom(const std::shared_ptr<Room>& room) {
    if (m_roomEntry) m_roomEntry->pushToRoom(room);
}

// This screen raises no alert of its own; button presses are passed on to the room entry.
void CommunityNews::alertViewClickedButtonAtIndex(AlertView& alert, int index) {
    if (m_roomEntry) m_roomEntry->alertViewClickedButtonAtIndex(alert, index);
}
