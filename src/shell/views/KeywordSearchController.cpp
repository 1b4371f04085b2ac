/*
 * Runs a search screen whose single table shows either the user's earlier search words or the
 * results, as m_type says: 0 for the words, 1 for the results. A search passes the network, length
 * and blank checks, is stored in the history and goes to startSearch. Its reply comes back through
 * searchFailed or searchFinished, which take down the progress view; after a success
 * m_filteredArray is filled anew and showResults redraws the table. Emptying the field returns to
 * the history. Room entry is left to m_roomEntry, which is enabled only once the screen has
 * appeared.
 */
#include "shell/views/KeywordSearchController.h"

#include "core/models/Room.h"
#include "core/session/FileHelperAPI.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellTexts.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/room/RoomEntry.h"

#include <cstdlib>

using namespace platform::ui;

namespace {

// Blanks and line ends: the space separators (the full-width U+3000 among them), tab, and the
// line and paragraph separators.
bool blankCharacter(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// True for an empty text as well. nextCodePoint moves pos forward; a place where it yields no
// character counts as not blank, so such text is not refused here.
bool blank(const std::string& text) {
    for (size_t pos = 0; pos < text.size();) {
        const auto c = platform::nextCodePoint(text, pos);
        if (!c || !blankCharacter(*c)) return false;
    }
    return true;
}

// The static cast relies on the callers passing only weak pointers made from a
// KeywordSearchController. The result is null once the screen is gone.
std::shared_ptr<KeywordSearchController> lockSearch(const std::weak_ptr<ViewController>& weak) {
    return std::static_pointer_cast<KeywordSearchController>(weak.lock());
}

}  // namespace

// A row of the history: two words, each half of the row a button.
class KeywordSearchController::HistoryCell : public TableViewCell {
public:
    // The arrays are filled by historyCell when it first builds a cell; index 0 is the left half
    // and 1 the right.
    explicit HistoryCell(const char* id) : TableViewCell(TableViewCellStyle::Default, id) {}
    std::shared_ptr<Label> labels[2];
    std::shared_ptr<Button> buttons[2];
};

KeywordSearchController::KeywordSearchController(Setup setup) : m_setup(setup) {}

// The observers are registered under this raw pointer, so they must be removed before the object
// goes. The database exists only if viewDidLoad has run.
KeywordSearchController::~KeywordSearchController() {
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    if (m_database) m_database->close();
}

double KeywordSearchController::screenWidth() { return Screen::mainScreen().bounds().size.width; }

// The stored id is text and is read as a decimal number, "1234" giving 1234. A missing id or one
// that does not start with a number gives 0, and the history is then kept under user 0.
int64_t KeywordSearchController::currentUid() {
    const auto id = UserStatus::getGlobalUserStatus()->userid();
    return id ? std::strtoll(id->c_str(), nullptr, 10) : 0;
}

// False until viewDidLoad has created the entry object, and again after backAction.
bool KeywordSearchController::canEnterRoom() const { return m_roomEntry && m_roomEntry->canEnterRoom(); }

bool KeywordSearchController::storeOpen() const { return m_database && m_database->isOpen(); }

// The table is the screen's root view, so viewDidLoad can rely on m_table, and the search bar set
// as its header scrolls with the rows.
void KeywordSearchController::loadView() {
    m_table = TableView::make(Screen::mainScreen().bounds());
    setView(m_table);
}

// The order matters: the database is opened and the history header is built before
// readFromDataBase, which reads the words and reloads the table.
void KeywordSearchController::viewDidLoad() {
    ViewController::viewDidLoad();
    m_roomEntry = RoomEntry::make(shared_from_this(), RoomEntry::roomSearchOptions());
    // Entering stays off until viewDidAppear, so no room is opened while the screen is still
    // coming in.
    m_roomEntry->setCanEnterRoom(false);
    custom::customTitle(*this, m_setup.title);
    std::weak_ptr<ViewController> weak = weak_from_this();
    navigationItem().setLeftBarButtonItem(
        custom::leftBarItemSyleButtonWithTitleTargetAction(*this, "", nullptr, [weak](const std::shared_ptr<Control>&) {
            if (auto me = lockSearch(weak)) me->backAction();
        }));

    buildSearchBar();
    auto self = std::static_pointer_cast<KeywordSearchController>(shared_from_this());
    m_filteredArray.clear();
    m_type = 0;
    m_database = std::make_unique<PDataBase>();
    m_database->open();
    m_table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    m_table->setBackgroundColor(custom::setViewControlBackGroundColor(*this));
    m_table->setDataSource(self);
    m_table->setDelegate(self);
    buildHistoryTools();
    readFromDataBase();
}

// The search bar, as the table's header.
void KeywordSearchController::buildSearchBar() {
    // shared_from_this needs an owning shared_ptr, so this can run from viewDidLoad but not from
    // the constructor.
    auto self = std::static_pointer_cast<KeywordSearchController>(shared_from_this());
    const Color fieldColor = FileHelperAPI::colorWithHexString1(kFieldColor);
    m_searchBar = SearchBar::make({0, 0, screenWidth(), 44});
    auto field = m_searchBar->textField();
    field->setAutocorrection(false);
    field->setAutocapitalization(0);
    field->setKeyboardType(KeyboardType::Default);
    m_searchBar->setDelegate(self);
    if (m_setup.tintSearchBar) m_searchBar->setBackgroundColor(fieldColor);
    auto backing = ImageView::make(m_searchBar->bounds());
    backing->setBackgroundColor(fieldColor);
    // Index 0 puts the coloured backing behind the bar's other subviews, so the text field stays
    // visible and usable.
    m_searchBar->insertSubviewAtIndex(backing, 0);
    m_searchBar->setPlaceholder(m_setup.placeholder);
    m_table->setTableHeaderView(m_searchBar);
}

// The search history's title and its delete button.
void KeywordSearchController::buildHistoryTools() {
    // The button's action holds the screen weakly, because the screen owns m_toolView and through
    // it the button.
    std::weak_ptr<ViewController> weak = weak_from_this();
    m_toolView = View::make({0, 0, screenWidth(), kToolViewHeight});
    auto label = Label::make({10, 0, 200, kToolViewHeight});
    label->setText(kHistoryTitle);
    label->setFont(Font::fontWithNameSize("Helvetica-Bold", 12));
    label->setTextColor(FileHelperAPI::colorWithHexString1("#7d899f"));
    m_toolView->addSubview(label);
    // A square as wide as the header is high, set against the right edge.
    auto remove = Button::make({screenWidth() - kToolViewHeight, 0, kToolViewHeight, kToolViewHeight});
    remove->setImageForState(Image::imageNamed("delete.png"), ControlStates::Normal);
    remove->addAction(
        [weak](const std::shared_ptr<Control>&) {
            if (auto me = lockSearch(weak)) me->deleteSearchHistory();
        },
        ControlEvent::TouchUpInside);
    m_toolView->addSubview(remove);
}

// Runs each time the screen comes into view. Each observer is removed before it is added, since
// otherwise a second appearance would register it twice and every notification would be handled
// twice.
void KeywordSearchController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    auto& center = platform::NotificationCenter::defaultCenter();
    std::weak_ptr<ViewController> weak = weak_from_this();
    center.removeObserversOf(this, notification::kShowOnline);
    center.addObserver(notification::kShowOnline, this, [weak](const platform::Notification&) {
        if (auto me = lockSearch(weak)) me->makeRightViewVisible();
    });
    center.removeObserversOf(this, notification::kHiddenOnline);
    center.addObserver(notification::kHiddenOnline, this, [weak](const platform::Notification&) {
        if (auto me = lockSearch(weak)) me->makeRightViewUnVisible();
    });
    center.removeObserversOf(this, notification::kAgreeProvisionToPushAnthor);
}

void KeywordSearchController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (m_roomEntry) m_roomEntry->setCanEnterRoom(true);
}

// Entry is switched off before the screen leaves, so a tap or a late reply during the transition
// finds canEnterRoom() false.
void KeywordSearchController::backAction() {
    if (m_roomEntry) m_roomEntry->setCanEnterRoom(false);
    custom::backAction(*this);
}

// The field ----------------------------------------------------------------------------------

void KeywordSearchController::searchBarTextDidBeginEditing(SearchBar& bar) {
    if (bar.text().empty()) bar.setPlaceholder(m_setup.placeholder);
}

// While text remains, only the prompt is cleared and the rows stay as they are. An emptied field
// drops the results and reads the history again, which also brings in words stored since the last
// read.
void KeywordSearchController::searchBarTextDidChange(SearchBar& bar, const std::string& text) {
    platform::log("textDidChange");
    bar.setPrompt("");
    if (!text.empty()) return;
    bar.setPlaceholder(m_setup.placeholder);
    m_type = 0;
    m_havesearchedArray.clear();
    m_filteredArray.clear();
    readFromDataBase();
}

// The checks run in order and the first that fails ends the search. Without a network the keyboard
// stays up, as the field gives up focus only after that check.
void KeywordSearchController::searchBarSearchButtonClicked(SearchBar& bar) {
    if (!custom::connectedToNetWork(*this)) {
        custom::showMsgBox(*this);
        return;
    }
    bar.resignFirstResponder();
    const std::string text = bar.text();
    // The length is counted in UTF-16 units: a common Chinese character counts as 1, an emoji
    // beyond U+FFFF as 2.
    if (platform::utf16Length(text) < static_cast<size_t>(m_setup.minimumLength)) {
        Toast::showText(m_setup.tooShort);
        return;
    }
    // Needed besides the length check, as three spaces would satisfy a minimum of two.
    if (blank(text)) {
        Toast::showText(kBlank);
        return;
    }
    // Stored before the search starts, so the word enters the history even if the search fails or
    // finds nothing.
    if (m_database) storeWord(*m_database, currentUid(), text);

    // A search started while another is running reuses the progress view already shown; a second
    // one would outlast the single removal in endSearching.
    if (!m_searching) custom::addProgressingViewWithMessage(*this, kSearching);
    m_searching = true;
    startSearch(text);
}

// The flag makes repeated calls harmless: only the first after a search began removes the progress
// view.
void KeywordSearchController::endSearching() {
    if (!m_searching) return;
    m_searching = false;
    custom::removeProgressingView(*this);
}

// The replies --------------------------------------------------------------------------------

void KeywordSearchController::searchFailed(const char* what, const std::optional<std::string>& error) {
    Toast::showText(texts::kLoadFailed);
    platform::logf("{} failed: {}", what, error.value_or(""));
    endSearching();
}

// Returns whether results may be added. On an error the table goes back to the words still held in
// m_havesearchedArray, without a new read from the database, and the toast text is preferred to
// the error text. On success both arrays are emptied so that old rows do not mix with new ones;
// the table is not reloaded until showResults.
bool KeywordSearchController::searchFinished(const std::optional<std::string>& error,
                                             const std::optional<std::string>& toast) {
    endSearching();
    if (error) {
        platform::logf("resut is------{}", *error);
        m_type = 0;
        Toast::showText(toast.value_or(*error), kErrorToastSeconds);
        m_table->reloadData();
        return false;
    }
    m_type = 1;
    m_filteredArray.clear();
    m_havesearchedArray.clear();
    return true;
}

void KeywordSearchController::showResults() { m_table->reloadData(); }

// The history --------------------------------------------------------------------------------

void KeywordSearchController::readFromDataBase() {
    // The mode is set before the reload, because the row count, heights, header and cells all
    // depend on it. Without a database the history is empty.
    m_type = 0;
    m_havesearchedArray =
        m_database ? storedWords(*m_database, currentUid(), kHistoryCount) : std::vector<std::string>{};
    if (m_table) m_table->reloadData();
}

// Deletes the current user's words from the database and from memory; clearing only one would
// leave the words on screen or bring them back at the next read.
void KeywordSearchController::deleteSearchHistory() {
    if (m_database) deleteStoredWords(*m_database, currentUid());
    m_havesearchedArray.clear();
    m_table->reloadData();
}

void KeywordSearchController::leftRoomIdDidSelsect(const std::shared_ptr<Button>& sender) { selectWord(sender); }

void KeywordSearchController::rightRoomIdDidSelect(const std::shared_ptr<Button>& sender) { selectWord(sender); }

// Puts the word into the field and gives it focus, without starting a search, so the user can
// still edit it. The range check covers a tag that no longer matches a word after the history has
// changed.
void KeywordSearchController::selectWord(const std::shared_ptr<Button>& sender) {
    if (m_type == 1 || !sender) return;
    const int index = sender->tag();
    if (index < 0 || static_cast<size_t>(index) >= m_havesearchedArray.size()) return;
    m_searchBar->setText(m_havesearchedArray[static_cast<size_t>(index)]);
    m_searchBar->becomeFirstResponder();
}

// Entering -----------------------------------------------------------------------------------

void KeywordSearchController::QuitMyHangupRoom() {
    if (m_roomEntry) m_roomEntry->QuitMyHangupRoom();
}

// Run by the kShowOnline observer, as its counterpart below is by kHiddenOnline; both do nothing
// before the entry object exists.
void KeywordSearchController::makeRightViewVisible() {
    if (m_roomEntry) m_roomEntry->makeRightViewVisible();
}

void KeywordSearchController::makeRightViewUnVisible() {
    if (m_roomEntry) m_roomEntry->makeRightViewUnVisible();
}

// The table ----------------------------------------------------------------------------------

int KeywordSearchController::tableViewNumberOfRowsInSection(TableView&, int) {
    // Two words share a row, rounded up: five words give (5 + 1) / 2 = 3 rows.
    if (m_type == 0) return static_cast<int>((m_havesearchedArray.size() + 1) / 2);
    const size_t perRow = static_cast<size_t>(m_setup.perRow);
    // The same rounding for results: seven with three per row give (7 + 2) / 3 = 3 rows. perRow
    // must be above 0, as it is the divisor.
    return static_cast<int>((m_filteredArray.size() + perRow - 1) / perRow);
}

double KeywordSearchController::tableViewHeightForRowAtIndexPath(TableView&, const IndexPath&) {
    return m_type == 0 ? kHistoryRowHeight : m_setup.resultRowHeight;
}

// Has to agree with tableViewViewForHeaderInSection: the history shows its title bar, while
// results have height 0 and no view.
double KeywordSearchController::tableViewHeightForHeaderInSection(TableView&, int) {
    return m_type == 0 ? kToolViewHeight : 0;
}

std::shared_ptr<View> KeywordSearchController::tableViewViewForHeaderInSection(TableView&, int) {
    return m_type == 0 ? m_toolView : nullptr;
}

// Only clears the highlight; a history word is chosen through the buttons inside the row.
void KeywordSearchController::tableViewDidSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRowAtIndexPathAnimated(indexPath, true);
}

std::shared_ptr<TableViewCell> KeywordSearchController::tableViewCellForRowAtIndexPath(TableView& tableView,
                                                                                       const IndexPath& indexPath) {
    return m_type == 0 ? historyCell(tableView, indexPath.row) : resultCell(tableView, indexPath.row);
}

// The subviews are made once per cell, while texts, tags and visibility are set on every call,
// because a reused cell still carries those of another row.
std::shared_ptr<TableViewCell> KeywordSearchController::historyCell(TableView& tableView, int row) {
    auto cell =
        std::dynamic_pointer_cast<HistoryCell>(tableView.dequeueReusableCellWithIdentifier(m_setup.historyCellId));
    if (!cell) {
        cell = std::make_shared<HistoryCell>(m_setup.historyCellId);
        auto content = cell->contentView();
        const double half = screenWidth() / 2;
        std::weak_ptr<ViewController> weak = weak_from_this();
        for (int side = 0; side < 2; ++side) {
            auto label = Label::make({side == 0 ? 10.0 : 200.0, 0, half - 20, kHistoryRowHeight});
            label->setFont(Font::systemFontOfSize(15));
            content->addSubview(label);
            cell->labels[side] = label;
            // Each button covers half the width: on a screen 320 wide they start at 0 and 160. It
            // is added after the label, so it lies on top and receives the tap.
            auto button = Button::make({side * half, 0, half, kHistoryRowHeight});
            button->addAction(
                [weak, side](const std::shared_ptr<Control>& sender) {
                    auto me = lockSearch(weak);
                    auto b = std::dynamic_pointer_cast<Button>(sender);
                    if (!me || !b) return;
                    if (side == 0)
                        me->leftRoomIdDidSelsect(b);
                    else
                        me->rightRoomIdDidSelect(b);
                },
                ControlEvent::TouchUpInside);
            content->addSubview(button);
            cell->buttons[side] = button;
        }
        auto divider = ImageView::initWithImage(Image::imageNamed(kDivider));
        // Takes the last two points of the row's height, across the whole screen.
        divider->setFrame({0, kHistoryRowHeight - 2, screenWidth(), 2});
        content->addSubview(divider);
    }
    for (int side = 0; side < 2; ++side) {
        // Words run left to right, then down: row 2, side 1 is index 5.
        const size_t index = static_cast<size_t>(row) * 2 + static_cast<size_t>(side);
        const bool present = index < m_havesearchedArray.size();
        cell->labels[side]->setText(present ? m_havesearchedArray[index] : std::string());
        // The button's tag is the index of its word.
        cell->buttons[side]->setTag(static_cast<int>(index));
        // With five words, index 5 does not exist, so the right half of row 2 gets an empty text
        // and no button. Setting the flag both ways also brings back a button hidden in an earlier
        // use of the cell.
        cell->buttons[side]->setHidden(!present);
    }
    return cell;
}
