#pragma once
// The room screen's chat lines: the chat, loudspeaker and system lines of the room (the panels
// receive them as "PublicMessage", "PrivateMessage" and "BroadcastMessage", each with the ready
// HTML line as a std::string object, posted on the caller's thread), the user's coins, the
// room's flags and the report of a sent gift. Owned by the room screen
// (AnchorView::chatLines()), which it never outlives.
//
// Threads: the line operations and the gift report run on the room event worker under
// g_HandleMessageMutex or wherever the screen's own lines come from (a received chat line only on
// the worker, checked); they read the screen's panel state through its atomics and queue their
// screen work on the main thread. updateLoginUserInfo and updateUserRoomInfo belong to the main
// thread and check it.

#include "platform/foundation/Value.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class ScreenHold;
class AnchorChatPanels;
struct _TChatFontInfo;

// The mark of the last private line from a sender of level 10 or less (read by the send road
// into the next chat record it sends).
extern std::atomic<int> g_nPrivateSenderMark;
// The automatic robot chat has been opened once in this run.
extern std::atomic<bool> g_bRobotTalkStarted;

class AnchorChatLines {
public:
    // What the lines ask of the parts made after them (wired by the screen): the robot's first
    // private line opens the automatic chat with it (the input part's).
    struct Calls {
        std::function<void(const std::string& robotId)> talkWithRobot;
    };
    AnchorChatLines(const ScreenHold& screen, AnchorChatPanels& chatPanels);
    AnchorChatLines(const AnchorChatLines&) = delete;
    AnchorChatLines& operator=(const AnchorChatLines&) = delete;
    void wire(Calls calls) { m_calls = std::move(calls); }

    // Type 0 public, 1 private; other types show nothing.
    void displayChatMessageMessageType(const _TChatFontInfo& font, int messageType);
    // Nothing for no text.
    void displaySystemInfo(const std::optional<std::string>& text);
    // The next system line also goes to the gift records (when they show); taken by that line.
    bool shouldShowSystemInfoInGiftView() const { return m_showSystemInfoInGiftView.load(); }
    void setShouldShowSystemInfoInGiftView(bool v) { m_showSystemInfoInGiftView.store(v); }
    // The public lines show (set on entry and when hang-up ends; read on the event worker).
    bool m_bShowPubChat() const { return m_showPubChat.load(); }
    void setM_bShowPubChat(bool v) { m_showPubChat.store(v); }
    // Accepts the media control's debug texts and shows nothing.
    static void displayDebugInfo(const std::string& text);
    // Takes the record over and frees it.
    static void displayBroadcastMessageBroadcastType(std::shared_ptr<_TChatFontInfo> font, int broadcastType);
    // The user's coins and score from the room client, "UpdateUserCash".
    static void updateLoginUserInfo();
    // The room's flags into the session.
    static void updateUserRoomInfo();
    // The report of a sent gift (type 0 plain, 1 luxury).
    static void giftEventStatisticsEventType(const platform::Value& dic, int eventType);

private:
    void showPrivateLine(const _TChatFontInfo& font, const std::string& senderLink, const platform::Value& sender,
                         const platform::Value& receiver, std::string textPiece);
    const ScreenHold& m_screen;
    AnchorChatPanels& m_chatPanels;
    Calls m_calls;
    std::atomic<bool> m_showSystemInfoInGiftView{false};
    std::atomic<bool> m_showPubChat{false};
};
