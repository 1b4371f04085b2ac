/*
 * Runs the topic search and shows its results as rows of two tiles. A search word goes to a fresh
 * loader held in m_roomlist, and that same pointer is what the three loader callbacks compare
 * against before acting, so replacing it is enough to retire the earlier search. A finished reply
 * passes through searchFinished, is appended to results() in state order and then shown. The rows
 * read filteredArray(), and a tap on a tile comes back through pushToRoom, which picks between the
 * replay screen and the live room.
 */
#include "debate/search/SearchTitleViewController.h"

#include "debate/IBriskoHistoryController.h"
#include "debate/models/BKRoomList.h"
#include "debate/models/Brisko.h"
#include "debate/views/BriskoCellView.h"
#include "platform/ui/lists/TableView.h"

#include "core/models/Room.h"
#include "core/store/PDataBase.h"
#include "platform/foundation/Log.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/views/Image.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellTexts.h"
#include "shell/bars/JBInfoBarManager.h"
#include "shell/room/RoomEntry.h"

using namespace platform::ui;

namespace {

// Shared by the ResultCell constructor and the dequeue in resultCell. The two must agree, or
// finished rows would not be found again for reuse.
constexpr const char* kResultCellId = "TitleSearchResultCell";

}  // namespace

// A row of results: two topic tiles.
class SearchTitleViewController::ResultCell : public TableViewCell {
public:
    ResultCell() : TableViewCell(TableViewCellStyle::Default, kResultCellId) {}
    std::shared_ptr<BriskoCellView> tiles[kPerRow];
};

std::shared_ptr<SearchTitleViewController> SearchTitleViewController::make() {
    return std::make_shared<SearchTitleViewController>();
}

// The settings are passed by position, so their order matters: after the three texts come the
// minimum length (2), the tiles per row (2) and the row height (127).
SearchTitleViewController::SearchTitleViewController()
    : KeywordSearchController({texts::kSearchRooms, kPlaceholder, kTooShort, kMinimumLength, kPerRow, kResultRowHeight,
                               "TitleSearchHistoryCell", false}) {}

SearchTitleViewController::~SearchTitleViewController() {
    // The loader goes first: its request is detached, so no reply reaches this screen.
    m_roomlist.reset();
}

// The store's "brisko_title_search_key_word" ------------------------------------------------

std::vector<std::string> SearchTitleViewController::storedWords(PDataBase& database, int64_t uid, int count) {
    return database.getBriskoTitleKeyWordListSetRowCount(uid, count);
}

// The insert runs only when the first call returns false, so a word it reports as already stored
// for this user is not added a second time.
void SearchTitleViewController::storeWord(PDataBase& database, int64_t uid, const std::string& word) {
    if (!database.getBriskoTitleKeyWordSetKeyWord(uid, word)) database.insertBriskoTitleKeyWordSetKeyWord(uid, word);
}

void SearchTitleViewController::deleteStoredWords(PDataBase& database, int64_t uid) {
    database.deleteBriskoTitleSearchKeyWordByUid(uid);
}

// The search ---------------------------------------------------------------------------------

void SearchTitleViewController::startSearch(const std::string& text) {
    // The earlier loader (if any) is released here, which detaches its request.
    m_roomlist = std::make_shared<BKRoomList>();
    // The delegate is set before the request starts, so even an early reply has somewhere to go.
    // shared_from_this() needs the screen to be owned by a shared_ptr, which make() provides.
    m_roomlist->setDelegate(std::static_pointer_cast<SearchTitleViewController>(shared_from_this()));
    m_roomlist->loadDataFromNetBySearchBriskoTitle(text);
}

void SearchTitleViewController::loadBKRoomListDidReceiveJsonData(BKRoomList& list, const std::string& text) {
    if (&list != m_roomlist.get()) return;
    platform::logf("topic search reply: {}", text);
}

void SearchTitleViewController::loadBKRoomListDidFailWithError(BKRoomList& list,
                                                               const std::optional<std::string>& error) {
    // A late failure from a replaced loader stops here; otherwise it would be reported as the
    // failure of the search now running.
    if (&list != m_roomlist.get()) return;
    searchFailed("topic search", error);
}

void SearchTitleViewController::loadBKRoomListDidFinishLoadingWithResult(BKRoomList& list,
                                                                         const std::optional<std::string>& error) {
    if (&list != m_roomlist.get()) return;
    // The toast stays empty unless the error text is exactly kNothingFound, in which case the user
    // reads kNoResults instead. Both the error and the toast go to searchFinished, and a false
    // answer from it ends the handling before results() is touched.
    std::optional<std::string> toast;
    if (error && *error == kNothingFound) toast = kNoResults;
    if (!searchFinished(error, toast)) return;
    // Live topics first, then those not begun, then those that are over.
    list.appendCopiesByState(results());
    // Comes after the append, so the rows are shown with the new topics already in place.
    showResults();
}

// Entering -----------------------------------------------------------------------------------

void SearchTitleViewController::pushToRoom(const std::shared_ptr<Brisko>& topic) {
    // Checked before anything changes: with no topic, or while entry is refused, the info bar
    // stays as it is and no screen is made.
    if (!topic || !canEnterRoom()) return;
    JBInfoBarManager::sharedManager().hideInfoBarAtOnce();
    platform::log("pushToRoom");
    if (!topic->isLive) {
        // A topic that is over: its replay, no sign-in needed and no room entered.
        auto screen = ScreenRegistry::makeViewController("BriskoHistoryController");
        // The screen is made by name and reached through its interface. If that interface is not
        // obtained, nothing is pushed.
        auto history = screenInterface<IBriskoHistoryController>(screen, "IBriskoHistoryController");
        if (!history) return;
        // The topic and the bottom-bar flag are both set before the push, so the screen has them
        // by the time it goes onto the stack.
        history->setBkItem(topic);
        screen->setHidesBottomBarWhenPushed(true);
        if (auto navigation = navigationController()) navigation->pushViewControllerAnimated(screen, true);
        return;
    }
    roomEntry()->pushToRoom(topic->room);
}

// The result rows ----------------------------------------------------------------------------

std::shared_ptr<TableViewCell> SearchTitleViewController::resultCell(TableView& tableView, int row) {
    // The cast gives null when there is no cell to reuse, and the row is then built from scratch.
    // Tiles and divider are created once per cell; later uses change just the tiles' contents.
    auto cell = std::dynamic_pointer_cast<ResultCell>(tableView.dequeueReusableCellWithIdentifier(kResultCellId));
    if (!cell) {
        cell = std::make_shared<ResultCell>();
        auto content = cell->contentView();
        for (int i = 0; i < kPerRow; ++i) {
            // With the header's sizes the first tile spans x 7.5 to 154.5 and the second 164.5 to
            // 311.5, a gap of 10 points. The 2-point divider at y 125 ends at 127, the row's full
            // height.
            cell->tiles[i] = BriskoCellView::initWithFrame({kTileX[i], 0, kTileWidth, kTileHeight});
            content->addSubview(cell->tiles[i]);
        }
        auto divider = ImageView::initWithImage(Image::imageNamed(kDivider));
        divider->setFrame({0, kDividerY, screenWidth(), 2});
        content->addSubview(divider);
    }
    auto self = std::static_pointer_cast<SearchTitleViewController>(shared_from_this());
    const auto& found = filteredArray();
    for (int i = 0; i < kPerRow; ++i) {
        // Row and column map to one flat index: row 1, column 1 gives 1 * 2 + 1 = 3. With three
        // topics found, index 3 is past the end, so the second tile of the last row is hidden.
        const size_t index = static_cast<size_t>(row) * kPerRow + static_cast<size_t>(i);
        const bool present = index < found.size();
        // Set both ways because cells are reused: a tile hidden in an odd last row must reappear
        // when its cell serves a full row.
        cell->tiles[i]->setHidden(!present);
        if (!present) continue;
        cell->tiles[i]->setDelegate(self);
        cell->tiles[i]->setBrisko(Brisko::itemWithRoom(found[index]));
    }
    return cell;
}
