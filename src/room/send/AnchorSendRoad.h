#pragma once
// The room screen's send road: the five send notifications of the input panels, checked
// against the room state on the posting thread and sent to the room client on the main
// thread; the world-prop dialog, the receiver look-up and the overlay's animation. Owned by
// the room screen (AnchorView::sendRoad()), which it never outlives.
//
// Threads: the handlers (receiveNotificationOf...) run on the posting thread (the pickers post
// from worker threads) and move the sending to the main thread; the send flags are atomic and
// may be raised anywhere; worldPropsAnimationShow may be called from the event worker (it
// queues). Everything else belongs to the main thread and checks it.

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class ScreenHold;
class AnchorSide;
class AnchorChatPanels;
class AnchorChatLines;
class AnchorGifts;
class AnchorInput;
class AnchorLayout;
class AnchorEntry;
class RoomTool;
namespace platform::ui {
class View;
}

class AnchorSendRoad {
public:
    // What the send road asks of the parts made after it (wired by the screen): whether the
    // stage is in the background (no world-prop animation then).
    struct Calls {
        std::function<bool()> isInBackGround;
    };
    AnchorSendRoad(const ScreenHold& screen, RoomTool& tool, AnchorSide& side, AnchorChatPanels& chatPanels,
                   AnchorChatLines& chatLines, AnchorGifts& gifts, AnchorInput& input, AnchorLayout& layout,
                   AnchorEntry& entry);
    AnchorSendRoad(const AnchorSendRoad&) = delete;
    AnchorSendRoad& operator=(const AnchorSendRoad&) = delete;
    void wire(Calls calls) { m_calls = std::move(calls); }

    // The send flags of the chat bar, the gift picker, the notice bar and the loudspeaker bar:
    // each panel raises its own right before it posts; the handlers test and clear them in one
    // step. Shared with the panels, which are made with them (made with the road, never replaced).
    using Flag = std::shared_ptr<std::atomic<bool>>;
    const Flag& chattoolFlag() const { return m_chattoolShouldSend; }
    const Flag& giftFlag() const { return m_giftShouldSend; }
    const Flag& noticeFlag() const { return m_noticeShouldSend; }
    const Flag& loudSpeakerFlag() const { return m_loudSpeakerShouldSend; }
    std::atomic<bool>& chattoolShouldSend() { return *m_chattoolShouldSend; }
    std::atomic<bool>& giftShouldSend() { return *m_giftShouldSend; }
    std::atomic<bool>& noticeViewShouldSend() { return *m_noticeShouldSend; }
    std::atomic<bool>& loudSpeakerToolShouldSend() { return *m_loudSpeakerShouldSend; }

    // Registers the five handlers (screen load).
    void observeSendNotifications();
    // The handlers (the posting thread).
    void receiveNotificationOfSendChatMessage(const platform::Notification& notification);
    void receiveNotificationOfSendGift(const platform::Notification& notification);
    void receiveNotificationOfSendColourBar(const platform::Notification& notification);
    void receiveNotificationOfSendTempPostMessage(const platform::Notification& notification);
    void receiveNotificationOfSendBroadCastMessage(const platform::Notification& notification);
    // The send methods (main thread).
    void sendChatMessageOnThread(const platform::Value& info);
    void sendGiftOnThread(const platform::Value& info);
    void sendColourBarOnThread(const platform::Value& info);
    void sendTempPostOnThread(const platform::Value& info);
    void SendBroadCastOnThread(const platform::Value& info);
    // The room client's result, or -2 when refused before it (no sender, text or target name).
    static int sendChatMessage(const std::optional<std::string>& text, const std::string& fromUserName, int fromUserId,
                               const std::optional<std::string>& toUserName, int toUserId, bool isPrivateMessage);

    // The world-prop dialog, the receiver look-up and the overlay's animation.
    void sendWorldProps();
    static void searchUserByUserIdPlatformId(const std::string& userId, const std::string& platformId);
    void worldPropsAnimationShow(int kind);
    bool isShowingSendWorldPropsView() const { return m_isShowingSendWorldPropsView; }
    // The last sent gift: "GIFT_POSITION", "GIFT_NUM", "TO_USER_ID" (any thread; locked).
    platform::Value senditemDic() const;
    void setSenditemDic(platform::Value dic);
    void setIsShowingSendWorldPropsView(bool v) { m_isShowingSendWorldPropsView = v; }

private:
    bool showRefusal(const platform::Value& info);
    const ScreenHold& m_screen;
    Calls m_calls;
    RoomTool& m_tool;
    AnchorSide& m_side;
    AnchorChatPanels& m_chatPanels;
    AnchorChatLines& m_chatLines;
    AnchorGifts& m_gifts;
    AnchorInput& m_input;
    AnchorLayout& m_layout;
    AnchorEntry& m_entry;
    const Flag m_chattoolShouldSend = std::make_shared<std::atomic<bool>>(false);
    const Flag m_giftShouldSend = std::make_shared<std::atomic<bool>>(false);
    const Flag m_noticeShouldSend = std::make_shared<std::atomic<bool>>(false);
    const Flag m_loudSpeakerShouldSend = std::make_shared<std::atomic<bool>>(false);
    bool m_isShowingSendWorldPropsView = false;
    mutable std::mutex m_sendItemMutex;
    platform::Value m_senditemDic;
    std::shared_ptr<platform::ui::View> m_worldPropsView;
};
