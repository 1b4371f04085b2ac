// The room screen's message panels and tab strip: creating the four panels, the tab switch,
// the public and private lists with the unread badge, the layout moves of the middle area,
// and the panels' requests.

#include "room/AnchorView.h"

#include "core/models/BriskoRoomInfo.h"
#include "core/models/Room.h"
#include "core/session/FileHelperAPI.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/Log.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "room/GiftInfoView.h"
#include "room/LoudSpeakerView.h"
#include "room/PrivateChatView.h"
#include "room/PublicChatView.h"
#include "room/debate/AnchorDebateBridge.h"
#include "room/side/AnchorSide.h"
#include "shell/AppDelegate.h"
#include "shell/IBriskoChatsController.h"
#include "shell/ShellNotifications.h"
#include "shell/views/RechargeBarView.h"

#include <fmt/format.h>

#include <chrono>

namespace ui = platform::ui;

namespace {

constexpr int kChatTab = 1001;
constexpr int kGiftTab = 1002;
constexpr int kDebateTab = 1003;
constexpr double kPanelsY = 268;
constexpr double kStripRestY = 239.5;

ui::Size screenSize() { return ui::Screen::mainScreen().bounds().size; }

std::shared_ptr<ui::Button> tabButton(const char* title, int tag, const char* colour, const ui::Rect& frame) {
    auto button = ui::Button::buttonWithType(ui::Button::Type::Custom);
    button->setTag(tag);
    button->setFrame(frame);
    button->setTitleForState(title, ui::ControlStates::Normal);
    button->titleLabel()->setFont(ui::Font::systemFontOfSize(12));
    button->setTitleColorForState(FileHelperAPI::colorWithHexString1(colour), ui::ControlStates::Normal);
    button->setBackgroundImageForState(ui::Image::imageNamed("room_tab_unselected.png"), ui::ControlStates::Normal);
    button->setBackgroundImageForState(ui::Image::imageNamed("room_tab_selected.png"), ui::ControlStates::Highlighted);
    return button;
}

void styleTab(const std::shared_ptr<ui::Control>& control, bool selected) {
    auto button = std::dynamic_pointer_cast<ui::Button>(control);
    if (!button) return;
    button->setTitleColorForState(FileHelperAPI::colorWithHexString1(selected ? "#8499b1" : "#c6c4c4"),
                                  ui::ControlStates::Normal);
    button->setBackgroundImageForState(
        ui::Image::imageNamed(selected ? "room_tab_selected.png" : "room_tab_unselected.png"),
        ui::ControlStates::Normal);
    button->setBackgroundImageForState(ui::Image::imageNamed("room_tab_selected.png"), ui::ControlStates::Highlighted);
}

}  // namespace

void AnchorView::createChatView() {
    const ui::Size size = screenSize();
    const ui::Rect frame{0, kPanelsY, size.width, size.height - kPanelsY};
    for (const auto& old : {m_pubchat ? m_pubchat->view() : nullptr, m_privatechat ? m_privatechat->view() : nullptr,
                            m_loudspeaker ? m_loudspeaker->view() : nullptr, m_giftInfo ? m_giftInfo->view() : nullptr})
        if (old) old->removeFromSuperview();
    auto me = self();
    m_pubchat = PublicChatView::make();
    m_pubchat->setPanelFrame(frame);
    m_pubchat->setDelegate(std::shared_ptr<PublicChatViewDelegate>(me, static_cast<PublicChatViewDelegate*>(this)));
    m_privatechat = PrivateChatView::make();
    m_privatechat->setPanelFrame(frame);
    m_privatechat->setDelegate(
        std::shared_ptr<PrivateChatViewDelegate>(me, static_cast<PrivateChatViewDelegate*>(this)));
    m_loudspeaker = LoudSpeakerView::make();
    m_loudspeaker->setPanelFrame(frame);
    m_loudspeaker->setDelegate(
        std::shared_ptr<LoudSpeakerViewDelegate>(me, static_cast<LoudSpeakerViewDelegate*>(this)));
    m_giftInfo = GiftInfoView::make();
    m_giftInfo->setPanelFrame(frame);
    m_giftInfo->setDelegate(std::shared_ptr<GiftInfoViewDelegate>(me, static_cast<GiftInfoViewDelegate*>(this)));
    view()->addSubview(m_pubchat->view());
    view()->addSubview(m_privatechat->view());
    view()->addSubview(m_loudspeaker->view());
    view()->addSubview(m_giftInfo->view());
    // The debate screen fills the same area on the debate tab; hidden until that tab is chosen.
    if (auto debate = std::dynamic_pointer_cast<IBriskoChatsController>(m_briskoChatController)) {
        m_briskoChatController->view()->removeFromSuperview();
        debate->setVFrame(frame);
        m_briskoChatController->view()->setHidden(true);
        view()->addSubview(m_briskoChatController->view());
    }
    showChatPanels(true, false, false, false);

    auto bar = RechargeBarView::initWithFrame(ui::Rect{0, 0, size.width, 27});
    bar->setAlpha(0.95);
    std::weak_ptr<AnchorView> weak = me;
    bar->setRechargeBlock([weak] {
        if (auto s = weak.lock()) s->side().pushTorechargeView();
    });
    m_pubchat->view()->addSubview(bar);
    m_rechargeBar = bar;
}

void AnchorView::showChatPanels(bool publicShown, bool privateShown, bool loudShown, bool giftShown) {
    if (m_pubchat) m_pubchat->view()->setHidden(!publicShown);
    if (m_privatechat) m_privatechat->view()->setHidden(!privateShown);
    if (m_loudspeaker) m_loudspeaker->view()->setHidden(!loudShown);
    if (m_giftInfo) m_giftInfo->view()->setHidden(!giftShown);
}

void AnchorView::creatSegmentView() {
    if (m_segmentView) m_segmentView->removeFromSuperview();
    m_segmentView = ui::View::make(ui::Rect{0, kStripRestY, screenSize().width, 28});
    view()->addSubview(m_segmentView);
    std::weak_ptr<AnchorView> weak = self();
    const auto action = [weak](const std::shared_ptr<ui::Control>& sender) {
        if (auto s = weak.lock()) s->segmentAction(sender);
    };
    m_segmentLeftBtn = tabButton("消息", kChatTab, "#8499b1", ui::Rect{0, 0, 160, 28});
    m_segmentMiddleBtn = tabButton("礼物", kGiftTab, "#c6c4c4", ui::Rect{160, 0, 160, 28});
    for (const auto& tab : {m_segmentLeftBtn, m_segmentMiddleBtn}) {
        tab->addTarget(nullptr, action, ui::ControlEvent::TouchUpInside);
        m_segmentView->addSubview(tab);
    }
    if (m_segmentRightBtn) {
        m_segmentRightBtn->addTarget(nullptr, action, ui::ControlEvent::TouchUpInside);
        if (auto debateTab = std::dynamic_pointer_cast<ui::Button>(m_segmentRightBtn)) {
            debateTab->titleLabel()->setFont(ui::Font::systemFontOfSize(12));
            styleTab(debateTab, false);
        }
        // Out of the strip until the room has a debate (showDebateTab).
        m_segmentRightBtn->setFrame(ui::Rect{screenSize().width, 0, 0, 28});
        m_segmentRightBtn->setHidden(true);
        m_segmentView->addSubview(m_segmentRightBtn);
    }
    auto badge = ui::Button::buttonWithType(ui::Button::Type::Custom);
    badge->setBackgroundImageForState(ui::Image::imageNamed("new.png"), ui::ControlStates::Normal);
    badge->setFrame(ui::Rect{85, 0, 21, 23});
    badge->titleLabel()->setFont(ui::Font::systemFontOfSize(16));
    badge->setHidden(true);
    m_segmentView->addSubview(badge);
    m_newMessageBtn = badge;
    m_newMessageCount = 0;
    segmentAction(m_segmentLeftBtn);
}

void AnchorView::segmentAction(const std::shared_ptr<ui::Control>& sender) {
    int64_t roomId = 0;
    if (auto room = UserStatus::getGlobalUserStatus()->enterRoom()) roomId = room->roomId();
    int topicId = 0;
    if (auto debate = std::dynamic_pointer_cast<IBriskoChatsController>(m_briskoChatController))
        if (debate->briRoomInfo()) topicId = debate->briRoomInfo()->topicId;
    if (auto app = AppDelegate::shared()) app->setCurrentBriskoId(fmt::format("{}_{}_3", roomId, topicId));
    if (!sender) return;
    const int tag = sender->tag();
    if (tag != kChatTab && tag != kGiftTab && tag != kDebateTab) return;
    styleTab(m_segmentLeftBtn, tag == kChatTab);
    styleTab(m_segmentMiddleBtn, tag == kGiftTab);
    styleTab(m_segmentRightBtn, tag == kDebateTab);
    auto debateView =
        m_briskoChatController && m_briskoChatController->isViewLoaded() ? m_briskoChatController->view() : nullptr;
    switch (tag) {
        case kChatTab:
            m_whichTool = 0;
            setInWhichView(0);
            setIsPublicChat(true);
            setIsPrivateChat(false);
            showChatPanels(true, false, false, false);
            if (debateView) debateView->setHidden(true);
            if (m_menu) m_menu->setHidden(false);
            if (m_pubchat) m_pubchat->setShouldShowMyMsgBtn(true);
            break;
        case kGiftTab:
            m_whichTool = 3;
            setInWhichView(1);
            showChatPanels(false, false, false, true);
            if (debateView) debateView->setHidden(true);
            if (m_menu) m_menu->setHidden(false);
            restoreStartLocation();
            break;
        default:
            setInWhichView(2);
            showChatPanels(false, false, false, false);
            if (debateView) debateView->setHidden(false);
            if (m_menu) m_menu->setHidden(true);
            platform::NotificationCenter::defaultCenter().post(notification::kBriskoSegmentMessage);
            restoreStartLocation();
            showBeginLeftTime();
            break;
    }
}

void AnchorView::showDebateTab() {
    if (!m_segmentView || !m_segmentRightBtn || !m_segmentRightBtn->isHidden()) return;
    const double third = screenSize().width / 3;
    if (m_segmentLeftBtn) m_segmentLeftBtn->setFrame(ui::Rect{0, 0, third, 28});
    if (m_segmentMiddleBtn) m_segmentMiddleBtn->setFrame(ui::Rect{third, 0, third, 28});
    m_segmentRightBtn->setFrame(ui::Rect{2 * third, 0, third, 28});
    m_segmentRightBtn->setHidden(false);
    if (m_newMessageBtn) m_segmentView->bringSubviewToFront(m_newMessageBtn);
}

// The debate screen refreshes its countdown while the debate's start is still ahead (the
// current time to the whole second, as the start is written).
void AnchorView::showBeginLeftTime() {
    const auto begin = m_debateBridge->bkBeginDate();
    if (!begin) return;
    const auto now = std::chrono::floor<std::chrono::seconds>(platform::Clock::current().wall());
    if (now > *begin) return;
    if (auto debate = std::dynamic_pointer_cast<IBriskoChatsController>(m_briskoChatController))
        debate->updataBeginLeftTime();
}

void AnchorView::showMyMessage() {
    showChatPanels(false, true, false, false);
    if (m_pubchat) m_pubchat->setShouldShowMyMsgBtn(false);
    setIsPrivateChat(true);
    setIsPublicChat(false);
    m_newMessageCount = 0;
    showNewMessageBadge();
}

void AnchorView::showAllMessage() {
    showChatPanels(true, false, false, false);
    if (m_pubchat) {
        m_pubchat->setShouldShowMyMsgBtn(true);
        m_pubchat->clearMsg();
    }
    setIsPrivateChat(false);
    setIsPublicChat(true);
}

// The badge counts the private lines that arrived while the private panel was not on display
// (the chat tab's public list, the gift-record or the debate tab) until that panel is shown.
void AnchorView::setNewPrivateMessageCount() {
    if (isPrivatePanelShown()) return;
    m_newMessageCount = m_newMessageCount > 49 ? 1 : m_newMessageCount + 1;
    if (m_newMessageBtn && m_segmentView) m_segmentView->bringSubviewToFront(m_newMessageBtn);
    showNewMessageBadge();
}

void AnchorView::showNewMessageBadge() {
    if (!m_newMessageBtn) return;
    m_newMessageBtn->setHidden(m_newMessageCount == 0);
    if (auto badge = std::dynamic_pointer_cast<ui::Button>(m_newMessageBtn)) {
        badge->setTitleForState(std::to_string(m_newMessageCount), ui::ControlStates::Normal);
        badge->setTitleForState(std::to_string(m_newMessageCount), ui::ControlStates::Highlighted);
    }
}

void AnchorView::moveMiddle(double stripY, double panelsY, double panelsHeight, bool withVideoArea) {
    const ui::Size size = screenSize();
    // The video area keeps its place above the tab strip: rest y 0, keyboard y -100, emoticons y -140.
    if (withVideoArea && m_avplayserView) m_avplayserView->setFrame(ui::Rect{0, stripY - 239.5, size.width, 240});
    if (m_segmentView) m_segmentView->setFrame(ui::Rect{0, stripY, size.width, 28});
    const ui::Rect frame{0, panelsY, size.width, panelsHeight};
    if (m_pubchat) m_pubchat->setPanelFrame(frame);
    if (m_privatechat) m_privatechat->setPanelFrame(frame);
    if (m_loudspeaker) m_loudspeaker->setPanelFrame(frame);
    if (m_giftInfo) m_giftInfo->setPanelFrame(frame);
    if (m_briskoChatController && m_briskoChatController->isViewLoaded())
        m_briskoChatController->view()->setFrame(frame);
}
