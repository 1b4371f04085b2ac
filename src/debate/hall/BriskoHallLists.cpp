/*
 * Loads the tabs, topics and ads over HTTP and shows them in one table. The hall screen calls
 * loadTable, setUpTable and loadLists in that order, as each step uses what the one before it
 * made. The tab reply fills m_bkSwitchInfoArray, which starts the first topic request and then the
 * building of the strip; the list loader reports back through the loadBKRoomList callbacks, which
 * fill m_roomArray and reload the table. m_currentRadioTypeID decides which list replies count,
 * and m_needRemoveRoomListData whether a reply replaces the rooms or adds to them. Delayed work
 * and service replies hold weak pointers, so they do nothing once the screen is gone.
 */
#include "debate/hall/BriskoHallLists.h"

#include "debate/hall/BriskoViewController.h"
#include "debate/views/BriskoAdView.h"
#include "debate/views/BriskoCellView.h"
#include "platform/ui/lists/RefreshFooterView.h"
#include "platform/ui/lists/RefreshTableHeaderView.h"
#include "platform/ui/lists/TableView.h"

#include "core/models/Room.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/web/ReplyEnvelope.h"
#include "debate/models/BKRoomListPage.h"
#include "debate/models/Brisko.h"
#include "debate/models/BriskoAd.h"
#include "platform/PlatformTexts.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/http/Http.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/views/BriskoSwitchView.h"

#include <chrono>

using namespace platform::ui;
using platform::Value;

namespace {

using Hall = BriskoViewController;

platform::http::Request serviceRequest(const std::string& url) {
    auto request = platform::http::get(url);
    // The constant may hold a fraction of a second, so it passes through a double-based duration
    // before the explicit cast to the request's unit.
    request.timeout = std::chrono::duration_cast<platform::Nanos>(
        std::chrono::duration<double>(BriskoViewController::kServiceTimeoutSeconds));
    return request;
}

// A direct subview of `parent` with `tag` (the tiles' own buttons carry tags as well).
std::shared_ptr<View> childWithTag(const View& parent, int tag) {
    // Only direct children are compared, so a button inside a tile that has the same tag is not
    // taken for the tile itself.
    for (const auto& child : parent.subviews())
        if (child->tag() == tag) return child;
    return nullptr;
}

}  // namespace

// The screen passes itself while it is still being constructed, so only the reference is kept here
// and nothing may be called on it yet.
BriskoHallLists::BriskoHallLists(BriskoViewController& screen) : m_screen(screen) {}

// The footer exists only once loadLists has run; a screen whose view never loaded has none to
// free.
BriskoHallLists::~BriskoHallLists() {
    if (m_refreshFooterView) m_refreshFooterView->free();
}

// The screen holds this object in a unique_ptr, so it cannot hand out a shared pointer of its own;
// the screen's share() supplies one. Callbacks keep the weak form and lock it when they run.
std::weak_ptr<BriskoHallLists> BriskoHallLists::weakSelf() { return m_screen.share(*this); }

void BriskoHallLists::loadTable(View& root) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_tableView = TableView::make(root.bounds(), TableViewStyle::Plain);
    // The list follows the view where the containers place it (below the bar, above the tab
    // bar), so that its last rows can be scrolled into sight.
    m_tableView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    root.addSubview(m_tableView);
}

void BriskoHallLists::setUpTable(const Color& background) {
    CORVINA_ASSERT_MAIN_THREAD();
    // The current tab and the table.
    m_currentRadioTypeID = std::string("1");  // (a move: GCC 12 warns wrongly on the char* assign here)
    m_tableView->setBackgroundColor(background);
    // The topic rows bring their own divider picture, so the table draws no lines of its own.
    m_tableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    // Touches belong to the tiles, the pager and the strip inside the rows; a row as a whole is
    // not selectable.
    m_tableView->setAllowsSelection(false);
    // Lets the list be pulled down even when its rows do not fill the table, which pull-to-refresh
    // depends on.
    m_tableView->setAlwaysBounceVertical(true);
    m_tableView->setDataSource(m_screen.share(*this));
    m_tableView->setDelegate(m_screen.share(*this));
}

void BriskoHallLists::loadLists() {
    CORVINA_ASSERT_MAIN_THREAD();
    // The load-more footer and the pull-to-refresh header.
    if (!m_refreshFooterView) {
        m_refreshFooterView = RefreshFooterView::make();
        m_refreshFooterView->setDelegate(m_screen.share(*this));
        m_refreshFooterView->setScrollView(m_tableView);
    }
    if (!m_refreshHeaderView) {
        const Rect table = m_tableView->bounds();
        // The header is as tall as the table and lies directly above its first row, so it is out
        // of sight until the list is pulled down. For a table 480 high it starts at -480 and ends
        // at 0.
        m_refreshHeaderView = RefreshTableHeaderView::make(
            {0, -table.size.height, m_screen.view()->bounds().size.width, table.size.height});
        m_refreshHeaderView->setDelegate(m_screen.share(*this));
        m_tableView->addSubview(m_refreshHeaderView);
    }
    m_refreshHeaderView->refreshLastUpdatedDate();

    // The list loader and the tab list.
    ensureLoader();
    // With both counts at 1 the footer finds no further page to ask for until a list reply brings
    // the real total.
    m_currentPage = 1;
    m_totalPage = 1;
    // A failed list request shows a toast as long as this is true; the first accepted list turns
    // it off.
    m_shouldRemindNetIsWrong = true;
    loadSwithItemInfo();

    // The no-live picture.
    m_noLiveBkImageview = ImageView::initWithImage(Image::imageNamed(Hall::kNoLiveImage));
    // The list callbacks use this picture without a null check, so it has to exist before the
    // first list reply is handled.
    m_noLiveBkImageview->setFrame({65, 200, 190, 120});
    m_noLiveBkImageview->setHidden(true);
    m_tableView->addSubview(m_noLiveBkImageview);
}

void BriskoHallLists::pushToRoom(const std::shared_ptr<Brisko>& topic) { m_screen.pushToRoom(topic); }

void BriskoHallLists::briskoAdViewDidSelectItem(BriskoAdView&, const std::shared_ptr<BriskoAd>& item) {
    CORVINA_ASSERT_MAIN_THREAD();
    // An ad without a topic passes on a null pointer, which the screen's pushToRoom ignores.
    if (item) m_screen.pushToRoom(item->bkItem);
}

void BriskoHallLists::goToNewTaskView() { m_screen.goToNewTaskView(); }

// Tabs -------------------------------------------------------------------------------------------

void BriskoHallLists::loadSwithItemInfo() {
    CORVINA_ASSERT_MAIN_THREAD();
    custom::addProgressingViewWithMessage(m_screen, "加载中");
    auto weak = weakSelf();
    // Both outcomes end in tabListReply, which also releases the call held here.
    m_tabListCall = platform::http::start(
        serviceRequest(ServiceRoots::webRoot() + Hall::kTabListPath),
        {
            .onFailure =
                [weak](const std::string& error) {
                    if (auto self = weak.lock()) self->tabListReply(false, {}, error);
                },
            .digest =
                platform::http::readJson([weak](const platform::http::Response&, platform::http::JsonReply& reply) {
                    if (auto self = weak.lock()) self->tabListReply(true, std::move(reply), {});
                }),
        });
}

// Handles both outcomes of the tab request. A failed, unreadable or refused reply is logged and
// leaves m_bkSwitchInfoArray as it was, and no topics are requested from here.
void BriskoHallLists::tabListReply(bool ok, platform::http::JsonReply reply, const std::string& error) {
    m_tabListCall.reset();
    custom::removeProgressingView(m_screen);
    if (!ok) {
        platform::logf("getTalkRadioTab failed: {}", error);
        return;
    }
    const auto& json = reply.json;
    if (!json || !ReplyEnvelope::succeeded(*json)) {
        platform::logf("getTalkRadioTab: {}", reply.body);
        return;
    }
    const Value& results = (*json)["data"]["results"];
    // The old tabs go only after the reply has been accepted. Entries that are not dictionaries
    // are skipped, so the later lookups of "name" and "typeid" work on dictionaries.
    m_bkSwitchInfoArray.clear();
    if (results.isArray())
        for (const auto& entry : results.arrayValue())
            if (entry.isDictionary()) m_bkSwitchInfoArray.push_back(entry);
    auto weak = weakSelf();
    // The strip is built in a later turn of the main queue, while the topic request below starts
    // at once; neither waits for the other.
    platform::dispatch::async(platform::dispatch::mainQueue(), [weak] {
        if (auto self = weak.lock()) self->loadSwithItemView();
    });
    loadRoomList();
}

// Builds the strip from the stored tabs. Titles keep the order of m_bkSwitchInfoArray, because
// switchButtonClick uses the touched index to look up the tab in that same array.
void BriskoHallLists::loadSwithItemView() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_bkSwitchInfoArray.empty()) return;
    std::vector<std::string> titles;
    for (const auto& entry : m_bkSwitchInfoArray) titles.push_back(entry["name"].stringValue());
    m_bkSwitchView = BriskoSwitchView::initWithFrameTitleArrayWidth(
        {0, 0, m_screen.view()->bounds().size.width, Hall::kStripHeight}, titles, Hall::kTabWidth);
    m_bkSwitchView->setDelegate(m_screen.share(*this));
    // The strip is not added to any view here; makePagerCell places it when the reload asks for
    // the first row again.
    m_tableView->reloadData();
}

// One loader is made on first need and then kept, so every list request reports to the same
// delegate.
void BriskoHallLists::ensureLoader() {
    if (m_roomlist) return;
    m_roomlist = std::make_shared<BKRoomListPage>();
    m_roomlist->setDelegate(m_screen.share(*this));
}

// Loads the topics of the first tab in the reply, whose type replaces the initial "1". Without
// tabs there is no type to ask for and nothing is sent.
void BriskoHallLists::loadRoomList() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_bkSwitchInfoArray.empty()) return;
    m_currentRadioTypeID = m_bkSwitchInfoArray.front()["typeid"].stringValue();
    // The shown rooms stay until a reply is accepted and are cleared there, so the table is not
    // empty while the request runs.
    m_needRemoveRoomListData = true;
    custom::addProgressingViewWithMessage(m_screen, texts::kLoading);
    ensureLoader();
    m_roomlist->loadTotalBKRoomListRadioType(m_currentPage, m_currentRadioTypeID);
}

void BriskoHallLists::reloadShownPages() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_needRemoveRoomListData = true;
    ensureLoader();
    // After a reply without topics the list holds no page; one page is still asked for, as
    // "tpage" 0 would ask for nothing.
    m_roomlist->loadTotalBKRoomListRadioType(std::max(1, m_currentPage), m_currentRadioTypeID);
}

// Switches to the touched tab and asks for as many pages as are shown at that moment. An index
// outside the stored tabs is ignored.
void BriskoHallLists::switchButtonClick(int index) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (index < 0 || static_cast<size_t>(index) >= m_bkSwitchInfoArray.size()) return;
    // Set before the request is made, because an arriving reply is compared with this value; a
    // late reply for the tab just left is then dropped.
    m_currentRadioTypeID = m_bkSwitchInfoArray[static_cast<size_t>(index)]["typeid"].stringValue();
    if (m_currentRadioTypeID != Hall::kNoLiveTab) m_noLiveBkImageview->setHidden(true);
    reloadShownPages();
}

// Asks for page 1 of the current tab and for the ads. An accepted reply replaces all shown rooms,
// so further pages have to be fetched through the footer again.
void BriskoHallLists::pulltoRefresh() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!custom::connectedToNetWork(m_screen)) {
        custom::removeProgressingView1(m_screen);
        // Without a network no reply will come to close the header, so it is closed here and the
        // shown rooms stay.
        m_refreshHeaderView->refreshScrollViewDataSourceDidFinishedLoading(*m_tableView);
        return;
    }
    ensureLoader();
    m_needRemoveRoomListData = true;
    m_roomlist->loadBKRoomListRadioType(1, m_currentRadioTypeID);
    downBriskoAdInfo();
}

void BriskoHallLists::refreshViewBeginRefreshing(RefreshFooterView& footer) {
    CORVINA_ASSERT_MAIN_THREAD();
    // Both counts come from the last accepted list: with 2 of 3 pages shown, page 3 is requested,
    // and with 3 of 3 the footer is only closed again.
    if (m_currentPage < m_totalPage) {
        loadMoreDate();
        return;
    }
    // shared_from_this yields the base View type. The cast back below is valid because the pointer
    // was taken from a footer, and a footer already gone gives null.
    std::weak_ptr<View> weak = footer.shared_from_this();
    platform::dispatch::after(std::chrono::milliseconds(500), platform::dispatch::mainQueue(), [weak] {
        if (auto view = std::static_pointer_cast<RefreshFooterView>(weak.lock())) view->endRefreshing();
    });
}

void BriskoHallLists::loadMoreDate() {
    CORVINA_ASSERT_MAIN_THREAD();
    ensureLoader();
    // m_currentPage is not raised here. It is worked out from the rooms once they arrive, so after
    // a failed request the same page can be asked for again.
    m_roomlist->loadBKRoomListRadioType(m_currentPage + 1, m_currentRadioTypeID);
}

// Closes both controls, whichever of them started the request, as the list callbacks do not say.
// Both must exist, so no list may be requested before loadLists has made them.
void BriskoHallLists::finishRefreshControls() {
    m_refreshHeaderView->refreshScrollViewDataSourceDidFinishedLoading(*m_tableView);
    m_refreshFooterView->endRefreshing();
}

// List replies -----------------------------------------------------------------------------------

void BriskoHallLists::loadBKRoomListDidReceiveJsonData(BKRoomListPage&, const std::string& text) {
    platform::logf("getTalkRoomList: {} bytes", text.size());
}

// Handles an answered list request in one of three ways: a refusal empties the list, a reply for
// another tab is dropped, and a matching reply replaces or extends the rooms. Each way removes the
// progress views and closes the refresh controls.
void BriskoHallLists::loadBKRoomListDidFinishLoadingWithResult(BKRoomListPage& loader,
                                                               const std::optional<std::string>& error) {
    CORVINA_ASSERT_MAIN_THREAD();
    custom::removeProgressingView(m_screen);
    if (error) {
        platform::logf("getTalkRoomList refused: {}", *error);
        // The no-live picture belongs to one tab; a refusal on any other tab just leaves the list
        // empty.
        if (m_currentRadioTypeID == Hall::kNoLiveTab) m_noLiveBkImageview->setHidden(false);
        custom::removeProgressingView1(m_screen);
        m_roomArray.clear();
        m_tableView->reloadData();
        m_needRemoveRoomListData = false;
        finishRefreshControls();
        return;
    }
    // The user may have changed tabs while the request ran. If "2" is chosen and a reply for "1"
    // arrives, its rooms are not added and the shown ones stay.
    if (loader.radiosTypeID().stringValue() != m_currentRadioTypeID) {
        custom::removeProgressingView1(m_screen);
        m_needRemoveRoomListData = false;
        finishRefreshControls();
        return;
    }
    m_shouldRemindNetIsWrong = false;
    // Set for a first load, a tab change or a refresh, where the reply stands for the whole list.
    // It is unset for load-more, whose rooms are added after the present ones.
    if (m_needRemoveRoomListData) {
        m_roomArray.clear();
        m_currentPage = 1;
        m_needRemoveRoomListData = false;
    }
    m_totalPage = loader.totalPage();
    loader.appendCopiesByState(m_roomArray);
    m_tableView->reloadData();
    custom::removeProgressingView1(m_screen);
    // Rounds up, so a partly filled last page counts as a page. If kPageSize were 20, 41 rooms
    // would give (41 + 19) / 20 = 3, and no rooms would give 0.
    m_currentPage = static_cast<int32_t>((m_roomArray.size() + Hall::kPageSize - 1) / Hall::kPageSize);
    finishRefreshControls();
    m_noLiveBkImageview->setHidden(true);
}

// Unlike a refusal, a failed request keeps the rooms already shown; only the pending replacement
// and the progress displays are ended.
void BriskoHallLists::loadBKRoomListDidFailWithError(BKRoomListPage&, const std::optional<std::string>& error) {
    CORVINA_ASSERT_MAIN_THREAD();
    platform::logf("getTalkRoomList failed: {}", error.value_or(""));
    custom::removeProgressingView(m_screen);
    custom::removeProgressingView1(m_screen);
    m_needRemoveRoomListData = false;
    finishRefreshControls();
    if (m_shouldRemindNetIsWrong) Toast::showText(Hall::kLoadFailed);
}

// Ads --------------------------------------------------------------------------------------------

void BriskoHallLists::downBriskoAdInfo() {
    CORVINA_ASSERT_MAIN_THREAD();
    auto weak = weakSelf();
    // Both outcomes end in adReply, which releases the call held here.
    m_adCall = platform::http::start(serviceRequest(ServiceRoots::webRoot() + Hall::kAdPath),
                                     {
                                         .onFailure =
                                             [weak](const std::string& error) {
                                                 if (auto self = weak.lock()) self->adReply(false, {}, error);
                                             },
                                         .digest = platform::http::readJson(
                                             [weak](const platform::http::Response&, platform::http::JsonReply& reply) {
                                                 if (auto self = weak.lock()) self->adReply(true, std::move(reply), {});
                                             }),
                                     });
}

// Takes over the ads of a readable reply. A failed request or unreadable JSON leaves the former
// ads in place.
void BriskoHallLists::adReply(bool ok, platform::http::JsonReply reply, const std::string& error) {
    m_adCall.reset();
    if (!ok) {
        platform::logf("Error message = {}", error);
        return;
    }
    const auto& json = reply.json;
    if (!json) {
        platform::log("parser update JsonData failed...please check!");
        return;
    }
    if (!json->isDictionary()) return;
    const Value& results = (*json)["data"]["results"];
    // Gathered in a separate list and swapped in at the end. Entries that give no ad are left out,
    // and a reply whose results are not an array empties the pager.
    std::vector<std::shared_ptr<BriskoAd>> ads;
    if (results.isArray())
        for (const auto& entry : results.arrayValue())
            if (auto ad = BriskoAd::initWithJsonData(entry)) ads.push_back(std::move(ad));
    m_adArray = std::move(ads);
    // The pager gets its ads when the first row is made, so new ads appear only through a reload.
    m_tableView->reloadData();
}

// The table ---------------------------------------------------------------------------------------

int BriskoHallLists::tableViewNumberOfRowsInSection(TableView&, int) {
    // Row 0 holds the pager and the strip, the others two rooms each, rounded up. Five rooms give
    // (5 + 1) / 2 + 1 = 4 rows; no rooms give 1, so the tabs stay within reach.
    return static_cast<int>((m_roomArray.size() + 1) / 2) + 1;
}

double BriskoHallLists::tableViewHeightForRowAtIndexPath(TableView&, const IndexPath& indexPath) {
    if (indexPath.row == 0)
        return UserStatus::getGlobalUserStatus()->isCheck() ? Hall::kReviewFirstRowHeight : Hall::kFirstRowHeight;
    return Hall::kRowHeight;
}

std::shared_ptr<TableViewCell> BriskoHallLists::tableViewCellForRowAtIndexPath(TableView& tableView,
                                                                               const IndexPath& indexPath) {
    const double width = m_screen.view()->bounds().size.width;
    if (indexPath.row == 0) return makePagerCell(width, tableViewHeightForRowAtIndexPath(tableView, indexPath));
    // Topic rows are reused, so the divider and tiles of an earlier use may still be inside; both
    // are looked up by tag before new ones are added.
    auto cell = tableView.dequeueReusableCellWithIdentifier(Hall::kCellIdentifier);
    if (!cell) {
        cell = TableViewCell::make(TableViewCellStyle::Default, Hall::kCellIdentifier);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(Color::clearColor());
    }
    auto content = cell->contentView();
    content->setFrame({0, 0, width, Hall::kRowHeight});
    if (!childWithTag(*content, Hall::kDividerTag)) {
        auto divider = ImageView::initWithImage(Image::imageNamed(Hall::kDividerImage));
        divider->setFrame({0, 125, Screen::mainScreen().bounds().size.width, 2});
        divider->setTag(Hall::kDividerTag);
        content->addSubview(divider);
    }
    // Room index of the left tile: row 1 starts at 0, row 2 at 2 and row 3 at 4. Row 0 never gets
    // here, so the subtraction cannot go below zero.
    showTilePair(*content, static_cast<size_t>(indexPath.row) * 2 - 2);
    return cell;
}

// The first row: the ad pager (not in review mode) over the tab strip, made anew each time it
// is shown.
std::shared_ptr<TableViewCell> BriskoHallLists::makePagerCell(double width, double height) {
    auto cell = TableViewCell::make(TableViewCellStyle::Default, "");
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(Color::clearColor());
    auto content = cell->contentView();
    // The row's full height at once, so that the strip below the pager takes touches
    // before the cell is laid out.
    content->setFrame({0, 0, width, height});
    double stripTop = 0;
    if (!UserStatus::getGlobalUserStatus()->isCheck()) {
        auto pager = BriskoAdView::initWithFrameDelegateAdItems({0, 0, 320, Hall::kPagerHeight}, m_screen.share(*this),
                                                                m_adArray);
        content->addSubview(pager);
        stripTop = Hall::kPagerHeight;
    }
    if (m_bkSwitchView) {
        // The one strip object is placed into each newly made first row, below the pager or at the
        // top when review mode leaves the pager out.
        m_bkSwitchView->setFrame({0, stripTop, width, Hall::kStripHeight});
        content->addSubview(m_bkSwitchView);
    }
    return cell;
}

// A row's two topic tiles, from room `left` on; a slot past the last room stays empty.
void BriskoHallLists::showTilePair(View& content, size_t left) {
    auto self = m_screen.share(*this);
    struct Slot {
        int tag;
        double x;
        size_t index;
    };
    // With five rooms, row 3 has left = 4: the left slot shows room 4, and the right slot, index
    // 5, is past the end and is cleared.
    for (const Slot slot : {Slot{Hall::kLeftTileTag, 7.5, left}, Slot{Hall::kRightTileTag, 164.5, left + 1}}) {
        auto tile = std::dynamic_pointer_cast<BriskoCellView>(childWithTag(content, slot.tag));
        if (slot.index >= m_roomArray.size()) {
            // A reused row may still carry a tile from a fuller row, which would otherwise show a
            // topic that does not belong here.
            if (tile) tile->removeFromSuperview();
            continue;
        }
        if (!tile) {
            tile = BriskoCellView::initWithFrame({slot.x, 0, 147, Hall::kRowHeight});
            tile->setDelegate(self);
            tile->setTag(slot.tag);
            tile->button()->setTitleForState(std::to_string(slot.tag), ControlStates::Normal);
            // The tag names the tile's button; it is not written over the cover.
            tile->button()->setTitleColorForState(Color::clearColor(), ControlStates::Normal);
            content.addSubview(tile);
        }
        // Set for new and reused tiles alike, since a reused one still holds the topic of its
        // former row.
        tile->setBrisko(Brisko::itemWithRoom(m_roomArray[slot.index]));
    }
}

void BriskoHallLists::scrollViewDidScroll(ScrollView& scrollView) {
    // The table reports scrolling from setUpTable on, while the header is made later in loadLists,
    // hence the check.
    if (m_refreshHeaderView) m_refreshHeaderView->refreshScrollViewDidScroll(scrollView);
}

void BriskoHallLists::scrollViewDidEndDraggingWillDecelerate(ScrollView& scrollView, bool) {
    if (m_refreshHeaderView) m_refreshHeaderView->refreshScrollViewDidEndDragging(scrollView);
}

void BriskoHallLists::refreshTableHeaderDidTriggerRefresh(RefreshTableHeaderView&) {
    CORVINA_ASSERT_MAIN_THREAD();
    auto weak = weakSelf();
    // The refresh starts half a second after the header was released and is skipped if the screen
    // has gone by then.
    platform::dispatch::after(std::chrono::milliseconds(500), platform::dispatch::mainQueue(), [weak] {
        if (auto self = weak.lock()) self->pulltoRefresh();
    });
}

bool BriskoHallLists::refreshTableHeaderDataSourceIsLoading(RefreshTableHeaderView&) { return false; }

std::optional<platform::WallTime> BriskoHallLists::refreshTableHeaderDataSourceLastUpdated(RefreshTableHeaderView&) {
    return platform::Clock::current().wall();
}
