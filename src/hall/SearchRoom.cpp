/*
 * Runs the room search on top of KeywordSearchController, which calls the overrides here for
 * stored words, for starting a search and for building rows. startSearch makes a RoomList with
 * this screen as its delegate; the reply comes back through the loadRoomList callbacks, is copied
 * into results() and the store, and is then shown. The rows read filteredArray(), and a tapped
 * tile returns through pushToRoom. The screen must be owned by a shared_ptr, since it hands itself
 * out as a delegate.
 */
#include "hall/SearchRoom.h"

#include "core/models/Room.h"
#include "core/models/RoomList.h"
#include "core/store/PDataBase.h"
#include "platform/foundation/Log.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/views/Image.h"
#include "shell/ShellTexts.h"
#include "shell/room/RoomEntry.h"
#include "shell/views/HallViewItem.h"

using namespace platform::ui;

namespace {

constexpr const char* kResultCellId = "SearchResultCell";
// The tiles of a cell carry the tags 2001 to 2003, by which resultCell finds them again in a
// reused cell.
constexpr int kFirstTileTag = 2001;

}  // namespace

std::shared_ptr<SearchRoom> SearchRoom::make() { return std::make_shared<SearchRoom>(); }

SearchRoom::SearchRoom()
    : KeywordSearchController({texts::kSearchRooms, kPlaceholder, kTooShort, kMinimumLength, kPerRow, kResultRowHeight,
                               "SearchHistoryCell", true}) {}

SearchRoom::~SearchRoom() {
    // The loader goes first: its request is detached, so no reply reaches this screen.
    m_roomlist.reset();
}

// The store's "search_key_word" ---------------------------------------------------------------

std::vector<std::string> SearchRoom::storedWords(PDataBase& database, int64_t uid, int count) {
    return database.getKeyWordListSetRowCount(uid, count);
}

void SearchRoom::storeWord(PDataBase& database, int64_t uid, const std::string& word) {
    // Looks the word up first, so searching for the same word again adds no second entry for this
    // user.
    if (!database.getKeyWordSetKeyWord(uid, word)) database.insertKeyWordSetKeyWord(uid, word);
}

void SearchRoom::deleteStoredWords(PDataBase& database, int64_t uid) { database.deleteSearchKeyWordByUid(uid); }

// The search ---------------------------------------------------------------------------------

void SearchRoom::startSearch(const std::string& text) {
    // The earlier loader (if any) is released here, which detaches its request.
    m_roomlist = std::make_shared<RoomList>();
    // The delegate is set before loading starts, so that the reply has somewhere to go.
    m_roomlist->setDelegate(std::static_pointer_cast<SearchRoom>(shared_from_this()));
    m_roomlist->loadDataFromNetBySearch(text);
}

void SearchRoom::loadRoomListDidReceiveJsonData(RoomList& list, const std::string& json) {
    if (&list != m_roomlist.get()) return;
    platform::logf("search reply: {}", json);
}

void SearchRoom::loadRoomListDidFailWithError(RoomList& list, const std::optional<std::string>& error) {
    if (&list != m_roomlist.get()) return;
    searchFailed("room search", error);
}

void SearchRoom::loadRoomListDidFinishLoadingWithResult(RoomList& list, const std::optional<std::string>& errorMsg) {
    if (&list != m_roomlist.get()) return;
    // A false result ends the handling here, before the store or the results are touched.
    if (!searchFinished(errorMsg)) return;
    // The store may be null; the rooms are then still shown, just not saved.
    PDataBase* store = database();
    // One begin and commit pair encloses all the inserts. The loop has no early return, so the
    // commit below is reached after a skipped entry too.
    if (store) store->doBegin();
    for (const auto& found : list.rooms()) {
        if (!found) continue;
        // The results get Room objects of their own, independent of the loader that the next
        // search replaces.
        auto room = std::make_shared<Room>();
        room->setRoomId(found->roomId());
        room->setIconUrl(found->iconUrl());
        room->setTitle(found->title());
        room->setDxIp(found->dxIp());
        room->setWtIp(found->wtIp());
        room->setPort(found->port());
        room->setMaxNumber(found->maxNumber());
        room->setMemberCount(found->memberCount());
        room->setRoomClassId(found->roomClassId());
        room->setVisitTime(found->visitTime());
        if (store)
            store
                ->insertRoomSetTitleSetIconUrlSetMemberCountSetMaxNumberSetRoomClassIdSetRoomDxIPSetRoomWtIPSetRoomPort(
                    room->roomId(), room->title(), room->iconUrl(), static_cast<int32_t>(room->memberCount()),
                    static_cast<int32_t>(room->maxNumber()), room->roomClassId(), room->dxIp(), room->wtIp(),
                    room->port());
        results().push_back(std::move(room));
    }
    if (store) store->doCommit();
    showResults();
}

// Entering -----------------------------------------------------------------------------------

void SearchRoom::pushToRoom(const std::shared_ptr<Room>& room) {
    // Without a room entry the tap does nothing.
    if (roomEntry()) roomEntry()->pushToRoom(room);
}

// The result rows ----------------------------------------------------------------------------

std::shared_ptr<TableViewCell> SearchRoom::resultCell(TableView& tableView, int row) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kResultCellId);
    if (!cell) {
        cell = TableViewCell::make(TableViewCellStyle::Default, kResultCellId);
        auto content = cell->contentView();
        for (int i = 0; i < kPerRow; ++i) {
            auto item = HallViewItem::initWithFrame({kTileX[i], 0, kTileWidth, kTileHeight});
            item->setTag(kFirstTileTag + i);
            content->addSubview(item);
        }
        auto divider = ImageView::initWithImage(Image::imageNamed(kDivider));
        // The divider covers the lowest two points of the row, from y = 103 to 105, and is added
        // after the tiles so that it lies over them.
        divider->setFrame({0, kResultRowHeight - 2, screenWidth(), 2});
        content->addSubview(divider);
    }
    auto self = std::static_pointer_cast<SearchRoom>(shared_from_this());
    auto content = cell->contentView();
    const auto& found = filteredArray();
    for (int i = 0; i < kPerRow; ++i) {
        // Row 2, column 1 is index 2 * 3 + 1 = 7. With 8 rooms found that is the last one, and
        // column 2 (index 8) is hidden.
        const size_t index = static_cast<size_t>(row) * kPerRow + static_cast<size_t>(i);
        auto item = std::static_pointer_cast<HallViewItem>(content->viewWithTag(kFirstTileTag + i));
        const bool present = index < found.size();
        // Set both ways on each pass, because a reused cell may still have tiles hidden from a
        // shorter row.
        item->setHidden(!present);
        if (!present) continue;
        item->setDelegate(self);
        item->setHallItem(found[index]);
    }
    return cell;
}
