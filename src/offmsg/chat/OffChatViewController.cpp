/*
 * Runs one conversation's screen: stored and arriving messages become bubbles or notice rows, the
 * partner's state and avatar are kept current, and composing is left to OffChatSending. Three
 * parallel vectors hold each message, its lazily made bubble and its row height; append and
 * removeRow change them together. setBuddy should come before viewDidLoad, which builds the table,
 * registers the observers and starts the history load. The background load and the message
 * notifications hop to the main queue before they touch the vectors. Heights start as estimates
 * and are corrected as rows come into view.
 */
#include "offmsg/chat/OffChatViewController.h"

#include "core/CoreNotifications.h"
#include "core/login/OffChatSocketManager.h"
#include "core/offchat/OffChatFaceCodes.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "offmsg/OffMsgNotifications.h"
#include "offmsg/OffMsgTexts.h"
#include "offmsg/chat/sending/OffChatSending.h"
#include "offmsg/notices/RecommandViewController.h"
#include "offmsg/notices/SystemViewController.h"
#include "offmsg/notices/webViewController.h"
#include "offmsg/views/OffChatFaicalView.h"
#include "offmsg/views/OffChatMessageCell.h"
#include "offmsg/views/OffMsgClassCell.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/Keyboard.h"
#include "protocol/ProtocolTexts.h"
#include "shell/ShellNotifications.h"
#include "shell/common/ViewControllerCustom.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

using namespace platform::ui;

namespace {

constexpr int kSeparatorTag = 7301;
constexpr double kBubbleY = 35;
constexpr double kPartnerBubbleX = 80;
constexpr double kOwnBubbleEnd = 87;  // how far before the row's right edge an own bubble's content ends
constexpr double kNoticeHeight = 61;
constexpr double kRowAroundBubble = 50;  // the date line and the margins around a bubble
// Lays the table out again at most this often per refinement (it converges in two or three).
constexpr int kRefinePasses = 8;
// A row not yet in view: its text at this mean advance per UTF-16 unit, in bubble lines.
constexpr double kMeanAdvance = 11;

// Notice rows and any message not shown as a bubble.
bool isFixedHeight(const BriskoChatMessage& message) { return message.showType != 1 || message.fromId == 0; }

// Expects a bubble from bubbleFor, whose frame already includes the extra 20. A frame 20 high
// gives a row of 70, the same as the estimate for one line.
double bubbleRowHeight(const OffChatFaicalView& bubble) { return bubble.frame().size.height + kRowAroundBubble; }

// Where a bubble's content stands in a full row. The cell keeps an own one's distance from its
// right edge in a narrower row, moving the bubble, so a shown bubble's place is found again from
// its size alone.
Rect bubbleFrameInRow(Size size, bool own) {
    // An own bubble is placed from the right: one 100 wide starts at kRowWidth - 187 and so ends
    // 87 before the edge. A partner's starts at a fixed x whatever its width.
    return {{own ? OffChatMessageCell::kRowWidth - kOwnBubbleEnd - size.width : kPartnerBubbleX, kBubbleY}, size};
}

// Guesses a height from the text length alone, so a long history can be listed without building a
// bubble per message. For example, 20 UTF-16 units count as 220 wide; if a line held 150, that
// would be two lines and a height of kLineHeight + 70. Empty text still counts as one line, giving
// 70. bubbleAt later replaces the guess with the measured height.
double estimatedRowHeight(const BriskoChatMessage& message) {
    if (isFixedHeight(message)) return kNoticeHeight;
    const double width = static_cast<double>(platform::utf16Length(message.messageContent)) * kMeanAdvance;
    const double lines = std::max(1.0, std::ceil(width / OffChatFaicalView::kLineWidth));
    // A bubble is 20 taller than its lines below the first.
    return (lines - 1) * OffChatFaicalView::kLineHeight + 20 + kRowAroundBubble;
}

// An unknown code gives an empty string, which matches none of the kinds openNotice compares with,
// so tapping such a notice opens nothing.
std::string noticeKind(int tosex) {
    switch (tosex) {
        case 10: return texts::kReferralAwards;
        case 11: return texts::kSystemNotices;
        case 12: return texts::kAwardNotices;
        default: return {};
    }
}

// Queues the task even when the caller is already on the main queue, so it runs after the current
// work and not inside it. queueRefine depends on this delay.
void onMain(std::function<void()> task) { platform::dispatch::async(platform::dispatch::mainQueue(), std::move(task)); }

}  // namespace

// The nib name is ignored; the views are built in code. The object must be owned by a shared_ptr,
// because self() calls shared_from_this().
std::shared_ptr<OffChatViewController> OffChatViewController::initWithNibNameBundle(const std::string&) {
    return std::make_shared<OffChatViewController>();
}

// OffChatSending keeps to this screen by reference and lives exactly as long as it, so m_sending
// can be used from setBuddy on, before any view exists.
OffChatViewController::OffChatViewController() : m_sending(std::make_unique<OffChatSending>(*this)) {}

// Visit tokens are still present here if the screen goes away without viewWillDisappear. The
// second removal takes the observers registered without a kept token.
OffChatViewController::~OffChatViewController() {
    auto& center = platform::NotificationCenter::defaultCenter();
    for (auto token : m_visitTokens) center.removeObserver(token);
    center.removeObserversOf(this);
}

std::shared_ptr<OffChatViewController> OffChatViewController::self() {
    return std::static_pointer_cast<OffChatViewController>(shared_from_this());
}

// Gives 0 when nobody is logged in or the stored id does not start with a number; "123" gives 123.
int64_t OffChatViewController::userId() const {
    const auto id = UserStatus::getGlobalUserStatus()->userid();
    return id ? std::strtoll(id->c_str(), nullptr, 10) : 0;
}

// The title, the table's height and the partner id used by loadHistory are all read from m_buddy
// in viewDidLoad, so it has to be set by then. Sending is only switched off here, for an offline
// partner; viewWillAppear sets it either way.
void OffChatViewController::setBuddy(std::shared_ptr<OffMsgListItem> buddy) {
    m_buddy = std::move(buddy);
    if (!m_buddy) return;
    OffChatSocketManager::shareManager().setCurrentUID(static_cast<int>(m_buddy->fromUid));
    if (m_buddy->state == 0) m_sending->setSendEnabled(false);
}

// ---- loading ------------------------------------------------------------------------------

void OffChatViewController::viewDidLoad() {
    custom::SetSubViewExternNone(*this);
    std::weak_ptr<OffChatViewController> weak = self();
    navigationItem().setLeftBarButtonItem(
        custom::leftBarItemSyleButtonWithTitleTargetAction(*this, "", self(), [weak](const auto&) {
            if (auto s = weak.lock()) custom::backAction(*s);
        }));
    // The table does not exist yet, so this call only sets the flag and installs the edit button.
    setEditingMode(false);
    buildTableView();
    m_recommandView = RecommandViewController::init();
    m_systemView = SystemViewController::initWithNibNameBundle();
    observeVisitNotifications();
    observeNotifications();
    // Only starts the load. Its rows come back as a later main-queue task, by which time the table
    // built above is there to reload.
    loadHistory();
    buildTitleView();
}

void OffChatViewController::buildTableView() {
    const Size size = view()->bounds().size;
    // A system conversation has no input bar, so its table takes the full height; otherwise
    // kBarHeight is left free at the bottom. The condition has to agree with the one in
    // viewWillAppear that builds the bar.
    m_tableView = TableView::make({{0, 0}, {size.width, size.height - (isSystemConversation() ? 0 : kBarHeight)}});
    m_tableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    m_tableView->setDataSource(self());
    m_tableView->setDelegate(self());
    view()->addSubview(m_tableView);
}

// The arrivals and the send receipts, heard while the screen is shown.
void OffChatViewController::observeVisitNotifications() {
    // These closures are held by the notification center, so they capture a weak pointer; a strong
    // one would keep the screen alive for as long as it is registered.
    std::weak_ptr<OffChatViewController> weak = self();
    auto& center = platform::NotificationCenter::defaultCenter();
    auto arrival = [weak](const platform::Notification& n) {
        // The shared pointer is captured by the queued task, which keeps the message alive after
        // the notification itself has ended. A notification without a message is dropped.
        auto message = n.userInfo["object"].object<BriskoChatMessage>();
        if (!message) return;
        onMain([weak, message] {
            if (auto s = weak.lock()) s->onArrival(message);
        });
    };
    // Tokens are kept for these three observers so that viewWillDisappear can remove them alone
    // and leave those of observeNotifications in place.
    m_visitTokens.push_back(center.addObserver(notification::kDisplayNewChatMessage, this, arrival));
    m_visitTokens.push_back(center.addObserver(notification::kDisplayOffChatMessage, this, arrival));
    m_visitTokens.push_back(
        center.addObserver(notification::kDoGetMessageRec, this, [weak](const platform::Notification& n) {
            const platform::Value receipt = n.userInfo;
            onMain([weak, receipt] {
                if (auto s = weak.lock()) s->sending().onReceipt(receipt);
            });
        }));
}

// The partners' states, avatars, the application's leaving and the keyboard, heard while the
// screen lives.
void OffChatViewController::observeNotifications() {
    // No tokens are stored here: these observers stay until the destructor calls
    // removeObserversOf(this).
    std::weak_ptr<OffChatViewController> weak = self();
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(notification::kOffListUsersStatus, this, [weak](const platform::Notification& n) {
        const auto* states = n.objectAs<platform::Value>();
        // Copied before the hop because the pointer belongs to the notification and may be gone
        // when the task runs. A missing object becomes an empty Value, which onStatus reads as
        // offline.
        const platform::Value copy = states != nullptr ? *states : platform::Value();
        onMain([weak, copy] {
            if (auto s = weak.lock()) s->onStatus(copy);
        });
    });
    center.addObserver(notification::kDidDownloadUserAvatar, this, [weak](const platform::Notification& n) {
        const auto* object = n.objectAs<platform::Value>();
        auto item = object != nullptr ? (*object)["USER"].object<OffMsgListItem>() : nullptr;
        if (!item) return;
        onMain([weak, item] {
            if (auto s = weak.lock()) s->onAvatar(item);
        });
    });
    for (const char* name : {notification::kWillTerminate, notification::kEnterBackground})
        center.addObserver(name, this, [weak](const platform::Notification&) {
            onMain([weak] {
                if (auto s = weak.lock()) s->saveDataAndClearBadge();
            });
        });
    // The two keyboard handlers act at once instead of going through onMain, so the input bar
    // learns the new height while the notification is being delivered.
    center.addObserver(Keyboard::WillShowNotification, this, [weak](const platform::Notification& n) {
        if (auto s = weak.lock()) s->sending().setKeyBoardHeight(Keyboard::endFrame(n).size.height);
    });
    center.addObserver(Keyboard::WillHideNotification, this, [weak](const platform::Notification&) {
        if (auto s = weak.lock()) s->sending().setKeyBoardHeight(0);
    });
}

void OffChatViewController::buildTitleView() {
    auto title = View::make({{0, 0}, {160, 44}});
    m_titleRoomID = Label::make({{0, 4}, {160, 22}});
    m_titleRoomID->setTextAlignment(TextAlignment::Center);
    m_titleRoomID->setFont(Font::boldSystemFontOfSize(16));
    m_titleRoomID->setTextColor(Color::whiteColor());
    m_titleRoomID->setBackgroundColor(Color::clearColor());
    m_titleRoomID->setText(m_buddy ? m_buddy->strFromNickName : std::string());
    title->addSubview(m_titleRoomID);
    m_anthorName = Label::make({{0, 26}, {160, 16}});
    m_anthorName->setTextAlignment(TextAlignment::Center);
    m_anthorName->setFont(Font::systemFontOfSize(11));
    m_anthorName->setTextColor(Color::whiteColor());
    m_anthorName->setBackgroundColor(Color::clearColor());
    title->addSubview(m_anthorName);
    setStatusLine();
    navigationItem().setTitleView(title);
}

void OffChatViewController::setStatusLine() {
    // Does nothing until buildTitleView has made the label. A system conversation shows an empty
    // line in place of a state.
    if (!m_anthorName) return;
    if (isSystemConversation())
        m_anthorName->setText({});
    else
        m_anthorName->setText(m_buddy->state != 0 ? "在线" : "离线");
}

// The text is laid out first, because the frame size it produces decides the row height and, for
// an own bubble, the x position. The 20 added here is the same 20 that estimatedRowHeight counts,
// so the two must change together.
std::shared_ptr<OffChatFaicalView> OffChatViewController::bubbleFor(const BriskoChatMessage& message, bool own) const {
    auto bubble = OffChatFaicalView::make();
    bubble->assembleMessageAtIndex(message.messageContent, 0, 1);
    Size size = bubble->frame().size;
    size.height += 20;
    bubble->setFrame(bubbleFrameInRow(size, own));
    return bubble;
}

void OffChatViewController::append(std::shared_ptr<BriskoChatMessage> message,
                                   std::shared_ptr<OffChatFaicalView> bubble) {
    // The height goes in first because the two moves below leave both pointers empty. Without a
    // bubble, as for history rows, the estimate is stored; with one, the measured height.
    m_rowHeights.push_back(bubble && !isFixedHeight(*message) ? bubbleRowHeight(*bubble)
                                                              : estimatedRowHeight(*message));
    m_wholeChatArray.push_back(std::move(message));
    m_allVoiceBtnArray.push_back(std::move(bubble));
}

// The index is a position in the vectors, not a table row; for notice rows the two differ, see
// isNoticeRow. It must be below the size, as erase does no checking. Skipping one of the three
// vectors would pair later messages with the wrong bubble or height.
void OffChatViewController::removeRow(size_t index) {
    const auto at = static_cast<std::ptrdiff_t>(index);
    m_wholeChatArray.erase(m_wholeChatArray.begin() + at);
    m_allVoiceBtnArray.erase(m_allVoiceBtnArray.begin() + at);
    m_rowHeights.erase(m_rowHeights.begin() + at);
}

bool OffChatViewController::hasFixedHeight(size_t row) const { return isFixedHeight(*m_wholeChatArray[row]); }

// Builds the bubble on first use and keeps it, replacing the estimated height by the measured one
// at the same moment. The table is not told: until it reloads, its laid-out height may differ from
// m_rowHeights, and that difference is what refineVisibleHeights and the cell method look for.
std::shared_ptr<OffChatFaicalView> OffChatViewController::bubbleAt(size_t row) {
    auto& bubble = m_allVoiceBtnArray[row];
    if (bubble) return bubble;
    const auto& message = *m_wholeChatArray[row];
    bubble = bubbleFor(message, message.fromType == 0);
    if (!hasFixedHeight(row)) m_rowHeights[row] = bubbleRowHeight(*bubble);
    return bubble;
}

void OffChatViewController::loadHistory() {
    std::weak_ptr<OffChatViewController> weak = self();
    // The ids are read before the hop, so the background task works on plain values and does not
    // touch the screen.
    const int64_t uid = userId();
    const int64_t partner = m_buddy ? m_buddy->fromUid : 0;
    platform::dispatch::async(platform::dispatch::globalQueue(platform::dispatch::Priority::High),
                              [weak, uid, partner] {
                                  // The store is opened and closed within this task, so the
                                  // connection is not shared with the ones other methods open on
                                  // the main queue.
                                  PDataBase store;
                                  store.open();
                                  auto rows = store.getChatMessageListByUidFromUid(uid, partner);
                                  store.close();
                                  onMain([weak, rows = std::move(rows)]() mutable {
                                      if (auto s = weak.lock()) s->applyHistory(std::move(rows));
                                  });
                              });
}

void OffChatViewController::applyHistory(std::vector<BriskoChatMessage> rows) {
    for (auto& row : rows) {
        auto message = std::make_shared<BriskoChatMessage>(std::move(row));
        // Without this the row would count as fixed height and keep kNoticeHeight, whatever its
        // text. Messages with fromId 0 stay fixed all the same.
        message->showType = 1;
        message->messageContent = OffChatFaceCodes::convertMessage(message->messageContent);
        const bool own = message->isSelf != 0;
        if (own) {
            // fromType 0 marks an own message, and the rest of this code only tests for 0: the 2
            // given to a partner's stored message and the 1 given to an arriving one are laid out
            // alike.
            message->fromType = 0;
            message->sendType = message->fromsex == kDeliveredStored ? 0 : 2;
        } else {
            message->fromType = 2;
        }
        // No bubble is passed, so the load costs only an estimate per row; bubbleAt builds the
        // bubble when the row comes into view.
        append(std::move(message));
    }
    m_historyLoaded = true;
    if (m_wholeChatArray.empty()) return;
    m_tableView->reloadData();
    scrollToLast(false);
}

void OffChatViewController::scrollToLast(bool animated) {
    // An empty list has no last row, and the index below would become -1.
    if (!m_tableView || m_wholeChatArray.empty()) return;
    m_tableView->scrollToRowAtIndexPathAtScrollPositionAnimated(
        IndexPath::indexPathForRowInSection(static_cast<int>(m_wholeChatArray.size()) - 1, 0),
        TableViewScrollPosition::Bottom, animated);
    // The scroll was aimed with estimated heights; now that the last rows are visible they can be
    // measured and the table laid out again around them.
    refineVisibleHeights();
}

// ---- lazy row heights -------------------------------------------------------------------------

void OffChatViewController::refineVisibleHeights(bool keepLower) {
    // relayoutTableKeeping reloads and moves the table, which can call scrollViewDidScroll and so
    // come back here. The flag ends such a nested call at once.
    if (m_refining || !m_tableView) return;
    m_refining = true;
    // Correcting a height can bring other, still unmeasured rows into view, so the check is
    // repeated until a pass finds nothing wrong. The limit ends the loop if the heights do not
    // settle.
    for (int pass = 0; pass < kRefinePasses; ++pass) {
        std::optional<IndexPath> anchor;
        bool wrong = false;
        for (const auto& path : m_tableView->indexPathsForVisibleRows()) {
            const auto row = static_cast<size_t>(path.row);
            if (row >= m_wholeChatArray.size()) continue;
            bubbleAt(row);
            // A row is placed when the table laid it out with the height now stored. After
            // bubbleAt has replaced an estimate of 70 by, say, 95, the table still reports 70 and
            // the row is wrong.
            const bool placed = m_tableView->rectForRowAtIndexPath(path).size.height == m_rowHeights[row];
            // The anchor is the row that must not move on screen. With keepLower the last placed
            // row wins, otherwise the first one; a wrong row cannot serve.
            if (placed && (keepLower || !anchor)) anchor = path;
            wrong = wrong || !placed;
        }
        if (!wrong) break;
        relayoutTableKeeping(anchor);
    }
    // Recorded after the corrections, so the next scroll is compared with where the table really
    // ended and not with an offset from before the relayout.
    m_lastOffset = m_tableView->contentOffset().y;
    m_refining = false;
}

void OffChatViewController::relayoutTableKeeping(const std::optional<IndexPath>& anchor) {
    TableView& table = *m_tableView;
    const double offset = table.contentOffset().y;
    // Read before the reload, as the content height changes with it. The half point absorbs
    // rounding; a table at its end is kept at its end and the anchor is ignored.
    const bool atBottom = offset >= table.maximumContentOffset().y - 0.5;
    // How far the visible top lies below the anchor's top. With offset 500 and the anchor at 460
    // it is 40; if the anchor moves to 520 after the reload, the new offset is 560 and the row
    // appears unmoved.
    const double anchorShift = anchor ? offset - table.rectForRowAtIndexPath(*anchor).minY() : 0;
    table.reloadData();
    double target = table.maximumContentOffset().y;
    if (!atBottom) target = anchor ? table.rectForRowAtIndexPath(*anchor).minY() + anchorShift : offset;
    // Content may have become shorter, so the old offset or the anchored one can lie outside the
    // scrollable range.
    target = std::clamp(target, table.minimumContentOffset().y, table.maximumContentOffset().y);
    table.setContentOffset({table.contentOffset().x, target});
}

void OffChatViewController::queueRefine() {
    // Many cells can ask during one layout pass; the flag turns their requests into a single
    // queued task. It is cleared before refining, so a request made during that work queues a new
    // one.
    if (m_refineQueued) return;
    m_refineQueued = true;
    std::weak_ptr<OffChatViewController> weak = self();
    onMain([weak] {
        if (auto s = weak.lock()) {
            s->m_refineQueued = false;
            s->refineVisibleHeights();
        }
    });
}

void OffChatViewController::scrollViewDidScroll(ScrollView& scrollView) {
    // Moving up, the rows already read are the lower ones: they stay put.
    refineVisibleHeights(scrollView.contentOffset().y < m_lastOffset);
}

// ---- appearing and leaving ------------------------------------------------------------------

void OffChatViewController::viewWillAppear(bool) {
    // The partner's state may have changed since setBuddy, so sending is set again, on or off,
    // once the bar exists.
    if (!isSystemConversation()) m_sending->buildInputBar();
    if (m_buddy) m_sending->setSendEnabled(m_buddy->state != 0);
}

void OffChatViewController::viewWillDisappear(bool) {
    saveDataAndClearBadge();
    auto& center = platform::NotificationCenter::defaultCenter();
    for (auto token : m_visitTokens) center.removeObserver(token);
    m_visitTokens.clear();
}

void OffChatViewController::saveDataAndClearBadge() {
    // The last message becomes the conversation's summary in the stored list, with an unread count
    // of 0. With no messages the stored entry is left as it is, since there is no text or date to
    // write.
    if (m_buddy && !m_wholeChatArray.empty()) {
        const auto& last = m_wholeChatArray.back();
        PDataBase store;
        store.open();
        store.updateOffListSetFromIdSetContentSetTimeStrSetUnReadCountRoomid(
            userId(), m_buddy->fromUid, OffChatFaceCodes::convertMessage(last->messageContent), last->date, 0,
            m_buddy->roomid);
        store.close();
    }
    // Runs even when nothing was saved and undoes the setCurrentUID made in setBuddy.
    OffChatSocketManager::shareManager().setCurrentUID(0);
}

// ---- the input bar ------------------------------------------------------------------------

void OffChatViewController::setEditingMode(bool editing) {
    // Flag, table and button change together here. The button is made anew on each call because
    // its title depends on the mode, and the table is only asked to animate when its own mode
    // differs.
    m_isEditing = editing;
    if (m_tableView && m_tableView->isEditing() != editing) m_tableView->setEditingAnimated(editing, true);
    std::weak_ptr<OffChatViewController> weak = std::static_pointer_cast<OffChatViewController>(shared_from_this());
    navigationItem().setRightBarButtonItem(custom::leftLoginSyleButtonWithTitleTargetAction(
        *this, editing ? "完成" : "编辑", shared_from_this(), [weak](const auto&) {
            if (auto s = weak.lock()) s->editChatMsg();
        }));
}

void OffChatViewController::editChatMsg() { setEditingMode(!m_isEditing); }

// ---- events ---------------------------------------------------------------------------------

void OffChatViewController::onArrival(const std::shared_ptr<BriskoChatMessage>& message) {
    if (!m_buddy) return;
    m_buddy->state = 1;
    if (m_anthorName) m_anthorName->setText(message->roomName == texts::kSystemMessage ? "" : "在线");
    m_sending->setSendEnabled(true);
    if (message->msgType != 2) message->fromsex = 3;
    // What follows stores and shows the message, which is only right for one from this
    // conversation's partner.
    if (message->fromId != m_buddy->fromUid) return;
    message->showType = 1;
    message->fromType = 1;
    PDataBase store;
    store.open();
    const int64_t row =
        store
            .insertChatMessageSetFromoIdSetIsSelfSetFromSexSetTosexSetContentSetTimeSetRoomIDSetIconURLSetFromNickNameSetToNickName(
                userId(), m_buddy->fromUid, 0, message->fromsex, message->tosex, message->messageContent, message->date,
                static_cast<int32_t>(message->roomidx), message->imageUrl, m_buddy->strFromNickName,
                UserStatus::getGlobalUserStatus()->nickname().value_or(""));
    store.close();
    // The id of the inserted database row. Deleting the message later finds it in the store by
    // this value, so it has to be set before the row can be edited.
    message->Id = static_cast<int32_t>(row);
    // The bubble is built at once, unlike for history, so the new last row has its true height
    // before the table scrolls to it.
    append(message, bubbleFor(*message, false));
    if (!m_tableView) return;
    m_tableView->reloadData();
    scrollToLast(true);
}

void OffChatViewController::onStatus(const platform::Value& states) {
    if (!m_buddy) return;
    // The key joins a fixed 1, the partner and the room: partner 42 in room 7 is looked up as
    // "1_42_7".
    const std::string key = fmt::format("1_{}_{}", m_buddy->fromUid, m_buddy->roomid);
    // A missing key reads as 0: offline.
    m_buddy->state = states[key].intValue();
    if (!isSystemConversation()) {
        setStatusLine();
        m_sending->setSendEnabled(m_buddy->state != 0);
    }
    if (m_tableView) m_tableView->reloadData();
}

void OffChatViewController::onAvatar(const std::shared_ptr<OffMsgListItem>& item) {
    if (!m_buddy || item->fromUid != m_buddy->fromUid) return;
    // The entry is the shared object given to setBuddy, and cells take the address from it when
    // they are made, hence the reload.
    m_buddy->strIconUrl = item->strIconUrl;
    if (m_tableView) m_tableView->reloadData();
}

// ---- rows ---------------------------------------------------------------------------------

bool OffChatViewController::isNoticeRow(int row) const {
    // Notices are listed from the end of the vector: with 5 messages, row 0 is element 4 and row 4
    // is element 0. Bubbles use the row itself as the index. Code that turns a row into a message
    // has to ask here first and then choose the matching index.
    const int mirrored = static_cast<int>(m_wholeChatArray.size()) - 1 - row;
    if (mirrored < 0 || mirrored >= static_cast<int>(m_wholeChatArray.size())) return false;
    const auto& message = *m_wholeChatArray[static_cast<size_t>(mirrored)];
    return message.fromId == 0 && message.roomidx == 0;
}

int OffChatViewController::tableViewNumberOfRowsInSection(TableView&, int) {
    return static_cast<int>(m_wholeChatArray.size());
}

double OffChatViewController::tableViewHeightForRowAtIndexPath(TableView&, const IndexPath& indexPath) {
    // The row is used unmirrored even for notices. In a list made up of notices each height is
    // kNoticeHeight, so the order makes no difference. An index past the end gets that height too.
    const auto row = static_cast<size_t>(indexPath.row);
    return row < m_rowHeights.size() ? m_rowHeights[row] : kNoticeHeight;
}

std::shared_ptr<TableViewCell> OffChatViewController::tableViewCellForRowAtIndexPath(TableView& tableView,
                                                                                     const IndexPath& indexPath) {
    const int row = indexPath.row;
    const int count = static_cast<int>(m_wholeChatArray.size());
    if (row < 0 || row >= count) return TableViewCell::make(TableViewCellStyle::Default, "");
    if (isNoticeRow(row)) {
        const auto& message = *m_wholeChatArray[static_cast<size_t>(count - 1 - row)];
        auto cell =
            std::dynamic_pointer_cast<OffMsgClassCell>(tableView.dequeueReusableCellWithIdentifier("OffMessageCell"));
        if (!cell) {
            cell = OffMsgClassCell::initWithStyleReuseIdentifier(TableViewCellStyle::Default, "OffMessageCell");
            // Added only to a newly made cell; a reused one already carries its line.
            auto line = View::make({{0, 60}, {cell->contentView()->bounds().width(), 1}});
            line->setTag(kSeparatorTag);
            line->setBackgroundColor(Color::lightGrayColor());
            cell->setSeparatorView(line);
        }
        // The notice is repacked as a list entry because the cell is filled from an
        // OffMsgListItem. giftCount travels in the state field, and the name shown is the notice
        // kind.
        auto item = std::make_shared<OffMsgListItem>();
        item->fromUid = 0;
        item->content = message.messageContent;
        item->strTime = message.date;
        item->state = message.giftCount;
        item->strIconUrl = message.imageUrl;
        item->strFromNickName = noticeKind(message.tosex);
        cell->setItem(item);
        cell->setIndex(row);
        cell->setSysStr(message.messageContent);
        return cell;
    }
    // Every other row is a bubble, whatever room the conversation came from (0 included).
    const auto& message = m_wholeChatArray[static_cast<size_t>(row)];
    const auto bubble = bubbleAt(static_cast<size_t>(row));
    // Measured only now: the table lays out again once this pass of placing cells is over.
    if (tableView.rectForRowAtIndexPath(indexPath).size.height != m_rowHeights[static_cast<size_t>(row)]) queueRefine();
    auto cell =
        std::dynamic_pointer_cast<OffChatMessageCell>(tableView.dequeueReusableCellWithIdentifier("MessageCell"));
    if (!cell) cell = OffChatMessageCell::initWithStyleReuseIdentifier(TableViewCellStyle::Default, "MessageCell");
    cell->setMessage(message);
    cell->setBubbleView(bubble);
    // Worked out again from the size, because a cell may have moved the bubble for a narrower row
    // and its present origin cannot be relied on.
    cell->setViewFrame(bubbleFrameInRow(bubble->frame().size, message->fromType == 0));
    cell->setAvatarUrl(m_buddy ? m_buddy->strIconUrl : std::string());
    // An own message counts as online whatever the partner's state; a partner's message follows
    // m_buddy, or 0 without one.
    cell->setState(message->fromType == 0 ? 1 : (m_buddy ? m_buddy->state : 0));
    return cell;
}

void OffChatViewController::tableViewDidSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRowAtIndexPathAnimated(indexPath, false);
    if (isNoticeRow(indexPath.row)) {
        openNotice(indexPath.row);
        return;
    }
    // A tap on a bubble opens nothing; it ends text input in this view, which puts the keyboard
    // away.
    view()->endEditing(true);
}

void OffChatViewController::openNotice(int row) {
    const int count = static_cast<int>(m_wholeChatArray.size());
    // Relies on isNoticeRow having accepted the row: the mirrored index is not checked again here.
    const auto& message = *m_wholeChatArray[static_cast<size_t>(count - 1 - row)];
    const std::string kind = noticeKind(message.tosex);
    auto navigation = navigationController();
    if (!navigation) return;
    auto& center = platform::NotificationCenter::defaultCenter();
    if (kind == texts::kReferralAwards) {
        PDataBase store;
        store.open();
        const int scratched = store.getScratchType(row);
        store.close();
        // Any stored value other than 1 is passed on as -1. The page object is reused for each
        // such notice, so all its fields are set again before it is pushed.
        m_recommandView->setAlreadySrach(scratched == 1 ? 1 : -1);
        m_recommandView->setLeftCnt(message.giftCount);
        m_recommandView->setMsgContent(message.imageUrl);
        m_recommandView->setCellRow(row);
        navigation->pushViewControllerAnimated(m_recommandView, true);
        center.post(notification::kDrawScratchComponent);
    } else if (kind == texts::kSystemNotices) {
        m_systemView->setViewTitle(kind);
        // A notice that carries no text shows the welcome text.
        m_systemView->setTextContent(message.imageUrl.empty() ? std::nullopt : std::optional(message.imageUrl));
        navigation->pushViewControllerAnimated(m_systemView, true);
    } else if (kind == texts::kAwardNotices) {
        // The web page is made on the first award notice and then kept; later notices only give it
        // another address.
        if (m_webCon)
            m_webCon->setLoadUrl(message.imageUrl);
        else
            m_webCon = webViewController::init(message.imageUrl);
        navigation->pushViewControllerAnimated(m_webCon, true);
        center.post(notification::kLoadWeb);
    }
}

void OffChatViewController::tableViewCommitEditingStyleForRowAtIndexPath(TableView& tableView,
                                                                         TableViewCellEditingStyle,
                                                                         const IndexPath& indexPath) {
    const int row = indexPath.row;
    const int count = static_cast<int>(m_wholeChatArray.size());
    if (row < 0 || row >= count) return;
    // Has to be worked out before removeRow, as mirroring depends on the count. With 5 messages,
    // row 1 is element 3 for a notice and element 1 for a bubble.
    const int index = isNoticeRow(row) ? count - 1 - row : row;
    const auto message = m_wholeChatArray[static_cast<size_t>(index)];
    PDataBase store;
    store.open();
    store.deleteMessageByIDUserId(message->Id, userId());
    store.deleteScratchId(row);
    // The vectors shrink before the table is told to delete the row, so the count the data source
    // reports already matches. The check below also needs the new size: removing the last message
    // removes the conversation from the stored list.
    removeRow(static_cast<size_t>(index));
    if (m_wholeChatArray.empty() && m_buddy)
        store.deleteOffListUserByUidFromUidRoomId(userId(), m_buddy->fromUid, m_buddy->roomid);
    store.close();
    tableView.deleteRowsAtIndexPathsWithRowAnimation({indexPath}, TableViewRowAnimation::Automatic);
}
