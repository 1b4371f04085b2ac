/*
 * Shows a list of rooms as a table with three tiles to a row and takes a tapped tile to its room.
 * Once m_rooms is filled, reloadTable() makes the table ask again for its row count and cells, and
 * each cell picks its tiles from m_rooms by position. A tap comes back through pushToRoom() and
 * goes on to the list's RoomEntry, which is made on first use and kept. The list must be owned by
 * a shared_ptr, because the table, the tiles, the observers and the entry are given pointers made
 * from it.
 */
#include "personal/favorites/RoomTileList.h"

#include "core/models/Room.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "shell/AppDelegate.h"
#include "shell/IOnlineUsers.h"
#include "shell/ShellNotifications.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/menu/MeunViewController.h"
#include "shell/room/RoomEntry.h"
#include "shell/views/HallViewItem.h"

#include <algorithm>
#include <charconv>

using namespace platform::ui;

// The observers are registered under this object's address, so they have to go before the address
// can be reused.
RoomTileList::~RoomTileList() { platform::NotificationCenter::defaultCenter().removeObserversOf(this); }

// Needs a living shared_ptr owner, so it can't be used in a constructor or in the destructor.
std::shared_ptr<RoomTileList> RoomTileList::listSelf() {
    return std::static_pointer_cast<RoomTileList>(shared_from_this());
}

int64_t RoomTileList::sessionUserId() {
    const std::string id = UserStatus::getGlobalUserStatus()->userid().value_or("");
    int64_t uid = 0;
    // An empty id, one that doesn't begin with a number and one too large for 64 bits give 0.
    // Parsing stops at the first character that isn't a digit, so "12ab" gives 12.
    if (std::from_chars(id.data(), id.data() + id.size(), uid).ec != std::errc()) return 0;
    return uid;
}

void RoomTileList::setIsFromMenuView(bool fromMenu) {
    m_isFromMenuView = fromMenu;
    // The flag may arrive before or after the entry is made: an existing entry is told here, a
    // later one takes the stored value in roomEntry().
    if (m_roomEntry) m_roomEntry->setRoomScreenIsFromMenuView(fromMenu);
}

const std::shared_ptr<RoomEntry>& RoomTileList::roomEntry() {
    if (!m_roomEntry) {
        m_roomEntry = RoomEntry::make(shared_from_this(), RoomEntry::favoriteListOptions());
        m_roomEntry->setRoomScreenIsFromMenuView(m_isFromMenuView);
    }
    return m_roomEntry;
}

// View ----------------------------------------------------------------------------------

void RoomTileList::loadView() {
    auto root = View::make(Screen::mainScreen().bounds());
    m_tableView = TableView::make(root->bounds(), TableViewStyle::Plain);
    m_tableView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    root->addSubview(m_tableView);
    m_emptyLabel = Label::make({20, 40, root->bounds().size.width - 40, 24});
    m_emptyLabel->setAutoresizingMask(View::FlexibleWidth);
    m_emptyLabel->setTextAlignment(TextAlignment::Center);
    m_emptyLabel->setFont(Font::systemFontOfSize(15));
    m_emptyLabel->setTextColor(Color::fromHexString("#8A8A8F").value_or(Color::grayColor()));
    m_emptyLabel->setBackgroundColor(Color::clearColor());
    // Stays hidden until sayWhyEmpty() runs, so a list still waiting for its rooms doesn't claim
    // to have none.
    m_emptyLabel->setHidden(true);
    // In the list, where its first row would be (below a bar the list runs under).
    m_tableView->addSubview(m_emptyLabel);
    setView(root);
}

void RoomTileList::viewDidLoad() {
    if (auto navigation = navigationController()) custom::applyStandardBarStyle(*navigation);
    custom::customTitle(*this, listTitle());
    m_tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(listSelf()));
    m_tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(listSelf()));
    m_tableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    m_tableView->setBackgroundColor(custom::setViewControlBackGroundColor(*this));
    // Rooms are entered through the tiles' own delegate, so a row has nothing to select.
    m_tableView->setAllowsSelection(false);
    m_tableView->setRowHeight(kRowHeight);
}

void RoomTileList::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    auto& center = platform::NotificationCenter::defaultCenter();
    // The screen can appear many times in its life; dropping the two earlier registrations first
    // keeps one handler per notification instead of one more per appearance.
    center.removeObserversOf(this, notification::kShowOnline);
    center.removeObserversOf(this, notification::kHiddenOnline);
    // The center keeps the handlers, so a strong pointer in them would keep the list alive and its
    // destructor, which removes them, would not run.
    std::weak_ptr<RoomTileList> weak = listSelf();
    center.addObserver(notification::kShowOnline, this, [weak](const platform::Notification&) {
        if (auto list = weak.lock()) list->makeRightViewVisible();
    });
    center.addObserver(notification::kHiddenOnline, this, [weak](const platform::Notification&) {
        if (auto list = weak.lock()) list->makeRightViewUnVisible();
    });
}

// Change m_rooms before calling this: both the table and the empty line read it here. A caller
// with a more exact reason than emptyText() calls sayWhyEmpty() afterwards, which replaces the
// text.
void RoomTileList::reloadTable() {
    view();
    if (m_tableView) m_tableView->reloadData();
    sayWhyEmpty(emptyText());
}

// Calling view() first makes sure loadView() has created the label. The text is set even when
// there are rooms, but the label is then hidden.
void RoomTileList::sayWhyEmpty(const std::string& reason) {
    view();
    m_emptyLabel->setText(reason);
    m_emptyLabel->setHidden(!m_rooms.empty());
}

// The width left over by three tiles is split into four equal gaps. Were a tile 100 wide in a list
// of 320, the gap would be (320 - 300) / 4 = 5 and the tiles would start at 5, 110 and 215. A list
// too narrow gets gaps of 0 rather than negative ones. The height stops 2 short of the row, where
// the divider lies.
Rect RoomTileList::tileFrame(int k, double width) {
    const double margin = std::max(0.0, (width - kTilesPerRow * HallViewItem::kWidth) / (kTilesPerRow + 1));
    return {margin + k * (HallViewItem::kWidth + margin), 0, HallViewItem::kWidth, kRowHeight - 2};
}

// Table ---------------------------------------------------------------------------------

int RoomTileList::numberOfSectionsInTableView(TableView&) { return 1; }

int RoomTileList::tableViewNumberOfRowsInSection(TableView&, int section) {
    if (section != 0) return 0;
    // Rounds up so that a part-filled last row counts: 10 rooms give (10 + 2) / 3 = 4 rows, 9 give
    // 3 and none gives 0.
    return static_cast<int>((m_rooms.size() + kTilesPerRow - 1) / kTilesPerRow);
}

double RoomTileList::tableViewHeightForRowAtIndexPath(TableView&, const IndexPath&) { return kRowHeight; }

std::shared_ptr<TableViewCell> RoomTileList::tableViewCellForRowAtIndexPath(TableView& tableView,
                                                                            const IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = TableViewCell::make(TableViewCellStyle::Default, kCellIdentifier);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    }
    auto content = cell->contentView();
    const double width = tableView.bounds().size.width;
    // A reused cell still carries its divider and tiles, so they are looked up by tag and created
    // just once per cell.
    if (!content->viewWithTag(kDividerTag)) {
        auto divider = ImageView::make({0, kRowHeight - 2, width, 2});
        divider->setImage(Image::imageNamed(kDividerImage));
        divider->setTag(kDividerTag);
        content->addSubview(divider);
    }
    auto self = listSelf();
    for (int k = 0; k < kTilesPerRow; ++k) {
        // With 10 rooms, row 3 starts at index 9: its first place gets the last room, and places
        // 10 and 11 lose any tile left from the cell's earlier use.
        const size_t index = static_cast<size_t>(indexPath.row) * kTilesPerRow + static_cast<size_t>(k);
        const int tag = kTileTags[static_cast<size_t>(k)];
        auto tile = std::dynamic_pointer_cast<HallViewItem>(content->viewWithTag(tag));
        if (index >= m_rooms.size()) {
            // No room for this place in a short last row.
            if (tile) tile->removeFromSuperview();
            continue;
        }
        if (!tile) {
            tile = HallViewItem::initWithFrame(tileFrame(k, width));
            tile->setTag(tag);
            content->addSubview(tile);
        }
        tile->setDelegate(std::static_pointer_cast<HallViewItemDelegate>(self));
        // Set on reused tiles as well, since the tile may still show the room of another row.
        tile->setHallItem(m_rooms[index]);
    }
    return cell;
}

// Entering ------------------------------------------------------------------------------

void RoomTileList::pushToRoom(const std::shared_ptr<Room>& room) { enterAnthorRoom(room); }

void RoomTileList::enterAnthorRoom(const std::shared_ptr<Room>& room) { roomEntry()->pushToRoom(room); }

void RoomTileList::QuitMyHangupRoom() { roomEntry()->QuitMyHangupRoom(); }

void RoomTileList::makeRightViewVisible() {
    if (auto navigation = navigationController()) {
        auto v = navigation->view();
        v->setShadowColor(Color::blackColor());
        v->setShadowOpacity(0.4);
        v->setShadowOffset({12, 1});
        v->setShadowRadius(7);
        v->setClipsToBounds(false);
    }
    // Reads the member instead of calling roomEntry(), so a notification doesn't create an entry
    // for a list that has not used one; the shadow is set either way.
    if (!m_roomEntry) return;
    if (auto panel = std::dynamic_pointer_cast<IOnlineUsers>(m_roomEntry->onUsers())) panel->setVisible(true);
}

void RoomTileList::rightBtnAction() {
    auto app = AppDelegate::shared();
    if (!app || !app->menuController()) {
        platform::log("RoomTileList: no side-menu container");
        return;
    }
    app->menuController()->showLeftController(false);
    // The menu is sent back to the hall only if the left controller really is a
    // MeunViewController; otherwise it is just shown.
    if (auto menu = std::dynamic_pointer_cast<MeunViewController>(app->leftController())) menu->backToHall();
}
