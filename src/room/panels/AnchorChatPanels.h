#pragma once
// The room screen's message panels: the public, private, loudspeaker and gift-record panels in
// the middle of the screen, the tab strip over them (chat, gift records and, once the room has
// a debate, the debate tab), the unread badge of the private list, the moves of the middle
// area, and the panels' requests (their delegate). Owned by the room screen
// (AnchorView::chatPanels()), which it never outlives; the panels hold it through the screen's
// share, so they reach it only while the screen lives.
//
// Threads: main thread only (checked on the entry points), except isPublicChat, isPrivateChat,
// inWhichView and isPrivatePanelShown, which the room event worker reads (atomics).

#include "room/panels/ChatPanelDelegates.h"
#include "room/panels/PanelsPlacement.h"

#include "platform/foundation/Clock.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class ScreenHold;
class AnchorSide;
class RoomTool;
class GiftInfoView;
class LoudSpeakerView;
class PrivateChatView;
class PublicChatView;
namespace platform::ui {
class Control;
class View;
}  // namespace platform::ui

class AnchorChatPanels : public PublicChatViewDelegate,
                         public PrivateChatViewDelegate,
                         public GiftInfoViewDelegate,
                         public LoudSpeakerViewDelegate,
                         public PanelsPlacement {
public:
    // What the panels ask of the parts made after them (wired by the screen): the quick menu
    // shown or hidden with the tabs, the screen's start location back, the debate's start, the
    // video area over the strip, and the chat bar or gift picker raised for a tapped name.
    struct Calls {
        std::function<void(bool shown)> showQuickMenu;
        std::function<void()> restoreStartLocation;
        std::function<std::optional<platform::WallTime>()> debateBegin;
        std::function<std::shared_ptr<platform::ui::View>()> videoArea;
        std::function<void()> raiseChatToolForName;
        std::function<void()> raiseGiftsForName;
    };
    AnchorChatPanels(const ScreenHold& screen, RoomTool& tool, AnchorSide& side);
    ~AnchorChatPanels() override;
    AnchorChatPanels(const AnchorChatPanels&) = delete;
    AnchorChatPanels& operator=(const AnchorChatPanels&) = delete;
    void wire(Calls calls) { m_calls = std::move(calls); }

    // The four panels (with the recharge bar over the public one) and the tab strip (view load).
    void createChatView();
    void creatSegmentView();
    // The debate tab joins the strip once the room has a debate: the three tabs share its width.
    void showDebateTab();
    // The tab switch (tags 1001 chat, 1002 gift records, 1003 debate; others only set the debate id).
    void segmentAction(const std::shared_ptr<platform::ui::Control>& sender);
    // The chat tab chosen.
    void showChatTab();
    void showBeginLeftTime();
    void showChatPanels(bool publicShown, bool privateShown, bool loudShown, bool giftShown);
    // One more unread private line for the badge.
    void setNewPrivateMessageCount();
    // Moves the tab strip and the four message panels (PanelsPlacement).
    void moveMiddle(double stripY, double panelsY, double panelsHeight, bool withVideoArea = true) override;

    const std::shared_ptr<PublicChatView>& pubchat() const { return m_pubchat; }
    const std::shared_ptr<PrivateChatView>& privatechat() const { return m_privatechat; }
    const std::shared_ptr<LoudSpeakerView>& loudspeaker() const { return m_loudspeaker; }
    const std::shared_ptr<GiftInfoView>& giftInfo() const { return m_giftInfo; }
    const std::shared_ptr<platform::ui::View>& segmentView() const { return m_segmentView; }
    const std::shared_ptr<platform::ui::Control>& segment_left_btn() const { return m_segmentLeftBtn; }
    const std::shared_ptr<platform::ui::Control>& segment_middle_btn() const { return m_segmentMiddleBtn; }
    const std::shared_ptr<platform::ui::Control>& segment_right_btn() const { return m_segmentRightBtn; }
    const std::shared_ptr<platform::ui::Control>& new_message_btn() const { return m_newMessageBtn; }
    int new_message_count() const { return m_newMessageCount; }
    bool isPublicChat() const { return m_isPublicChat.load(); }
    void setIsPublicChat(bool v) { m_isPublicChat.store(v); }
    // The private list is chosen in the chat tab; the tab on display (0 chat, 1 gifts, 2 debate).
    // Set on the main thread, read by the line operations on the event worker.
    bool isPrivateChat() const { return m_isPrivateChat.load(); }
    void setIsPrivateChat(bool v) { m_isPrivateChat.store(v); }
    int inWhichView() const { return m_inWhichView.load(); }
    void setInWhichView(int v) { m_inWhichView.store(v); }
    // The private list is the panel on display (any thread).
    bool isPrivatePanelShown() const;

    // The panels' requests (the recharge, web, report and animation requests go to the side part).
    void creatChatToolViewToUpDateChatPeopleNameFromPublicChatView() override;
    void creatChatToolViewToUpDateChatPeopleNameFromPrivateChatView() override;
    void showGiftToolViewToChatPeopleNameFromGiftInfoView() override;
    void recharge(const std::string& parameter) override;
    void showMyMessage() override;
    void showAllMessage() override;
    void showWeb(const std::string& parameter) override;
    void showReportView() override;
    void openOrCloseWorldPropsAnimation() override;

private:
    // The badge shows the unread count, hidden at 0 and on the chat tab.
    void showNewMessageBadge();
    // The debate screen's view when it is loaded.
    std::shared_ptr<platform::ui::View> loadedDebateView() const;

    const ScreenHold& m_screen;
    Calls m_calls;
    RoomTool& m_tool;
    AnchorSide& m_side;
    std::shared_ptr<PublicChatView> m_pubchat;
    std::shared_ptr<PrivateChatView> m_privatechat;
    std::shared_ptr<LoudSpeakerView> m_loudspeaker;
    std::shared_ptr<GiftInfoView> m_giftInfo;
    std::shared_ptr<platform::ui::View> m_rechargeBar;
    std::shared_ptr<platform::ui::View> m_segmentView;
    std::shared_ptr<platform::ui::Control> m_segmentLeftBtn, m_segmentMiddleBtn, m_segmentRightBtn, m_newMessageBtn;
    int m_newMessageCount = 0;
    std::atomic<bool> m_isPublicChat{false};
    std::atomic<bool> m_isPrivateChat{false};
    std::atomic<int> m_inWhichView{0};
};
