/*
 * Shows the stored messages of one type, lets the user delete them, and passes the room of a
 * tapped invitation to the delegate. viewDidLoad() opens the store, marks the type's messages as
 * read and loads up to kLimit of them into m_messageArray, which the table callbacks then index by
 * row. The store is closed when the screen disappears and reopened when it returns, while the
 * array stays in memory. Row height and cell layout both rest on textHeight(), so they must change
 * together.
 */
#include "hall/DetailedCommunityView.h"

#include "core/models/Room.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "platform/foundation/Log.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextMetrics.h"
#include "platform/ui/views/Image.h"
#include "protocol/ProtocolTexts.h"
#include "shell/AppDelegate.h"
#include "shell/IRootViewController.h"
#include "shell/ShellTexts.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/room/RoomEntry.h"
#include "shell/tabbar/SSCustomTabBarItemView.h"
#include "shell/tabbar/SSCustomTabBarView.h"

#include <algorithm>

using namespace platform::ui;
using platform::Value;

namespace {

constexpr const char* kCellIdentifier = "DetailedCommunityCell";
constexpr const char* kPlaceholder = "ic_message_default.png";
// Height limit given to the text measurement; width is the dimension that makes the text wrap.
constexpr double kMaxTextHeight = 1000;

// Font size, width and line break mode must match those of the content label in
// tableViewCellForRowAtIndexPath(); otherwise the text would be cut off or leave a gap above the
// time.
double textHeight(const std::string& content) {
    return TextMetrics::sizeWithFontConstrainedToSizeLineBreakMode(content, Font::systemFontOfSize(13),
                                                                   {DetailedCommunityView::kTextWidth, kMaxTextHeight},
                                                                   LineBreakMode::CharWrapping)
        .height;
}

}  // namespace

DetailedCommunityView::DetailedCommunityView() = default;
DetailedCommunityView::~DetailedCommunityView() = default;

// The type is set before the view loads, because viewDidLoad() uses it for the title and the
// query.
std::shared_ptr<DetailedCommunityView> DetailedCommunityView::make(int32_t type) {
    auto screen = std::make_shared<DetailedCommunityView>();
    screen->m_nType = type;
    return screen;
}

// Unlike CommunityCell::titleOfType(), a type not named here gets the activity title and not "".
// Type 0 therefore reads "活动中心" in the overview and "活动消息" here.
std::string DetailedCommunityView::titleOfType(int type) {
    if (type == 2) return texts::kSystemMessage;
    if (type == kInvitationType) return texts::kInvitations;
    return "活动消息";
}

// The 30 points are 5 above the text, 10 between text and time, 10 for the time and 5 below. A
// text 100 high needs 130; a short one gets kMinimumRowHeight.
double DetailedCommunityView::rowHeightForContent(const std::string& content) {
    return std::max(kMinimumRowHeight, textHeight(content) + 30);
}

// 0 stands for no user id, the same fallback as in CommunityNews::readShowMessages(), so both
// screens query the same rows.
int64_t DetailedCommunityView::uid() const {
    auto id = UserStatus::getGlobalUserStatus()->userid();
    return id ? Value(*id).longLongValue() : 0;
}

// Also false before viewDidLoad() has created the store.
bool DetailedCommunityView::storeOpen() const { return m_database && m_database->isOpen(); }

void DetailedCommunityView::loadView() {
    ViewController::loadView();
    m_table = TableView::make(view()->bounds());
    view()->addSubview(m_table);
}

void DetailedCommunityView::viewDidLoad() {
    ViewController::viewDidLoad();
    const Color background = custom::setViewControlBackGroundColor(*this);
    view()->setBackgroundColor(background);
    m_table->setBackgroundColor(background);
    auto self = std::dynamic_pointer_cast<DetailedCommunityView>(shared_from_this());
    m_table->setDataSource(self);
    m_table->setDelegate(self);
    custom::customTitle(*this, titleOfType(m_nType));

    // The offline-message tab's new-message mark.
    auto app = AppDelegate::shared();
    // The root screen, the bar, the item and its image can each be absent; then the mark is left
    // alone.
    if (auto root = app ? app->rootViewController() : nullptr) {
        if (auto bar = root->tabBarView()) {
            if (auto item = bar->itemAtIndex(IRootViewController::kOffMsgTab); item && item->messageImageView())
                item->messageImageView()->setHidden(true);
        }
    }

    // The order matters: loadMessages() uses m_database without a null test, and
    // setBarButtonItems() at the end enables the edit button by whether messages were loaded.
    m_database = std::make_unique<PDataBase>();
    m_database->open();
    loadMessages();

    // The screen owns its navigation item and so this button's action; a strong pointer in it
    // would form a cycle and the screen would never be freed.
    std::weak_ptr<ViewController> weak = weak_from_this();
    navigationItem().setLeftBarButtonItem(
        custom::leftBarItemSyleButtonWithTitleTargetAction(*this, "", nullptr, [weak](const std::shared_ptr<Control>&) {
            if (auto me = weak.lock(); me && me->navigationController())
                me->navigationController()->popViewControllerAnimated(true);
        }));
    setBarButtonItems();
}

// Marking comes before reading, so the messages are fetched after their read state was updated.
void DetailedCommunityView::loadMessages() {
    m_database->updateMessageHasReadSetType(uid(), m_nType);
    m_messageArray = m_database->getMessageLimitCountByUidAndTypeSetTypeSetCount(uid(), m_nType, kLimit);
}

void DetailedCommunityView::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // On the first appearance the store is still open from viewDidLoad(). It is closed here when
    // the screen comes back, for instance from a room pushed over it, and deletions need it open
    // again. The messages are not reloaded.
    if (m_database && !m_database->isOpen()) m_database->open();
}

void DetailedCommunityView::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    // Closed but not destroyed, so that viewWillAppear() can reopen the same object.
    if (m_database) m_database->close();
}

// Builds a new button for the table's current mode. The action keeps the mode as it was at this
// moment, so this must run after each switch, as edit() and leaveEditMode() do; an old button
// would repeat the switch already made.
void DetailedCommunityView::setBarButtonItems() {
    const bool editing = m_table->isEditing();
    auto button = Button::make({0, 0, 44, 30});
    button->setBackgroundImageForState(Image::imageNamed("btn_title.png"), ControlStates::Normal);
    button->titleLabel()->setFont(Font::systemFontOfSize(15));
    button->setTitleForState(editing ? kCancelTitle : kEditTitle, ControlStates::Normal);
    std::weak_ptr<ViewController> weak = weak_from_this();
    button->addAction(
        [weak, editing](const std::shared_ptr<Control>&) {
            auto self = std::static_pointer_cast<DetailedCommunityView>(weak.lock());
            if (!self) return;
            if (editing)
                self->leaveEditMode();
            else
                self->edit();
        },
        ControlEvent::TouchUpInside);
    button->setEnabled(!m_messageArray.empty());
    auto item = BarButtonItem::initWithCustomView(button);
    item->setEnabled(!m_messageArray.empty());
    navigationItem().setRightBarButtonItem(item);
}

void DetailedCommunityView::edit() {
    // Clears a row selected before editing, so that it does not stay highlighted in edit mode.
    if (auto selected = m_table->indexPathForSelectedRow()) m_table->deselectRowAtIndexPathAnimated(*selected, true);
    m_table->setEditingAnimated(true, true);
    setBarButtonItems();
}

void DetailedCommunityView::leaveEditMode() {
    m_table->setEditingAnimated(false, true);
    setBarButtonItems();
}

// Deletes one message from the store and then from the array. The id is read first, since after
// the erase the same index names the next message. The reload follows the erase, so the table asks
// for one row fewer. A row out of range changes nothing, and the string is not used.
void DetailedCommunityView::updateItemAtIndexPathWithString(const IndexPath& indexPath, const std::string&) {
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= m_messageArray.size()) return;
    const int64_t messageId = m_messageArray[static_cast<size_t>(indexPath.row)].messageid();
    platform::logf("messid===={}", messageId);
    // Only this user's copy (or the one for every user): another user's row stays.
    if (m_database) m_database->deleteMessageByMessageIDSetUid(messageId, uid());
    m_messageArray.erase(m_messageArray.begin() + indexPath.row);
    m_table->reloadData();
}

int DetailedCommunityView::tableViewNumberOfRowsInSection(TableView&, int) {
    return static_cast<int>(m_messageArray.size());
}

double DetailedCommunityView::tableViewHeightForRowAtIndexPath(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= m_messageArray.size()) return 0;
    return rowHeightForContent(m_messageArray[static_cast<size_t>(indexPath.row)].content().value_or(""));
}

// Rebuilds the content for each request, as positions depend on the text's length; just the cell
// itself is reused.
std::shared_ptr<TableViewCell> DetailedCommunityView::tableViewCellForRowAtIndexPath(TableView& tableView,
                                                                                     const IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = TableViewCell::make(TableViewCellStyle::Default, kCellIdentifier);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    }
    auto content = cell->contentView();
    // The former row's views must go first, or they would show under the new ones. The loop runs
    // over a local copy of the list, because removing a view changes the parent's own.
    for (auto subviews = content->subviews(); const auto& v : subviews) v->removeFromSuperview();
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= m_messageArray.size()) return cell;

    const PushMessage& message = m_messageArray[static_cast<size_t>(indexPath.row)];
    const std::string text = message.content().value_or("");
    const double height = textHeight(text);
    const double rowHeight = rowHeightForContent(text);
    // True when the text needs no more than the minimum height, which decides between centring the
    // block and starting 5 points from the top.
    const bool minimum = rowHeight <= kMinimumRowHeight;
    // The content with the time 10 points under it.
    const double block = height + 10 + 10;
    // In a short row a text 20 high makes a block of 40, centred in kMinimumRowHeight. In a taller
    // row a text 100 high starts at 5 and its time stands at 5 + 100 + 10 = 115, ending at 125 of
    // 130.
    const double top = minimum ? (kMinimumRowHeight - block) / 2 : 5;

    // A taller row centres the picture: at height 130 it starts at (130 - 50) / 2 = 40.
    auto picture = WebImageView::make({10, minimum ? 15 : (rowHeight - 50) / 2, 50, 50});
    picture->setImageWithURLPlaceholderImage(message.iconUrl().value_or(""), Image::imageNamed(kPlaceholder));
    content->addSubview(picture);
    auto label = Label::make({80, top, kTextWidth, height});
    label->setFont(Font::systemFontOfSize(13));
    label->setNumberOfLines(0);
    label->setLineBreakMode(LineBreakMode::CharWrapping);
    label->setText(text);
    label->setBackgroundColor(Color::clearColor());
    content->addSubview(label);
    auto time = Label::make({80, top + height + 10, 100, 10});
    time->setFont(Font::systemFontOfSize(10));
    time->setTextColor(Color::grayColor());
    time->setText(message.messageTime().value_or(""));
    time->setBackgroundColor(Color::clearColor());
    content->addSubview(time);
    return cell;
}

void DetailedCommunityView::tableViewCommitEditingStyleForRowAtIndexPath(TableView&, TableViewCellEditingStyle style,
                                                                         const IndexPath& indexPath) {
    // Deletion is the one edit handled; another style leaves the row as it is.
    if (style == TableViewCellEditingStyle::Delete) updateItemAtIndexPathWithString(indexPath, "");
}

void DetailedCommunityView::tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= m_messageArray.size()) return;
    const PushMessage& message = m_messageArray[static_cast<size_t>(indexPath.row)];
    // Just an invitation with a positive room id reacts to a tap; other messages are for reading.
    if (message.roomID() <= 0 || message.messageType() != kInvitationType) return;
    platform::logf("messid===={}", message.messageid());

    const auto room = RoomEntry::invitedRoom(message.roomID(), true);
    if (!room) return;
    // The delegate is held weakly: if it is gone, the tap has no effect. With CommunityNews as
    // delegate, the room goes on to RoomEntry::pushToRoom().
    if (auto delegate = m_delegate.lock()) delegate->pushAnchorFromDetailedCommunityView(room);
}
