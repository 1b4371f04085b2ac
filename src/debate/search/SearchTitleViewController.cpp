#include "debate/search/SearchTitleViewController.h"

#include "debate/IBriskoHistoryController.h"
#include "debate/models/BKRoomList.h"
#include "debate/models/Brisko.h"

#include "core/models/Room.h"
#include "core/session/FileHelperAPI.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/lists/TableViewCell.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/room/RoomEntry.h"
#include "shell/ScreenRegistry.h"
#include "shell/bars/JBInfoBarManager.h"

#include <cstdlib>

using namespace platform::ui;

namespace {

constexpr const char* kHistoryCellId = "TitleSearchHistoryCell";
constexpr const char* kResultCellId = "TitleSearchResultCell";
constexpr const char* kDivider = "divider_horizontal_timeline.png";

double screenWidth() { return Screen::mainScreen().bounds().size.width; }

bool blank(const std::string& text) {
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') return false;
    return true;
}

std::shared_ptr<Room> copyOf(const Room& found) {
    auto room = std::make_shared<Room>();
    room->setRoomId(found.roomId());
    room->setIconUrl(found.iconUrl());
    room->setTitle(found.title());
    room->setDxIp(found.dxIp());
    room->setWtIp(found.wtIp());
    room->setPort(found.port());
    room->setMaxNumber(found.maxNumber());
    room->setMemberCount(found.memberCount());
    room->setRoomClassId(found.roomClassId());
    room->setVisitTime(found.visitTime());
    room->setBkTitle(found.bkTitle());
    room->setIsHistory(found.isHistory());
    room->setBkIconUrl(found.bkIconUrl());
    room->setBkTopicId(found.bkTopicId());
    room->setBkMainUserId(found.bkMainUserId());
    room->setBkMasterId(found.bkMasterId());
    room->setBkStatus(found.bkStatus());
    room->setPlayNum(found.playNum());
    room->setVideoUrl(found.videoUrl());
    room->setAudioUrl(found.audioUrl());
    room->setCoverState(found.coverState());
    return room;
}

}  // namespace

// A row of the history: two words, each half of the row a button.
class SearchTitleViewController::HistoryCell : public TableViewCell {
public:
    HistoryCell() : TableViewCell(TableViewCellStyle::Default, kHistoryCellId) {}
    std::shared_ptr<Label> labels[2];
    std::shared_ptr<Button> buttons[2];
};

// A row of results: two topic tiles.
class SearchTitleViewController::ResultCell : public TableViewCell {
public:
    ResultCell() : TableViewCell(TableViewCellStyle::Default, kResultCellId) {}
    std::shared_ptr<BriskoCellView> tiles[kPerRow];
};

std::shared_ptr<SearchTitleViewController> SearchTitleViewController::make() { return std::make_shared<SearchTitleViewController>(); }

SearchTitleViewController::SearchTitleViewController() = default;

SearchTitleViewController::~SearchTitleViewController() {
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    // The loader goes first: its request is detached, so no reply reaches this screen.
    m_roomlist.reset();
    if (m_database) m_database->close();
}

int64_t SearchTitleViewController::currentUid() {
    const auto id = UserStatus::getGlobalUserStatus()->userid();
    return id ? std::strtoll(id->c_str(), nullptr, 10) : 0;
}

bool SearchTitleViewController::canEnterRoom() const { return m_roomEntry && m_roomEntry->canEnterRoom(); }

bool SearchTitleViewController::storeOpen() const { return m_database && m_database->isOpen(); }

void SearchTitleViewController::loadView() {
    m_table = TableView::make(Screen::mainScreen().bounds());
    setView(m_table);
}

void SearchTitleViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    m_roomEntry = RoomEntry::make(shared_from_this(), RoomEntry::roomSearchOptions());
    m_roomEntry->setCanEnterRoom(false);
    custom::customTitle(*this, kTitle);
    std::weak_ptr<ViewController> weak = weak_from_this();
    navigationItem().setLeftBarButtonItem(
        custom::leftBarItemSyleButtonWithTitleTargetAction(*this, "", nullptr, [weak](const std::shared_ptr<Control>&) {
            if (auto me = std::static_pointer_cast<SearchTitleViewController>(weak.lock())) me->backAction();
        }));

    auto self = std::static_pointer_cast<SearchTitleViewController>(shared_from_this());
    const Color fieldColor = FileHelperAPI::colorWithHexString1(kFieldColor);
    m_searchBar = SearchBar::make({0, 0, screenWidth(), 44});
    auto field = m_searchBar->textField();
    field->setAutocorrection(false);
    field->setAutocapitalization(0);
    field->setKeyboardType(KeyboardType::Default);
    m_searchBar->setDelegate(self);
    auto backing = ImageView::make(m_searchBar->bounds());
    backing->setBackgroundColor(fieldColor);
    m_searchBar->insertSubviewAtIndex(backing, 0);
    m_searchBar->setPlaceholder(kPlaceholder);
    m_table->setTableHeaderView(m_searchBar);

    m_filteredArray.clear();
    m_type = 0;
    m_database = std::make_unique<PDataBase>();
    m_database->open();
    m_table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    m_table->setBackgroundColor(custom::setViewControlBackGroundColor(*this));
    m_table->setDataSource(self);
    m_table->setDelegate(self);

    m_toolView = View::make({0, 0, screenWidth(), kToolViewHeight});
    auto label = Label::make({10, 0, 200, kToolViewHeight});
    label->setText(kHistoryTitle);
    label->setFont(Font::fontWithNameSize("Helvetica-Bold", 12));
    label->setTextColor(FileHelperAPI::colorWithHexString1("#7d899f"));
    m_toolView->addSubview(label);
    auto remove = Button::make({screenWidth() - kToolViewHeight, 0, kToolViewHeight, kToolViewHeight});
    remove->setImageForState(Image::imageNamed("delete.png"), ControlStates::Normal);
    remove->addAction(
        [weak](const std::shared_ptr<Control>&) {
            if (auto me = std::static_pointer_cast<SearchTitleViewController>(weak.lock())) me->deleteSearchHistory();
        },
        ControlEvent::TouchUpInside);
    m_toolView->addSubview(remove);

    readFromDataBase();
}

void SearchTitleViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    auto& center = platform::NotificationCenter::defaultCenter();
    std::weak_ptr<ViewController> weak = weak_from_this();
    center.removeObserversOf(this, "showOnline");
    center.addObserver("showOnline", this, [weak](const platform::Notification&) {
        if (auto me = std::static_pointer_cast<SearchTitleViewController>(weak.lock())) me->makeRightViewVisible();
    });
    center.removeObserversOf(this, "hiddenOnline");
    center.addObserver("hiddenOnline", this, [weak](const platform::Notification&) {
        if (auto me = std::static_pointer_cast<SearchTitleViewController>(weak.lock())) me->makeRightViewUnVisible();
    });
    center.removeObserversOf(this, "AgreeProvisionToPushAnthor");
}

void SearchTitleViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (m_roomEntry) m_roomEntry->setCanEnterRoom(true);
}

void SearchTitleViewController::backAction() {
    if (m_roomEntry) m_roomEntry->setCanEnterRoom(false);
    custom::backAction(*this);
}

// The field ----------------------------------------------------------------------------------

void SearchTitleViewController::searchBarTextDidBeginEditing(SearchBar& bar) {
    if (bar.text().empty()) bar.setPlaceholder(kPlaceholder);
}

void SearchTitleViewController::searchBarTextDidChange(SearchBar& bar, const std::string& text) {
    platform::log("textDidChange");
    bar.setPrompt("");
    if (!text.empty()) return;
    bar.setPlaceholder(kPlaceholder);
    m_type = 0;
    m_havesearchedArray.clear();
    m_filteredArray.clear();
    readFromDataBase();
}

void SearchTitleViewController::searchBarSearchButtonClicked(SearchBar& bar) {
    if (!custom::connectedToNetWork(*this)) {
        custom::showMsgBox(*this);
        return;
    }
    bar.resignFirstResponder();
    const std::string text = bar.text();
    if (platform::utf16Length(text) < static_cast<size_t>(kMinimumLength)) {
        Toast::showText(kTooShort);
        return;
    }
    if (blank(text)) {
        Toast::showText(kBlank);
        return;
    }
    const int64_t uid = currentUid();
    if (m_database && !m_database->getBriskoTitleKeyWordSetKeyWord(uid, text)) m_database->insertBriskoTitleKeyWordSetKeyWord(uid, text);

    // The earlier loader (if any) is released here, which detaches its request.
    m_roomlist = std::make_shared<BKRoomList>();
    m_roomlist->setDelegate(std::static_pointer_cast<SearchTitleViewController>(shared_from_this()));
    if (!m_searching) custom::addProgressingViewWithMessage(*this, kSearching);
    m_searching = true;
    m_roomlist->loadDataFromNetBySearchBriskoTitle(text);
}

void SearchTitleViewController::endSearching() {
    if (!m_searching) return;
    m_searching = false;
    custom::removeProgressingView(*this);
}

// The replies --------------------------------------------------------------------------------

void SearchTitleViewController::loadBKRoomListDidReceiveJsonData(BKRoomList& list, const std::string& text) {
    if (&list != m_roomlist.get()) return;
    platform::logf("topic search reply: {}", text);
}

void SearchTitleViewController::loadBKRoomListDidFailWithError(BKRoomList& list, const std::optional<std::string>& error) {
    if (&list != m_roomlist.get()) return;
    Toast::showText(kLoadFailed);
    platform::logf("topic search failed: {}", error.value_or(""));
    endSearching();
}

void SearchTitleViewController::loadBKRoomListDidFinishLoadingWithResult(BKRoomList& list,
                                                                       const std::optional<std::string>& error) {
    if (&list != m_roomlist.get()) return;
    endSearching();
    if (error) {
        platform::logf("resut is------{}", *error);
        m_type = 0;
        Toast::showText(*error == kNothingFound ? std::string(kNoResults) : *error, kErrorToastSeconds);
        m_table->reloadData();
        return;
    }
    m_type = 1;
    m_filteredArray.clear();
    m_havesearchedArray.clear();
    // Live topics first, then those not begun, then those that are over; reply order within
    // a group; any other state is left out.
    for (const int32_t state : {Brisko::kStateLive, Brisko::kStateNotBegun, Brisko::kStateOver}) {
        for (const auto& found : list.rooms()) {
            if (found && found->bkStatus() == state) m_filteredArray.push_back(copyOf(*found));
        }
    }
    m_table->reloadData();
}

// The history --------------------------------------------------------------------------------

void SearchTitleViewController::readFromDataBase() {
    m_type = 0;
    m_havesearchedArray = m_database ? m_database->getBriskoTitleKeyWordListSetRowCount(currentUid(), kHistoryCount)
                                     : std::vector<std::string>{};
    if (m_table) m_table->reloadData();
}

void SearchTitleViewController::deleteSearchHistory() {
    if (m_database) m_database->deleteBriskoTitleSearchKeyWordByUid(currentUid());
    m_havesearchedArray.clear();
    m_table->reloadData();
}

void SearchTitleViewController::leftRoomIdDidSelsect(const std::shared_ptr<Button>& sender) { selectWord(sender); }

void SearchTitleViewController::rightRoomIdDidSelect(const std::shared_ptr<Button>& sender) { selectWord(sender); }

void SearchTitleViewController::selectWord(const std::shared_ptr<Button>& sender) {
    if (m_type == 1 || !sender) return;
    const int index = sender->tag();
    if (index < 0 || static_cast<size_t>(index) >= m_havesearchedArray.size()) return;
    m_searchBar->setText(m_havesearchedArray[static_cast<size_t>(index)]);
    m_searchBar->becomeFirstResponder();
}

// Entering -----------------------------------------------------------------------------------

void SearchTitleViewController::pushToRoom(const std::shared_ptr<Brisko>& topic) {
    if (!topic || !canEnterRoom()) return;
    JBInfoBarManager::sharedManager().hideInfoBarAtOnce();
    platform::log("pushToRoom");
    if (!topic->isLive) {
        // A topic that is over: its replay, no sign-in needed and no room entered.
        auto screen = ScreenRegistry::makeViewController("BriskoHistoryController");
        auto history = screenInterface<IBriskoHistoryController>(screen, "IBriskoHistoryController");
        if (!history) return;
        history->setBkItem(topic);
        screen->setHidesBottomBarWhenPushed(true);
        if (auto navigation = navigationController()) navigation->pushViewControllerAnimated(screen, true);
        return;
    }
    m_roomEntry->pushToRoom(topic->room);
}

void SearchTitleViewController::QuitMyHangupRoom() {
    if (m_roomEntry) m_roomEntry->QuitMyHangupRoom();
}

void SearchTitleViewController::makeRightViewVisible() {
    if (m_roomEntry) m_roomEntry->makeRightViewVisible();
}

void SearchTitleViewController::makeRightViewUnVisible() {
    if (m_roomEntry) m_roomEntry->makeRightViewUnVisible();
}

// The table ----------------------------------------------------------------------------------

int SearchTitleViewController::tableViewNumberOfRowsInSection(TableView&, int) {
    if (m_type == 0) return static_cast<int>((m_havesearchedArray.size() + 1) / 2);
    return static_cast<int>((m_filteredArray.size() + kPerRow - 1) / kPerRow);
}

double SearchTitleViewController::tableViewHeightForRowAtIndexPath(TableView&, const IndexPath&) {
    return m_type == 0 ? kHistoryRowHeight : kResultRowHeight;
}

double SearchTitleViewController::tableViewHeightForHeaderInSection(TableView&, int) { return m_type == 0 ? kToolViewHeight : 0; }

std::shared_ptr<View> SearchTitleViewController::tableViewViewForHeaderInSection(TableView&, int) {
    return m_type == 0 ? m_toolView : nullptr;
}

void SearchTitleViewController::tableViewDidSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRowAtIndexPathAnimated(indexPath, true);
}

std::shared_ptr<TableViewCell> SearchTitleViewController::tableViewCellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
    return m_type == 0 ? historyCell(tableView, indexPath.row) : resultCell(tableView, indexPath.row);
}

std::shared_ptr<TableViewCell> SearchTitleViewController::historyCell(TableView& tableView, int row) {
    auto cell = std::dynamic_pointer_cast<HistoryCell>(tableView.dequeueReusableCellWithIdentifier(kHistoryCellId));
    if (!cell) {
        cell = std::make_shared<HistoryCell>();
        auto content = cell->contentView();
        const double half = screenWidth() / 2;
        std::weak_ptr<ViewController> weak = weak_from_this();
        for (int side = 0; side < 2; ++side) {
            auto label = Label::make({side == 0 ? 10.0 : 200.0, 0, half - 20, kHistoryRowHeight});
            label->setFont(Font::systemFontOfSize(15));
            content->addSubview(label);
            cell->labels[side] = label;
            auto button = Button::make({side * half, 0, half, kHistoryRowHeight});
            button->addAction(
                [weak, side](const std::shared_ptr<Control>& sender) {
                    auto me = std::static_pointer_cast<SearchTitleViewController>(weak.lock());
                    auto b = std::dynamic_pointer_cast<Button>(sender);
                    if (!me || !b) return;
                    if (side == 0) me->leftRoomIdDidSelsect(b);
                    else me->rightRoomIdDidSelect(b);
                },
                ControlEvent::TouchUpInside);
            content->addSubview(button);
            cell->buttons[side] = button;
        }
        auto divider = ImageView::initWithImage(Image::imageNamed(kDivider));
        divider->setFrame({0, kHistoryRowHeight - 2, screenWidth(), 2});
        content->addSubview(divider);
    }
    for (int side = 0; side < 2; ++side) {
        const size_t index = static_cast<size_t>(row) * 2 + static_cast<size_t>(side);
        const bool present = index < m_havesearchedArray.size();
        cell->labels[side]->setText(present ? m_havesearchedArray[index] : std::string());
        // The button's tag is the index of its word.
        cell->buttons[side]->setTag(static_cast<int>(index));
        cell->buttons[side]->setHidden(!present);
    }
    return cell;
}

std::shared_ptr<TableViewCell> SearchTitleViewController::resultCell(TableView& tableView, int row) {
    auto cell = std::dynamic_pointer_cast<ResultCell>(tableView.dequeueReusableCellWithIdentifier(kResultCellId));
    if (!cell) {
        cell = std::make_shared<ResultCell>();
        auto content = cell->contentView();
        for (int i = 0; i < kPerRow; ++i) {
            cell->tiles[i] = BriskoCellView::initWithFrame({kTileX[i], 0, kTileWidth, kTileHeight});
            content->addSubview(cell->tiles[i]);
        }
        auto divider = ImageView::initWithImage(Image::imageNamed(kDivider));
        divider->setFrame({0, kDividerY, screenWidth(), 2});
        content->addSubview(divider);
    }
    auto self = std::static_pointer_cast<SearchTitleViewController>(shared_from_this());
    for (int i = 0; i < kPerRow; ++i) {
        const size_t index = static_cast<size_t>(row) * kPerRow + static_cast<size_t>(i);
        const bool present = index < m_filteredArray.size();
        cell->tiles[i]->setHidden(!present);
        if (!present) continue;
        cell->tiles[i]->setDelegate(self);
        cell->tiles[i]->setBrisko(Brisko::itemWithRoom(m_filteredArray[index]));
    }
    return cell;
}
