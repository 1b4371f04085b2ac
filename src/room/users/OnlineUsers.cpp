/*
 * Runs the room's panel of people: three lists share one place on the screen, and the chosen tab
 * decides which is shown, searched and refreshed. Choosing a tab posts that list's update
 * notification; the observer registered in viewDidLoad answers by copying the session array into
 * the list's rows and reloading its table. Search and "find me" start again from the session
 * array, not from the shown rows. Picking a row posts the person's "USER_ID" to the rest of the
 * room. A shared pointer must own the panel before its view loads, because its callbacks take weak
 * pointers from shared_from_this.
 */
#include "room/users/OnlineUsers.h"

#include "core/session/FileHelperAPI.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/Regex.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "room/html/MessageUtil.h"
#include "room/road/RoomNotifications.h"
#include "room/road/RoomSession.h"
#include "room/users/RoomUserLists.h"
#include "shell/ShellNotifications.h"
#include "shell/common/ViewControllerCustom.h"

#include <algorithm>

namespace ui = platform::ui;
using platform::Value;

namespace {

// Tags of the tab buttons. segmentAction stores the sender's tag in m_index and currentList maps
// it back to a list, so the three must stay distinct and differ from 0, the value of m_index
// before a tab is chosen.
constexpr int kAdminsTab = 10000;
constexpr int kUsersTab = 10001;
constexpr int kMaixuTab = 10002;

// The found flag and row of "find me" of a list (online and administrator lists; none for the
// queue), kept in the session and cleared when the found row's cell is built. Main thread.
RoomSession::FindMe* findMeOf(RoomSession& session, OnlineUserListView::Kind kind) {
    if (kind == OnlineUserListView::Kind::Users) return &session.usersFindMe;
    if (kind == OnlineUserListView::Kind::Admins) return &session.adminsFindMe;
    return nullptr;
}

// An empty text counts as blank too, since all_of holds for an empty range. Only these four ASCII
// characters are blank; a full-width space is content.
bool isBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// A text that is no valid pattern, or one the matcher gives up on, finds itself literally.
bool finds(const std::optional<platform::Regex>& pattern, const std::string& text, const std::string& subject) {
    // An answer from the matcher is final, even when it is false. Only a missing pattern or a
    // missing answer falls through to the substring test below.
    if (pattern) {
        if (const std::optional<bool> found = pattern->tryMatches(subject)) return *found;
    }
    return subject.find(text) != std::string::npos;
}

// Builds the small text labels of a row. The clear background lets the cell's own picture, or the
// "find me" highlight, show through behind the text.
std::shared_ptr<ui::Label> cellLabel(const ui::Rect& frame, const std::string& text, ui::TextAlignment alignment,
                                     const ui::Color& colour) {
    auto label = ui::Label::make(frame);
    label->setFont(ui::Font::systemFontOfSize(12));
    label->setBackgroundColor(ui::Color::clearColor());
    label->setTextColor(colour);
    label->setTextAlignment(alignment);
    label->setText(text);
    return label;
}

// A missing or empty name still gives a view with its frame, only without a picture, so callers
// can add the result without testing it.
std::shared_ptr<ui::ImageView> icon(const std::optional<std::string>& name, const ui::Rect& frame) {
    auto view = ui::ImageView::initWithImage(name && !name->empty() ? ui::Image::imageNamed(*name) : nullptr);
    view->setFrame(frame);
    return view;
}

}  // namespace

// Lists ------------------------------------------------------------------------------------------

OnlineUserListView::OnlineUserListView(Kind kind) : m_kind(kind) {}

// Creates the table, so it must run before tableView() is used. The data source and delegate are
// not set here; OnlineUsers::buildLists connects them afterwards.
void OnlineUserListView::load(const ui::Rect& frame) {
    m_tableView = ui::TableView::make(frame);
    m_tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    auto background = ui::View::make(ui::Rect{0, 0, frame.size.width, frame.size.height});
    background->setBackgroundColor(ui::Color::colorWithPatternImage(ui::Image::imageNamed("main_bg.png")));
    m_tableView->setBackgroundView(background);
}

// Returns a copy taken under the lock, so the caller can walk it while setRows replaces the shown
// rows.
Value::Array OnlineUserListView::rows() const {
    std::lock_guard lock(m_mutex);
    return m_rows;
}

void OnlineUserListView::setRows(Value::Array rows) {
    {
        // The lock covers the swap alone. The data source methods take the same non-recursive
        // mutex, so reloading inside this block would deadlock if the table asked for its rows at
        // once. The old rows leave through the parameter and are destroyed after the lock is
        // released.
        std::lock_guard lock(m_mutex);
        std::swap(m_rows, rows);
    }
    // Before load there is no table; the rows are then just stored.
    if (m_tableView) m_tableView->reloadData();
}

// Picks the session array that belongs to this kind of list. A value that is no array, such as one
// not filled yet, becomes an empty list, so callers can iterate without a test.
Value::Array OnlineUserListView::sourceArray() const {
    auto status = UserStatus::getGlobalUserStatus();
    Value source;
    switch (m_kind) {
        case Kind::Admins: source = status->adminsList(); break;
        case Kind::Users: source = status->onlineUsersList(); break;
        case Kind::Maixu: source = status->macUserList(); break;
    }
    return source.isArray() ? source.arrayValue() : Value::Array{};
}

void OnlineUserListView::rebuild() { setRows(sourceArray()); }

void OnlineUserListView::findUserAndScrollToThere(const std::string& text) {
    // Compiled once for the whole search; an empty optional here makes finds compare literally for
    // each record.
    const std::optional<platform::Regex> pattern = platform::Regex::compile(text);
    Value::Array kept;
    // Filters the whole session array, so a second search is not limited to the hits of the first.
    // The order of the source is kept, and no hit leaves an empty table.
    for (const Value& record : sourceArray()) {
        if (finds(pattern, text, record["USER_ID"].stringValue()) ||
            finds(pattern, text, record["USER_NAME"].stringValue()))
            kept.push_back(record);
    }
    setRows(std::move(kept));
}

// Shows the full list again, which undoes an earlier search, and scrolls to the user's own row.
// Without a login it only shows a toast and leaves the rows alone.
void OnlineUserListView::findMeAndScrollToThere() {
    auto status = UserStatus::getGlobalUserStatus();
    if (!status->isLogin()) {
        ui::Toast::showText("您未登录");
        return;
    }
    Value::Array all = sourceArray();
    const std::string me = status->userid().value_or("");
    const auto found =
        std::find_if(all.begin(), all.end(), [&](const Value& r) { return r["USER_ID"].stringValue() == me; });
    // The index counts in the unfiltered array, which is also what setRows receives below, so it
    // is the table row as well. -1 means the user is not in this list; the full list is then shown
    // without scrolling.
    const int row = found == all.end() ? -1 : static_cast<int>(found - all.begin());
    const auto session = RoomSession::current();
    // The mark has to be stored before setRows, because the reload may build the cell at once and
    // personCell reads the mark while building. The queue has no mark, so there the list only
    // scrolls.
    if (RoomSession::FindMe* findMe = findMeOf(*session, m_kind); findMe && row >= 0) *findMe = {true, row};
    setRows(std::move(all));
    // Scrolling follows the reload, since the row may not exist in a table that still shows a
    // shorter search result.
    if (row >= 0 && m_tableView)
        m_tableView->scrollToRowAtIndexPathAtScrollPositionAnimated(ui::IndexPath::indexPathForRowInSection(row, 0),
                                                                    ui::TableViewScrollPosition::Top, true);
}

bool OnlineUserListView::findMeFlag() const {
    const auto session = RoomSession::current();
    const RoomSession::FindMe* findMe = findMeOf(*session, m_kind);
    return findMe != nullptr && findMe->found;
}

// Returns 0 for the queue and also for a real hit in the first row, so the value means something
// only while findMeFlag is true.
int OnlineUserListView::findMeRow() const {
    const auto session = RoomSession::current();
    const RoomSession::FindMe* findMe = findMeOf(*session, m_kind);
    return findMe != nullptr ? findMe->row : 0;
}

int OnlineUserListView::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_rows.size());
}

// Copies the record under the lock and builds the cell after releasing it. An index outside the
// rows leaves the record null, and the table then gets a plain cell instead of an out-of-range
// read.
std::shared_ptr<ui::TableViewCell> OnlineUserListView::tableViewCellForRowAtIndexPath(ui::TableView&,
                                                                                      const ui::IndexPath& indexPath) {
    Value record;
    {
        std::lock_guard lock(m_mutex);
        if (indexPath.row >= 0 && indexPath.row < static_cast<int>(m_rows.size()))
            record = m_rows[static_cast<size_t>(indexPath.row)];
    }
    if (!record.isDictionary()) {
        auto cell = ui::TableViewCell::make(ui::TableViewCellStyle::Default, "Cell");
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
        return cell;
    }
    return m_kind == Kind::Maixu ? queueCell(record) : personCell(record, indexPath.row);
}

namespace {
// The common base of both cell kinds. The background height of 41 matches the row height returned
// by tableViewHeightForRowAtIndexPath; change them together.
std::shared_ptr<ui::TableViewCell> newCell() {
    auto cell = ui::TableViewCell::make(ui::TableViewCellStyle::Default, "Cell");
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    auto background = ui::View::make(ui::Rect{0, 0, 320, 41});
    background->setBackgroundColor(ui::Color::colorWithPatternImage(ui::Image::imageNamed("main_cell_bg.png")));
    cell->setBackgroundView(background);
    return cell;
}

// The user's rank picture and star or VIP picture, at `rank` and `star`.
void addRankIcons(ui::View& content, const Value& record, const ui::Rect& rank, const ui::Rect& star) {
    // The king value goes into both picture lookups, while the manager level matters only for the
    // star or VIP picture.
    const int m = record["USER_MANAGER_LEVEL"].intValue();
    const int k = record["USER_IS_KING"].intValue();
    content.addSubview(icon(MessageUtil::getPopedomImageNameByPopedomLevelUserListViewGenderKing(
                                record["USER_POPEDOM_LEVEL"].intValue(), record["USER_GENDER"], k),
                            rank));
    content.addSubview(icon(MessageUtil::getStarVipImageNameIsGuestManagerLevelGender(
                                k, record["USER_IS_GUEST"].intValue(), m, record["USER_GENDER"].stringValue()),
                            star));
}
}  // namespace

// Builds a row for the online and administrator lists. From left to right come the two rank
// pictures, a variable number of badges, the name, and the id at a fixed place. Building the
// marked row also uses up the "find me" mark, so this method changes the session.
std::shared_ptr<ui::TableViewCell> OnlineUserListView::personCell(const Value& record, int row) {
    auto cell = newCell();
    auto content = cell->contentView();
    const int m = record["USER_MANAGER_LEVEL"].intValue();
    addRankIcons(*content, record, ui::Rect{8, 16, 12, 12}, ui::Rect{22, 16, 12, 12});
    const roomusers::PublicSeats seats = roomusers::currentPublicSeats();
    const auto id = roomusers::userIdNumber(record["USER_ID"].stringValue());
    std::vector<std::string> badges;
    // The test for at least 1 keeps a record with id 0 from matching a seat that holds 0. An id
    // that is not a whole number gets no seat badge.
    if (id && std::find(seats.begin(), seats.end(), *id) != seats.end() && *id >= 1) badges.emplace_back("pub.png");
    const int vp = record["USER_VP"].intValue();
    // Each bit of "USER_VP" stands for one picture, and the table's order is the order on screen.
    // For example 0x81 has bits 0x1 and 0x80, which gives isvideo.png and then babyn.png.
    static constexpr std::pair<int, const char*> kBadges[] = {
        {0x1, "isvideo.png"}, {0x2, "liang.png"}, {0x200, "zun.png"}, {0x80, "babyn.png"}, {0x100, "usern.png"}};
    for (const auto& [bit, name] : kBadges)
        if (vp & bit) badges.emplace_back(name);
    // Badges start at x 36 and are 14 apart, and the name follows the last one. With three badges
    // they stand at 36, 50 and 64, and the name begins at 78.
    for (size_t i = 0; i < badges.size(); ++i)
        content->addSubview(icon(badges[i], ui::Rect{36 + 14.0 * static_cast<double>(i), 16, 12, 12}));
    // The highlight colour goes by position, not by id: with two seats taken, rows 0 and 1 get it
    // whoever stands there. A manager level of 50 or more gets it in any row.
    const int occupied = static_cast<int>(std::count_if(seats.begin(), seats.end(), [](int64_t s) { return s >= 1; }));
    const bool marked = row < occupied || m >= 50;
    const ui::Color colour = FileHelperAPI::colorWithHexString1(marked ? "#c14d00" : "#7ac2ff");
    content->addSubview(cellLabel(ui::Rect{36 + 14.0 * static_cast<double>(badges.size()), 10, 95, 24},
                                  record["USER_NAME"].stringValue(), ui::TextAlignment::Left, colour));
    content->addSubview(
        cellLabel(ui::Rect{140, 10, 95, 24}, record["USER_ID"].stringValue(), ui::TextAlignment::Right, colour));
    const auto session = RoomSession::current();
    // The choice between two marks is enough because queue rows are built by queueCell and do not
    // come here.
    RoomSession::FindMe& findMe = m_kind == Kind::Users ? session->usersFindMe : session->adminsFindMe;
    if (findMe.found && findMe.row == row) {
        content->setBackgroundColor(ui::Color::colorWithPatternImage(ui::Image::imageNamed("main_cell_bg_hl.png")));
        // Clearing the mark makes the highlight last for one build of the cell; when the row is
        // built again it looks like the others.
        findMe = {};
    }
    return cell;
}

// Builds a row of the queue, with larger pictures, one text colour for everyone and neither badges
// nor a "find me" highlight.
std::shared_ptr<ui::TableViewCell> OnlineUserListView::queueCell(const Value& record) {
    auto cell = newCell();
    auto content = cell->contentView();
    const int m = record["USER_MANAGER_LEVEL"].intValue();
    const std::string gender = record["USER_GENDER"].stringValue();
    const ui::Color colour = FileHelperAPI::colorWithHexString1("#7ac2ff");
    addRankIcons(*content, record, ui::Rect{8, 12, 16, 16}, ui::Rect{30, 12, 16, 16});
    // Uses the same frame as the star picture from addRankIcons and is added later, so it lies on
    // top of it.
    content->addSubview(
        icon(MessageUtil::getManagerImageNameByManagerLevelGender(m, gender), ui::Rect{30, 12, 16, 16}));
    content->addSubview(
        cellLabel(ui::Rect{50, 10, 95, 24}, record["USER_NAME"].stringValue(), ui::TextAlignment::Left, colour));
    content->addSubview(
        cellLabel(ui::Rect{140, 10, 95, 24}, record["USER_ID"].stringValue(), ui::TextAlignment::Right, colour));
    return cell;
}

// Reads the id under the lock and posts after releasing it, because a handler that led to a
// rebuild of this list would need the same mutex.
void OnlineUserListView::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    std::string id;
    {
        std::lock_guard lock(m_mutex);
        const int count = static_cast<int>(m_rows.size());
        // For administrators, the index just past the last record, for example 5 with five
        // records, only loses its selection; nobody is picked and nothing is posted.
        if (m_kind == Kind::Admins && indexPath.row == count) {
            tableView.deselectRowAtIndexPathAnimated(indexPath, true);
            return;
        }
        if (indexPath.row < 0 || indexPath.row >= count) return;
        id = m_rows[static_cast<size_t>(indexPath.row)]["USER_ID"].stringValue();
    }
    if (auto d = delegate()) d->OnlineUserFielsResignFirstFromList();
    auto& center = platform::NotificationCenter::defaultCenter();
    center.post(notification::kCreatChatToolView);
    // These four carry the picked id as their value. The room is asked to slide only after them,
    // so the target is announced first.
    for (const char* name : {notification::kUpdateSelectPersonChatTool, notification::kUpdateSelectPersonGift,
                             notification::kUpdateSelectPersonColourBar, notification::kUpdatePeopleNameArray})
        center.post(name, id);
    center.post(notification::kAnthorRightPush);
}

// Panel ------------------------------------------------------------------------------------------

std::shared_ptr<OnlineUsers> OnlineUsers::make() { return std::make_shared<OnlineUsers>(); }

// Removes the observers that observeListUpdates registered with this object as their key.
OnlineUsers::~OnlineUsers() { platform::NotificationCenter::defaultCenter().removeObserversOf(this); }

// Builds the panel in a fixed order: the buttons, field and lists must exist before the observers
// and segmentAction use them, and the observers must be registered before segmentAction posts the
// first update. The online tab is the one chosen at the start.
void OnlineUsers::viewDidLoad() {
    ViewController::viewDidLoad();
    const double height = ui::Screen::mainScreen().bounds().size.height;
    auto root = ViewController::view();
    // The height leaves out the 20 points of the status bar, so a screen of 568 gives a panel of
    // 548. The band below sits at -20, above the panel's own top edge.
    root->setFrame(ui::Rect{0, 0, 320, height - 20});
    root->setBackgroundColor(custom::setViewControlBackGroundColor(*this));
    // The panel lies below the status bar, which keeps the room's light style: the room bar's
    // dark colour lies under it there.
    auto band = ui::View::make(ui::Rect{0, -20, 320, 20});
    band->setBackgroundColor(FileHelperAPI::colorWithHexString1("#171f2b"));
    root->addSubview(band);
    buildSearchRowAndTabs(*root);
    buildLists(*root, height);
    observeListUpdates();
    m_manageBtn->setTitleColorForState(FileHelperAPI::colorWithHexString1("#ffffff"), ui::ControlStates::Normal);
    m_userBtn->setTitleColorForState(FileHelperAPI::colorWithHexString1("#7ac2ff"), ui::ControlStates::Normal);
    m_maixuBtn->setTitleColorForState(FileHelperAPI::colorWithHexString1("#ffffff"), ui::ControlStates::Normal);
    segmentAction(m_userBtn);
}

std::shared_ptr<ui::Button> OnlineUsers::addButton(
    ui::View& root, const ui::Rect& frame, const char* title,
    std::function<void(OnlineUsers&, const std::shared_ptr<ui::Button>&)> act) {
    // The handler holds weak pointers to the panel and the button. The panel owns the button and
    // the button owns the handler, so strong ones would form cycles that keep both alive. A tap
    // that arrives after either is gone does nothing.
    std::weak_ptr<OnlineUsers> weak = std::static_pointer_cast<OnlineUsers>(shared_from_this());
    auto b = ui::Button::buttonWithType(ui::Button::Type::Custom);
    b->setFrame(frame);
    b->setTitleForState(title, ui::ControlStates::Normal);
    std::weak_ptr<ui::Button> weakButton = b;
    b->addTarget(
        nullptr,
        [weak, weakButton, act = std::move(act)](const std::shared_ptr<ui::Control>&) {
            auto s = weak.lock();
            auto own = weakButton.lock();
            if (s && own) act(*s, own);
        },
        ui::ControlEvent::TouchUpInside);
    root.addSubview(b);
    return b;
}

// The search row and the tabs.
void OnlineUsers::buildSearchRowAndTabs(ui::View& root) {
    m_searchField = ui::TextField::make(ui::Rect{55, 8, 160, 30});
    m_searchField->setBorderStyle(ui::TextField::BorderStyle::RoundedRect);
    m_searchField->setReturnKeyType(ui::ReturnKeyType::Search);
    // This pointer shares the panel's ownership but points at its TextFieldDelegate part. The
    // Search key then reaches textFieldShouldReturn.
    m_searchField->setDelegate(std::shared_ptr<ui::TextFieldDelegate>(
        std::static_pointer_cast<OnlineUsers>(shared_from_this()), static_cast<ui::TextFieldDelegate*>(this)));
    root.addSubview(m_searchField);
    m_whereMeBtn = addButton(root, ui::Rect{220, 8, 48, 30}, "找我", [](OnlineUsers& s, const auto&) { s.findMe(); });
    m_backBtn = addButton(root, ui::Rect{270, 8, 48, 30}, "返回", [](OnlineUsers& s, const auto&) { s.back(); });
    m_backBtn->beWayBack();
    // The search row lies on the panel's light background.
    for (const auto& b : {m_whereMeBtn, m_backBtn})
        b->setTitleColorForState(FileHelperAPI::colorWithHexString1("#3d82c9"), ui::ControlStates::Normal);
    // The tabs share one handler, which passes the tapped button on; segmentAction tells them
    // apart by the tag set here. Starting at 50 with a width of 90, they stand at 50, 140 and 230
    // and end at the panel's width of 320.
    const auto tab = [&](double x, const char* title, int tag) {
        auto b = addButton(root, ui::Rect{x, 46, 90, 40}, title,
                           [](OnlineUsers& s, const std::shared_ptr<ui::Button>& own) { s.segmentAction(own); });
        b->setTag(tag);
        return b;
    };
    m_manageBtn = tab(50, "管理", kAdminsTab);
    m_userBtn = tab(140, "在线", kUsersTab);
    m_maixuBtn = tab(230, "麦序", kMaixuTab);
}

// The three lists, in the same place under the tabs.
void OnlineUsers::buildLists(ui::View& root, double height) {
    // The list runs from the tabs to the bottom of the panel: on a screen of 568 it is 460 high,
    // and 88 + 460 is the panel's height of 548.
    const ui::Rect listFrame{50, 88, 270, height - 20 - 88};
    // The temporary shared pointer uses the panel's own ownership count, so the weak pointer stays
    // valid after it is gone and expires together with the panel.
    std::weak_ptr<OnlineUserListDelegate> me = std::shared_ptr<OnlineUserListDelegate>(
        std::static_pointer_cast<OnlineUsers>(shared_from_this()), static_cast<OnlineUserListDelegate*>(this));
    m_manager = std::make_shared<ManagerView>();
    m_users = std::make_shared<UsersView>();
    m_maixu = std::make_shared<MaixuView>();
    for (OnlineUserListView* list :
         {static_cast<OnlineUserListView*>(m_manager.get()), static_cast<OnlineUserListView*>(m_users.get()),
          static_cast<OnlineUserListView*>(m_maixu.get())}) {
        // load comes first in the loop because tableView() is null until it has run.
        list->load(listFrame);
        list->setDelegate(me);
        root.addSubview(list->tableView());
    }
    m_manager->tableView()->setDataSource(m_manager);
    m_manager->tableView()->setDelegate(m_manager);
    m_users->tableView()->setDataSource(m_users);
    m_users->tableView()->setDelegate(m_users);
    m_maixu->tableView()->setDataSource(m_maixu);
    m_maixu->tableView()->setDelegate(m_maixu);
}

// Joins each update notification to its list, so a change of the session's data and a tap on a tab
// refresh the rows in the same way. Handlers hold the panel weakly, and the key passed with them
// lets the destructor remove them.
void OnlineUsers::observeListUpdates() {
    std::weak_ptr<OnlineUsers> weak = std::static_pointer_cast<OnlineUsers>(shared_from_this());
    auto& center = platform::NotificationCenter::defaultCenter();
    const auto observe = [&](const char* name, std::function<void(OnlineUsers&)> handler) {
        center.addObserver(name, this, [weak, handler = std::move(handler)](const platform::Notification&) {
            if (auto s = weak.lock()) handler(*s);
        });
    };
    observe(notification::kUpdateOnlineUserList, [](OnlineUsers& s) { s.m_users->updateOnLineUserList(); });
    observe(notification::kUpdateAdminList, [](OnlineUsers& s) { s.m_manager->updateAdminsList(); });
    observe(notification::kUpdateMacUserList, [](OnlineUsers& s) { s.m_maixu->updateMacUserList(); });
    observe(notification::kKeyboardDidMiss, [](OnlineUsers& s) { s.m_searchField->resignFirstResponder(); });
    observe(notification::kResignOnlineTextField, [](OnlineUsers& s) { s.m_searchField->resignFirstResponder(); });
}

void OnlineUsers::setVisible(bool visible) {
    auto root = ViewController::view();
    root->setHidden(!visible);
    // Showing the panel empties the search text but does not touch the rows. The field is null
    // until viewDidLoad has built it.
    if (visible && m_searchField) m_searchField->setText("");
}

bool OnlineUsers::isHidden() const {
    // A panel whose view is not loaded counts as hidden, and view() is not called in that case.
    // The cast is needed because view() is not const.
    return !isViewLoaded() || const_cast<OnlineUsers*>(this)->ViewController::view()->isHidden();
}

// Gives null until a known tab has been chosen; search and findMe both test for that.
OnlineUserListView* OnlineUsers::currentList() const {
    switch (m_index) {
        case kAdminsTab: return m_manager.get();
        case kMaixuTab: return m_maixu.get();
        case kUsersTab: return m_users.get();
        default: return nullptr;
    }
}

void OnlineUsers::segmentAction(const std::shared_ptr<ui::Button>& sender) {
    if (!sender) return;
    const int tag = sender->tag();
    // The comparison must come before m_index is overwritten. Changing from 10001 to 10000 clears
    // the text, while tapping the current tab again keeps it.
    if (static_cast<unsigned>(tag) != m_index) m_searchField->setText("");
    m_index = static_cast<unsigned>(tag);
    // An unknown tag is already stored at this point, so currentList returns null from then on,
    // while the tabs and lists keep their look.
    if (tag != kAdminsTab && tag != kUsersTab && tag != kMaixuTab) return;
    auto& center = platform::NotificationCenter::defaultCenter();
    // Asks for fresh rows through the notification, also when the current tab is tapped again,
    // which brings back the full list after a search.
    center.post(tag == kAdminsTab  ? notification::kUpdateAdminList
                : tag == kUsersTab ? notification::kUpdateOnlineUserList
                                   : notification::kUpdateMacUserList);
    const std::pair<ui::Button*, const char*> tabs[] = {
        {m_manageBtn.get(), "segment1"}, {m_userBtn.get(), "segment2"}, {m_maixuBtn.get(), "segment3"}};
    // The chosen tab uses its "1" picture and the others their "0" picture. With the online tab
    // chosen, the normal pictures are segment10.png, segment21.png and segment30.png; the pressed
    // picture ends in "1" for each tab.
    for (const auto& [b, base] : tabs) {
        const bool chosen = b == sender.get();
        const std::string normal = std::string(base) + (chosen ? "1.png" : "0.png");
        const std::string highlighted = std::string(base) + "1.png";
        b->setBackgroundImageForState(ui::Image::imageNamed(normal), ui::ControlStates::Normal);
        b->setBackgroundImageForState(ui::Image::imageNamed(highlighted), ui::ControlStates::Highlighted);
        b->setTitleColorForState(FileHelperAPI::colorWithHexString1(chosen ? "#7ac2ff" : "#ffffff"),
                                 ui::ControlStates::Normal);
    }
    m_manager->tableView()->setHidden(tag != kAdminsTab);
    m_users->tableView()->setHidden(tag != kUsersTab);
    m_maixu->tableView()->setHidden(tag != kMaixuTab);
}

// Drops the focus first, so the keyboard is asked to go whatever the outcome. The result tells
// whether a search ran, not whether it found anybody.
bool OnlineUsers::search(ui::TextField& field) {
    field.resignFirstResponder();
    OnlineUserListView* list = currentList();
    if (list == nullptr) return false;
    const std::string text = field.text();
    if (isBlank(text)) {
        ui::Toast::showText("搜索内容不能为空");
        // A blank text also serves as the way to end a search: the complete list returns along
        // with the toast.
        list->rebuild();
        return false;
    }
    list->findUserAndScrollToThere(text);
    return true;
}

void OnlineUsers::searchAction() {
    if (m_searchField) search(*m_searchField);
}

bool OnlineUsers::textFieldShouldReturn(ui::TextField& field) { return search(field); }

void OnlineUsers::findMe() {
    if (OnlineUserListView* list = currentList()) list->findMeAndScrollToThere();
}

// Posts the same slide notification as picking a row, but without announcing a person, so the
// room's target is left as it was.
void OnlineUsers::back() {
    m_searchField->resignFirstResponder();
    platform::NotificationCenter::defaultCenter().post(notification::kAnthorRightPush);
}

// Called by a list when a row is picked, before it posts the selection.
void OnlineUsers::OnlineUserFielsResignFirstFromList() { m_searchField->resignFirstResponder(); }
