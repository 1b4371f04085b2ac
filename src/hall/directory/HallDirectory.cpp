// The hall's room directory: the categories (from the web service, else the store, else the
// built-in list), the category strip, the room grid of the chosen category and its pull to
// refresh.
#include "hall/directory/HallDirectory.h"

#include "hall/HallViewControl.h"
#include "hall/banners/HallBanners.h"
#include "hall/login/HallSignIn.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/lists/RefreshTableHeaderView.h"
#include "platform/ui/lists/TableView.h"

#include "core/models/Room.h"
#include "core/models/RoomClass.h"
#include "core/models/RoomClassList.h"
#include "core/models/RoomList.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "hall/NewsColumn.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Value.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/room/RoomEntry.h"
#include "shell/views/BriskoSwitchView.h"
#include "shell/views/HallViewItem.h"

#include <fmt/format.h>

#include <chrono>

using namespace platform::ui;
using platform::Value;
using Hall = HallViewControl;

namespace {

// Fills the hall with categories and rooms, from the web when connected and from the local store
// otherwise. loadScrollButtons brings the categories into m_arr, addSwitchView turns them into the
// strip and picks the first tab, and switchButtonClick asks for that category's rooms, which land
// in m_roomArray, the list the grid draws three to a row. Web replies are also written to the
// store, which serves failed and offline requests; an empty store can be seeded from the built-in
// lists. loadTable must run before setUpTable and addPullHeader, which use its table.
struct BuiltInRoom {
    const char* roomid;
    const char* title;  // Base64 of the UTF-8 name
    const char* icon;   // below the room picture server's root
    const char* port;
    const char* number;
};

// defaultRoomJson turns each entry into one row of a web-style reply. The total of 15 is fixed
// text there, so adding or removing an entry here means changing that text too.
constexpr BuiltInRoom kBuiltInRooms[] = {
    {"10026", "4oSh5pWj5LqG77yM6Kej5pWj4pWx4pej", "uploads/10026_808057.gif", "30027", "46"},
    {"10168", "44CO57yY6IGa5rGf5rWZ5rKq44CP", "uploads/10168_432032.jpg", "30106", "36"},
    {"10666", "QOaYn+WfjiDkuIDml49A", "uploads/10666_523518.jpg", "30109", "28"},
    {"10066", "4piG5rWq5ryr4piF5ruh5bGL4piG", "uploads/10066_243206.jpg", "30067", "32"},
    {"10999", "fuODpOKYheWbveiJsuWkqemmmeOBpQ==", "uploads/10999_809883.jpg", "30103", "30"},
    {"10008", "44CQ6LSB5YKi4pWD5a625peP44CR", "uploads/10008_607016.jpg", "30009", "56"},
    {"10111", "44Kb5ZCN5aqb5Lya44Kb", "uploads/10111_588782.jpg", "30111", "26"},
    {"10007", "6b6Z6IW+44Gu5LyK5Lq6", "uploads/10007_326686.jpg", "30008", "24"},
    {"10002", "44CQ5YC+5Z+O5LmL5oGL44CR", "uploads/10002_731518.jpg", "30003", "23"},
    {"10116", "77yK77mP5Y2I5aSc4piGOTjigJYq", "uploads/10116_237295.jpg", "30160", "23"},
    {"10086", "6bit5bqX44CC5oOF5Lq65LuL57uN5omA", "uploads/10086_613681.jpg", "30087", "19"},
    {"10003", "fuODvuaDhee8mOaalumYgeOBpQ==", "uploads/10003_431178.gif", "30004", "16"},
    {"10006", "y4dTw6jmtqnpn7PiiK7nqbrpl7Q=", "uploads/10006_134248.jpg", "30007", "15"},
    {"10520", "4pSPIeiKseiLkeWdiuOBruOAgg==", "uploads/10520_753749.jpg", "30113", "14"},
    {"10818", "44Okb+mdnuW4uOmdmei3neemuyA=", "uploads/10818_857251.jpg", "30147", "12"},
};

// insertDefaultRoomClassData stores these rows with sort numbers 1, 2 and 3 in the order written
// here. The id -1 ties this list to the rooms: every built-in room carries it as its classid, and
// m_currentRoomClassId starts from it.
constexpr const char* kBuiltInRoomClasses =
    R"({"code": "A00006", "data": {"results": [)"
    R"({"cid": "-1", "title": "推荐", "icon": "", "number": "33630"}, )"
    R"({"cid": "3", "title": "演艺", "icon": "", "number": "121"}, )"
    R"({"cid": "9", "title": "同城", "icon": "", "number": "174"}], "totalNumber": "3"}})";

std::shared_ptr<UserStatus> status() { return UserStatus::getGlobalUserStatus(); }

// Yields 0 when the status has no user id, so requests can be made before any login.
int64_t signedInUid() {
    auto id = status()->userid();
    return id ? Value(*id).longLongValue() : 0;
}

// The reply's "data" object, or null when the text is not an envelope.
Value dataOf(const std::string& json) {
    auto reply = Value::fromJson(json);
    return reply && reply->isDictionary() ? (*reply)["data"] : Value();
}

// A direct subview of `parent` with `tag` (a tile's own button carries the room number as its
// tag, so the search must not descend into the tiles).
std::shared_ptr<View> childWithTag(const std::shared_ptr<View>& parent, int tag) {
    for (const auto& child : parent->subviews())
        if (child->tag() == tag) return child;
    return nullptr;
}

}  // namespace

HallDirectory::HallDirectory(HallViewControl& screen) : m_screen(screen) {}

HallDirectory::~HallDirectory() = default;

// Makes a pointer to this part that shares ownership of the hall, as this object has no share of
// its own. The cast picks the right base among the several delegate interfaces. shared_from_this
// needs a hall already owned by a shared_ptr, so this cannot be called while the hall is being
// constructed.
template <typename Delegate>
std::shared_ptr<Delegate> HallDirectory::delegateOf() {
    // The views and loaders ask this part while the hall lives (they hold the hall's share).
    return std::shared_ptr<Delegate>(m_screen.shared_from_this(), static_cast<Delegate*>(this));
}

std::string HallDirectory::defaultRoomClassJson() { return kBuiltInRoomClasses; }

// Builds the envelope of a web reply, so that insertDefaultRoomData can read it with RoomList. The
// first entry becomes a row with roomid 10026, port 30027, number 46 and classid -1.
std::string HallDirectory::defaultRoomJson() {
    const std::string root = ServiceRoots::roomPictureRoot();
    std::string rows;
    for (const auto& room : kBuiltInRooms) {
        if (!rows.empty()) rows += ", ";
        // Doubled braces print as single ones. The icon placeholder has no quotes around it
        // because toJson already returns a quoted and escaped string.
        rows += fmt::format(R"({{"roomid": "{}", "title": "{}", "icon": {}, "dxip": "{}", "wtip": "{}", "port": "{}", )"
                            R"("maxNumber": "300", "number": "{}", "classid": "-1"}})",
                            room.roomid, room.title, Value(root + room.icon).toJson(), Hall::kBuiltInDxIp,
                            Hall::kBuiltInWtIp, room.port, room.number);
    }
    return fmt::format(R"({{"code": "A00006", "data": {{"results": [{}], "totalNumber": "15"}}}})", rows);
}

// The grid -----------------------------------------------------------------------------------

void HallDirectory::loadTable() {
    CORVINA_ASSERT_MAIN_THREAD();
    // The category strip sits above the room grid.
    Rect frame = m_screen.view()->bounds();
    frame.origin.y += Hall::kStripHeight;
    frame.size.height = std::max(0.0, frame.size.height - Hall::kStripHeight);
    m_table = TableView::make(frame);
    // The view is loaded at the screen's height and then fitted between the bars: the grid
    // follows, so that its last row can be scrolled above the tab bar.
    m_table->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    m_screen.view()->addSubview(m_table);
}

void HallDirectory::setUpTable() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_arr.clear();
    m_roomArray.clear();
    // This is also the id of the first built-in category, so a pull made before any tab was chosen
    // asks for that one.
    m_currentRoomClassId = -1;

    const Color background = custom::setViewControlBackGroundColor(m_screen);
    m_table->setBackgroundColor(background);
    m_table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    // A short or empty grid can still be pulled to refresh.
    m_table->setAlwaysBounceVertical(true);
    m_table->setDataSource(delegateOf<TableViewDataSource>());
    m_table->setDelegate(delegateOf<TableViewDelegate>());
}

void HallDirectory::addPullHeader() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!m_refreshHeaderView) {
        const Rect table = m_table->bounds();
        // Placed directly above the content: for a table 400 points high it covers y from -400 to
        // 0, out of sight until the grid is pulled down.
        m_refreshHeaderView = RefreshTableHeaderView::make(
            {0, -table.size.height, m_screen.view()->bounds().size.width, table.size.height});
        m_refreshHeaderView->setDelegate(delegateOf<RefreshTableHeaderViewDelegate>());
        m_table->addSubview(m_refreshHeaderView);
    }
    m_refreshHeaderView->refreshLastUpdatedDate();
}

// Categories ---------------------------------------------------------------------------------

void HallDirectory::loadScrollButtons() {
    CORVINA_ASSERT_MAIN_THREAD();
    // Offline, the strip is built from the store at once and no loader is made, so a later call
    // with a connection can still ask the web.
    if (!custom::connectedToNetWork(m_screen)) {
        readRoomClassFromDataBase();
        addSwitchView();
        custom::removeProgressingView1(m_screen);
        return;
    }
    // The loader is kept after its reply, so its presence means the categories were already
    // requested and they are not requested twice.
    if (m_roomClass) return;
    m_roomClass = std::make_shared<RoomClassList>();
    m_roomClass->setDelegate(delegateOf<RoomClassListDelegate>());
    m_roomClass->loadDataFromNetKType(signedInUid(), 0);
}

// Common ending of a failed category request and of a reply without usable categories. The store
// is read before the strip is built, because the tab titles are taken from m_arr.
void HallDirectory::categoriesFromStore() {
    custom::removeProgressingView1(m_screen);
    readRoomClassFromDataBase();
    addSwitchView();
    m_screen.banners().loadAdInfo();
}

void HallDirectory::loadRoomClassListDidFailWithError(RoomClassList&, const std::optional<std::string>& error) {
    CORVINA_ASSERT_MAIN_THREAD();
    platform::logf("loadRoomClassList failed: {}", error.value_or(""));
    categoriesFromStore();
}

void HallDirectory::loadRoomClassListDidFinishLoadingWithResult(RoomClassList& list,
                                                                const std::optional<std::string>& errorMsg) {
    CORVINA_ASSERT_MAIN_THREAD();
    // An error text or a reply without any category falls back to the store as a failed
    // request does: the indicator goes and the strip is built from the stored categories.
    if (errorMsg || list.roomClasses().empty()) {
        platform::logf("loadRoomClassList: {}", errorMsg.value_or("no category"));
        categoriesFromStore();
        return;
    }
    m_arr.clear();
    {
        // This store is closed at the end of the block, before addSwitchView, which opens one of
        // its own if the connection has gone by then.
        PDataBase store;
        store.open();
        store.doBegin();
        int32_t sort = 1;
        for (const auto& roomClass : list.roomClasses()) {
            store.insertRoomClassSetTitleSetIconUrlSetClassNumberSetSortField(
                roomClass.roomClassId, roomClass.title, roomClass.iconUrl, roomClass.classNumber, sort++);
            // m_arr gets its own copies in the order of the reply; a tab's index is an index into
            // this list.
            m_arr.push_back(std::make_shared<RoomClass>(roomClass));
        }
        store.doCommit();
        store.close();
    }
    addSwitchView();
    m_screen.banners().loadAdInfo();
}

void HallDirectory::readRoomClassFromDataBase() {
    m_arr.clear();
    // Asking for a single row is enough to learn whether any category is stored. The probe closes
    // its store before insertDefaultRoomClassData opens another.
    bool empty = false;
    {
        PDataBase store;
        store.open();
        empty = store.getRoomClassLimitCount(1).empty();
        store.close();
    }
    if (empty) insertDefaultRoomClassData();
    PDataBase store;
    store.open();
    for (auto& roomClass : store.getRoomClassLimitCount(Hall::kStoredClassLimit))
        m_arr.push_back(std::make_shared<RoomClass>(std::move(roomClass)));
    store.close();
}

void HallDirectory::insertDefaultRoomClassData() {
    RoomClassList list(dataOf(defaultRoomClassJson()));
    PDataBase store;
    store.open();
    store.doBegin();
    int32_t sort = 1;
    for (const auto& roomClass : list.roomClasses())
        store.insertRoomClassSetTitleSetIconUrlSetClassNumberSetSortField(
            roomClass.roomClassId, roomClass.title, roomClass.iconUrl, roomClass.classNumber, sort++);
    store.doCommit();
    store.close();
}

void HallDirectory::insertDefaultRoomData() {
    // All these rooms go in under class -1, whichever category was being read when the store
    // turned out to be empty.
    RoomList list(dataOf(defaultRoomJson()));
    PDataBase store;
    store.open();
    store.doBegin();
    for (const auto& room : list.rooms()) {
        store.insertRoomSetTitleSetIconUrlSetMemberCountSetMaxNumberSetRoomClassIdSetRoomDxIPSetRoomWtIPSetRoomPort(
            room->roomId(), room->title(), room->iconUrl(), static_cast<int32_t>(room->memberCount()),
            static_cast<int32_t>(room->maxNumber()), room->roomClassId(), room->dxIp(), room->wtIp(), room->port());
    }
    store.doCommit();
    store.close();
}

// The strip ----------------------------------------------------------------------------------

void HallDirectory::constructColumnTable() {
    // Columns follow the order of m_arr, which lets switchButtonClick find the category by the
    // tab's index. Without categories the result is an empty list, not null.
    auto columns = std::make_shared<std::vector<std::shared_ptr<NewsColumn>>>();
    for (const auto& roomClass : m_arr)
        columns->push_back(NewsColumn::initWithNameOfTypeWithId(roomClass->title, 0, Hall::kColumnId));
    m_columns = std::move(columns);
}

void HallDirectory::addSwitchView() {
    // m_columns doubles as the mark that the strip is built. Nothing clears it, so later calls
    // return here and the first strip stays.
    if (m_columns) return;
    constructColumnTable();
    if (m_switchView) m_switchView->removeFromSuperview();
    std::vector<std::string> titles;
    for (const auto& column : *m_columns) titles.push_back(column->name());
    m_switchView =
        BriskoSwitchView::initWithFrameTitleArrayWidth({0, 0, 320, Hall::kStripHeight}, titles, Hall::kTabWidth);
    m_switchView->setDelegate(delegateOf<BriskoSwitchViewDelegate>());
    m_screen.view()->addSubview(m_switchView);
    // The first tab is chosen here, so rooms appear without a tap. With no category at all the
    // call returns on its range check.
    switchButtonClick(0);
}

void HallDirectory::switchButtonClick(int index) {
    CORVINA_ASSERT_MAIN_THREAD();
    // If m_arr holds the three built-in categories in their listed order, index 1 leads to id 3,
    // while -1 and 3 are ignored.
    if (index < 0 || static_cast<size_t>(index) >= m_arr.size()) return;
    // The category number is kept whole (64 bits).
    const int64_t roomClassId = m_arr[static_cast<size_t>(index)]->roomClassId;
    if (!custom::connectedToNetWork(m_screen)) {
        if (readRoomsFromDataBase(roomClassId) >= 0) m_table->reloadData();
        custom::removeProgressingView1(m_screen);
        return;
    }
    // Remembered so that pulltoRefresh asks for the same category again.
    m_currentRoomClassId = roomClassId;
    loadRoomsOfCategory(roomClassId);
}

void HallDirectory::loadRoomsOfCategory(int64_t roomClassId) {
    // Each request gets a fresh loader, and the member lets go of the one before it. The loader
    // knows the category it was asked for, which the failure handler reads back.
    m_roomlist = std::make_shared<RoomList>();
    m_roomlist->setDelegate(delegateOf<RoomListDelegate>());
    m_roomlist->loadDataFromNetSetRoomClassId(signedInUid(), roomClassId);
}

// Rooms --------------------------------------------------------------------------------------

int32_t HallDirectory::readRoomsFromDataBase(int64_t roomClassId) {
    bool empty = false;
    {
        PDataBase store;
        store.open();
        // The probe takes no category: it asks whether any room is stored at all. A category
        // without rooms therefore does not bring in the built-in list while other rooms are
        // stored, and the method then returns 0.
        empty = store.getRoomListCount(1).empty();
        store.close();
    }
    // In review mode the built-in rooms are never inserted.
    if (empty && !status()->isCheck()) insertDefaultRoomData();
    PDataBase store;
    store.open();
    m_roomArray = store.getRoomLimitCountSetRowCount(roomClassId, Hall::kStoredRoomLimit);
    store.close();
    return static_cast<int32_t>(m_roomArray.size());
}

// Tells the pull header that loading is over. The room list handlers call it on success and on
// failure, whether or not a pull began the request, and the header may not have been added yet.
void HallDirectory::finishPull() {
    if (m_refreshHeaderView) m_refreshHeaderView->refreshScrollViewDataSourceDidFinishedLoading(*m_table);
}

void HallDirectory::loadRoomListDidFailWithError(RoomList& list, const std::optional<std::string>& error) {
    CORVINA_ASSERT_MAIN_THREAD();
    platform::logf("loadRoomList failed: {}", error.value_or(""));
    // The category comes from the loader, not from m_currentRoomClassId, so the stored rooms shown
    // belong to the request that failed.
    if (readRoomsFromDataBase(list.roomClassId()) >= 0) m_table->reloadData();
    custom::removeProgressingView1(m_screen);
    finishPull();
}

void HallDirectory::loadRoomListDidReceiveJsonData(RoomList&, const std::string& json) {
    platform::logf("loadRoomList: {} bytes", json.size());
}

void HallDirectory::loadRoomListDidFinishLoadingWithResult(RoomList& list, const std::optional<std::string>& errorMsg) {
    CORVINA_ASSERT_MAIN_THREAD();
    // A reply with an error text empties the grid, whereas a request that failed outright falls
    // back to the stored rooms.
    if (errorMsg) {
        platform::logf("loadRoomList: {}", *errorMsg);
        custom::removeProgressingView1(m_screen);
        m_roomArray.clear();
        m_table->reloadData();
        finishPull();
        return;
    }
    {
        PDataBase store;
        store.open();
        store.doBegin();
        m_roomArray.clear();
        for (const auto& room : list.rooms()) {
            // Copied field by field, so the grid's rooms are objects apart from the loader's. The
            // counts are narrowed to 32 bits only for the store, which is not given the visit
            // time.
            auto copy = std::make_shared<Room>();
            copy->setRoomId(room->roomId());
            copy->setIconUrl(room->iconUrl());
            copy->setTitle(room->title());
            copy->setDxIp(room->dxIp());
            copy->setWtIp(room->wtIp());
            copy->setPort(room->port());
            copy->setMaxNumber(room->maxNumber());
            copy->setMemberCount(room->memberCount());
            copy->setRoomClassId(room->roomClassId());
            copy->setVisitTime(room->visitTime());
            m_roomArray.push_back(copy);
            store.insertRoomSetTitleSetIconUrlSetMemberCountSetMaxNumberSetRoomClassIdSetRoomDxIPSetRoomWtIPSetRoomPort(
                room->roomId(), room->title(), room->iconUrl(), static_cast<int32_t>(room->memberCount()),
                static_cast<int32_t>(room->maxNumber()), room->roomClassId(), room->dxIp(), room->wtIp(), room->port());
        }
        store.doCommit();
        store.close();
    }
    m_table->reloadData();
    custom::removeProgressingView1(m_screen);
    // The first room list that arrives without an error starts the automatic login. The flag is
    // raised before the call, so later lists do not start it again, and m_roomArray is already
    // filled, because autoLoginSuccess may pick a room from it.
    if (!Hall::firstListFlag()) {
        Hall::setFirstListFlag(true);
        m_screen.signIn().autoLogin();
    }
    finishPull();
}

void HallDirectory::pushToRoom(const std::shared_ptr<Room>& room) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_screen.roomEntry()) m_screen.roomEntry()->pushToRoom(room);
}

// Pull to refresh ----------------------------------------------------------------------------

void HallDirectory::pulltoRefresh() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!custom::connectedToNetWork(m_screen)) {
        if (readRoomsFromDataBase(m_currentRoomClassId) >= 0) m_table->reloadData();
        custom::removeProgressingView1(m_screen);
        finishPull();
        return;
    }
    // The room list handlers end this pull when the reply comes; the offline branch above has no
    // reply and ends it itself.
    loadRoomsOfCategory(m_currentRoomClassId);
}

void HallDirectory::scrollViewDidScroll(ScrollView& scrollView) {
    if (m_refreshHeaderView) m_refreshHeaderView->refreshScrollViewDidScroll(scrollView);
}

void HallDirectory::scrollViewDidEndDraggingWillDecelerate(ScrollView& scrollView, bool) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_refreshHeaderView) m_refreshHeaderView->refreshScrollViewDidEndDragging(scrollView);
}

void HallDirectory::refreshTableHeaderDidTriggerRefresh(RefreshTableHeaderView&) {
    CORVINA_ASSERT_MAIN_THREAD();
    // The hall may go during the half second of waiting, so the block holds only a weak share and
    // does nothing once it has gone. While the refresh call runs, the locked pointer keeps the
    // hall alive.
    std::weak_ptr<ViewController> weak = m_screen.weak_from_this();
    platform::dispatch::after(std::chrono::milliseconds(500), platform::dispatch::mainQueue(), [weak] {
        if (auto self = std::static_pointer_cast<HallViewControl>(weak.lock())) self->directory().pulltoRefresh();
    });
}

bool HallDirectory::refreshTableHeaderDataSourceIsLoading(RefreshTableHeaderView&) { return false; }

// No load time is recorded: the header is given the moment at which it asks.
std::optional<platform::WallTime> HallDirectory::refreshTableHeaderDataSourceLastUpdated(RefreshTableHeaderView&) {
    return platform::Clock::current().wall();
}

// The grid -----------------------------------------------------------------------------------

int HallDirectory::tableViewNumberOfRowsInSection(TableView&, int) {
    // Rounds up to whole rows of three: 15 rooms give 17 / 3 = 5 rows, 16 give 18 / 3 = 6, and
    // none give 0.
    return static_cast<int>((m_roomArray.size() + 2) / 3);
}

double HallDirectory::tableViewHeightForRowAtIndexPath(TableView&, const IndexPath&) { return Hall::kRowHeight; }

std::shared_ptr<TableViewCell> HallDirectory::tableViewCellForRowAtIndexPath(TableView& tableView,
                                                                             const IndexPath& indexPath) {
    CORVINA_ASSERT_MAIN_THREAD();
    auto cell = tableView.dequeueReusableCellWithIdentifier(Hall::kCellIdentifier);
    if (!cell) {
        cell = TableViewCell::make(TableViewCellStyle::Subtitle, Hall::kCellIdentifier);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(Color::clearColor());
    }
    auto content = cell->contentView();
    // A reused cell still carries the divider and tiles of an earlier row, so each is looked up by
    // its tag and built only when missing.
    if (!childWithTag(content, Hall::kDividerTag)) {
        auto divider = ImageView::initWithImage(Image::imageNamed(Hall::kDividerImage));
        divider->setFrame({0, 103, Screen::mainScreen().bounds().size.width, 2});
        divider->setTag(Hall::kDividerTag);
        content->addSubview(divider);
    }
    auto self = delegateOf<HallViewItemDelegate>();
    // Row 2 starts at index 6 and shows rooms 6, 7 and 8. With 8 rooms in the list, index 8 is
    // past the end and the third tile is left out.
    const size_t first = static_cast<size_t>(indexPath.row) * 3;
    struct Slot {
        int tag;
        double x;
        size_t index;
    };
    // Tiles are 90 wide and start 102.5 apart, which leaves gaps of 12.5. The last one ends at
    // 307.5, so the right margin is also 12.5 at a width of 320.
    const Slot slots[] = {{Hall::kFirstItemTag, 12.5, first},
                          {Hall::kSecondItemTag, 115, first + 1},
                          {Hall::kThirdItemTag, 217.5, first + 2}};
    for (const auto& slot : slots) {
        // The cast is unchecked, so in this cell the three item tags must belong to HallViewItem
        // views only.
        auto existing = std::static_pointer_cast<HallViewItem>(childWithTag(content, slot.tag));
        // The first tile is always there; the others only while the list has their room.
        if (slot.index >= m_roomArray.size() && slot.tag != Hall::kFirstItemTag) {
            // Without this, a reused cell would go on showing a room of its earlier row.
            if (existing) existing->removeFromSuperview();
            continue;
        }
        if (!existing) {
            existing = HallViewItem::initWithFrame({slot.x, 0, 90, Hall::kRowHeight});
            existing->setTag(slot.tag);
            existing->setDelegate(self);
            content->addSubview(existing);
        }
        // The first tile gets past the check above even without a room, so the index is tested
        // again before the list is read.
        if (slot.index < m_roomArray.size()) existing->setHallItem(m_roomArray[slot.index]);
    }
    return cell;
}

void HallDirectory::tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& indexPath) {
    // A row holds up to three rooms, so selecting it names none of them; a room is entered through
    // pushToRoom.
    platform::logf("didSelectRowAtIndexPath: {}", indexPath.row);
}
