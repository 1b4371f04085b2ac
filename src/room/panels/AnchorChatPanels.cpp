// The room screen's message panels and tab strip: creating the four panels, the tab switch,
// the public and private lists with the unread badge, the layout moves of the middle area,
// and the panels' requests.

#include "room/panels/AnchorChatPanels.h"

#include "core/models/BriskoRoomInfo.h"
#include "core/models/Room.h"
#include "core/session/FileHelperAPI.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/composites/PopoutMenu.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "room/ScreenHold.h"
#include "room/panels/GiftInfoView.h"
#include "room/panels/LoudSpeakerView.h"
#include "room/panels/PrivateChatView.h"
#include "room/panels/PublicChatView.h"
#include "room/road/RoomTool.h"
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

AnchorChatPanels::AnchorChatPanels(const ScreenHold& screen, RoomTool& tool, AnchorSide& side)
    : m_screen(screen), m_tool(tool), m_side(side) {}

AnchorChatPanels::~AnchorChatPanels() {
    // The panels outlive no screen: they stop asking this part.
    if (m_pubchat) m_pubchat->setDelegate({});
    if (m_privatechat) m_privatechat->setDelegate({});
    if (m_loudspeaker) m_loudspeaker->setDelegate({});
    if (m_giftInfo) m_giftInfo->setDelegate({});
}

std::shared_ptr<ui::View> AnchorChatPanels::loadedDebateView() const {
    const auto& debate = m_screen.debateScreen();
    return debate && debate->isViewLoaded() ? debate->view() : nullptr;
}

void AnchorChatPanels::createChatView() {
    const ui::Size size = screenSize();
    const ui::Rect frame{0, kPanelsY, size.width, size.height - kPanelsY};
    for (const auto& old : {m_pubchat ? m_pubchat->view() : nullptr, m_privatechat ? m_privatechat->view() : nullptr,
                            m_loudspeaker ? m_loudspeaker->view() : nullptr, m_giftInfo ? m_giftInfo->view() : nullptr})
        if (old) old->removeFromSuperview();
    // The panels ask this part while the screen lives (they hold the screen's share).
    const std::shared_ptr<ui::ViewController> me = m_screen.lock();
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
    // The quick menu's start button lies over the panels' bottom-left corner: their newest line
    // scrolls up above it.
    const double covered = ui::PopoutMenu::kStartInset + ui::PopoutMenu::kStartSide / 2 + 5;
    m_pubchat->setCoveredBottom(covered);
    m_privatechat->setCoveredBottom(covered);
    m_giftInfo->setCoveredBottom(covered);
    const auto& screenView = m_screen.view();
    screenView->addSubview(m_pubchat->view());
    screenView->addSubview(m_privatechat->view());
    screenView->addSubview(m_loudspeaker->view());
    screenView->addSubview(m_giftInfo->view());
    // The debate screen fills the same area on the debate tab; hidden until that tab is chosen.
    const auto& debateScreen = m_screen.debateScreen();
    if (auto debate = std::dynamic_pointer_cast<IBriskoChatsController>(debateScreen)) {
        debateScreen->view()->removeFromSuperview();
        debate->setVFrame(frame);
        debateScreen->view()->setHidden(true);
        screenView->addSubview(debateScreen->view());
    }
    showChatPanels(true, false, false, false);

    auto bar = RechargeBarView::initWithFrame(ui::Rect{0, 0, size.width, 27});
    bar->setAlpha(0.95);
    bar->setRechargeBlock([this, weak = m_screen.weak()] {
        if (weak.lock()) m_side.pushTorechargeView();
    });
    // The bar lies over the top of the public page: the page scrolls down far enough to show its
    // first line below it, for as long as the bar is there.
    std::weak_ptr<PublicChatView> panel = m_pubchat;
    bar->setCloseBlock([panel] {
        if (auto p = panel.lock()) p->setCoveredTop(0);
    });
    m_pubchat->view()->addSubview(bar);
    m_pubchat->setCoveredTop(bar->frame().size.height);
    m_rechargeBar = bar;
}

void AnchorChatPanels::showChatPanels(bool publicShown, bool privateShown, bool loudShown, bool giftShown) {
    if (m_pubchat) m_pubchat->view()->setHidden(!publicShown);
    if (m_privatechat) m_privatechat->view()->setHidden(!privateShown);
    if (m_loudspeaker) m_loudspeaker->view()->setHidden(!loudShown);
    if (m_giftInfo) m_giftInfo->view()->setHidden(!giftShown);
}

void AnchorChatPanels::creatSegmentView() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_segmentView) m_segmentView->removeFromSuperview();
    m_segmentView = ui::View::make(ui::Rect{0, kStripRestY, screenSize().width, 28});
    m_screen.view()->addSubview(m_segmentView);
    const auto action = [this, weak = m_screen.weak()](const std::shared_ptr<ui::Control>& sender) {
        if (weak.lock()) segmentAction(sender);
    };
    auto debateTab = ui::Button::buttonWithType(ui::Button::Type::Custom);
    debateTab->setTag(kDebateTab);
    debateTab->setTitleForState("辩论", ui::ControlStates::Normal);
    m_segmentRightBtn = debateTab;
    m_segmentLeftBtn = tabButton("消息", kChatTab, "#8499b1", ui::Rect{0, 0, 160, 28});
    m_segmentMiddleBtn = tabButton("礼物", kGiftTab, "#c6c4c4", ui::Rect{160, 0, 160, 28});
    for (const auto& tab : {m_segmentLeftBtn, m_segmentMiddleBtn}) {
        tab->addTarget(nullptr, action, ui::ControlEvent::TouchUpInside);
        m_segmentView->addSubview(tab);
    }
    debateTab->addTarget(nullptr, action, ui::ControlEvent::TouchUpInside);
    debateTab->titleLabel()->setFont(ui::Font::systemFontOfSize(12));
    styleTab(debateTab, false);
    // Out of the strip until the room has a debate (showDebateTab).
    debateTab->setFrame(ui::Rect{screenSize().width, 0, 0, 28});
    debateTab->setHidden(true);
    m_segmentView->addSubview(debateTab);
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

void AnchorChatPanels::showChatTab() { segmentAction(m_segmentLeftBtn); }

void AnchorChatPanels::segmentAction(const std::shared_ptr<ui::Control>& sender) {
    CORVINA_ASSERT_MAIN_THREAD();
    int64_t roomId = 0;
    if (auto room = UserStatus::getGlobalUserStatus()->enterRoom()) roomId = room->roomId();
    int topicId = 0;
    if (auto debate = std::dynamic_pointer_cast<IBriskoChatsController>(m_screen.debateScreen()))
        if (debate->briRoomInfo()) topicId = debate->briRoomInfo()->topicId;
    if (auto app = AppDelegate::shared()) app->setCurrentBriskoId(fmt::format("{}_{}_3", roomId, topicId));
    if (!sender) return;
    const int tag = sender->tag();
    if (tag != kChatTab && tag != kGiftTab && tag != kDebateTab) return;
    styleTab(m_segmentLeftBtn, tag == kChatTab);
    styleTab(m_segmentMiddleBtn, tag == kGiftTab);
    styleTab(m_segmentRightBtn, tag == kDebateTab);
    auto debateView = loadedDebateView();
    switch (tag) {
        case kChatTab:
            m_tool.set(RoomTool::Chat);
            setInWhichView(0);
            setIsPublicChat(true);
            setIsPrivateChat(false);
            showChatPanels(true, false, false, false);
            if (debateView) debateView->setHidden(true);
            m_calls.showQuickMenu(true);
            if (m_pubchat) m_pubchat->setShouldShowMyMsgBtn(true);
            m_newMessageCount = 0;
            showNewMessageBadge();
            break;
        case kGiftTab:
            m_tool.set(RoomTool::Gifts);
            setInWhichView(1);
            showChatPanels(false, false, false, true);
            if (debateView) debateView->setHidden(true);
            m_calls.showQuickMenu(true);
            m_calls.restoreStartLocation();
            break;
        default:
            setInWhichView(2);
            showChatPanels(false, false, false, false);
            if (debateView) debateView->setHidden(false);
            m_calls.showQuickMenu(false);
            platform::NotificationCenter::defaultCenter().post(notification::kBriskoSegmentMessage);
            m_calls.restoreStartLocation();
            showBeginLeftTime();
            break;
    }
}

void AnchorChatPanels::showDebateTab() {
    CORVINA_ASSERT_MAIN_THREAD();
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
void AnchorChatPanels::showBeginLeftTime() {
    const auto begin = m_calls.debateBegin();
    if (!begin) return;
    const auto now = std::chrono::floor<std::chrono::seconds>(platform::Clock::current().wall());
    if (now > *begin) return;
    if (auto debate = std::dynamic_pointer_cast<IBriskoChatsController>(m_screen.debateScreen()))
        debate->updataBeginLeftTime();
}

void AnchorChatPanels::showMyMessage() {
    CORVINA_ASSERT_MAIN_THREAD();
    showChatPanels(false, true, false, false);
    if (m_pubchat) m_pubchat->setShouldShowMyMsgBtn(false);
    setIsPrivateChat(true);
    setIsPublicChat(false);
    m_newMessageCount = 0;
    showNewMessageBadge();
}

void AnchorChatPanels::showAllMessage() {
    CORVINA_ASSERT_MAIN_THREAD();
    showChatPanels(true, false, false, false);
    if (m_pubchat) {
        m_pubchat->setShouldShowMyMsgBtn(true);
        m_pubchat->clearMsg();
    }
    setIsPrivateChat(false);
    setIsPublicChat(true);
}

// The badge counts the private lines that arrived while the private panel was not on display
// until that panel or the chat tab is chosen. It shows only while neither chat list is on
// display (the gift-record or the debate tab): on the public list the panel's own my-messages
// button counts them.
void AnchorChatPanels::setNewPrivateMessageCount() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (isPrivatePanelShown()) return;
    m_newMessageCount = m_newMessageCount > 49 ? 1 : m_newMessageCount + 1;
    if (m_newMessageBtn && m_segmentView) m_segmentView->bringSubviewToFront(m_newMessageBtn);
    showNewMessageBadge();
}

void AnchorChatPanels::showNewMessageBadge() {
    if (!m_newMessageBtn) return;
    m_newMessageBtn->setHidden(m_newMessageCount == 0 || inWhichView() == 0);
    if (auto badge = std::dynamic_pointer_cast<ui::Button>(m_newMessageBtn)) {
        badge->setTitleForState(std::to_string(m_newMessageCount), ui::ControlStates::Normal);
        badge->setTitleForState(std::to_string(m_newMessageCount), ui::ControlStates::Highlighted);
    }
}

void AnchorChatPanels::moveMiddle(double stripY, double panelsY, double panelsHeight, bool withVideoArea) {
    const ui::Size size = screenSize();
    // The video area keeps its place above the tab strip: rest y 0, keyboard y -100, emoticons y -140.
    const auto videoArea = m_calls.videoArea();
    if (withVideoArea && videoArea) videoArea->setFrame(ui::Rect{0, stripY - 239.5, size.width, 240});
    if (m_segmentView) m_segmentView->setFrame(ui::Rect{0, stripY, size.width, 28});
    const ui::Rect frame{0, panelsY, size.width, panelsHeight};
    if (m_pubchat) m_pubchat->setPanelFrame(frame);
    if (m_privatechat) m_privatechat->setPanelFrame(frame);
    if (m_loudspeaker) m_loudspeaker->setPanelFrame(frame);
    if (m_giftInfo) m_giftInfo->setPanelFrame(frame);
    if (auto debateView = loadedDebateView()) debateView->setFrame(frame);
}

bool AnchorChatPanels::isPrivatePanelShown() const { return inWhichView() == 0 && isPrivateChat(); }

// A name tapped in a message panel: the chat bar comes up unless it is up already.
void AnchorChatPanels::creatChatToolViewToUpDateChatPeopleNameFromPublicChatView() { m_calls.raiseChatToolForName(); }

void AnchorChatPanels::creatChatToolViewToUpDateChatPeopleNameFromPrivateChatView() { m_calls.raiseChatToolForName(); }

void AnchorChatPanels::showGiftToolViewToChatPeopleNameFromGiftInfoView() { m_calls.raiseGiftsForName(); }

void AnchorChatPanels::recharge(const std::string& parameter) { m_side.recharge(parameter); }
void AnchorChatPanels::showWeb(const std::string& parameter) { m_side.showWeb(parameter); }
void AnchorChatPanels::showReportView() { m_side.showReportView(); }
void AnchorChatPanels::openOrCloseWorldPropsAnimation() { m_side.openOrCloseWorldPropsAnimation(); }
