#pragma once
// The room screen. This part holds the room event handler (HandleMessage, one report at a
// time on the room event queue's worker under g_HandleMessageMutex) and the chat and system
// lines of the room (its panels receive them as "PublicMessage", "PrivateMessage",
// "GiftInfoMessage" and "BroadcastMessage", each with the ready HTML line as a std::string
// object, posted on the caller's thread).
//
// Threads: the handler and the line operations run on the event worker; members they share
// with the main thread are atomic or locked. Work queued on the main thread holds the screen
// weakly, so a released screen receives nothing.

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/ui/controllers/ViewController.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class CGiftItem;
struct _TAVOddsRes;
struct _TAVTempPost;
struct _TChatFontInfo;
struct _TPrivateMicInfo;

// The mark of the last private line from a sender of level 10 or less (read by the send road
// into the next chat record it sends).
extern std::atomic<int> g_nPrivateSenderMark;
// The automatic robot chat has been opened once in this run.
extern std::atomic<bool> g_bRobotTalkStarted;

class AnchorView : public platform::ui::ViewController {
public:
    static std::shared_ptr<AnchorView> make();
    AnchorView();
    ~AnchorView() override;

    void viewDidLoad() override;

    // The room event handler, observer of "PostMessage" from the moment the view is loaded.
    void HandleMessage(const platform::Notification& notification);

    // Set for good when the screen leaves its room: the handler then ignores every report.
    bool isExitRoom() const { return m_isExitRoom.load(); }
    void setIsExitRoom(bool v) { m_isExitRoom.store(v); }

    // State read by the line operations (set on the main thread by the panels' Parts).
    bool isPrivateChat() const { return m_isPrivateChat.load(); }
    void setIsPrivateChat(bool v) { m_isPrivateChat.store(v); }
    bool m_bShowPubChat() const { return m_showPubChat.load(); }
    void setM_bShowPubChat(bool v) { m_showPubChat.store(v); }
    int inWhichView() const { return m_inWhichView.load(); }
    void setInWhichView(int v) { m_inWhichView.store(v); }
    bool shouldShowSystemInfoInGiftView() const { return m_showSystemInfoInGiftView.load(); }
    void setShouldShowSystemInfoInGiftView(bool v) { m_showSystemInfoInGiftView.store(v); }
    // The last sent gift: "GIFT_POSITION", "GIFT_NUM", "TO_USER_ID".
    platform::Value senditemDic() const;
    void setSenditemDic(platform::Value dic);

    // Chat and system lines ------------------------------------------------------------------
    // Type 0 public, 1 private; other types show nothing.
    void displayChatMessageMessageType(const _TChatFontInfo& font, int messageType);
    // Nothing for no text.
    void displaySystemInfo(const std::optional<std::string>& text);
    // Accepts the media control's debug texts and shows nothing.
    void displayDebugInfo(const std::string& text);
    // Takes the record over and frees it.
    void displayBroadcastMessageBroadcastType(std::shared_ptr<_TChatFontInfo> font, int broadcastType);
    // Main thread: the user's coins and score from the room client, "UpdateUserCash".
    void updateLoginUserInfo();
    // Main thread: the room's flags into the session.
    void updateUserRoomInfo();
    // The report of a sent gift (type 0 plain, 1 luxury).
    void giftEventStatisticsEventType(const platform::Value& dic, int eventType);
    // Main thread; built with the private chat panel and the chat bar.
    void auotTalkWithRobot(const std::string& userId);
    void setNewPrivateMessageCount();

    // Operations of the dispatch table built with the screen's other parts. Until then they
    // free the record they are given and do nothing else.
    void refreshMultiRoomUserInfo();
    void displayGiftMessage(std::shared_ptr<CGiftItem> gift);
    void displayGiftMessageOfLuxurious(std::shared_ptr<CGiftItem> gift);
    void userEnterRoom(int userId);
    void userQuitRoom(int userId);
    void connectRoomLost();
    void enterRoomSucceeded(int nBlockSysInfo);
    void enterRoomFailedParam(int result, int param);
    void anchorListLoaded(int firstHostId);
    void anchorSeated(int seat, int userId);
    void onCompereLeave(int userId);
    void displayLuckWinMessage(std::shared_ptr<_TAVOddsRes> odds);
    void enterRoomFromRoad();
    void passwordRefused();
    void reconnectFromRoad();
    void displayTempPostMessage(std::shared_ptr<_TAVTempPost> notice);
    void roomClosed();
    void onChangeAudioStatesStates(int userId, int state);
    void kickNotice(const std::optional<std::string>& text);
    void kickedOut(int minutes, const std::optional<std::string>& reason);
    void quitRoom();
    void exitApplication(const std::optional<std::string>& reason);
    void dealPrivatePhone(std::shared_ptr<_TPrivateMicInfo> info);

private:
    // Runs `work` on the main thread with this screen, unless it has gone by then.
    template <typename Work>
    void onMain(Work work) {
        std::weak_ptr<AnchorView> weak = std::static_pointer_cast<AnchorView>(shared_from_this());
        platform::RunLoop::main().perform([weak, work = std::move(work)]() mutable {
            if (auto self = weak.lock()) work(*self);
        });
    }
    void microphoneRefused(int result, int userId);
    void searchUserAnswered(const platform::Value& record);

    std::atomic<bool> m_isExitRoom{false};
    std::atomic<bool> m_isPrivateChat{false};
    std::atomic<bool> m_showPubChat{false};
    std::atomic<int> m_inWhichView{0};
    std::atomic<bool> m_showSystemInfoInGiftView{false};
    mutable std::mutex m_sendItemMutex;
    platform::Value m_senditemDic;
    platform::NotificationCenter::Token m_postMessageToken = 0;
};
