/*
 * Shows users in a table, narrows them by a prefix search and reports the one that is picked. The
 * full list stays untouched in one vector while a second holds the rows on show; a search refills
 * the second from the first and reloads the table, which reads its rows only from there. The view
 * is its own data source, table delegate and text field delegate. Leaving by the back button or by
 * a pick posts the close state first and then runs the callbacks.
 */
#include "debate/views/BriskoUsersListView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextMetrics.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "shell/ShellNotifications.h"
#include "shell/common/ColorHex.h"

#include <algorithm>

using namespace platform::ui;

namespace {

// Folds ASCII letters only. Other bytes pass unchanged, so the parts of a UTF-8 name outside ASCII
// have to match byte for byte.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// An empty prefix matches every text. With "ab", both "ABc" and "abc" match, while "a" fails on
// length.
bool startsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    // std::equal reads as many characters from text as prefix has, so without this check a longer
    // prefix would run past the end of text.
    if (prefix.size() > text.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) { return lower(a) == lower(b); });
}

}  // namespace

// ---- Row -------------------------------------------------------------------------------------

std::shared_ptr<BriskoUserListCell> BriskoUserListCell::initWithStyleReuseIdentifier(
    TableViewCellStyle style, const std::string& reuseIdentifier) {
    auto cell = std::make_shared<BriskoUserListCell>(style, reuseIdentifier);
    cell->build();
    return cell;
}

BriskoUserListCell::BriskoUserListCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void BriskoUserListCell::build() {
    setSelectionStyle(TableViewCellSelectionStyle::None);
    // The background picture is 60 high from system version 7 on and 44 before; the row height
    // itself is set by the table, not here.
    const double height = Device::currentDevice().systemVersionNumber() >= 7 ? 60 : 44;
    auto background = ImageView::make({0, 0, 320, height});
    background->setImage(Image::imageNamed("main_cell_bg@2x"));
    setBackgroundView(background);
    m_avatar = WebImageView::make({20, 6, 42, 42});
    m_avatar->setCornerRadius(3);
    m_avatar->setImage(Image::imageNamed("boy.bmp"));
    contentView()->addSubview(m_avatar);
    m_nameLabel = Label::make();
    m_nameLabel->setTextColor(Color::whiteColor());
    m_nameLabel->setBackgroundColor(Color::clearColor());
    contentView()->addSubview(m_nameLabel);
    m_idLabel = Label::make();
    m_idLabel->setTextColor(hexChangeFloat("a59219"));
    m_idLabel->setBackgroundColor(Color::clearColor());
    contentView()->addSubview(m_idLabel);
}

void BriskoUserListCell::setU(const BriskoChatsUser& user) {
    // m_hasUser lets the first record through even when its fields equal those of the default
    // m_user; without it such a row would never get its "ID:" text. Only these three fields are
    // compared, so a change in any other field of the record does not refresh the row.
    if (m_hasUser && m_user.userIdx == user.userIdx && m_user.userName == user.userName &&
        m_user.avatarUrl == user.avatarUrl)
        return;
    m_user = user;
    m_hasUser = true;
    const Font nameFont = Font::systemFontOfSize(14);
    m_nameLabel->setFont(nameFont);
    m_nameLabel->setText(user.userName);
    const Size name = TextMetrics::sizeWithFontConstrainedToSizeLineBreakMode(user.userName, nameFont, {300, 25},
                                                                              LineBreakMode::WordWrapping);
    // The frame is cut to the measured text, at most 300 by 25, and is set again for each new user
    // because cells are reused with names of other lengths.
    m_nameLabel->setFrame({70, 10, name.width, name.height});
    auto placeholder = Image::imageNamed("boy.bmp");
    if (user.avatarUrl.empty()) {
        // A reused cell may still be loading the picture of its former user. Without the cancel
        // that picture could arrive later and replace the placeholder.
        m_avatar->cancelCurrentImageLoad();
        m_avatar->setImage(placeholder);
    } else {
        m_avatar->setImageWithURLPlaceholderImage(user.avatarUrl, placeholder);
    }
    const Font idFont = Font::systemFontOfSize(12);
    const std::string idText = "ID:" + user.userIdx;
    m_idLabel->setFont(idFont);
    m_idLabel->setText(idText);
    const Size id =
        TextMetrics::sizeWithFontConstrainedToSizeLineBreakMode(idText, idFont, {300, 20}, LineBreakMode::WordWrapping);
    m_idLabel->setFrame({70, 30, id.width, id.height});
}

// ---- List ------------------------------------------------------------------------------------

std::shared_ptr<BriskoUsersListView> BriskoUsersListView::initWithUsersArrayComplete(std::vector<BriskoChatsUser> users,
                                                                                     std::function<void()> back) {
    const double height = Screen::mainScreen().bounds().height();
    // x 320 is the right edge of a 320 point wide screen, so the list starts out of sight.
    auto list = std::make_shared<BriskoUsersListView>(Rect{320, 0, kWidth, height});
    list->m_totalArr = std::move(users);
    list->m_back = std::move(back);
    // The rows start as a copy of the whole list, so everything shows before the first search.
    list->m_userArr = list->m_totalArr;
    // The order matters: biuldTableView places the table below m_searchView, which biuldUI
    // creates. Both need the shared_ptr to exist already, as they take weak or shared pointers to
    // the view, so this work can't move into the constructor.
    list->biuldUI();
    list->biuldTableView();
    postState("open");
    return list;
}

// Static and posted with an empty sender, so a receiver learns the state from the dictionary but
// not which list sent it.
void BriskoUsersListView::postState(const char* state) {
    platform::NotificationCenter::defaultCenter().post(notification::kRightViewState, std::any(),
                                                       platform::Value::dictionary({{"state", std::string(state)}}));
}

void BriskoUsersListView::biuldUI() {
    const double width = frame().size.width;
    const double height = frame().size.height;
    auto background = ImageView::make({0, 0, width, height});
    background->setImage(Image::imageNamed("main_bg@2x"));
    addSubview(background);

    // Leaves 20 points for the status bar when it is visible. The header is 44 high, so the search
    // bar then starts at 64, or at 44 when the status bar is hidden.
    const double top = Application::sharedApplication().isStatusBarHidden() ? 0 : 20;
    buildHeader(width, top);
    buildSearchBar(width, top + 44);
}

// The bar with the title and the back button, under the status bar.
void BriskoUsersListView::buildHeader(double width, double top) {
    auto header = View::make({0, top, width, 44});
    // The picture starts 20 points above the header and is 64 high, so it also fills the area
    // behind the status bar.
    auto bar = ImageView::make({0, -20, width, 64});
    bar->setImage(Image::imageNamed("RoomNavBar"));
    header->addSubview(bar);
    auto titleBg = ImageView::make({44, 7, width - 50, 30});
    titleBg->setImage(Image::imageNamed("main_cell_bg@2x"));
    titleBg->setCornerRadius(4);
    auto title = Label::make({0, 0, width - 50, 30});
    title->setText("请选择你想要@的杠友");
    title->setTextColor(Color::whiteColor());
    title->setBackgroundColor(Color::clearColor());
    title->setFont(Font::systemFontOfSize(14));
    title->setTextAlignment(TextAlignment::Center);
    titleBg->addSubview(title);
    header->addSubview(titleBg);
    m_backButton = Button::make({0, 0, 44, 44});
    m_backButton->setImageForState(Image::imageNamed("Room_Back@2x"), ControlStates::Normal);
    // The button belongs to this view, so its action holds the view weakly; a strong pointer would
    // keep both alive in a cycle.
    std::weak_ptr<View> weak = weak_from_this();
    m_backButton->addAction(
        [weak](const std::shared_ptr<Control>&) {
            if (auto self = std::static_pointer_cast<BriskoUsersListView>(weak.lock())) self->btnclick();
        },
        ControlEvent::TouchUpInside);
    m_backButton->beWayBack();  // Escape closes the list, from the moment it starts sliding in
    header->addSubview(m_backButton);
    addSubview(header);
}

// The search field and its button.
void BriskoUsersListView::buildSearchBar(double width, double top) {
    std::weak_ptr<View> weak = weak_from_this();
    m_searchView = View::make({0, top, width, 44});
    auto searchBg = ImageView::make({0, 0, width, 44});
    searchBg->setImage(Image::imageNamed("search_bg@2x"));
    m_searchView->addSubview(searchBg);
    // With the width of 250 the box is 190 wide and ends at 195. The search button then runs from
    // 200 to 245, which leaves 5 points on each side of it.
    const double boxWidth = width - 60;
    auto box = ImageView::make({5, 7, boxWidth, 30});
    box->setImage(Image::imageNamed("search_kuang"));
    m_searchView->addSubview(box);
    auto magnifier = ImageView::make({5, 7, 30, 30});
    magnifier->setImage(Image::imageNamed("nav_search@2x"));
    m_searchView->addSubview(magnifier);
    const double lower = Device::currentDevice().systemVersionNumber() < 7 ? 3 : 0;
    // The field begins after the magnifier and ends with the box: 35 plus a width of 5 + 190 - 35
    // = 160 gives 195. Systems before version 7 get it 3 points lower.
    m_searchField = TextField::make({35, 7 + lower, 5 + boxWidth - 35, 30});
    m_searchField->setPlaceholder("搜索");
    m_searchField->setDelegate(std::dynamic_pointer_cast<BriskoUsersListView>(shared_from_this()));
    m_searchView->addSubview(m_searchField);
    m_searchButton = Button::make({5 + boxWidth + 5, 7, 45, 30});
    m_searchButton->setBackgroundImageForState(Image::imageNamed("main_edit_btn"), ControlStates::Normal);
    m_searchButton->setTitleForState("查找", ControlStates::Normal);
    m_searchButton->addAction(
        [weak](const std::shared_ptr<Control>&) {
            if (auto self = std::static_pointer_cast<BriskoUsersListView>(weak.lock())) self->searchUser();
        },
        ControlEvent::TouchUpInside);
    m_searchView->addSubview(m_searchButton);
    addSubview(m_searchView);
}

void BriskoUsersListView::biuldTableView() {
    // The table takes what is left below the search bar. With the status bar visible y is 20 + 44
    // + 44 = 108, so a screen 568 high leaves 460 points.
    const double y = m_searchView->frame().maxY();
    m_tableView = TableView::make({0, y, frame().size.width, frame().size.height - y}, TableViewStyle::Plain);
    m_tableView->setBackgroundColor(Color::clearColor());
    m_tableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    m_tableView->setRowHeight(50);
    auto self = std::dynamic_pointer_cast<BriskoUsersListView>(shared_from_this());
    m_tableView->setDataSource(self);
    m_tableView->setDelegate(self);
    addSubview(m_tableView);
}

// An empty text matches every user through either test, so searching with an empty field brings
// the whole list back.
bool BriskoUsersListView::matches(const BriskoChatsUser& user, const std::string& text) {
    return startsWithIgnoringCase(user.userIdx, text) || startsWithIgnoringCase(user.userName, text);
}

// Reached from the search button and from the return key, so both act alike.
void BriskoUsersListView::searchUser() {
    m_searchField->resignFirstResponder();
    m_userArr.clear();
    const std::string text = m_searchField->text();
    // Each search filters the full list, not the rows left by the last one, so a shorter or
    // different text can bring users back. The order of the full list is kept, and no match leaves
    // an empty table.
    for (const auto& user : m_totalArr)
        if (matches(user, text)) m_userArr.push_back(user);
    // The table takes its row count and cells from m_userArr, so it must be reloaded once the
    // vector has been refilled.
    m_tableView->reloadData();
}

bool BriskoUsersListView::textFieldShouldReturn(TextField& /*field*/) {
    searchUser();
    return true;
}

void BriskoUsersListView::btnclick() {
    // m_back may release the last outside reference to this view; the local pointer keeps it alive
    // until the method returns.
    auto keep = shared_from_this();
    postState("close");
    if (m_back) m_back();
}

int BriskoUsersListView::tableViewNumberOfRowsInSection(TableView& /*tableView*/, int /*section*/) {
    return static_cast<int>(m_userArr.size());
}

std::shared_ptr<TableViewCell> BriskoUsersListView::tableViewCellForRowAtIndexPath(TableView& tableView,
                                                                                   const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<BriskoUserListCell>(tableView.dequeueReusableCellWithIdentifier("Cell"));
    // Nothing to reuse yet, so a new cell is made under the same identifier that the line above
    // asks for; the two must agree or no cell would ever be reused.
    if (!cell) cell = BriskoUserListCell::initWithStyleReuseIdentifier(TableViewCellStyle::Default, "Cell");
    // A row outside the current vector still gets a cell, since the table needs one, but the cell
    // is not filled with a user.
    if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < m_userArr.size())
        cell->setU(m_userArr[static_cast<size_t>(indexPath.row)]);
    return cell;
}

void BriskoUsersListView::tableViewDidSelectRowAtIndexPath(TableView& /*tableView*/, const IndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= m_userArr.size()) return;
    auto keep = shared_from_this();
    // Copied by value, because m_back runs before m_selectUser and a reference into m_userArr
    // would dangle if the rows were refilled in between.
    const BriskoChatsUser user = m_userArr[static_cast<size_t>(indexPath.row)];
    postState("close");
    // The owner hears of the closing before it hears of the pick, so m_selectUser runs when m_back
    // has already done its work. Either callback may be unset.
    if (m_back) m_back();
    if (m_selectUser) m_selectUser(user);
}
