// The room screen's title view, right-hand slide, keyboard moves, layout resets and the
// layout of a rotation.

#include "room/screen/AnchorLayout.h"

#include "core/CoreNotifications.h"
#include "core/models/Room.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/views/Screen.h"
#include "platform/ui/views/View.h"
#include "room/ScreenHold.h"
#include "room/bars/AnchorBars.h"
#include "room/gifts/AnchorGifts.h"
#include "room/gifts/GiftView.h"
#include "room/input/AnchorInput.h"
#include "room/input/ChatToolView.h"
#include "room/panels/AnchorChatPanels.h"
#include "room/panels/PanelsPlacement.h"
#include "room/road/RoomNotifications.h"
#include "room/road/RoomTool.h"
#include "room/side/AnchorSide.h"
#include "shell/AppDelegate.h"
#include "shell/IBriskoChatsController.h"
#include "shell/ShellNotifications.h"

#include <fmt/format.h>

#include <algorithm>

namespace ui = platform::ui;

namespace {

// Marks the touch catcher in the key window, so that it is found again without a kept pointer.
// Another view of that window with this tag would be removed along with it.
constexpr int kTouchCatcherTag = 10086;

std::shared_ptr<ui::View> containerView() {
    auto app = AppDelegate::shared();
    if (!app || !app->menuController()) return nullptr;
    return app->menuController()->view();
}

// Loops until the tag is no longer found, so a catcher laid twice leaves nothing behind to swallow
// touches.
void removeTouchCatcher() {
    auto window = ui::Application::sharedApplication().keyWindow();
    if (!window) return;
    while (auto old = window->viewWithTag(kTouchCatcherTag)) old->removeFromSuperview();
}

// Slides the side-menu container back to its home position; the touch catcher goes once it is there.
void slideContainerBack() {
    auto container = containerView();
    if (!container) return;
    ui::View::animateWithDurationAnimationsCompletion(
        0.3,
        [container] {
            ui::Rect f = container->frame();
            f.origin.x = 0;
            container->setFrame(f);
        },
        [](bool) { removeTouchCatcher(); });
}

std::shared_ptr<ui::Label> titleLabel(const ui::Rect& frame, double size, bool bold) {
    auto label = ui::Label::make(frame);
    label->setBackgroundColor(ui::Color::clearColor());
    label->setFont(bold ? ui::Font::boldSystemFontOfSize(size) : ui::Font::systemFontOfSize(size));
    label->setTextColor(ui::Color::whiteColor());
    label->setTextAlignment(ui::TextAlignment::Center);
    return label;
}

}  // namespace

AnchorLayout::AnchorLayout(const ScreenHold& screen, RoomTool& tool, PanelsPlacement& panels, AnchorSide& side,
                           AnchorGifts& gifts, AnchorBars& bars, AnchorInput& input)
    : m_screen(screen), m_tool(tool), m_panels(panels), m_side(side), m_gifts(gifts), m_bars(bars), m_input(input) {}

// Builds two text lines: the room line on top and, from y 25, the name (x 0 to 170) beside the
// fans label (170 to 250). m_gangZhuLabel overlaps them all and so starts hidden.
void AnchorLayout::creatTitleView() {
    CORVINA_ASSERT_MAIN_THREAD();
    const double width = ui::Screen::mainScreen().bounds().size.width;
    auto title = ui::View::make(ui::Rect{0, 0, width, 44});
    const bool seven = ui::Device::currentDevice().systemVersionNumber() >= 7.0;
    m_titleRoomID = titleLabel(seven ? ui::Rect{0, 0, 180, 30} : ui::Rect{0, 0, 200, 30}, seven ? 15 : 18, true);
    m_titleRoomID->setTextShadowColor(ui::Color(0, 0, 0, 0.5));
    // Without an entered room the label gets no text; room 1024 titled Music gives "1024:Music".
    if (auto room = UserStatus::getGlobalUserStatus()->enterRoom())
        m_titleRoomID->setText(fmt::format("{}:{}", room->roomId(), room->title()));
    m_anthorName = titleLabel(ui::Rect{0, 25, 170, 20}, 12, true);
    m_anthorName->setTextShadowColor(ui::Color(0, 0, 0, 0.5));
    m_fansLab = titleLabel(ui::Rect{170, 25, 80, 20}, 12, false);
    m_gangZhuLabel = titleLabel(ui::Rect{0, 0, 200, 44}, 14, true);
    m_gangZhuLabel->setTextShadowColor(ui::Color(0, 0, 0, 0.5));
    m_gangZhuLabel->setHidden(true);
    for (const auto& label : {m_titleRoomID, m_anthorName, m_fansLab, m_gangZhuLabel}) title->addSubview(label);
    m_screen.controller().navigationItem().setTitleView(title);
}

void AnchorLayout::touchesBegan(const ui::Touches& touches) {
    auto window = ui::Application::sharedApplication().keyWindow();
    // Window coordinates keep the start comparable with later points even if the room slides under
    // the finger.
    m_touchBeganPoint = touches.empty() ? ui::Point{} : touches.front()->locationInView(window.get());
}

void AnchorLayout::touchesMoved(const ui::Touches& touches) {
    if (touches.empty()) return;
    auto window = ui::Application::sharedApplication().keyWindow();
    // There is no minimum distance and the start stays put: after a start at x 200, a move to 199
    // posts, and each later move still left of 200 posts again.
    if (touches.front()->locationInView(window.get()).x < m_touchBeganPoint.x) {
        platform::NotificationCenter::defaultCenter().post(notification::kShowOnline);
        platform::log(".........");
    }
}

void AnchorLayout::touchesEnded(const ui::Touches&) {
    auto container = containerView();
    // A container released at x -120 goes on to the side; at -80 it is left where it is.
    if (container && container->frame().origin.x < -100) moveToLeftSide();
}

void AnchorLayout::moveToLeftSide() {
    CORVINA_ASSERT_MAIN_THREAD();
    // Set before the slide starts, because its completion lays the touch catcher only while this
    // flag still holds.
    m_isInRightView = true;
    ui::Application::sharedApplication().setStatusBarHidden(false);
    platform::RunLoop::main().cancelPerforms(m_screen.owner(), "floatWillHidden");
    const ui::Rect own = m_screen.view()->frame();
    // The slide ends at x -270, so a room 320 wide keeps a strip of 50 points on screen to tap for
    // the way back.
    animateHomeViewToSide(ui::Rect{-270, own.origin.y, own.size.width, own.size.height});
}

void AnchorLayout::animateHomeViewToSide(const ui::Rect& frame) {
    auto container = containerView();
    if (!container) return;
    ui::View::animateWithDurationAnimationsCompletion(
        0.2, [container, frame] { container->setFrame(frame); },
        [this, weak = m_screen.weak(), container](bool) {
            // A room that left display (or slid back) during the slide lays no catcher.
            auto room = weak.lock();
            auto window = ui::Application::sharedApplication().keyWindow();
            // The room is tested first, since isInRightView() uses this object, which may be
            // touched only while the screen is held. The flag is false when anthorViewrightPush
            // ran during the slide.
            if (!room || !isInRightView() || !window) return;
            removeTouchCatcher();
            auto catcher = ui::Button::buttonWithType(ui::Button::Type::Custom);
            catcher->setTag(kTouchCatcherTag);
            catcher->setBackgroundColor(ui::Color::clearColor());
            // Covers just the displaced room, x -270 to 50 for a width of 320, so touches on the
            // panel beside it are not caught.
            catcher->setFrame(container->frame());
            catcher->addTarget(
                nullptr,
                [this, weak](const std::shared_ptr<ui::Control>&) {
                    if (weak.lock()) anthorViewrightPush();
                },
                ui::ControlEvent::TouchDown);
            // Going back slides the room back over the panel, as a touch on it does.
            catcher->setWayBack([this, weak] {
                if (weak.lock()) anthorViewrightPush();
            });
            window->addSubview(catcher);
        });
}

// The animated way back. The flag is cleared first, so an outward slide still under way lays no
// catcher when it completes, and the keyboard handlers act on the room again.
void AnchorLayout::anthorViewrightPush() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_isInRightView = false;
    m_screen.onMain([this] { m_calls.floatAppear(); });
    platform::NotificationCenter::defaultCenter().post(notification::kResignOnlineTextField);
    if (m_tool.which() == RoomTool::Chat && !m_input.chatToolisClosed() && m_input.chattool())
        m_screen.view()->bringSubviewToFront(m_input.chattool());
    slideContainerBack();
}

// The way back without animation: it removes the catcher itself, as no completion will, and leaves
// the frame alone when the container is missing or already at x 0.
void AnchorLayout::putHomeBackAtOnce() {
    CORVINA_ASSERT_MAIN_THREAD();
    // The cast gives null for a missing debate screen or one of another type, and the call is then
    // skipped.
    if (auto debate = std::dynamic_pointer_cast<IBriskoChatsController>(m_screen.debateScreen()))
        debate->roomWillDisappear();
    m_isInRightView = false;
    removeTouchCatcher();
    // The online users, kept in the window behind the container for a hung-up room, are hidden.
    platform::NotificationCenter::defaultCenter().post(notification::kHiddenOnline);
    auto container = containerView();
    if (!container || container->frame().origin.x == 0) return;
    ui::Rect f = container->frame();
    f.origin.x = 0;
    container->setFrame(f);
}

void AnchorLayout::changeIsRightViewState(const platform::Notification& notification) {
    m_isInRightView = notification.userInfo["state"].stringValue() == "open";
}

// Ignored while the side is open or one of the three views asked about is showing, so a keyboard
// raised there does not move the room's bars.
void AnchorLayout::keyboardWillShown(const platform::Notification& notification) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_isInRightView || m_calls.isShowPswAlertView() || m_calls.isShowingSendWorldPropsView() ||
        m_side.isShowNewAccountChangePwdView())
        return;
    const double keyboard = std::max(ui::Keyboard::endFrame(notification).size.height, 0.0);
    const double own = m_screen.view()->frame().size.height;
    // The bar of the current tool follows the keyboard; whatever the tool, the middle area and
    // the emoticons move with it.
    ui::View::animateWithDurationAnimations(0.3, [this, own, keyboard] {
        // 78 is the bar's height: in a view 480 high with a keyboard of 216, the bar runs from 186
        // to 264, where the keyboard begins.
        const double y = own - keyboard - 78;
        if (m_tool.which() == RoomTool::Chat) m_input.placeChatTool(y);
        if (m_tool.which() == RoomTool::Notice) m_bars.placeNoticeView(y);
        if (m_tool.which() == RoomTool::LoudSpeaker) m_bars.placeLoudSpeakerTool(y);
    });
    const double height = ui::Screen::mainScreen().bounds().size.height;
    ui::View::animateWithDurationAnimations(0.3, [this, height, keyboard] { placeOverKeyboard(height, keyboard); });
}

// The middle area rises by as much as the keyboard takes, at most 100 points (all of them for
// the phone's keyboard of 216), and the panels end at the bar over the keyboard; the emoticons
// wait behind the keyboard. A keyboard that takes no room (a desktop's) leaves the layout of a
// raised bar: video and tabs at rest, the panels short, the emoticons down.
void AnchorLayout::placeOverKeyboard(double height, double keyboard) {
    if (keyboard <= 0) {
        // The panels end at 268 + height - 346, which is height - 78, the top of a bar standing on
        // the bottom edge: 402 on a screen 480 high.
        m_panels.moveMiddle(239.5, 268, height - 346);
        m_input.placeFace(height);
        return;
    }
    const double rise = std::min(keyboard, 100.0);
    // The rise cancels out in the panels' bottom edge, height - 77 - keyboard. For 480 and 216 the
    // rise is 100, and the panels start at 168, are 19 high and end at 187; for a keyboard of 60
    // they run from 208 to 343.
    m_panels.moveMiddle(239.5 - rise, 268 - rise, height - 345 - keyboard + rise);
    m_input.placeFace(height - rise);
}

// The colour-bar picker stays where it is, unlike in restoreStartLocation.
void AnchorLayout::keyboardWillHidden(const platform::Notification&) {
    if (m_isInRightView) return;
    const double height = ui::Screen::mainScreen().bounds().size.height;
    ui::View::animateWithDurationAnimations(0.3, [this, height] { placeAtRest(height, false); });
}

// Lowers the pickers and the other bars but, unlike placeAtRest, keeps an open chat bar in sight
// while chat is the current tool. It also slides the container home.
void AnchorLayout::restoreViewLocation() {
    CORVINA_ASSERT_MAIN_THREAD();
    const auto& chatBar = m_input.chattool();
    if (chatBar) chatBar->textfield()->resignFirstResponder();
    platform::NotificationCenter::defaultCenter().post(notification::kKeyboardDidMiss);
    if (chatBar) m_screen.view()->bringSubviewToFront(chatBar);
    const double height = ui::Screen::mainScreen().bounds().size.height;
    ui::View::animateWithDurationAnimations(0.3, [this, height] {
        m_panels.moveMiddle(239.5, 268, height - 268);
        m_bars.placeNoticeView(height);
        m_bars.placeLoudSpeakerTool(height);
        m_gifts.placeGiftView(height);
        m_bars.placeColorBarView(height);
        m_input.placeFace(height);
        // Shows the whole bar, 402 to 480 on a screen 480 high. In the other cases the chat bar is
        // not moved here.
        if (m_tool.which() == RoomTool::Chat && !m_input.chatToolisClosed()) m_input.placeChatTool(height - 78);
    });
    slideContainerBack();
}

// The colour-bar picker goes down too: left up, it would cover the tab just chosen.
void AnchorLayout::restoreStartLocation() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_bars.resignInputFields();
    const double height = ui::Screen::mainScreen().bounds().size.height;
    ui::View::animateWithDurationAnimations(0.3, [this, height] { placeAtRest(height, true); });
}

// A y equal to the height puts a view just below the screen, which is how bars and pickers are
// closed; they are neither hidden nor removed. The panels then fill the space from 268 to the
// bottom edge.
void AnchorLayout::placeAtRest(double height, bool withColorBar) {
    m_input.placeChatTool(height);
    m_bars.placeNoticeView(height);
    m_bars.placeLoudSpeakerTool(height);
    m_gifts.placeGiftView(height);
    if (withColorBar) m_bars.placeColorBarView(height);
    m_panels.moveMiddle(239.5, 268, height - 268);
    m_input.placeFace(height);
}

void AnchorLayout::resignInputFieldsForRotation() { m_bars.resignInputFields(); }

void AnchorLayout::layOutForRotation(double width, double height) {
    CORVINA_ASSERT_MAIN_THREAD();
    // Closed places below the screen: the three bars 0, H, W, 78, the emoticon panel 0, H, W,
    // 140 and the gift picker 0, H, W, 398.
    m_input.placeChatTool(height);
    m_bars.placeNoticeView(height);
    m_bars.placeLoudSpeakerTool(height);
    m_input.placeFace(height);
    // The picker may not be made yet. Its whole frame is set because a rotation changes its width
    // as well as its place.
    if (const auto& picker = m_gifts.giftView())
        picker->setFrame(platform::ui::Rect{0, height, width, GiftView::kHeight});
    // The same resting place as in placeAtRest, but worked out from the height passed in, not from
    // the main screen: a height of 320 leaves the panels 52.
    m_panels.moveMiddle(239.5, 268, height - 268, false);
}
