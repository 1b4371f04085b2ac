#pragma once
// One conversation: with a partner (chat bubbles, an input bar with the emoticon keyboard)
// or with the system (notice rows that open their notice screens). It loads the stored
// history on a worker queue, sends through the offline-message manager, marks own messages
// delivered or failed by the server's receipts, shows the partner's arriving messages, keeps
// the partner's online state in its title, deletes messages, and writes the last message back
// into the conversation list when it is left. Main thread; notifications from other threads
// are moved there.
//
// The input bar and sending are a part of their own (OffChatSending, sending()).
//
// A long history is laid out lazily: a bubble is built (and its row measured) when its row
// first comes into view; rows not seen yet have an estimated height. When rows in view turn
// out taller or shorter than estimated, the table is laid out again keeping what is on screen
// in place (or the newest message at the bottom when it was there).
//
// Observed: "DISPLAY_NEWCHAT_MESSAGE" / "DISPLAY_OFFCHAT_MESSAGE" (user info "object": the
// BriskoChatMessage), "DoGetMessageRec" (user info "nRet", "nSerialNumber"),
// "UPDETA_OFFLISTUSERS_STATUS" (object: a Value dictionary buddy key -> state text),
// "DID_DOWNLOAD_USER_AVATAR" (object: a Value dictionary whose "USER" holds the
// OffMsgListItem as Value::object), "appwillTerminate", "enterBackGround" and the keyboard's
// will-show and will-hide. A receipt marks the newest message of its date that is still
// sending, and only that message's stored row.

#include "core/models/BriskoChatMessage.h"
#include "core/models/OffMsgListItem.h"
#include "offmsg/chat/sending/OffChatSending.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableViewDelegates.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {
class Label;
class TableView;
}  // namespace platform::ui

class OffChatFaicalView;
class RecommandViewController;
class SystemViewController;
class webViewController;

class OffChatViewController : public platform::ui::ViewController,
                              public platform::ui::TableViewDataSource,
                              public platform::ui::TableViewDelegate {
public:
    static constexpr size_t kMaxLength = 30;  // UTF-16 units per message
    static constexpr int kTalkInterval = 5;   // without VIP: send while the talk stamp is above it
    static constexpr int kSendingStored = 5;
    static constexpr int kDeliveredStored = 4;
    static constexpr int kFailedStored = 6;
    static constexpr double kBarHeight = 44;
    static constexpr const char* kDateFormat = "yyyy-MM-dd HH:mm:ss";

    static std::shared_ptr<OffChatViewController> initWithNibNameBundle(const std::string& nibName = {});
    OffChatViewController();
    ~OffChatViewController() override;

    const std::shared_ptr<OffMsgListItem>& buddy() const { return m_buddy; }
    // Keeps the partner, tells the manager which partner is open, and disables sending for
    // an offline partner.
    void setBuddy(std::shared_ptr<OffMsgListItem> buddy);

    void editChatMsg();
    // Writes the last message into the conversation row; the manager's open partner becomes 0.
    void saveDataAndClearBadge();

    const std::vector<std::shared_ptr<BriskoChatMessage>>& wholeChatArray() const { return m_wholeChatArray; }
    // One per message; null until the message's row has been in view.
    const std::vector<std::shared_ptr<OffChatFaicalView>>& allVoiceBtnArray() const { return m_allVoiceBtnArray; }
    bool isEditing() const { return m_isEditing; }
    bool historyLoaded() const { return m_historyLoaded; }
    const std::shared_ptr<platform::ui::TableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<SystemViewController>& systemView() const { return m_systemView; }
    const std::shared_ptr<RecommandViewController>& recommandView() const { return m_recommandView; }
    const std::shared_ptr<webViewController>& webCon() const { return m_webCon; }
    const std::shared_ptr<platform::ui::Label>& titleRoomID() const { return m_titleRoomID; }
    const std::shared_ptr<platform::ui::Label>& anthorName() const { return m_anthorName; }

    // Life cycle.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Table.
    int tableViewNumberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(platform::ui::TableView& tableView,
                                                      platform::ui::TableViewCellEditingStyle style,
                                                      const platform::ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView& tableView,
                                            const platform::ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                          const platform::ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;

    std::string className() const override { return "OffChatViewController"; }

    // The input bar and sending.
    OffChatSending& sending() { return *m_sending; }

    // For the parts: the signed-in user's number, a message's bubble, a message appended (without
    // a bubble its row's height is estimated until it is built), the newest message shown, and
    // the table's editing mode.
    int64_t userId() const;
    std::shared_ptr<OffChatFaicalView> bubbleFor(const BriskoChatMessage& message, bool own) const;
    void append(std::shared_ptr<BriskoChatMessage> message, std::shared_ptr<OffChatFaicalView> bubble = nullptr);
    void scrollToLast(bool animated);
    void setEditingMode(bool editing);

private:
    std::shared_ptr<OffChatViewController> self();
    bool isSystemConversation() const { return !m_buddy || m_buddy->fromUid == 0; }
    // Whether the row shows a notice (the message at the mirrored position is one).
    bool isNoticeRow(int row) const;
    void removeRow(size_t index);
    // The row's bubble, built (and the row's height measured) on first use.
    std::shared_ptr<OffChatFaicalView> bubbleAt(size_t row);
    bool hasFixedHeight(size_t row) const;
    // Measures the rows in view and lays the table out again while any of them was estimated
    // wrongly, keeping the first (with keepLower the last) correctly placed row in view, or
    // the bottom when it was shown, where it is on screen.
    void refineVisibleHeights(bool keepLower = false);
    void queueRefine();
    void relayoutTableKeeping(const std::optional<platform::ui::IndexPath>& anchor);
    void loadHistory();
    void applyHistory(std::vector<BriskoChatMessage> rows);
    void buildTitleView();
    void buildTableView();
    // The observers removed when the screen is about to disappear, and those kept with it.
    void observeVisitNotifications();
    void observeNotifications();
    void setStatusLine();

    void onArrival(const std::shared_ptr<BriskoChatMessage>& message);
    void onStatus(const platform::Value& states);
    void onAvatar(const std::shared_ptr<OffMsgListItem>& item);
    void openNotice(int row);

    std::shared_ptr<OffMsgListItem> m_buddy;
    std::vector<std::shared_ptr<BriskoChatMessage>> m_wholeChatArray;
    std::vector<std::shared_ptr<OffChatFaicalView>> m_allVoiceBtnArray;
    std::vector<double> m_rowHeights;  // measured, or estimated while the row's bubble is null
    bool m_refining = false;
    bool m_refineQueued = false;
    double m_lastOffset = 0;  // the table's offset after the last refinement
    bool m_isEditing = false;
    bool m_historyLoaded = false;

    std::shared_ptr<platform::ui::TableView> m_tableView;
    std::shared_ptr<SystemViewController> m_systemView;
    std::shared_ptr<RecommandViewController> m_recommandView;
    std::shared_ptr<webViewController> m_webCon;
    std::shared_ptr<platform::ui::Label> m_titleRoomID;
    std::shared_ptr<platform::ui::Label> m_anthorName;
    std::unique_ptr<OffChatSending> m_sending;

    // Removed when the screen is about to disappear; the others with the screen.
    std::vector<platform::NotificationCenter::Token> m_visitTokens;
};
