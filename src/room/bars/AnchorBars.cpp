// The room screen's loudspeaker and temporary-notice bars and its colour-bar picker: creating
// them, raising and lowering them and their callbacks; the tap on the online count, which
// lowers them all.

#include "room/bars/AnchorBars.h"

#include "core/session/UserStatus.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/views/Screen.h"
#include "room/ScreenHold.h"
#include "room/gifts/AnchorGifts.h"
#include "room/gifts/GiftView.h"
#include "room/input/AnchorInput.h"
#include "room/input/ChatToolView.h"
#include "room/input/faceImageView.h"
#include "room/panels/AnchorChatPanels.h"
#include "room/panels/PanelsPlacement.h"
#include "room/road/RoomNotifications.h"
#include "room/road/RoomTool.h"
#include "room/users/AnchorUsers.h"
#include "shell/ShellNotifications.h"

namespace ui = platform::ui;

namespace {
// Read again at each call, so frames follow the bounds of that moment. A view whose top is at this
// y lies just under the visible area: that is how the bars are hidden here without being removed.
double screenHeight() { return ui::Screen::mainScreen().bounds().size.height; }
double screenWidth() { return ui::Screen::mainScreen().bounds().size.width; }
}  // namespace

// Only keeps the references, so nothing is created yet. wire() has to run before the create
// methods, because they call functions of m_calls and calling an empty std::function throws.
AnchorBars::AnchorBars(const ScreenHold& screen, RoomTool& tool, PanelsPlacement& panels, AnchorUsers& users,
                       AnchorGifts& gifts, AnchorInput& input)
    : m_screen(screen), m_tool(tool), m_panels(panels), m_users(users), m_gifts(gifts), m_input(input) {}

// An aliasing share: it points at the Delegate base of this part but counts as a share of the
// screen, since the part has no share count of its own. The screen must already be held by a
// shared_ptr when this is called; otherwise lock() is empty and the result keeps nothing alive.
template <typename Delegate>
std::shared_ptr<Delegate> AnchorBars::delegateOf() {
    // The views ask this part while the screen lives (they hold the screen's share).
    return std::shared_ptr<Delegate>(m_screen.lock(), static_cast<Delegate*>(this));
}

AnchorBars::~AnchorBars() {
    // The bars outlive no screen: they stop asking this part.
    if (m_noticeView) m_noticeView->setDelegate({});
    if (m_loudSpeakerTool) m_loudSpeakerTool->setDelegate({});
    if (m_colorBarView) m_colorBarView->setDelegate({});
}

// May be called again: the earlier bar leaves the view tree before its pointer is replaced, or two
// bars would lie on top of each other.
void AnchorBars::createNoticeView() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_noticeView) m_noticeView->removeFromSuperview();
    // The bar starts below the screen and is given the send road's flag for notices, an atomic
    // that both sides share.
    m_noticeView = NoticeView::initWithFrame(ui::Rect{0, screenHeight(), screenWidth(), 78}, m_calls.noticeFlag());
    m_noticeView->setDelegate(delegateOf<NoticeViewDelegate>());
    m_screen.view()->addSubview(m_noticeView);
    // Kept behind everything until noticeAction brings it to the front.
    m_screen.view()->sendSubviewToBack(m_noticeView);
}

// Works as createNoticeView does, but with the loudspeaker's own flag, so the two bars do not
// share one.
void AnchorBars::createLoudSpeakerTool() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_loudSpeakerTool) m_loudSpeakerTool->removeFromSuperview();
    m_loudSpeakerTool =
        LoudSpeaker::initWithFrame(ui::Rect{0, screenHeight(), screenWidth(), 78}, m_calls.loudSpeakerFlag());
    m_loudSpeakerTool->setDelegate(delegateOf<LoudSpeakerDelegate>());
    m_screen.view()->addSubview(m_loudSpeakerTool);
    m_screen.view()->sendSubviewToBack(m_loudSpeakerTool);
}

void AnchorBars::createColorBarView() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_colorBarView) m_colorBarView->removeFromSuperview();
    m_colorBarView = ColorBarView::initWithFrame(ui::Rect{0, screenHeight(), screenWidth(), ColorBarView::kHeight});
    m_colorBarView->setDelegate(delegateOf<ColorBarViewDelegate>());
    // Fills the pages with the colour bars the user status holds at this moment. If that list is
    // empty the picker has no items until setcoclorItems is called again.
    m_colorBarView->setcoclorItems();
    m_screen.view()->addSubview(m_colorBarView);
    m_screen.view()->sendSubviewToBack(m_colorBarView);
}

// Does nothing before the bar exists, so an animation can place every bar without asking which
// ones have been made.
void AnchorBars::placeNoticeView(double y) {
    if (m_noticeView) m_noticeView->setFrame(ui::Rect{0, y, screenWidth(), 78});
}

void AnchorBars::placeLoudSpeakerTool(double y) {
    if (m_loudSpeakerTool) m_loudSpeakerTool->setFrame(ui::Rect{0, y, screenWidth(), 78});
}

void AnchorBars::placeColorBarView(double y) {
    if (m_colorBarView) m_colorBarView->setFrame(ui::Rect{0, y, screenWidth(), ColorBarView::kHeight});
}

// Each bar and its field are tested first, so this can be called at any stage of the screen's
// loading.
void AnchorBars::resignInputFields() {
    if (const auto& chattool = m_input.chattool(); chattool && chattool->textfield())
        chattool->textfield()->resignFirstResponder();
    if (m_noticeView && m_noticeView->textfield()) m_noticeView->textfield()->resignFirstResponder();
    if (m_loudSpeakerTool && m_loudSpeakerTool->textfield()) m_loudSpeakerTool->textfield()->resignFirstResponder();
}

void AnchorBars::sendPickersToBack() {
    if (const auto& picker = m_gifts.giftView()) m_screen.view()->sendSubviewToBack(picker);
    if (m_colorBarView) m_screen.view()->sendSubviewToBack(m_colorBarView);
}

// The mode and the stacking order change at once, and only the frames are animated. With a height
// of 568 the bar's top goes to 490, while the chat bar, the faces and both pickers go to 568.
void AnchorBars::noticeAction() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_tool.set(RoomTool::Notice);
    if (m_noticeView) m_screen.view()->bringSubviewToFront(m_noticeView);
    if (const auto& chattool = m_input.chattool()) m_screen.view()->sendSubviewToBack(chattool);
    sendPickersToBack();
    // Read once and captured by value, so all frames of one animation are computed from the same
    // height.
    const double h = screenHeight();
    ui::View::animateWithDurationAnimations(0.3, [this, h] {
        m_input.placeChatTool(h);
        placeNoticeView(h - 78);
        m_input.placeFace(h);
        m_gifts.placeGiftView(h);
        placeColorBarView(h);
        // 268 + (h - 346) equals h - 78, the top of the raised bar. At 568 the last value is 222,
        // and 268 + 222 = 490.
        m_panels.moveMiddle(239.5, 268, h - 346);
    });
}

// Mirrors noticeAction and also sends the notice bar back and down, so a raised notice bar gives
// way to the loudspeaker bar in the same animation.
void AnchorBars::loudSpeakerAction() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_tool.set(RoomTool::LoudSpeaker);
    if (m_loudSpeakerTool) m_screen.view()->bringSubviewToFront(m_loudSpeakerTool);
    if (m_noticeView) m_screen.view()->sendSubviewToBack(m_noticeView);
    if (const auto& chattool = m_input.chattool()) m_screen.view()->sendSubviewToBack(chattool);
    sendPickersToBack();
    const double h = screenHeight();
    ui::View::animateWithDurationAnimations(0.3, [this, h] {
        m_input.placeChatTool(h);
        placeNoticeView(h);
        placeLoudSpeakerTool(h - 78);
        m_input.placeFace(h);
        m_gifts.placeGiftView(h);
        placeColorBarView(h);
        m_panels.moveMiddle(239.5, 268, h - 346);
    });
}

// Puts the faces where the keyboard was. The face panel takes the lowest 140 points and the bar's
// 78 stand on it, hence 218: at a height of 568 the bar spans 350 to 428 and the faces begin at
// 428. The mode is left alone, since the notice bar is still in use.
void AnchorBars::noticeViewFaceShow() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_noticeView) m_noticeView->textfield()->resignFirstResponder();
    if (m_input.face()) m_screen.view()->bringSubviewToFront(m_input.face());
    const double h = screenHeight();
    ui::View::animateWithDurationAnimations(0.3, [this, h] {
        placeNoticeView(h - 218);
        // The first two values are those of the raised bar less 140 (239.5 to 99.5, 268 to 128),
        // so the middle moves up by the height of the faces while its last value stays the same.
        m_panels.moveMiddle(99.5, 128, h - 346);
        m_input.placeFace(h - 140);
    });
}

// The same arithmetic as noticeViewFaceShow, applied to the loudspeaker bar; the mode stays as it
// is here too.
void AnchorBars::loudSpeakerFaceShow() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_loudSpeakerTool) m_loudSpeakerTool->textfield()->resignFirstResponder();
    if (m_input.face()) m_screen.view()->bringSubviewToFront(m_input.face());
    const double h = screenHeight();
    ui::View::animateWithDurationAnimations(0.3, [this, h] {
        placeLoudSpeakerTool(h - 218);
        m_panels.moveMiddle(99.5, 128, h - 346);
        m_input.placeFace(h - 140);
    });
}

// Ends the notice mode: the bar and the faces go below the screen and the mode returns to Chat.
void AnchorBars::noticeViewDown() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_tool.set(RoomTool::Chat);
    if (m_noticeView) m_noticeView->textfield()->resignFirstResponder();
    const double h = screenHeight();
    ui::View::animateWithDurationAnimations(0.3, [this, h] {
        placeNoticeView(h);
        if (const auto videoArea = m_calls.videoArea()) videoArea->setFrame(ui::Rect{0, 0, screenWidth(), 240});
        // With no bar raised the middle gets the bar's 78 points back: h - 268 instead of h - 346,
        // so 300 instead of 222 at a height of 568.
        m_panels.moveMiddle(239.5, 268, h - 268);
        m_input.placeFace(h);
    });
}

void AnchorBars::loudSpeakerDown() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_tool.set(RoomTool::Chat);
    if (m_loudSpeakerTool) m_loudSpeakerTool->textfield()->resignFirstResponder();
    const double h = screenHeight();
    ui::View::animateWithDurationAnimations(0.3, [this, h] {
        placeLoudSpeakerTool(h);
        // The video area comes from a wired call and may be null, in which case only the other
        // views move.
        if (const auto videoArea = m_calls.videoArea()) videoArea->setFrame(ui::Rect{0, 0, screenWidth(), 240});
        m_panels.moveMiddle(239.5, 268, h - 268);
        m_input.placeFace(h);
    });
}

// Unlike noticeViewDown this keeps the mode and leaves the bar raised at h - 78; only the keyboard
// and the faces go.
void AnchorBars::noticeViewKeyBoardDown() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_noticeView) m_noticeView->textfield()->resignFirstResponder();
    const double h = screenHeight();
    ui::View::animateWithDurationAnimations(0.3, [this, h] {
        placeNoticeView(h - 78);
        if (const auto videoArea = m_calls.videoArea()) videoArea->setFrame(ui::Rect{0, 0, screenWidth(), 240});
        m_panels.moveMiddle(239.5, 268, h - 346);
        m_input.placeFace(h);
    });
}

// Lowers the picker and gives the middle its full height again. The notice and loudspeaker bars
// are not touched.
void AnchorBars::colorDownFromColorView() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_tool.set(RoomTool::Chat);
    const double h = screenHeight();
    if (const auto& chattool = m_input.chattool()) chattool->textfield()->resignFirstResponder();
    ui::View::animateWithDurationAnimations(0.3, [this, h] {
        m_panels.moveMiddle(239.5, 268, h - 268);
        placeColorBarView(h);
        if (const auto videoArea = m_calls.videoArea()) videoArea->setFrame(ui::Rect{0, 0, screenWidth(), 240});
    });
}

// Passed straight on to the input part; neither the mode nor a frame changes here.
void AnchorBars::creatPeopleViewFromColorView() { m_input.creatPeopleViewFromColorView(); }

// The lists are asked to refresh before kShowOnline is posted, so the request to show them comes
// after the request to update them. The keyboard is dismissed before the frames move.
void AnchorBars::actionOnlineNumber() {
    CORVINA_ASSERT_MAIN_THREAD();
    auto status = UserStatus::getGlobalUserStatus();
    const size_t count = status->roomUserCount(UserStatus::RoomUserMap::OnlineUsers);
    // With nobody in the online map the tap has no effect at all: the bars, the mode and the
    // keyboard stay as they are.
    if (count == 0) return;
    m_users.updateOnlineNumer(std::to_string(count));
    m_users.updateAdminsListWhenClickOnlineNumber();
    m_users.updateMacListWhenClickOnlineNumber();
    m_users.updateOnlineUsersListWhenClickOnlineNumber();
    platform::NotificationCenter::defaultCenter().post(notification::kShowOnline);
    if (const auto& chattool = m_input.chattool()) chattool->textfield()->resignFirstResponder();
    if (m_loudSpeakerTool) m_loudSpeakerTool->textfield()->resignFirstResponder();
    if (m_noticeView) m_noticeView->textfield()->resignFirstResponder();
    m_tool.set(RoomTool::Chat);
    const ui::Size size = ui::Screen::mainScreen().bounds().size;
    ui::View::animateWithDurationAnimations(0.3, [this, size] {
        m_input.placeChatTool(size.height);
        placeNoticeView(size.height);
        placeLoudSpeakerTool(size.height);
        if (const auto& picker = m_gifts.giftView())
            picker->setFrame(ui::Rect{0, size.height, size.width, GiftView::kHeight});
        if (const auto videoArea = m_calls.videoArea()) videoArea->setFrame(ui::Rect{0, 0, size.width, 240});
        m_panels.moveMiddle(239.5, 268, size.height - 268);
        m_input.placeFace(size.height);
    });
    // Called outside the animation block, so the sideways move is not part of the 0.3 second
    // change of frames.
    m_calls.moveToLeftSide();
}
