// The room screen's loudspeaker and temporary-notice bars and its colour-bar picker: creating
// them, raising and lowering them and their callbacks; the tap on the online count, which
// lowers them all.

#include "room/AnchorView.h"

#include "core/session/UserStatus.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/app/Screen.h"
#include "room/ChatToolView.h"
#include "room/ColorBarView.h"
#include "room/GiftView.h"
#include "room/LoudSpeaker.h"
#include "room/NoticeView.h"
#include "room/RoomNotifications.h"
#include "room/faceImageView.h"
#include "room/gifts/AnchorGifts.h"
#include "room/send/AnchorSendRoad.h"
#include "room/users/AnchorUsers.h"

namespace ui = platform::ui;

namespace {
double screenHeight() { return ui::Screen::mainScreen().bounds().size.height; }
double screenWidth() { return ui::Screen::mainScreen().bounds().size.width; }
}  // namespace

// The bars' and the picker's delegate: forwards to the screen it refers to without keeping it.
class AnchorBarsAdapter : public LoudSpeakerDelegate, public NoticeViewDelegate, public ColorBarViewDelegate {
public:
    explicit AnchorBarsAdapter(std::weak_ptr<AnchorView> screen) : m_screen(std::move(screen)) {}
    void loudSpeakerFaceShow() override { with(&AnchorView::loudSpeakerFaceShow); }
    void loudSpeakerDown() override { with(&AnchorView::loudSpeakerDown); }
    void noticeViewFaceShow() override { with(&AnchorView::noticeViewFaceShow); }
    void noticeViewDown() override { with(&AnchorView::noticeViewDown); }
    void noticeViewKeyBoardDown() override { with(&AnchorView::noticeViewKeyBoardDown); }
    void creatPeopleViewFromColorView() override { with(&AnchorView::creatPeopleViewFromColorView); }
    void colorDownFromColorView() override { with(&AnchorView::colorDownFromColorView); }

private:
    // The locked pointer lives until the method returns, so the screen can't be destroyed in the
    // middle of a callback. Once the screen is gone the callback is dropped without effect.
    void with(void (AnchorView::*method)()) {
        if (auto s = m_screen.lock()) ((*s).*method)();
    }
    std::weak_ptr<AnchorView> m_screen;
};

namespace {
// Fills the slot on first use and returns the same adapter afterwards, so the two bars and the
// picker share one delegate object however often they are recreated.
std::shared_ptr<AnchorBarsAdapter>& adapterOf(std::shared_ptr<AnchorBarsAdapter>& slot,
                                              const std::shared_ptr<AnchorView>& screen) {
    if (!slot) slot = std::make_shared<AnchorBarsAdapter>(screen);
    return slot;
}
}  // namespace

// Can be called again: the earlier bar is taken off the screen first, otherwise it would stay in
// the view tree under the new one. The new bar starts below the screen and behind the other views
// until noticeAction() raises it.
void AnchorView::createNoticeView() {
    if (m_noticeView) m_noticeView->removeFromSuperview();
    m_noticeView = NoticeView::initWithFrame(ui::Rect{0, screenHeight(), screenWidth(), 78}, m_sendRoad->noticeFlag());
    m_noticeView->setDelegate(std::static_pointer_cast<NoticeViewDelegate>(adapterOf(m_barsAdapter, self())));
    view()->addSubview(m_noticeView);
    view()->sendSubviewToBack(m_noticeView);
}

void AnchorView::createLoudSpeakerTool() {
    if (m_loudSpeakerTool) m_loudSpeakerTool->removeFromSuperview();
    m_loudSpeakerTool =
        LoudSpeaker::initWithFrame(ui::Rect{0, screenHeight(), screenWidth(), 78}, m_sendRoad->loudSpeakerFlag());
    // The cast picks the loudspeaker's delegate interface out of the three that the one adapter
    // implements.
    m_loudSpeakerTool->setDelegate(std::static_pointer_cast<LoudSpeakerDelegate>(adapterOf(m_barsAdapter, self())));
    view()->addSubview(m_loudSpeakerTool);
    view()->sendSubviewToBack(m_loudSpeakerTool);
}

void AnchorView::createColorBarView() {
    if (m_colorBarView) m_colorBarView->removeFromSuperview();
    m_colorBarView = ColorBarView::initWithFrame(ui::Rect{0, screenHeight(), screenWidth(), ColorBarView::kHeight});
    m_colorBarView->setDelegate(std::static_pointer_cast<ColorBarViewDelegate>(adapterOf(m_barsAdapter, self())));
    m_colorBarView->setcoclorItems();
    view()->addSubview(m_colorBarView);
    view()->sendSubviewToBack(m_colorBarView);
}

// Does nothing before the bar exists, so the animations can move every tool without checking which
// have been created. The same holds for the two methods below.
void AnchorView::placeNoticeView(double y) {
    if (m_noticeView) m_noticeView->setFrame(ui::Rect{0, y, screenWidth(), 78});
}

void AnchorView::placeLoudSpeakerTool(double y) {
    if (m_loudSpeakerTool) m_loudSpeakerTool->setFrame(ui::Rect{0, y, screenWidth(), 78});
}

void AnchorView::placeColorBarView(double y) {
    if (m_colorBarView) m_colorBarView->setFrame(ui::Rect{0, y, screenWidth(), ColorBarView::kHeight});
}

// Checks both the tool and its text field, so it can run at any stage of the screen's set-up.
void AnchorView::resignInputFields() {
    if (m_chattool && m_chattool->textfield()) m_chattool->textfield()->resignFirstResponder();
    if (m_noticeView && m_noticeView->textfield()) m_noticeView->textfield()->resignFirstResponder();
    if (m_loudSpeakerTool && m_loudSpeakerTool->textfield()) m_loudSpeakerTool->textfield()->resignFirstResponder();
}

// The order counts: each call puts its view at the very bottom, so the colour bar, sent last, ends
// up beneath the gift picker.
void AnchorView::sendPickersToBack() {
    if (const auto& picker = m_gifts->giftView()) view()->sendSubviewToBack(picker);
    if (m_colorBarView) view()->sendSubviewToBack(m_colorBarView);
}

// Opens the notice bar in place of the chat tool, face panel and pickers, which go below the
// screen in the same animation.
void AnchorView::noticeAction() {
    m_whichTool = 1;
    if (m_noticeView) view()->bringSubviewToFront(m_noticeView);
    if (m_chattool) view()->sendSubviewToBack(m_chattool);
    sendPickersToBack();
    const double h = screenHeight();
    ui::View::animateWithDurationAnimations(0.3, [this, h] {
        placeChatTool(h);
        placeNoticeView(h - 78);
        placeFace(h);
        m_gifts->placeGiftView(h);
        placeColorBarView(h);
        // The last two values add up to the top of the raised bar: 268 + (h - 346) = h - 78. On a
        // screen 568 high that is 268 + 222 = 490, where the bar begins.
        moveMiddle(239.5, 268, h - 346);
    });
}

// Works like noticeAction(), but also lowers the notice bar, so switching from one bar to the
// other leaves just the loudspeaker raised.
void AnchorView::loudSpeakerAction() {
    m_whichTool = 2;
    if (m_loudSpeakerTool) view()->bringSubviewToFront(m_loudSpeakerTool);
    if (m_noticeView) view()->sendSubviewToBack(m_noticeView);
    if (m_chattool) view()->sendSubviewToBack(m_chattool);
    sendPickersToBack();
    const double h = screenHeight();
    ui::View::animateWithDurationAnimations(0.3, [this, h] {
        placeChatTool(h);
        placeNoticeView(h);
        placeLoudSpeakerTool(h - 78);
        placeFace(h);
        m_gifts->placeGiftView(h);
        placeColorBarView(h);
        moveMiddle(239.5, 268, h - 346);
    });
}

// Swaps the keyboard for the face panel. m_whichTool is left alone, since the notice bar is still
// the open tool.
void AnchorView::noticeViewFaceShow() {
    if (m_noticeView) m_noticeView->textfield()->resignFirstResponder();
    if (m_face) view()->bringSubviewToFront(m_face);
    const double h = screenHeight();
    ui::View::animateWithDurationAnimations(0.3, [this, h] {
        // The bar makes room for the 140 points of the face panel below it: 140 + 78 = 218. The
        // middle area's first two values drop by the same 140 (239.5 to 99.5, 268 to 128) and the
        // third stays, so 128 + (h - 346) again gives the bar's top, h - 218.
        placeNoticeView(h - 218);
        moveMiddle(99.5, 128, h - 346);
        placeFace(h - 140);
    });
}

// The loudspeaker's counterpart of noticeViewFaceShow(), with the same offsets; a change to the
// panel's height has to be made in both.
void AnchorView::loudSpeakerFaceShow() {
    if (m_loudSpeakerTool) m_loudSpeakerTool->textfield()->resignFirstResponder();
    if (m_face) view()->bringSubviewToFront(m_face);
    const double h = screenHeight();
    ui::View::animateWithDurationAnimations(0.3, [this, h] {
        placeLoudSpeakerTool(h - 218);
        moveMiddle(99.5, 128, h - 346);
        placeFace(h - 140);
    });
}

// Closes the notice bar fully: no tool is marked open, and bar and face panel leave the screen.
void AnchorView::noticeViewDown() {
    m_whichTool = 0;
    if (m_noticeView) m_noticeView->textfield()->resignFirstResponder();
    const double h = screenHeight();
    ui::View::animateWithDurationAnimations(0.3, [this, h] {
        placeNoticeView(h);
        if (m_avplayserView) m_avplayserView->setFrame(ui::Rect{0, 0, screenWidth(), 240});
        // With no bar raised the middle area gets the 78 points back: h - 268 instead of h - 346,
        // so 268 + (h - 268) reaches the bottom edge.
        moveMiddle(239.5, 268, h - 268);
        placeFace(h);
    });
}

void AnchorView::loudSpeakerDown() {
    m_whichTool = 0;
    if (m_loudSpeakerTool) m_loudSpeakerTool->textfield()->resignFirstResponder();
    const double h = screenHeight();
    ui::View::animateWithDurationAnimations(0.3, [this, h] {
        placeLoudSpeakerTool(h);
        if (m_avplayserView) m_avplayserView->setFrame(ui::Rect{0, 0, screenWidth(), 240});
        moveMiddle(239.5, 268, h - 268);
        placeFace(h);
    });
}

// Ends typing but keeps the bar open: it settles at the bottom edge, m_whichTool keeps its value,
// and the middle area still leaves 78 points for it. noticeViewDown() is the one that closes the
// bar.
void AnchorView::noticeViewKeyBoardDown() {
    if (m_noticeView) m_noticeView->textfield()->resignFirstResponder();
    const double h = screenHeight();
    ui::View::animateWithDurationAnimations(0.3, [this, h] {
        placeNoticeView(h - 78);
        if (m_avplayserView) m_avplayserView->setFrame(ui::Rect{0, 0, screenWidth(), 240});
        moveMiddle(239.5, 268, h - 346);
        placeFace(h);
    });
}

// Closes the colour picker and gives the middle area its full height, as when a bar is closed.
void AnchorView::colorDownFromColorView() {
    m_whichTool = 0;
    const double h = screenHeight();
    if (m_chattool) m_chattool->textfield()->resignFirstResponder();
    ui::View::animateWithDurationAnimations(0.3, [this, h] {
        moveMiddle(239.5, 268, h - 268);
        placeColorBarView(h);
        if (m_avplayserView) m_avplayserView->setFrame(ui::Rect{0, 0, screenWidth(), 240});
    });
}

// With no online users recorded the tap does nothing at all: no list is rebuilt and no tool moves.
void AnchorView::actionOnlineNumber() {
    auto status = UserStatus::getGlobalUserStatus();
    const size_t count = status->roomUserCount(UserStatus::RoomUserMap::OnlineUsers);
    if (count == 0) return;
    // The title and the three lists are brought up to date from the session's maps before
    // kShowOnline goes out, so whoever reacts to it finds the new lists in place.
    m_users->updateOnlineNumer(std::to_string(count));
    m_users->updateAdminsListWhenClickOnlineNumber();
    m_users->updateMacListWhenClickOnlineNumber();
    m_users->updateOnlineUsersListWhenClickOnlineNumber();
    platform::NotificationCenter::defaultCenter().post(notification::kShowOnline);
    if (m_chattool) m_chattool->textfield()->resignFirstResponder();
    if (m_loudSpeakerTool) m_loudSpeakerTool->textfield()->resignFirstResponder();
    if (m_noticeView) m_noticeView->textfield()->resignFirstResponder();
    m_whichTool = 0;
    const ui::Size size = ui::Screen::mainScreen().bounds().size;
    ui::View::animateWithDurationAnimations(0.3, [this, size] {
        placeChatTool(size.height);
        placeNoticeView(size.height);
        placeLoudSpeakerTool(size.height);
        if (const auto& picker = m_gifts->giftView())
            picker->setFrame(ui::Rect{0, size.height, size.width, GiftView::kHeight});
        if (m_avplayserView) m_avplayserView->setFrame(ui::Rect{0, 0, size.width, 240});
        moveMiddle(239.5, 268, size.height - 268);
        placeFace(size.height);
    });
    moveToLeftSide();
}
