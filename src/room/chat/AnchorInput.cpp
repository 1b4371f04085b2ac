// The room screen's chat bar and emoticon panel: creating them, raising and lowering them,
// the requests that bring the chat bar up, the person picker and the robot conversation.

#include "room/AnchorView.h"

#include "core/session/UserStatus.h"
#include "platform/foundation/Log.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/images/Image.h"
#include "room/PrivateChatView.h"
#include "room/PublicChatView.h"
#include "room/RoomNotifications.h"
#include "room/faceImageView.h"
#include "room/gifts/AnchorGifts.h"
#include "room/send/AnchorSendRoad.h"
#include "room/side/AnchorSide.h"
#include "shell/AppDelegate.h"
#include "shell/views/WDActionSheet.h"

namespace ui = platform::ui;

namespace {
// Bars are parked by setting their y to this height, just below the visible screen, and raised by
// smaller values: on a 568-high screen a 78-high bar at 568 is out of sight and at 490 sits on the
// bottom edge.
double screenHeight() { return ui::Screen::mainScreen().bounds().size.height; }
double screenWidth() { return ui::Screen::mainScreen().bounds().size.width; }
}  // namespace

// Calling this again replaces the old bar. The new one starts parked at the back of the view, so
// it stays out of sight until chatAction brings it forward and raises it.
void AnchorView::createChatToolView() {
    if (m_chattool) m_chattool->removeFromSuperview();
    m_chattool =
        ChatToolView::initWithFrame(ui::Rect{0, screenHeight(), screenWidth(), 78}, m_sendRoad->chattoolFlag());
    // The aliasing constructor shares ownership with self() while pointing at the delegate base,
    // so no second reference count is made for this object.
    m_chattool->setDelegate(std::shared_ptr<ChatToolViewDelegate>(self(), static_cast<ChatToolViewDelegate*>(this)));
    view()->addSubview(m_chattool);
    view()->sendSubviewToBack(m_chattool);
}

// The height of 82 lasts until the first placeFace, which sets 140. Like the chat bar, the panel
// starts parked at the back.
void AnchorView::createFaceView() {
    if (m_face) m_face->removeFromSuperview();
    m_face = faceImageView::initWithFrame(ui::Rect{0, screenHeight(), screenWidth(), 82});
    m_face->setButtons();
    view()->addSubview(m_face);
    view()->sendSubviewToBack(m_face);
}

// Sets the frame without animating by itself; callers wrap it in an animation block. A bar not yet
// created is skipped.
void AnchorView::placeChatTool(double y) {
    if (m_chattool) m_chattool->setFrame(ui::Rect{0, y, screenWidth(), 78});
}

void AnchorView::placeFace(double y) {
    if (m_face) m_face->setFrame(ui::Rect{0, y, screenWidth(), 140});
}

// In landscape this returns before touching any state, so the current tool and the closed flag
// keep their values. Otherwise chat becomes the current tool (0) and the other bars go down in the
// same animation.
void AnchorView::chatAction() {
    if (m_isLandscape) return;
    m_whichTool = 0;
    m_chatToolisClosed = false;
    if (m_chattool) view()->bringSubviewToFront(m_chattool);
    sendPickersToBack();
    const double h = screenHeight();
    ui::View::animateWithDurationAnimations(0.3, [this, h] {
        placeChatTool(h - 78);
        placeFace(h);
        m_gifts->placeGiftView(h);
        placeColorBarView(h);
        // The 346 is 268 above the middle part plus 78 for the bar. With a height of 568 the
        // middle gets 222, and 268 + 222 = 490, which is where the chat bar begins.
        moveMiddle(239.5, 268, h - 346);
    });
}

// Stacks the chat bar on the 140-high emoticon panel: 78 + 140 = 218. At a height of 568 the bar
// sits at 350 and the panel at 428. The middle moves up by the same 140 (268 to 128) and keeps its
// 222, so it still ends at the bar's top. The keyboard is dismissed because the panel takes the
// bottom of the screen.
void AnchorView::faceShow() {
    if (m_chattool) m_chattool->textfield()->resignFirstResponder();
    if (m_face) view()->bringSubviewToFront(m_face);
    const double h = screenHeight();
    ui::View::animateWithDurationAnimations(0.3, [this, h] {
        placeChatTool(h - 218);
        moveMiddle(99.5, 128, h - 346);
        placeFace(h - 140);
    });
}

// Puts the bar and the emoticons away and sets the closed flag that chatAction clears. With no bar
// at the bottom the middle gets the 78 back, hence h - 268 instead of h - 346. The current tool is
// left as it was.
void AnchorView::faceDown() {
    m_chatToolisClosed = true;
    if (m_chattool) m_chattool->textfield()->resignFirstResponder();
    const double h = screenHeight();
    ui::View::animateWithDurationAnimations(0.3, [this, h] {
        placeChatTool(h);
        moveMiddle(239.5, 268, h - 268);
        placeFace(h);
    });
}

// What comes up depends on the panel in view: 2 first switches to the left segment and then makes
// chat the tool, 1 raises the gift picker, and others raise the chat bar if chat is already the
// current tool, so a notice or loudspeaker bar is not replaced.
void AnchorView::receiveNotificationCreatChatToolView() {
    if (m_menu && m_menu->isOpen()) m_menu->close();
    switch (inWhichView()) {
        case 2:
            segmentAction(m_segmentLeftBtn);
            chatAction();
            break;
        case 1:
            giftAction();
            break;
        default:
            if (m_whichTool == 0) chatAction();
            break;
    }
}

// A name tapped in a message panel: the chat bar comes up unless it is up already.
void AnchorView::creatChatToolViewToUpDateChatPeopleNameFromPublicChatView() {
    // A bar standing above its resting place is left alone, so an open emoticon panel is not
    // folded. At a height of 568, a bar at 350 returns here, while 490 (at rest) and 568 (parked)
    // go on; from 490 chatAction puts it back in the same spot.
    if (!m_chattool || m_chattool->frame().origin.y < screenHeight() - 78) return;
    if (m_menu && m_menu->isOpen()) m_menu->close();
    if (m_whichTool == 0) chatAction();
}

void AnchorView::creatChatToolViewToUpDateChatPeopleNameFromPrivateChatView() {
    creatChatToolViewToUpDateChatPeopleNameFromPublicChatView();
}

void AnchorView::showGiftToolViewToChatPeopleNameFromGiftInfoView() {
    // Same threshold as for the chat panels, but the gift picker is raised, and just when the gift
    // view (1) is showing.
    if (!m_chattool || m_chattool->frame().origin.y < screenHeight() - 78) return;
    if (inWhichView() == 1) giftAction();
}

// The chat, gift and colour bar requests all open the same sheet with the same action value. The
// sheet need not know who asked, because a pick is posted to all three receivers.
void AnchorView::creatPeopleView() {
    m_whichaction = 1;
    createCanSelectPeopleView();
}

void AnchorView::creatPeopleViewFromGiftView() {
    m_whichaction = 1;
    createCanSelectPeopleView();
}

void AnchorView::creatPeopleViewFromColorView() {
    m_whichaction = 1;
    createCanSelectPeopleView();
}

void AnchorView::createCanSelectPeopleView() {
    // With chat as the current tool, the keyboard goes away and the bar returns to rest before the
    // sheet appears; chatAction also folds an open emoticon panel. Other tools keep their layout.
    if (m_whichTool == 0) {
        if (m_chattool) m_chattool->textfield()->resignFirstResponder();
        chatAction();
    }
    std::vector<std::string> entries;
    std::vector<std::string> ids;
    const platform::Value people = people_num_array();
    for (const platform::Value& person : people.arrayValue()) {
        entries.push_back(person["USER_NAME"].stringValue());
        ids.push_back(person["USER_ID"].stringValue());
    }
    // This extra last row has no id, so its index equals ids.size(). With three people, 0 to 2
    // pick a person and 3 opens the online list; that is why the handler's range check uses > and
    // not >=.
    entries.push_back("查看其TA");
    // The handler may run after the room screen is gone, so it holds the screen weakly and carries
    // its own copy of the ids.
    std::weak_ptr<AnchorView> weak = self();
    auto sheet = WDActionSheet::initWithArrayWithHandle(entries, [weak, ids](int index) {
        auto s = weak.lock();
        if (!s || index < 0 || index > static_cast<int>(ids.size())) return;
        if (index == static_cast<int>(ids.size())) {
            s->actionOnlineNumber();
            return;
        }
        const std::string& id = ids[static_cast<size_t>(index)];
        platform::logf("userId: {}", id);
        auto& center = platform::NotificationCenter::defaultCenter();
        for (const char* name : {notification::kUpdateSelectPersonChatTool, notification::kUpdateSelectPersonGift,
                                 notification::kUpdateSelectPersonColourBar})
            center.post(name, id);
    });
    auto app = AppDelegate::shared();
    // The application's own window is preferred, with the key window as fallback. With neither,
    // the sheet is not shown.
    std::shared_ptr<ui::View> window =
        app && app->window() ? app->window() : ui::Application::sharedApplication().keyWindow();
    if (window) sheet->showInView(window);
}

// The private panel is given the robot's user id before the chat bar is told to start the private
// message.
void AnchorView::auotTalkWithRobot(const std::string& userId) {
    segmentAction(m_segmentLeftBtn);
    showChatPanels(false, true, false, false);
    if (m_pubchat) m_pubchat->setShouldShowMyMsgBtn(false);
    if (m_privatechat) m_privatechat->updateChatPersonOnThread(userId);
    if (m_chattool) m_chattool->autoPrivateMessage();
}

// Quick menu ------------------------------------------------------------------------------------

void AnchorView::createPopoutMenu() {
    if (m_menu) m_menu->removeFromSuperview();
    // The order here is a contract with popoutMenuDidSelectIndex, which switches on the position:
    // 0 is the notice, 4 the recharge. Reorder both together.
    const std::pair<const char*, const char*> entries[] = {{"公告", "icon_notice.png"},
                                                           {"喇叭", "icon_loudspeaker.png"},
                                                           {"聊天", "icon_chat.png"},
                                                           {"礼物", "icon_gift.png"},
                                                           {"充值", "icon_recharge.png"}};
    std::vector<std::shared_ptr<ui::PopoutMenuItem>> items;
    for (const auto& [name, icon] : entries) {
        auto background = ui::Image::imageNamed("bg_menuitem.png");
        items.push_back(ui::PopoutMenuItem::make(background, background, ui::Image::imageNamed(icon), nullptr, name));
    }
    m_menu = ui::PopoutMenu::make(view()->bounds(), std::move(items));
    m_menu->setDelegate(std::shared_ptr<ui::PopoutMenuDelegate>(self(), static_cast<ui::PopoutMenuDelegate*>(this)));
    view()->addSubview(m_menu);

    // The report button: shown in review mode (in portrait).
    auto report = ui::Button::buttonWithType(ui::Button::Type::Custom);
    report->setFrame(ui::Rect{screenWidth() - 54, 200, 44, 30});
    report->setTitleForState("举报", ui::ControlStates::Normal);
    // Worked out once, when the button is made; this line does not follow a later turn of the
    // screen.
    report->setHidden(!UserStatus::getGlobalUserStatus()->isCheck() || m_isLandscape);
    // The screen holds the button and the button holds this handler, so a strong reference here
    // would form a cycle.
    std::weak_ptr<AnchorView> weak = self();
    report->addTarget(
        nullptr,
        [weak](const std::shared_ptr<ui::Control>&) {
            if (auto s = weak.lock()) s->reportBtnClick();
        },
        ui::ControlEvent::TouchUpInside);
    if (m_reportBtn) m_reportBtn->removeFromSuperview();
    m_reportBtn = report;
    view()->addSubview(report);
}

// Menu positions are not tool numbers: position 0 selects tool 1 (notice), 1 selects 2
// (loudspeaker), 2 selects 0 (chat) and 3 selects 3 (gifts). Recharge leaves the tool unchanged.
void AnchorView::popoutMenuDidSelectIndex(ui::PopoutMenu&, int index) {
    switch (index) {
        case 0:
            m_whichTool = 1;
            noticeAction();
            break;
        case 1:
            m_whichTool = 2;
            loudSpeakerAction();
            break;
        case 2:
            m_whichTool = 0;
            chatAction();
            break;
        case 3:
            m_whichTool = 3;
            giftAction();
            break;
        case 4:
            m_side->pushTorechargeView();
            break;
        default:
            break;
    }
}

// The gift picker rises over the chat bar and the emoticons (its frames are the gift part's); the notice and
// loudspeaker raises are with the bars (AnchorView_Bars.cpp).
void AnchorView::giftAction() {
    // Set here as well as in the menu handler, because notifications and name taps reach this
    // method directly.
    m_whichTool = 3;
    if (m_face) view()->sendSubviewToBack(m_face);
    sendPickersToBack();  // the gift picker comes to the front as it rises
    const double h = screenHeight();
    ui::View::animateWithDurationAnimations(0.3, [this, h] {
        placeChatTool(h);
        placeFace(h);
        placeColorBarView(h);
        m_gifts->raiseGiftView();
    });
}

void AnchorView::recordReportInfo(const platform::Notification& notification) {
    platform::log("recordReportInfo...");
    const auto* person = notification.objectAs<platform::Value>();
    // A notification without a usable person leaves the previously recorded one in place for the
    // report.
    if (person == nullptr || !person->isDictionary() || !person->contains("USER_ID")) return;
    m_reportUserId = (*person)["USER_ID"].stringValue();
    m_reportUserName = (*person)["USER_NAME"].stringValue();
}

void AnchorView::reportBtnClick() { m_side->showReportView(); }

// Layout after a send: the keyboard down, the tab strip at rest, both pickers down, and the
// bar of the current tool at rest over the short panels.
void AnchorView::restoreSendMessageLocation() {
    resignInputFields();
    const double height = ui::Screen::mainScreen().bounds().size.height;
    ui::View::animateWithDurationAnimations(0.3, [this, height] {
        moveMiddle(239.5, 268, height - 346);
        placeFace(height);
        m_gifts->placeGiftView(height);
        placeColorBarView(height);
        // Tool 3 has no line here: after a gift the picker goes down and no bar takes its place.
        if (m_whichTool == 0) placeChatTool(height - 78);
        if (m_whichTool == 1) placeNoticeView(height - 78);
        if (m_whichTool == 2) placeLoudSpeakerTool(height - 78);
    });
}
