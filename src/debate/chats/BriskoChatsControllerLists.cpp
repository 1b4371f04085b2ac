// The debate screen's two post lists: arrival from any thread, the merge, the redraw, the
// host's status of a post, mentions and the my list, rows and heights, selection, follow mode
// and paging.

#include "core/models/BriskoChatMessage.h"
#include "core/CoreNotifications.h"
#include "core/models/BriskoRoomInfo.h"
#include "core/session/UserStatus.h"
#include "debate/chats/BriskoChatsController.h"
#include "debate/views/BriskoChatsCell.h"
#include "debate/views/BriskoVoiceButton.h"
#include "debate/voice/VoiceBubblePlayer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/lists/RefreshTableHeaderView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/ScrollView.h"
#include "shell/BriskoChatsControllerDelegate.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include <fmt/format.h>

using namespace platform::ui;

namespace {

// Posts arrive by two routes that share one merge method. A live post goes straight into the two
// lists on display, while the posts of an older page gather in two temporary lists until
// didEndAddBriskoMsg has them inserted and the table redrawn. Arrival is queued on the main
// thread, where the lists are changed. In each list a post and its voice bubble share one
// position, so they are added and removed together. m_style tells which list is showing (0 whole,
// 1 my), and m_mode whether a redraw may scroll to the newest post.
constexpr double kWidth = 320;
constexpr const char* kDeletedText = "该条信息已被杠主删除!";
// Replies with a parent number above this do not count as replies when a text or picture
// reply looks for the end of its parent's group.
constexpr int32_t kReplyParentLimit = 1000;

// Gives 0 for text without leading digits or with a number out of range, so 0 has to be treated as
// "no id" where two ids are compared.
int64_t toInt64(const std::string& text) {
    int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

int32_t toInt32(std::string_view text) {
    int32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The time part of "yyyy-MM-dd HH:mm:ss": the text itself without a blank, else its second
// blank-separated part.
std::string_view timeText(std::string_view date) {
    // "2020-05-01 10:15:30" gives "10:15:30". The result points into the caller's text and is
    // valid only until that text is changed.
    const size_t blank = date.find(' ');
    if (blank == std::string_view::npos) return date;
    std::string_view rest = date.substr(blank + 1);
    return rest.substr(0, rest.find(' '));
}

// Show type 3 marks a deleted post: its row takes the default height, and no bubble is placed in
// its cell.
void markDeleted(BriskoChatMessage& message) {
    message.showType = 3;
    message.messageContent = kDeletedText;
}

// Searches by the post's own index number, not by row, and returns the row of the first match.
std::optional<size_t> findIndex(const BriskoEntryList& list, int32_t index) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list.messages[i]->index == index) return i;
    return std::nullopt;
}

}  // namespace

// Empty when nobody is signed in. Callers test for that before comparing, because a post without a
// mention can have an empty id too and would then match.
std::string BriskoChatsController::signedInUserText() const {
    auto id = UserStatus::getGlobalUserStatus()->userid();
    return id ? *id : std::string();
}

std::weak_ptr<BriskoChatsController> BriskoChatsController::weakSelf() {
    return std::static_pointer_cast<BriskoChatsController>(shared_from_this());
}

// The queue holds the screen weakly, so a task whose screen is gone by its turn is dropped.
// weakSelf relies on shared_from_this, so the screen must already be owned by a shared pointer.
void BriskoChatsController::queueOnMain(std::function<void(BriskoChatsController&)> task) {
    platform::dispatch::async(platform::dispatch::mainQueue(), [weak = weakSelf(), task = std::move(task)] {
        if (auto self = weak.lock()) task(*self);
    });
}

// The full reloads of both tables in this part go through here, which keeps m_tableReloads in step
// with them.
void BriskoChatsController::reloadTable(TableView& table) {
    ++m_tableReloads;
    table.reloadData();
}

// ---- Arrival -----------------------------------------------------------------------------

void BriskoChatsController::addNewBriskoMsg(std::shared_ptr<BriskoChatMessage> message) {
    if (!message) return;
    const int64_t user = signedInUserId();
    // User 0 stands for no id, so a post whose id cannot be read is not taken for the user's own.
    // The log notification is posted on the calling thread, before any queued work.
    if (user != 0 && toInt64(message->idx) == user) {
        platform::NotificationCenter::defaultCenter().post(notification::kShowLog, std::any(),
                                                           platform::Value::dictionary({{"logString", "语音发送完成："}}));
    }
    // Two tasks in this order: the post is merged first, and only then is its mention counted and
    // the button shown.
    queueOnMain([message](BriskoChatsController& s) { s.reloadNewBriskoData(message); });
    queueOnMain([message](BriskoChatsController& s) { s.updateAtUnReadCount(message); });
}

void BriskoChatsController::startAddBriskoMsg(std::shared_ptr<BriskoChatMessage> message) {
    if (!message) return;
    // Collects one post of an older page in the temporary lists. Nothing appears until
    // didEndAddBriskoMsg is called.
    queueOnMain([message](BriskoChatsController& s) { s.reloadBriskoListData(message); });
}

void BriskoChatsController::didEndAddBriskoMsg() {
    // Uses the same queue as startAddBriskoMsg, so the posts handed in before this call are merged
    // before the redraw runs.
    queueOnMain([](BriskoChatsController& s) { s.updateListUI(); });
}

void BriskoChatsController::reloadBriskoData() {
    queueOnMain([](BriskoChatsController& s) { s.reloadResBriskoData(); });
}

void BriskoChatsController::reloadNewBriskoData(const std::shared_ptr<BriskoChatMessage>& message) {
    // Type 1 marks a live post, which enters the displayed lists directly; type 0 is used for
    // pages. Only a live post can enter the my list by mentioning the user.
    loadDataSourceWithMessageArrayAllArrayMyAndType(message, m_wholeChatArray, m_myChatArray, 1);
    didEndAddBriskoMsg();
}

void BriskoChatsController::reloadBriskoListData(const std::shared_ptr<BriskoChatMessage>& message) {
    loadDataSourceWithMessageArrayAllArrayMyAndType(message, m_tempArrayAll, m_tempArrayMy, 0);
}

// ---- Merge -------------------------------------------------------------------------------

std::shared_ptr<BriskoVoiceButton> BriskoChatsController::makeBubble(const std::shared_ptr<BriskoChatMessage>& message,
                                                                     int style, bool rightAligned) {
    // A duration that cannot be read counts as 0 seconds; both the width and the right-aligned
    // position follow from it. Bubbles that are not right-aligned start at x = 71.
    const double s = toInt32(message->recordTime);
    const double width = BriskoVoiceButton::widthForSeconds(s);
    const double x = rightAligned ? BriskoVoiceButton::rightAlignedXForSeconds(s) : 71;
    // Each call makes a new bubble. A post present in both lists needs two, because a view can sit
    // in only one parent at a time.
    auto bubble = BriskoVoiceButton::initWithFrame({});
    bubble->setDelegate(std::static_pointer_cast<BriskoChatsController>(shared_from_this()));
    bubble->setStyle(style);
    bubble->setVoice(message);
    bubble->setFrame({x, BriskoVoiceButton::kTop, width, BriskoVoiceButton::kHeight});
    return bubble;
}

// Files one post into the pair of lists it is given. It changes the post itself, and since both
// lists hold the same object, the changes show in both. The whole list receives the post in any
// case; the my list only under the rules further down.
void BriskoChatsController::loadDataSourceWithMessageArrayAllArrayMyAndType(const std::shared_ptr<BriskoChatMessage>& message,
                                                                            BriskoEntryList& arrayAll, BriskoEntryList& arrayMy,
                                                                            int type) {
    if (!message) return;
    BriskoChatMessage& m = *message;
    const std::string userText = signedInUserText();

    // Posters for the mention menu.
    if (m.idx != userText && m_userIds.insert(m.idx).second) {
        BriskoChatsUser user;
        user.userIdx = m.idx;
        user.userName = m.userName;
        user.level = m.level;
        user.avatarUrl = m.avatarUrl;
        m_usersArray.push_back(std::move(user));
    }

    // Only the first post of each minute keeps its time.
    const std::string_view time = timeText(m.date);
    // Shorter text has no complete minute and is left alone. For "10:15:30" the two characters
    // from position 3 give 15; a following post at 10:15:48 gives 15 again and loses its time.
    // `time` points into m.date, so it must not be read after the clear.
    if (time.size() >= 5) {
        const int32_t minute = toInt32(time.substr(3, 2));
        if (minute == m_currentAllMin) m.date.clear();
        else m_currentAllMin = minute;
    }

    // Sender.
    const int64_t sender = toInt64(m.idx);
    const bool own = sender == signedInUserId();
    if (!own) {
        // Three signs make a sender the host: the post's own flag, the room's user id or the
        // master id. The host's posts (fromType 2) count as read, others get 1. The user's own get
        // 0, which later keeps them from being selected.
        const bool host = m.isGangzhu || (m_briRoomInfo && sender == static_cast<int64_t>(m_briRoomInfo->userid)) ||
                          sender == m_masterID;
        m.fromType = host ? 2 : 1;
        if (host) m.isRead = true;
    } else {
        m.fromType = 0;
    }

    // The test for an empty user keeps posts without a mention from matching when nobody is signed
    // in.
    const bool mentionsMe = !userText.empty() && m.atUseridx == userText;
    if (mentionsMe) m.atUserName = "我";
    m.recordFilePath.clear();

    const bool voice = m.showType == 0;
    // Posts that are not voice get a null bubble rather than none, so that messages and bubbles
    // stay at equal positions.
    arrayAll.append(message, voice ? makeBubble(message, 0, own) : nullptr);

    if (m.parent != 0) {
        // A reply is shown under its parent in the my list. Someone else's reply without a parent
        // there stays in the whole list only; the user's own is kept and goes to the end.
        const std::optional<size_t> parent = findIndex(arrayMy, m.parent);
        if (!own && !parent) return;
        size_t at = arrayMy.size();
        if (parent) {
            at = *parent + 1;
            // Moves past the replies already under the parent so that the new one goes last. With
            // the parent in row 0, replies in rows 1 and 2 and a top-level post in row 3, the walk
            // stops at 3 and inserts there. For a text or picture reply, a row whose parent number
            // is above 1000 also ends the walk.
            while (at < arrayMy.size()) {
                const int32_t p = arrayMy.messages[at]->parent;
                const bool reply = p != 0 && (voice || p <= kReplyParentLimit);
                if (!reply) break;
                ++at;
            }
        }
        arrayMy.insert(at, message, voice ? makeBubble(message, 1, false) : nullptr);
        return;
    }
    // A top-level post enters the my list once: the user's own while the my list shows, and
    // with a live post one that mentions the user.
    if ((own && m_style == 1) || (type == 1 && mentionsMe))
        arrayMy.append(message, voice ? makeBubble(message, 1, own) : nullptr);
}

// ---- Redraw ------------------------------------------------------------------------------

void BriskoChatsController::doneLoadingTableViewData() {
    // Clears the flag of the visible list only. The pull-down header belongs to the whole list's
    // table, so the my list has nothing further to finish.
    if (m_style == 1) {
        m_myLoading = false;
        return;
    }
    m_allLoading = false;
    if (m_refreshHeaderView) m_refreshHeaderView->refreshScrollViewDataSourceDidFinishedLoading(*m_allTableView);
}

void BriskoChatsController::updateListUI() {
    doneLoadingTableViewData();
    // An older page goes in behind the first row, which stays on top: [1, 41, 42] with a page 21
    // to 40 becomes [1, 21 to 40, 41, 42]. For a live post with no page pending the temporary
    // lists are empty and nothing is inserted.
    m_wholeChatArray.insertAll(m_wholeChatArray.empty() ? 0 : 1, m_tempArrayAll);
    m_myChatArray.insertAll(0, m_tempArrayMy);
    TableView& table = visibleTable();
    const BriskoEntryList& list = visibleList();
    reloadTable(table);
    // In mode 0 the table follows the newest post; reSetTimer sets mode 1 while the user scrolls,
    // which keeps the rows in place. The empty check comes first because the last row is size - 1.
    if (!list.empty() && m_mode == 0) {
        table.scrollToRowAtIndexPathAtScrollPositionAnimated({0, static_cast<int>(list.size()) - 1},
                                                             TableViewScrollPosition::Bottom, true);
    }
    // Emptied after the merge, otherwise the next redraw would insert the same posts again.
    m_tempArrayAll.clear();
    m_tempArrayMy.clear();
    const bool hasPosts = !m_wholeChatArray.empty();
    m_noteLabel->setText(hasPosts ? "" : "等待杠主发言");
    m_allTableView->setUserInteractionEnabled(hasPosts);
}

void BriskoChatsController::reloadResBriskoData() {
    TableView& table = visibleTable();
    const BriskoEntryList& list = visibleList();
    reloadTable(table);
    const int32_t selected = m_style == 1 ? m_selfSelIndexPath : m_allSelIndexPath;
    // Scrolls only when the selected row is the last one: selection makes it 50 points taller, and
    // that part would fall below the visible edge.
    if (!list.empty() && selected == static_cast<int32_t>(list.size()) - 1)
        table.scrollToRowAtIndexPathAtScrollPositionAnimated({0, selected}, TableViewScrollPosition::Bottom, true);
}

void BriskoChatsController::clearData() {
    m_allSelIndexPath = -1;
    m_selfSelIndexPath = -1;
    // No post has minute -1, so the next one after clearing keeps its time.
    m_currentMyMin = -1;
    m_currentAllMin = -1;
    m_wholeChatArray.clear();
    m_myChatArray.clear();
    m_tempArrayAll.clear();
    m_tempArrayMy.clear();
    // The heights are keyed by the address of a post. Once posts are released an address can be
    // used again, so the entries go together with the lists.
    m_textHeights.clear();
    reloadTable(*m_allTableView);
    reloadTable(*m_myTableView);
}

// ---- Host status and deferred deletion ---------------------------------------------------

void BriskoChatsController::updateBriskoTableWithDic(const platform::Value& dic) {
    const int32_t idx = dic["idx"].intValue();
    const int32_t gifts = dic["giftCount"].intValue();
    const int32_t status = dic["status"].intValue();
    auto current = m_voice->current();
    // Compares voice addresses, not bubbles, because a post can have a separate bubble in each
    // list and either may be the one playing.
    auto isPlaying = [&](const std::shared_ptr<BriskoVoiceButton>& bubble) {
        return bubble && current && bubble->voice() && current->voice() && bubble->voice()->voiceURL == current->voice()->voiceURL;
    };
    // Updates the first entry of `list` for the post; the playing bubble is only marked for
    // deletion when its play ends.
    auto update = [&](BriskoEntryList& list, bool addGifts) {
        const std::optional<size_t> at = findIndex(list, idx);
        if (!at) return;
        BriskoChatMessage& m = *list.messages[*at];
        auto& bubble = list.bubbles[*at];
        if (addGifts) m.giftCount += gifts;
        // Status 0 and 1 clear the post's state text, 1 also marks it read, and 2 deletes it. Any
        // other value changes only the gift count.
        if (status == 0 || status == 1) m.msgState.clear();
        if (status == 1) m.isRead = true;
        if (m.isRead && bubble) bubble->hideIsReadImageView();
        if (status != 2) return;
        if (isPlaying(bubble)) {
            // Remembered for deleteVOiceButtonByUrl; post and bubble stay as they are until then.
            // There is room for one address only.
            m_currentDelUrl = m.voiceURL;
            return;
        }
        bubble.reset();
        markDeleted(m);
    };
    // Gifts are added in this call alone. Both lists hold the same post object, so adding 3 gifts
    // to a count of 2 in each would give 8 instead of 5.
    update(m_wholeChatArray, true);
    update(m_myChatArray, false);
    reloadBriskoData();
}

void BriskoChatsController::deleteVOiceButtonByUrl(const std::string& url) {
    // Does nothing unless this very address was marked, so the end of another post's play leaves
    // the marked one alone.
    if (m_currentDelUrl.empty() || m_currentDelUrl != url) return;
    // Each list has its own bubble for the post, so both are searched, and in each the first match
    // is replaced by the deleted text.
    for (BriskoEntryList* list : {&m_wholeChatArray, &m_myChatArray}) {
        for (size_t i = 0; i < list->size(); ++i) {
            auto& bubble = list->bubbles[i];
            if (!bubble || list->messages[i]->voiceURL != url) continue;
            bubble.reset();
            markDeleted(*list->messages[i]);
            break;
        }
    }
    // The mark and the player's hold on the bubble are both dropped, so a repeated call for this
    // address finds nothing to do.
    m_currentDelUrl.clear();
    m_voice->forget();
    reloadBriskoData();
}

// ---- Mentions and the my list ------------------------------------------------------------

void BriskoChatsController::updateAtUnReadCount(const std::shared_ptr<BriskoChatMessage>& message) {
    if (!message) return;
    auto d = delegate();
    if (m_style == 1) {
        // The delegate hears of the mentioned user only while a row is selected. The unread count
        // does not grow here, since the my list is already showing.
        if (m_selfSelIndexPath != -1 && d) d->BriskoChatsUpdateFollowID(*this, toInt64(message->atUseridx));
        return;
    }
    if (m_allSelIndexPath != -1 && d) d->BriskoChatsUpdateFollowID(*this, toInt64(message->atUseridx));
    const std::string user = signedInUserText();
    if (!user.empty() && message->atUseridx == user) {
        ++m_atUnreadCount;
        showMyNewMessageBtn();
    }
}

void BriskoChatsController::setCounterTitle() {
    // From 100 on the title is "99+" instead of the number, with a smaller font and a different
    // inset for the longer text; 99 is still shown as "99".
    const bool many = m_atUnreadCount >= 100;
    m_showMyButn->setTitleForState(many ? "99+" : fmt::format("{}", m_atUnreadCount), ControlStates::Normal);
    m_showMyButn->titleLabel()->setFont(Font::systemFontOfSize(many ? 11 : 12));
    m_showMyButn->setTitleEdgeInsets({0, many ? -65.0 : -68.0, 0, 0});
    m_showMyButn->setTitleColorForState(Color::whiteColor(), ControlStates::Normal);
}

void BriskoChatsController::showMyNewMessageBtn() {
    m_showMyButn->setEnabled(false);
    setCounterTitle();
    m_showMyButn->setEnabled(true);
    m_showMyButn->setHidden(false);
    auto button = m_showMyButn;
    // Slides the button in from x = 320, just outside the 320-wide layout, where the other methods
    // park it.
    View::animateWithDurationAnimations(0.3, [button] { button->setFrame({260, 50, 60, 50}); });
}

void BriskoChatsController::showMyNewMessageList() {
    const double h = m_tFrame.size.height;
    // The my list starts right below the visible area and rises to y = 26 while the whole list
    // leaves at the top. Both keep the height h - 26, which leaves the strip above them free.
    m_myTableView->setFrame({0, h, kWidth, h - 26});
    m_myTableView->setHidden(false);
    auto all = m_allTableView, my = m_myTableView;
    View::animateWithDurationAnimations(0.3, [all, my, h] {
        all->setFrame({0, -h, kWidth, h - 26});
        my->setFrame({0, 26, kWidth, h - 26});
    });
    m_closeMyButn->setFrame({280, h - 140, 40, 40});
    // From here on visibleList and visibleTable mean the my list, and the merge lets the user's
    // own top-level posts into it.
    m_style = 1;
    m_allTableView->setHidden(true);
    reloadTable(*m_myTableView);
    // Opens on the newest entry without a scroll animation, since the table is already sliding in.
    if (!m_myChatArray.empty())
        m_myTableView->scrollToRowAtIndexPathAtScrollPositionAnimated({0, static_cast<int>(m_myChatArray.size()) - 1},
                                                                      TableViewScrollPosition::Bottom, false);
    m_closeMyButn->setHidden(false);
    m_showMyButn->setFrame({320, 50, 60, 50});
}

void BriskoChatsController::hideMyNewMessageList() {
    const double h = m_tFrame.size.height;
    // The list is emptied below, so a row kept from it would point at nothing or, later, at a
    // different post.
    m_selfSelIndexPath = -1;
    m_closeMyButn->setHidden(true);
    // Closing counts as having seen the mentions: count and list both start again from nothing,
    // and the next opening shows only what has arrived since.
    m_atUnreadCount = 0;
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

// Called with the address of a heard post. While the whole list shows, its copy leaves the my
// list; while the my list itself shows, the entry stays so that rows do not vanish under the user.
void BriskoChatsController::hideSelfUnread(const std::string& url) {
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
            // With nothing left unread the button is put back outside the visible width.
            if (m_atUnreadCount == 0) m_showMyButn->setFrame({320, 50, 60, 50});
        }
    }
    // A pending deletion runs as a later task, so bubbles are not released inside this call.
    queueOnMain([url](BriskoChatsController& s) { s.deleteVOiceButtonByUrl(url); });
}

// ---- Rows --------------------------------------------------------------------------------

int BriskoChatsController::tableViewNumberOfRowsInSection(TableView& tableView, int /*section*/) {
    // The list is chosen by the table that asks, not by m_style, because the hidden table can ask
    // too, as when clearData reloads both.
    const BriskoEntryList& list = &tableView == m_myTableView.get() ? m_myChatArray : m_wholeChatArray;
    return static_cast<int>(list.size());
}

double BriskoChatsController::baseRowHeight(const BriskoChatMessage& m) {
    switch (m.showType) {
    case 1: {
        if (m.messageContent.empty()) return 69;
        // Measured heights are kept per post along with the text they belong to. An entry is
        // measured again when the text differs, so edited content does not keep an old height.
        auto [it, added] = m_textHeights.try_emplace(&m, MeasuredText{});
        if (added || it->second.text != m.messageContent) {
            ++m_textMeasures;
            it->second.text = m.messageContent;
            it->second.height = BriskoChatsCell::measureContent(m.messageContent).height;
        }
        return it->second.height + 69;
    }
    case 2:
        // Pictures with a side above 109 are shown at half height plus 56 points: a height of 300
        // gives 206. Smaller ones get a fixed 156.
        return (m.picHeight > 109 || m.picWidth > 109) ? m.picHeight / 2 + 56 : 156;
    // Voice posts and deleted ones share the fixed height of 85.
    default:
        return 85;
    }
}

double BriskoChatsController::tableViewHeightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
    const bool my = &tableView == m_myTableView.get();
    const BriskoEntryList& list = my ? m_myChatArray : m_wholeChatArray;
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= list.size()) return 0;
    const int32_t selected = my ? m_selfSelIndexPath : m_allSelIndexPath;
    // The extra 50 points make room for the bottom view that the cell method shows for the same
    // row, so both must use the same selection test. A selected voice post is 85 + 50 = 135 high.
    return baseRowHeight(*list.messages[static_cast<size_t>(indexPath.row)]) + (indexPath.row == selected ? 50 : 0);
}

std::shared_ptr<TableViewCell> BriskoChatsController::tableViewCellForRowAtIndexPath(TableView& tableView,
                                                                                    const IndexPath& indexPath) {
    const bool my = &tableView == m_myTableView.get();
    // A separate identifier for each table keeps a reused cell from moving between the two lists.
    const std::string identifier = my ? "MyChatCell" : "AllChatCell";
    auto cell = std::dynamic_pointer_cast<BriskoChatsCell>(tableView.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        auto weak = weakSelf();
        cell = BriskoChatsCell::initWithStyleReuseIdentifierSelectHandlerShowImageHandlerAvatarHander(
            TableViewCellStyle::Default, identifier,
            [weak](int tag, const std::string& userIdx, const std::string& userName) {
                if (auto self = weak.lock()) self->cellSelectAction(tag, userIdx, userName);
            },
            [weak](const std::string& url, const std::shared_ptr<View>& imageView) {
                auto self = weak.lock();
                if (!self) return;
                if (auto d = self->delegate()) d->BriskoChatsShowBigImageViewImageView(*self, url, imageView);
            },
            [weak](const std::string& userIdx, const std::string& userName, const std::string& avatarUrl) {
                auto self = weak.lock();
                if (!self) return;
                if (auto d = self->delegate()) d->BriskodidSelectedUserUserNameAvatarUrl(toInt64(userIdx), userName, avatarUrl);
            });
    }
    const BriskoEntryList& list = my ? m_myChatArray : m_wholeChatArray;
    const int32_t selected = my ? m_selfSelIndexPath : m_allSelIndexPath;
    cell->setStyles(my ? 1 : 0);
    cell->setIsShowBottomView(indexPath.row == selected);
    auto content = cell->contentView();
    // A reused cell may still carry the bubble of another row, so it is removed first. The loop
    // runs over a copy, because removing a view changes the list of subviews.
    for (const auto& sub : std::vector<std::shared_ptr<View>>(content->subviews()))
        if (std::dynamic_pointer_cast<BriskoVoiceButton>(sub)) sub->removeFromSuperview();
    // Comes after the cleaning, so a row the list no longer has yields an empty cell without an
    // old bubble.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= list.size()) return cell;
    const auto row = static_cast<size_t>(indexPath.row);
    cell->setMessage(list.messages[row]);
    // The bubble belongs to the list and is only placed in the cell. It keeps its state while
    // cells are reused, and moves to whichever cell shows its row.
    if (list.bubbles[row] && list.messages[row]->showType != 3) content->addSubview(list.bubbles[row]);
    return cell;
}

void BriskoChatsController::cellSelectAction(int tag, const std::string& userIdx, const std::string& userName) {
    // Tag 1 mentions the poster, tag 2 shares the selected voice post, and any other tag follows
    // the poster through the delegate.
    if (tag == 1) {
        if (m_briskoStatus == 3) {
            Toast::showText("Brisko已经结束了！");
            return;
        }
        // Stored before the call, which only puts the name on the tool bar; an ended topic leaves
        // the earlier mention unchanged.
        m_currentAtName = userName;
        m_currentAtUid = userIdx;
        menuAtActionWithName(userName);
        return;
    }
    if (tag == 2) {
        // Set before the handler runs, which would otherwise share the whole topic if that was the
        // last type used.
        m_shareTpye = 2;
        const BriskoEntryList& list = visibleList();
        const int32_t selected = m_style == 1 ? m_selfSelIndexPath : m_allSelIndexPath;
        const bool voice = selected >= 0 && static_cast<size_t>(selected) < list.size() &&
                           list.messages[static_cast<size_t>(selected)]->showType == 0;
        if (!voice) Toast::showText("只能分享语音消息");
        else customShareMenuClickHandler();
    } else if (auto d = delegate()) {
        d->BriskoChatsFollowUserID(*this, toInt64(userIdx));
    }
    m_currentAtName = userName;
    m_currentAtUid = userIdx;
}

void BriskoChatsController::tableViewDidSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
    const bool my = &tableView == m_myTableView.get();
    const BriskoEntryList& list = my ? m_myChatArray : m_wholeChatArray;
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= list.size()) return;
    const BriskoChatMessage& m = *list.messages[static_cast<size_t>(indexPath.row)];
    // The user's own posts cannot be selected, so they never open the bottom view.
    if (m.fromType == 0) return;
    // A reference, so that the change below reaches the selection of the table that was tapped.
    // Tapping the selected row again deselects it, and the delegate is told only about a new
    // selection.
    int32_t& selected = my ? m_selfSelIndexPath : m_allSelIndexPath;
    if (selected == indexPath.row) {
        selected = -1;
    } else {
        selected = indexPath.row;
        if (auto d = delegate()) d->BriskoChatsUpdateFollowID(*this, toInt64(m.idx));
    }
    // Row heights and the bottom view both depend on the selection, so the table has to be
    // reloaded.
    reloadBriskoData();
}

// ---- Scrolling and paging ----------------------------------------------------------------

void BriskoChatsController::reSetTimer() {
    // Stops updateListUI from scrolling to the newest post while the user is reading.
    m_mode = 1;
    auto& loop = platform::RunLoop::main();
    // Each scroll event replaces the pending call, so the five seconds count from the last one: a
    // drag at 0 s that ends at 2 s leads to a single call at 7 s. Canceling works only with the
    // same owner and name as below.
    loop.cancelPerforms(this, "autoPlayMessage");
    auto weak = weakSelf();
    loop.performAfter(
        std::chrono::seconds(5),
        [weak] {
            if (auto self = weak.lock()) self->autoPlayMessage();
        },
        this, "autoPlayMessage");
}

void BriskoChatsController::scrollViewDidScroll(ScrollView& scrollView) {
    // Both tables report their scrolling here, but the pull-down header concerns the whole list
    // alone, and only while that list shows.
    if (m_style == 0 && m_refreshHeaderView && &scrollView == m_allTableView.get())
        m_refreshHeaderView->refreshScrollViewDidScroll(scrollView);
}

void BriskoChatsController::scrollViewWillBeginDragging(ScrollView& /*scrollView*/) { reSetTimer(); }

void BriskoChatsController::scrollViewDidEndDraggingWillDecelerate(ScrollView& scrollView, bool /*decelerate*/) {
    reSetTimer();
    if (m_style == 0 && m_refreshHeaderView && &scrollView == m_allTableView.get())
        m_refreshHeaderView->refreshScrollViewDidEndDragging(scrollView);
}

void BriskoChatsController::scrollViewWillBeginDecelerating(ScrollView& /*scrollView*/) { reSetTimer(); }

void BriskoChatsController::scrollViewDidEndDecelerating(ScrollView& /*scrollView*/) { reSetTimer(); }

void BriskoChatsController::refreshTableHeaderDidTriggerRefresh(RefreshTableHeaderView& /*view*/) { reloadTableViewDataSource(); }

bool BriskoChatsController::refreshTableHeaderDataSourceIsLoading(RefreshTableHeaderView& /*view*/) {
    // The answer follows the visible list. reloadTableViewDataSource sets the flag and
    // doneLoadingTableViewData clears it, so a load that never reaches the latter would keep the
    // header loading.
    return m_style == 1 ? m_myLoading : m_allLoading;
}

std::optional<platform::WallTime> BriskoChatsController::refreshTableHeaderDataSourceLastUpdated(RefreshTableHeaderView& /*view*/) {
    return platform::Clock::current().wall();
}

void BriskoChatsController::reloadTableViewDataSource() {
    (m_style == 1 ? m_myLoading : m_allLoading) = true;
    auto d = delegate();
    // Row 0 is the first post, which stays on top, so row 1 is the oldest post of the loaded
    // stretch. With fewer than two posts there is nothing to page back from.
    if (m_wholeChatArray.size() > 1 && d) {
        const int32_t n = m_wholeChatArray.messages[1]->index;
        // Leftovers of an earlier page are dropped so that they do not mix with the one requested
        // now.
        m_tempArrayAll.clear();
        m_tempArrayMy.clear();
        if (n > 1) {
            const int32_t topic = m_briRoomInfo ? m_briRoomInfo->topicId : 0;
            // Asks for up to 20 posts before row 1: index 45 requests 25 to 44, and index 8
            // requests 1 to 7, because the start is held at 1. The loading flag stays set until
            // the page has been merged.
            d->BriskoChatsLoadMoreMessageWithTopicStartIndexEndIndex(*this, topic, std::max(1, n - 20), n - 1);
            return;
        }
    }
    // There is nothing older to ask for, or no delegate to ask. The load is ended one second later
    // and not within the header's own callback.
    auto weak = weakSelf();
    platform::RunLoop::main().performAfter(
        std::chrono::seconds(1),
        [weak] {
            if (auto self = weak.lock()) self->noMoreBriskoMessage();
        },
        this, "noMoreBriskoMessage");
}

void BriskoChatsController::noMoreBriskoMessage() {
    // Ends the loading state first, so the header is released before the message appears.
    doneLoadingTableViewData();
    Toast::showText("亲，没有更多了哦");
}
