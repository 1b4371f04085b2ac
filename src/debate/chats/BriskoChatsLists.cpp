/*
 * Holds the posts of the debate screen in two lists, all posts and the my list (mentions, own
 * posts and replies), and shows each through its own table. A live post is merged straight into
 * both lists, while posts of a loaded batch gather in two temporary lists until updateListUI moves
 * them over and redraws. The merge marks each post's sender, trims repeated times and makes a
 * voice bubble that is kept at the same position as its message, where the row methods fetch it.
 * m_style tells which list shows (0 all, 1 my), and each list has its own selected row, -1 for
 * none. Deleting a post whose voice is playing waits until that address is reported through
 * hideSelfUnread. The entry points check that they run on the main thread.
 */
#include "debate/chats/BriskoChatsLists.h"

#include "core/CoreNotifications.h"
#include "core/models/BriskoChatMessage.h"
#include "core/models/BriskoRoomInfo.h"
#include "debate/DebateTexts.h"
#include "debate/chats/BriskoChatsController.h"
#include "debate/chats/BriskoChatsInput.h"
#include "debate/chats/BriskoChatsPaging.h"
#include "debate/chats/BriskoChatsPlayback.h"
#include "debate/chats/BriskoChatsSession.h"
#include "debate/views/BriskoChatsCell.h"
#include "debate/views/BriskoVoiceButton.h"
#include "debate/voice/VoiceBubblePlayer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/text/Font.h"
#include "shell/BriskoChatsControllerDelegate.h"
#include "shell/ShellTexts.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include <fmt/format.h>

using namespace platform::ui;

namespace {

constexpr double kWidth = 320;
// The side of the round speak button at the screen's bottom right.
constexpr double kSpeakButtonSide = 55;
// Replies with a parent number above this do not count as replies when a text or picture
// reply looks for the end of its parent's group.
constexpr int32_t kReplyParentLimit = 1000;

// Reads the leading digits and ignores what follows, so "12ab" gives 12. Empty text, text that
// does not start with a number and a number too large for the type all give 0, since from_chars
// leaves the value untouched on failure.
int64_t toInt64(const std::string& text) {
    int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Same rules as toInt64. The base is ten even with a leading zero, so the minute "08" gives 8.
int32_t toInt32(std::string_view text) {
    int32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The time part of "yyyy-MM-dd HH:mm:ss": the text itself without a blank, else its second
// blank-separated part.
std::string_view timeText(std::string_view date) {
    // The result points into the caller's text, so it must be used before that text is changed.
    // "2015-01-02 10:20:30" gives "10:20:30".
    const size_t blank = date.find(' ');
    if (blank == std::string_view::npos) return date;
    std::string_view rest = date.substr(blank + 1);
    return rest.substr(0, rest.find(' '));
}

// Show type 3 makes the cell leave out the voice bubble and gives the row the fixed default
// height. The address stays in the message; dropping the bubble itself is up to the caller.
void markDeleted(BriskoChatMessage& message) {
    message.showType = 3;
    message.messageContent = texts::kPostDeleted;
}

// Turns a post's number into its position in the list. The positions shift with every insert or
// erase, so the result must not be kept across one.
std::optional<size_t> findIndex(const BriskoEntryList& list, int32_t index) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list.messages[i]->index == index) return i;
    return std::nullopt;
}

}  // namespace

using brisko_chats::signedInUserId;
using brisko_chats::signedInUserText;

// Only makes the controls. Delegates and tap actions are attached in loadTables and loadMyButtons,
// which need the shared handle to this object from the screen.
BriskoChatsLists::BriskoChatsLists(BriskoChatsController& screen) : m_screen(screen) {
    m_allTableView = TableView::make({}, TableViewStyle::Plain);
    m_myTableView = TableView::make({}, TableViewStyle::Plain);
    m_showMyButn = Button::make();
    m_closeMyButn = Button::make();
}

BriskoChatsLists::~BriskoChatsLists() = default;

void BriskoChatsLists::loadTables(View& root) {
    CORVINA_ASSERT_MAIN_THREAD();
    auto self = m_screen.share(*this);
    // The my table is added first, so the all table lies above it in the view.
    for (const auto& table : {m_myTableView, m_allTableView}) {
        table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
        table->setDelegate(self);
        table->setDataSource(self);
        table->setBackgroundColor(Color::clearColor());
        root.addSubview(table);
    }
    m_myTableView->setHidden(true);
}

void BriskoChatsLists::loadMyButtons(View& root) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_showMyButn->setImageForState(Image::imageNamed("briskoAtNoti"), ControlStates::Normal);
    m_showMyButn->setSelected(true);
    root.addSubview(m_showMyButn);
    m_closeMyButn->setImageForState(Image::imageNamed("briskoCloseAtNoti"), ControlStates::Normal);
    m_closeMyButn->setSelected(true);
    root.addSubview(m_closeMyButn);
    // The buttons belong to this object, so their actions hold it weakly; a strong handle would
    // form a cycle and keep both alive.
    std::weak_ptr<BriskoChatsLists> weak = m_screen.share(*this);
    m_showMyButn->addAction(
        [weak](const std::shared_ptr<Control>&) {
            if (auto s = weak.lock()) s->showMyNewMessageList();
        },
        ControlEvent::TouchUpInside);
    m_closeMyButn->addAction(
        [weak](const std::shared_ptr<Control>&) {
            if (auto s = weak.lock()) s->hideMyNewMessageList();
        },
        ControlEvent::TouchUpInside);
    m_allTableView->reloadData();
}

void BriskoChatsLists::layout(double h) {
    CORVINA_ASSERT_MAIN_THREAD();
    // The top 26 points stay free of the lists. With a height of 480 each table covers 26 to 480.
    m_allTableView->setFrame({0, 26, kWidth, h - 26});
    m_myTableView->setFrame({0, 26, kWidth, h - 26});
    // The round speak button lies over the lists' bottom right: the last post, and the bar a
    // selected post opens under it, can be scrolled up above it.
    for (const auto& table : {m_allTableView, m_myTableView}) {
        EdgeInsets inset = table->contentInset();
        inset.bottom = kSpeakButtonSide;
        table->setContentInset(inset);
    }
    // An x of 320 equals the screen width, so the counter button waits just outside the right edge
    // until a mention slides it in.
    m_showMyButn->setFrame({320, 50, 60, 50});
    m_closeMyButn->setFrame({280, h - 140, 40, 40});
    m_closeMyButn->setHidden(true);
    m_screen.paging().layout(*m_allTableView);
}

void BriskoChatsLists::reloadTable(TableView& table) {
    // Counts the redraws made through here; the first reload in loadMyButtons calls the table
    // directly and is not counted.
    ++m_tableReloads;
    table.reloadData();
}

// ---- Arrival (queued here by the screen) ----------------------------------------------------

void BriskoChatsLists::reloadNewBriskoData(const std::shared_ptr<BriskoChatMessage>& message) {
    CORVINA_ASSERT_MAIN_THREAD();
    // Type 1 marks a live post, which lets a mention of the user enter the my list even while that
    // list is not showing.
    loadDataSourceWithMessageArrayAllArrayMyAndType(message, m_wholeChatArray, m_myChatArray, 1);
    m_screen.didEndAddBriskoMsg();
}

void BriskoChatsLists::reloadBriskoListData(const std::shared_ptr<BriskoChatMessage>& message) {
    CORVINA_ASSERT_MAIN_THREAD();
    // Type 0 marks a batch post. It stays invisible in the temporary lists until updateListUI
    // moves it, or is dropped by clearBatch or clearData.
    loadDataSourceWithMessageArrayAllArrayMyAndType(message, m_tempArrayAll, m_tempArrayMy, 0);
}

// ---- Merge -------------------------------------------------------------------------------

std::shared_ptr<BriskoVoiceButton> BriskoChatsLists::makeBubble(const std::shared_ptr<BriskoChatMessage>& message,
                                                                int style, bool rightAligned) {
    // The length arrives as text; text without a leading number counts as 0 seconds. Both the
    // width and the right-aligned x come from the same seconds, so they have to be worked out
    // together.
    const double s = toInt32(message->recordTime);
    const double width = BriskoVoiceButton::widthForSeconds(s);
    const double x = rightAligned ? BriskoVoiceButton::rightAlignedXForSeconds(s) : 71;
    auto bubble = BriskoVoiceButton::initWithFrame({});
    bubble->setDelegate(m_screen.share(m_screen.playback()));
    bubble->setStyle(style);
    // The bubble is tied to the message itself, and updateBriskoTableWithDic later compares
    // addresses through it to find out whether the post is playing.
    bubble->setVoice(message);
    bubble->setFrame({x, BriskoVoiceButton::kTop, width, BriskoVoiceButton::kHeight});
    return bubble;
}

void BriskoChatsLists::loadDataSourceWithMessageArrayAllArrayMyAndType(
    const std::shared_ptr<BriskoChatMessage>& message, BriskoEntryList& arrayAll, BriskoEntryList& arrayMy, int type) {
    CORVINA_ASSERT_MAIN_THREAD();
    // The message is completed before makeBubble hands it to a bubble, and markSender must come
    // first because its answer decides on which side the bubble sits.
    if (!message) return;
    BriskoChatMessage& m = *message;
    const std::string userText = signedInUserText();
    notePoster(m, userText);
    keepFirstTimeOfMinute(m);
    const bool own = markSender(m);
    // The check for an empty user text is needed because a post that mentions nobody may have an
    // empty atUseridx too, and would otherwise count as a mention.
    const bool mentionsMe = !userText.empty() && m.atUseridx == userText;
    if (mentionsMe) m.atUserName = "我";
    m.recordFilePath.clear();

    const bool voice = m.showType == 0;
    // A post that is not voice is stored with a null bubble, so that message and bubble at one
    // position always belong together.
    arrayAll.append(message, voice ? makeBubble(message, 0, own) : nullptr);

    // Replies have their own place rule and leave here; falling through could put an own reply
    // into the my list a second time.
    if (m.parent != 0) {
        insertReply(message, arrayMy, own);
        return;
    }
    // A top-level post enters the my list once: the user's own while the my list shows, and
    // with a live post one that mentions the user.
    if ((own && m_style == 1) || (type == 1 && mentionsMe))
        arrayMy.append(message, voice ? makeBubble(message, 1, own) : nullptr);
}

// Posters other than the signed-in user (`userText`) join the mention menu once.
void BriskoChatsLists::notePoster(const BriskoChatMessage& m, const std::string& userText) {
    // insert reports false for an id already known, so the name, level and picture of a poster's
    // first post are the ones kept. The user's own id is tested first and never enters the set.
    if (m.idx == userText || !m_userIds.insert(m.idx).second) return;
    BriskoChatsUser user;
    user.userIdx = m.idx;
    user.userName = m.userName;
    user.level = m.level;
    user.avatarUrl = m.avatarUrl;
    m_usersArray.push_back(std::move(user));
}

// Only the first post of each minute keeps its time.
void BriskoChatsLists::keepFirstTimeOfMinute(BriskoChatMessage& m) {
    // The minute has to be read before the date is cleared, because this view points into it.
    // "10:20:30" gives 20; if the last minute seen was also 20 the date is emptied, otherwise 20
    // is remembered. clearData sets the remembered minute to -1, which matches no real one. Texts
    // too short to hold a minute are left as they are.
    const std::string_view time = timeText(m.date);
    if (time.size() < 5) return;
    const int32_t minute = toInt32(time.substr(3, 2));
    if (minute == m_currentAllMin)
        m.date.clear();
    else
        m_currentAllMin = minute;
}

// Marks the post as the signed-in user's own (true), a host's (read already) or another's.
bool BriskoChatsLists::markSender(BriskoChatMessage& m) const {
    const int64_t sender = toInt64(m.idx);
    // This test comes before the host test, so a host who is signed in sees the own posts as own
    // (0), not as a host's (2). Type 0 also keeps a row from being selected later.
    if (sender == signedInUserId()) {
        m.fromType = 0;
        return true;
    }
    // One of three signs is enough: the flag on the post, the room's user or the screen's master
    // id. The room info may still be null and is then passed over.
    const bool host = m.isGangzhu ||
                      (m_screen.briRoomInfo() && sender == static_cast<int64_t>(m_screen.briRoomInfo()->userid)) ||
                      sender == m_screen.masterID();
    m.fromType = host ? 2 : 1;
    if (host) m.isRead = true;
    return false;
}

// A reply goes into the my list after its parent and the replies already under it; another's
// reply to a post not there stays out.
void BriskoChatsLists::insertReply(const std::shared_ptr<BriskoChatMessage>& message, BriskoEntryList& arrayMy,
                                   bool own) {
    const bool voice = message->showType == 0;
    const std::optional<size_t> parent = findIndex(arrayMy, message->parent);
    // An own reply is kept even without its parent and then goes to the end of the list, which is
    // what `at` starts with.
    if (!own && !parent) return;
    size_t at = arrayMy.size();
    if (parent) {
        at = *parent + 1;
        // Walks past the entries after the parent until one does not count as a reply. With posts
        // 5, 6 (reply to 5) and 7 (top level), a new reply to 5 starts at position 1, passes 6,
        // stops at 7 and is inserted at 2. The walk tests only that an entry is a reply, not
        // whose, so it relies on replies standing directly behind their parent.
        while (at < arrayMy.size()) {
            const int32_t p = arrayMy.messages[at]->parent;
            // A new voice reply passes every entry with a parent. A text or picture reply stops at
            // one whose parent number is above the limit: 1000 is passed, 1001 is not.
            const bool reply = p != 0 && (voice || p <= kReplyParentLimit);
            if (!reply) break;
            ++at;
        }
    }
    arrayMy.insert(at, message, voice ? makeBubble(message, 1, false) : nullptr);
}

// ---- Redraw ------------------------------------------------------------------------------

void BriskoChatsLists::updateListUI() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_screen.paging().doneLoadingTableViewData();
    // Entry 0 of a filled list keeps its place and the batch goes in behind it: A, B with the
    // batch x, y becomes A, x, y, B. The my list takes its batch at the front.
    m_wholeChatArray.insertAll(m_wholeChatArray.empty() ? 0 : 1, m_tempArrayAll);
    m_myChatArray.insertAll(0, m_tempArrayMy);
    TableView& table = visibleTable();
    const BriskoEntryList& list = visibleList();
    reloadTable(table);
    // Only paging mode 0 jumps to the newest post; in other modes the list is not scrolled here.
    // The empty check keeps the row from becoming -1.
    if (!list.empty() && m_screen.paging().mode() == 0) {
        table.scrollToRowAtIndexPathAtScrollPositionAnimated({0, static_cast<int>(list.size()) - 1},
                                                             TableViewScrollPosition::Bottom, true);
    }
    // The entries are now in the main lists; left here, they would be inserted again with the next
    // batch.
    m_tempArrayAll.clear();
    m_tempArrayMy.clear();
    showPostsNote();
}

void BriskoChatsLists::showPostsNote() {
    // The all list alone decides, even while the my list shows. Without posts the all table takes
    // no touches, so it cannot be dragged either.
    const bool hasPosts = !m_wholeChatArray.empty();
    m_screen.noteLabel()->setText(hasPosts ? "" : "等待杠主发言");
    m_allTableView->setUserInteractionEnabled(hasPosts);
}

void BriskoChatsLists::resetForStart(double h) {
    CORVINA_ASSERT_MAIN_THREAD();
    // Brings the screen back to the all list with no unread mentions and parks the my table below
    // the lower edge. The posts themselves stay; emptying them is the work of clearData.
    m_closeMyButn->setHidden(true);
    m_atUnreadCount = 0;
    m_style = 0;
    m_showMyButn->setFrame({320, 50, 60, 50});
    m_allTableView->setFrame({0, 26, kWidth, h - 26});
    m_allTableView->setHidden(false);
    m_myTableView->setFrame({0, h, kWidth, h - 26});
    m_myTableView->setHidden(true);
    reloadTable(*m_allTableView);
    showPostsNote();
}

void BriskoChatsLists::resetForFinish() {
    CORVINA_ASSERT_MAIN_THREAD();
    // Forgets both selections and undoes what showPostsNote may have set for an empty list.
    // Nothing is redrawn here, so an open bar goes away with the next reload.
    m_allSelIndexPath = -1;
    m_selfSelIndexPath = -1;
    m_screen.noteLabel()->setText("");
    m_allTableView->setUserInteractionEnabled(true);
}

void BriskoChatsLists::reloadResBriskoData() {
    CORVINA_ASSERT_MAIN_THREAD();
    TableView& table = visibleTable();
    const BriskoEntryList& list = visibleList();
    reloadTable(table);
    const int32_t selected = m_style == 1 ? m_selfSelIndexPath : m_allSelIndexPath;
    // When the last row is selected, its bar opens below the post and would lie past the lower
    // edge, so the list follows: of 8 posts, row 7 is scrolled to. The empty check matters because
    // no selection (-1) equals size minus one for an empty list.
    if (!list.empty() && selected == static_cast<int32_t>(list.size()) - 1)
        table.scrollToRowAtIndexPathAtScrollPositionAnimated({0, selected}, TableViewScrollPosition::Bottom, true);
}

void BriskoChatsLists::clearData() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_allSelIndexPath = -1;
    m_selfSelIndexPath = -1;
    // -1 is no minute, so the first post after this keeps its time.
    m_currentMyMin = -1;
    m_currentAllMin = -1;
    m_wholeChatArray.clear();
    m_myChatArray.clear();
    m_tempArrayAll.clear();
    m_tempArrayMy.clear();
    // The heights are stored by message address and mean nothing once the messages are gone. The
    // known posters are not cleared, so the mention menu keeps its users.
    m_textHeights.clear();
    reloadTable(*m_allTableView);
    reloadTable(*m_myTableView);
}

// ---- Host status and deferred deletion ---------------------------------------------------

void BriskoChatsLists::updateBriskoTableWithDic(const platform::Value& dic) {
    CORVINA_ASSERT_MAIN_THREAD();
    const int32_t idx = dic["idx"].intValue();
    const int32_t gifts = dic["giftCount"].intValue();
    const int32_t status = dic["status"].intValue();
    auto current = m_screen.playback().curVoiceButton();
    // Compares the voice address, not the bubble, because a post in both lists has a separate
    // bubble in each and only one of them can be the current one.
    auto isPlaying = [&](const std::shared_ptr<BriskoVoiceButton>& bubble) {
        return bubble && current && bubble->voice() && current->voice() &&
               bubble->voice()->voiceURL == current->voice()->voiceURL;
    };
    // Updates the first entry of `list` for the post; the playing bubble is only marked for
    // deletion when its play ends.
    auto update = [&](BriskoEntryList& list, bool addGifts) {
        const std::optional<size_t> at = findIndex(list, idx);
        if (!at) return;
        BriskoChatMessage& m = *list.messages[*at];
        auto& bubble = list.bubbles[*at];
        // Both lists hold the same message object, so the gifts are added in the first pass only;
        // adding them in both would count 3 gifts as 6. The second pass is still needed for the
        // other list's own bubble.
        if (addGifts) m.giftCount += gifts;
        if (status == 0 || status == 1) m.msgState.clear();
        if (status == 1) m.isRead = true;
        if (m.isRead && bubble) bubble->hideIsReadImageView();
        if (status != 2) return;
        // Removing the bubble now would take it away in the middle of its play. The address is
        // noted instead, and deleteVOiceButtonByUrl finishes the deletion. A post without a bubble
        // is never playing and is marked at once.
        if (isPlaying(bubble)) {
            m_currentDelUrl = m.voiceURL;
            return;
        }
        bubble.reset();
        markDeleted(m);
    };
    update(m_wholeChatArray, true);
    update(m_myChatArray, false);
    m_screen.reloadBriskoData();
}

void BriskoChatsLists::deleteVOiceButtonByUrl(const std::string& url) {
    CORVINA_ASSERT_MAIN_THREAD();
    // Called after any voice is done, so it acts only when this very address is waiting for
    // deletion.
    if (m_currentDelUrl.empty() || m_currentDelUrl != url) return;
    for (BriskoEntryList* list : {&m_wholeChatArray, &m_myChatArray}) {
        for (size_t i = 0; i < list->size(); ++i) {
            auto& bubble = list->bubbles[i];
            // Entries without a bubble are text, pictures or already deleted posts. The break ends
            // the search in this list only; the other list is searched too.
            if (!bubble || list->messages[i]->voiceURL != url) continue;
            bubble.reset();
            markDeleted(*list->messages[i]);
            break;
        }
    }
    m_currentDelUrl.clear();
    m_screen.playback().forget();
    m_screen.reloadBriskoData();
}

// ---- Mentions and the my list ------------------------------------------------------------

void BriskoChatsLists::updateAtUnReadCount(const std::shared_ptr<BriskoChatMessage>& message) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!message) return;
    auto d = m_screen.delegate();
    // While the my list shows, mentions are in view and are not counted. In both styles the
    // delegate hears of the mentioned user only if a row of the showing list is selected.
    if (m_style == 1) {
        if (m_selfSelIndexPath != -1 && d) d->BriskoChatsUpdateFollowID(m_screen, toInt64(message->atUseridx));
        return;
    }
    if (m_allSelIndexPath != -1 && d) d->BriskoChatsUpdateFollowID(m_screen, toInt64(message->atUseridx));
    const std::string user = signedInUserText();
    if (!user.empty() && message->atUseridx == user) {
        ++m_atUnreadCount;
        showMyNewMessageBtn();
    }
}

void BriskoChatsLists::setCounterTitle() {
    // 99 is still shown as a number; from 100 on the title is "99+", which is longer and so gets
    // the smaller font and a different inset.
    const bool many = m_atUnreadCount >= 100;
    m_showMyButn->setTitleForState(many ? "99+" : fmt::format("{}", m_atUnreadCount), ControlStates::Normal);
    m_showMyButn->titleLabel()->setFont(Font::systemFontOfSize(many ? 11 : 12));
    m_showMyButn->setTitleEdgeInsets({0, many ? -65.0 : -68.0, 0, 0});
    m_showMyButn->setTitleColorForState(Color::whiteColor(), ControlStates::Normal);
}

void BriskoChatsLists::showMyNewMessageBtn() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_showMyButn->setEnabled(false);
    setCounterTitle();
    m_showMyButn->setEnabled(true);
    m_showMyButn->setHidden(false);
    // The animation holds the button itself rather than this object. It ends at x 260, and with a
    // width of 60 the button touches the right edge at 320.
    auto button = m_showMyButn;
    View::animateWithDurationAnimations(0.3, [button] { button->setFrame({260, 50, 60, 50}); });
}

void BriskoChatsLists::showMyNewMessageList() {
    CORVINA_ASSERT_MAIN_THREAD();
    const double h = m_screen.tFrame().size.height;
    // The my table is first placed below the screen so that the animation has a start to move up
    // from, while the all table leaves upwards.
    m_myTableView->setFrame({0, h, kWidth, h - 26});
    m_myTableView->setHidden(false);
    auto all = m_allTableView, my = m_myTableView;
    View::animateWithDurationAnimations(0.3, [all, my, h] {
        all->setFrame({0, -h, kWidth, h - 26});
        my->setFrame({0, 26, kWidth, h - 26});
    });
    m_closeMyButn->setFrame({280, h - 140, 40, 40});
    // From here on own top-level posts also enter the my list, and new mentions no longer raise
    // the counter.
    m_style = 1;
    m_allTableView->setHidden(true);
    // Redraws elsewhere reach only the showing table, so this one may not know its newest rows
    // yet. It must reload before it can scroll to the last one.
    reloadTable(*m_myTableView);
    if (!m_myChatArray.empty())
        m_myTableView->scrollToRowAtIndexPathAtScrollPositionAnimated({0, static_cast<int>(m_myChatArray.size()) - 1},
                                                                      TableViewScrollPosition::Bottom, false);
    m_closeMyButn->setHidden(false);
    // Only the button is put away; the count is kept until the list is closed.
    m_showMyButn->setFrame({320, 50, 60, 50});
}

void BriskoChatsLists::hideMyNewMessageList() {
    CORVINA_ASSERT_MAIN_THREAD();
    const double h = m_screen.tFrame().size.height;
    m_selfSelIndexPath = -1;
    m_closeMyButn->setHidden(true);
    m_atUnreadCount = 0;
    // The next visit starts with what arrives after this. The my table is not reloaded here and
    // may still ask for a row it knew, which the bounds checks in the row methods answer.
    m_myChatArray.clear();
    m_style = 0;
    m_showMyButn->setFrame({320, 50, 60, 50});
    m_allTableView->setHidden(false);
    auto all = m_allTableView, my = m_myTableView;
    View::animateWithDurationAnimations(0.3, [all, my, h] {
        all->setFrame({0, 26, kWidth, h - 26});
        my->setFrame({0, h, kWidth, h - 26});
    });
    m_myTableView->setHidden(true);
    reloadTable(*m_allTableView);
}

void BriskoChatsLists::hideSelfUnread(const std::string& url) {
    CORVINA_ASSERT_MAIN_THREAD();
    // A post heard in the all list need not wait in the my list any more, so its first entry there
    // is removed. With the my list open its entries stay until it is closed.
    if (m_style == 0) {
        // A post without an address is no voice post: nothing of the my list was heard.
        if (!url.empty()) {
            for (size_t i = 0; i < m_myChatArray.size(); ++i) {
                if (m_myChatArray.messages[i]->voiceURL != url) continue;
                m_myChatArray.erase(i);
                break;
            }
        }
        if (m_atUnreadCount >= 1) {
            --m_atUnreadCount;
            setCounterTitle();
            if (m_atUnreadCount == 0) m_showMyButn->setFrame({320, 50, 60, 50});
        }
    }
    // Queued so that a bubble is not destroyed while the call reporting its end is still running.
    // The address is copied because the caller's string may be gone by then.
    m_screen.queueOnMain([url](BriskoChatsController& s) { s.lists().deleteVOiceButtonByUrl(url); });
}

// ---- Rows --------------------------------------------------------------------------------

int BriskoChatsLists::tableViewNumberOfRowsInSection(TableView& tableView, int /*section*/) {
    // The asking table picks the list, not m_style, because a table can be asked while the other
    // one is showing.
    const BriskoEntryList& list = &tableView == m_myTableView.get() ? m_myChatArray : m_wholeChatArray;
    return static_cast<int>(list.size());
}

double BriskoChatsLists::baseRowHeight(const BriskoChatMessage& m) {
    switch (m.showType) {
        case 1: {
            // A text row is the measured text plus 69 points, so a text 40 high gives 109; an
            // empty text needs no measuring.
            if (m.messageContent.empty()) return 69;
            auto [it, added] = m_textHeights.try_emplace(&m, MeasuredText{});
            // Measures only when the message is new here or its text differs from the stored one.
            // The text has to be compared because the key is an address, which a later message can
            // reuse.
            if (added || it->second.text != m.messageContent) {
                ++m_textMeasures;
                it->second.text = m.messageContent;
                it->second.height = BriskoChatsCell::measureContent(m.messageContent).height;
            }
            return it->second.height + 69;
        }
        // One side above 109 is enough for the half-height rule: a picture 400 high gives 400 / 2
        // + 56 = 256. Smaller pictures get the fixed 156. Voice and deleted posts fall to the
        // default of 85.
        case 2: return (m.picHeight > 109 || m.picWidth > 109) ? m.picHeight / 2 + 56 : 156;
        default: return 85;
    }
}

double BriskoChatsLists::tableViewHeightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
    const bool my = &tableView == m_myTableView.get();
    const BriskoEntryList& list = my ? m_myChatArray : m_wholeChatArray;
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= list.size()) return 0;
    const int32_t selected = my ? m_selfSelIndexPath : m_allSelIndexPath;
    // The selected row is 50 points taller to make room for its bar, so a voice row grows from 85
    // to 135. tableViewCellForRowAtIndexPath shows the bar by the same test, and the two must
    // agree.
    return baseRowHeight(*list.messages[static_cast<size_t>(indexPath.row)]) + (indexPath.row == selected ? 50 : 0);
}

std::shared_ptr<TableViewCell> BriskoChatsLists::tableViewCellForRowAtIndexPath(TableView& tableView,
                                                                                const IndexPath& indexPath) {
    CORVINA_ASSERT_MAIN_THREAD();
    const bool my = &tableView == m_myTableView.get();
    // Each table reuses only its own cells, since the handlers and the style are set for one of
    // them.
    const std::string identifier = my ? "MyChatCell" : "AllChatCell";
    auto cell = std::dynamic_pointer_cast<BriskoChatsCell>(tableView.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        std::weak_ptr<BriskoChatsLists> weak = m_screen.share(*this);
        cell = BriskoChatsCell::initWithStyleReuseIdentifierSelectHandlerShowImageHandlerAvatarHander(
            TableViewCellStyle::Default, identifier,
            [weak](int tag, const std::string& userIdx, const std::string& userName) {
                if (auto self = weak.lock()) self->cellSelectAction(tag, userIdx, userName);
            },
            [weak](const std::string& url, const std::shared_ptr<View>& imageView) {
                auto self = weak.lock();
                if (!self) return;
                if (auto d = self->m_screen.delegate())
                    d->BriskoChatsShowBigImageViewImageView(self->m_screen, url, imageView);
            },
            [weak](const std::string& userIdx, const std::string& userName, const std::string& avatarUrl) {
                auto self = weak.lock();
                if (!self) return;
                if (auto d = self->m_screen.delegate())
                    d->BriskodidSelectedUserUserNameAvatarUrl(toInt64(userIdx), userName, avatarUrl);
            });
    }
    const BriskoEntryList& list = my ? m_myChatArray : m_wholeChatArray;
    const int32_t selected = my ? m_selfSelIndexPath : m_allSelIndexPath;
    cell->setStyles(my ? 1 : 0);
    cell->setIsShowBottomView(indexPath.row == selected);
    auto content = cell->contentView();
    // Bubbles belong to the posts, not to the cell, so a reused cell must give up the one of its
    // former row. The loop runs over a copy because removing a view changes the list being walked.
    for (const auto& sub : std::vector<std::shared_ptr<View>>(content->subviews()))
        if (std::dynamic_pointer_cast<BriskoVoiceButton>(sub)) sub->removeFromSuperview();
    // Checked after the old bubble is gone, so a row that no longer exists gets a cell without a
    // foreign bubble.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= list.size()) return cell;
    const auto row = static_cast<size_t>(indexPath.row);
    cell->setMessage(list.messages[row]);
    if (list.bubbles[row] && list.messages[row]->showType != 3) content->addSubview(list.bubbles[row]);
    return cell;
}

void BriskoChatsLists::cellSelectAction(int tag, const std::string& userIdx, const std::string& userName) {
    CORVINA_ASSERT_MAIN_THREAD();
    // Tag 1 is a reply, refused once the topic is over (status 3). The target is set before the
    // tool bar opens for that user.
    if (tag == 1) {
        if (m_screen.briskoStatus() == 3) {
            Toast::showText(texts::kDebateOver);
            return;
        }
        m_screen.input().setCurrentAt(userIdx, userName);
        m_screen.input().menuAtActionWithName(userName);
        return;
    }
    if (tag == 2) {
        m_screen.input().setShareTpye(2);
        // Shares the selected post of the showing list, whatever user the cell passed in. No
        // selection gives null and the same hint as a post that is not voice.
        const auto post = selectedPost();
        if (!post || post->showType != 0)
            Toast::showText("只能分享语音消息");
        else
            m_screen.input().customShareMenuClickHandler();
    } else if (auto d = m_screen.delegate()) {
        d->BriskoChatsFollowUserID(m_screen, toInt64(userIdx));
    }
    // Sharing and following also make this user the target of the next recording or reply.
    m_screen.input().setCurrentAt(userIdx, userName);
}

void BriskoChatsLists::tableViewDidSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
    CORVINA_ASSERT_MAIN_THREAD();
    const bool my = &tableView == m_myTableView.get();
    const BriskoEntryList& list = my ? m_myChatArray : m_wholeChatArray;
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= list.size()) return;
    const BriskoChatMessage& m = *list.messages[static_cast<size_t>(indexPath.row)];
    // Own posts open no bar, as there is nobody else to reply to or follow.
    if (m.fromType == 0) return;
    // A reference, so the writes below change the selection of the table that was tapped and leave
    // the other's alone.
    int32_t& selected = my ? m_selfSelIndexPath : m_allSelIndexPath;
    // A second tap on the open row closes it. The delegate is told of the poster only when a row
    // opens.
    if (selected == indexPath.row) {
        selected = -1;
    } else {
        selected = indexPath.row;
        if (auto d = m_screen.delegate()) d->BriskoChatsUpdateFollowID(m_screen, toInt64(m.idx));
    }
    m_screen.reloadBriskoData();
}

// ---- Scrolling and paging ----------------------------------------------------------------

void BriskoChatsLists::scrollViewDidScroll(ScrollView& scrollView) {
    // Paging belongs to the all table: the my table's scrolling, and any that the all table does
    // while hidden, is not passed on.
    if (m_style == 0 && &scrollView == m_allTableView.get()) m_screen.paging().scrolled(scrollView);
}

// Every start and end of a drag or a glide, on either table, resets the paging timer.
void BriskoChatsLists::scrollViewWillBeginDragging(ScrollView& /*scrollView*/) { m_screen.paging().reSetTimer(); }

void BriskoChatsLists::scrollViewDidEndDraggingWillDecelerate(ScrollView& scrollView, bool /*decelerate*/) {
    m_screen.paging().reSetTimer();
    if (m_style == 0 && &scrollView == m_allTableView.get()) m_screen.paging().endedDragging(scrollView);
}

void BriskoChatsLists::scrollViewWillBeginDecelerating(ScrollView& /*scrollView*/) { m_screen.paging().reSetTimer(); }

void BriskoChatsLists::scrollViewDidEndDecelerating(ScrollView& /*scrollView*/) { m_screen.paging().reSetTimer(); }

void BriskoChatsLists::clearBatch() {
    // Drops a gathered batch without showing it; the posts already in the main lists stay.
    m_tempArrayAll.clear();
    m_tempArrayMy.clear();
}

// ---- Prizes and shares ---------------------------------------------------------------------

void BriskoChatsLists::addGiftsToPost(const std::string& user, int32_t number, int32_t gifts) {
    CORVINA_ASSERT_MAIN_THREAD();
    for (const auto& m : m_wholeChatArray.messages) {
        // Both the poster and the post number must match, and only the first match is changed. The
        // my list shares the message and shows the new count as well. Without a match nothing is
        // redrawn.
        if (m->idx != user || m->index != number) continue;
        m->giftCount += gifts;
        reloadTable(visibleTable());
        return;
    }
}

std::shared_ptr<BriskoChatMessage> BriskoChatsLists::selectedPost() const {
    const BriskoEntryList& list = visibleList();
    const int32_t selected = m_style == 1 ? m_selfSelIndexPath : m_allSelIndexPath;
    // No selection (-1) and a row beyond the end, as after the list has shrunk, both give null, so
    // callers must check.
    if (selected < 0 || static_cast<size_t>(selected) >= list.size()) return nullptr;
    return list.messages[static_cast<size_t>(selected)];
}
