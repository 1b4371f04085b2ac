// The room screen's chat bar and emoticon panel: creating them, raising and lowering them,
// the requests that bring the chat bar up, the person picker and the robot conversation; the
// quick menu and the inputs it raises, the report target and the layout after a send.

#include "room/input/AnchorInput.h"

#include "core/session/UserStatus.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "room/ScreenHold.h"
#include "room/input/faceImageView.h"
#include "room/panels/AnchorChatPanels.h"
#include "room/panels/PanelsPlacement.h"
#include "room/panels/PrivateChatView.h"
#include "room/panels/PublicChatView.h"
#include "room/road/RoomNotifications.h"
#include "room/road/RoomTool.h"
#include "room/side/AnchorSide.h"
#include "room/users/AnchorUsers.h"
#include "shell/AppDelegate.h"
#include "shell/views/WDActionSheet.h"

namespace ui = platform::ui;

namespace {
// Read afresh on each call. Used as a y, it is the hidden place: a view whose top is at this
// height lies wholly below the bottom edge.
double screenHeight() { return ui::Screen::mainScreen().bounds().size.height; }
double screenWidth() { return ui::Screen::mainScreen().bounds().size.width; }
}  // namespace

// m_calls stays empty until wire(), and calling an empty std::function throws, so wire() must come
// before createChatToolView(), which already asks for chatToolFlag.
AnchorInput::AnchorInput(const ScreenHold& screen, RoomTool& tool, PanelsPlacement& panels, AnchorUsers& users,
                         AnchorSide& side, AnchorChatPanels& chatPanels)
    : m_screen(screen), m_tool(tool), m_panels(panels), m_users(users), m_side(side), m_chatPanels(chatPanels) {}

AnchorInput::~AnchorInput() {
    // The chat bar and the menu outlive no screen: they stop asking this part.
    if (m_chattool) m_chattool->setDelegate({});
    if (m_menu) m_menu->setDelegate({});
}

// May be called again: the earlier bar leaves the screen before its replacement is made. The new
// one starts below the bottom edge and behind the other views until chatAction raises it.
void AnchorInput::createChatToolView() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_chattool) m_chattool->removeFromSuperview();
    m_chattool = ChatToolView::initWithFrame(ui::Rect{0, screenHeight(), screenWidth(), 78}, m_calls.chatToolFlag());
    // The bar asks this part while the screen lives (it holds the screen's share).
    m_chattool->setDelegate(
        std::shared_ptr<ChatToolViewDelegate>(m_screen.lock(), static_cast<ChatToolViewDelegate*>(this)));
    m_screen.view()->addSubview(m_chattool);
    m_screen.view()->sendSubviewToBack(m_chattool);
}

void AnchorInput::createFaceView() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_face) m_face->removeFromSuperview();
    m_face = faceImageView::initWithFrame(ui::Rect{0, screenHeight(), screenWidth(), 82});
    m_face->setButtons();
    // Going back while the emoticons are up takes them down: the bar they serve stays raised,
    // as it is for typing.
    m_face->setWayBack([this, weak = m_screen.weak()] {
        // The screen owns this part, so a live screen proves that the captured pointer is still
        // valid; this must be checked before any member is read.
        if (!weak.lock()) return;
        // faceShow does not change the tool, so it still names the bar the emoticons were opened
        // for, and raising that bar again restores its layout.
        switch (m_tool.which()) {
            case RoomTool::Notice: m_calls.noticeAction(); break;
            case RoomTool::LoudSpeaker: m_calls.loudSpeakerAction(); break;
            default: chatAction(); break;
        }
    });
    m_screen.view()->addSubview(m_face);
    m_screen.view()->sendSubviewToBack(m_face);
}

// y is the bar's top edge: screenHeight() - 78 rests it on the bottom edge, screenHeight() hides
// it. Before the bar exists this does nothing.
void AnchorInput::placeChatTool(double y) {
    if (m_chattool) m_chattool->setFrame(ui::Rect{0, y, screenWidth(), 78});
}

void AnchorInput::placeFace(double y) {
    if (m_face) m_face->setFrame(ui::Rect{0, y, screenWidth(), 140});
}

// Landscape returns before anything changes, so the tool and the closed flag keep their values.
// Otherwise chat becomes the tool, and the emoticons and both pickers go down in the same
// animation.
void AnchorInput::chatAction() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_calls.isLandscape()) return;
    m_tool.set(RoomTool::Chat);
    m_chatToolisClosed = false;
    if (m_chattool) m_screen.view()->bringSubviewToFront(m_chattool);
    m_calls.sendPickersToBack();
    const double h = screenHeight();
    ui::View::animateWithDurationAnimations(0.3, [this, h] {
        placeChatTool(h - 78);
        placeFace(h);
        m_calls.placeGiftView(h);
        m_calls.placeColorBarView(h);
        // The last figure is the bar's top less the second figure: on a 568-point screen, 568 - 78
        // - 268 = 222. faceShow and faceDown keep the same sum, so a new bar height must be
        // carried into all of them.
        m_panels.moveMiddle(239.5, 268, h - 346);
    });
}

// The field gives up focus first, as the emoticons take the keyboard's place. The bar is lifted by
// both heights, 140 + 78 = 218: on a 568-point screen it spans 350 to 428, and the panel begins at
// 428.
void AnchorInput::faceShow() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_chattool) m_chattool->textfield()->resignFirstResponder();
    if (m_face) m_screen.view()->bringSubviewToFront(m_face);
    const double h = screenHeight();
    ui::View::animateWithDurationAnimations(0.3, [this, h] {
        placeChatTool(h - 218);
        m_panels.moveMiddle(99.5, 128, h - 346);
        placeFace(h - 140);
    });
}

// Marks the bar closed and slides it and the emoticons below the edge, but keeps the current tool.
// With no bar left the panels get its 78 points back: 568 - 268 = 300 instead of 222.
void AnchorInput::faceDown() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_chatToolisClosed = true;
    if (m_chattool) m_chattool->textfield()->resignFirstResponder();
    const double h = screenHeight();
    ui::View::animateWithDurationAnimations(0.3, [this, h] {
        placeChatTool(h);
        m_panels.moveMiddle(239.5, 268, h - 268);
        placeFace(h);
    });
}

// An open menu closes first. View 2 shows the chat tab and calls chatAction whatever the tool was,
// view 1 raises the gifts, and any other view raises the bar only if chat is already the tool.
void AnchorInput::receiveNotificationCreatChatToolView() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_menu && m_menu->isOpen()) m_menu->close();
    switch (m_chatPanels.inWhichView()) {
        case 2:
            m_chatPanels.showChatTab();
            chatAction();
            break;
        case 1: giftAction(); break;
        default:
            if (m_tool.which() == RoomTool::Chat) chatAction();
            break;
    }
}

// The raised resting place itself counts as down: on a 568-point screen both 490 and 568 give
// true, while 350, the lift over the emoticons, gives false. Without a bar the answer is false.
bool AnchorInput::chatToolDown() const { return m_chattool && m_chattool->frame().origin.y >= screenHeight() - 78; }

// While the emoticons are up a tapped name changes nothing. Otherwise an open menu closes even if
// the tool is not chat and no bar rises.
void AnchorInput::raiseChatToolForName() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!chatToolDown()) return;
    if (m_menu && m_menu->isOpen()) m_menu->close();
    if (m_tool.which() == RoomTool::Chat) chatAction();
}

void AnchorInput::raiseGiftsForName() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (chatToolDown() && m_chatPanels.inWhichView() == 1) giftAction();
}

void AnchorInput::creatPeopleView() { createCanSelectPeopleView(); }

void AnchorInput::creatPeopleViewFromGiftView() { createCanSelectPeopleView(); }

void AnchorInput::creatPeopleViewFromColorView() { createCanSelectPeopleView(); }

// Shows one row for each person in the current list, then a last row that leads to the online
// users. With an empty list that last row stands alone.
void AnchorInput::createCanSelectPeopleView() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_whichaction = 1;
    if (m_tool.which() == RoomTool::Chat) {
        if (m_chattool) m_chattool->textfield()->resignFirstResponder();
        chatAction();
    }
    std::vector<std::string> entries;
    std::vector<std::string> ids;
    const platform::Value people = m_users.people_num_array();
    for (const platform::Value& person : people.arrayValue()) {
        entries.push_back(person["USER_NAME"].stringValue());
        ids.push_back(person["USER_ID"].stringValue());
    }
    entries.push_back("查看其TA");
    // The handler keeps its own copy of the ids, so a pick still means the row that was shown if
    // the people list changes meanwhile.
    auto sheet = WDActionSheet::initWithArrayWithHandle(entries, [this, weak = m_screen.weak(), ids](int index) {
        auto s = weak.lock();
        // With three people, rows 0 to 2 are persons and row 3 is the extra one; other indexes are
        // dropped, which keeps the lookup below in range.
        if (!s || index < 0 || index > static_cast<int>(ids.size())) return;
        if (index == static_cast<int>(ids.size())) {
            m_calls.showOnlineUsers();
            return;
        }
        const std::string& id = ids[static_cast<size_t>(index)];
        platform::logf("userId: {}", id);
        // One pick goes out under three names, so that each input can take the same addressee.
        // Only the id travels; the chat bar looks the name up itself.
        auto& center = platform::NotificationCenter::defaultCenter();
        for (const char* name : {notification::kUpdateSelectPersonChatTool, notification::kUpdateSelectPersonGift,
                                 notification::kUpdateSelectPersonColourBar})
            center.post(name, id);
    });
    auto app = AppDelegate::shared();
    std::shared_ptr<ui::View> window =
        app && app->window() ? app->window() : ui::Application::sharedApplication().keyWindow();
    if (window) sheet->showInView(window);
}

// The tab and panels are set before the private panel gets its user. autoPrivateMessage only
// switches the private mark on, so a second call does not turn it off. The bar is not raised here.
void AnchorInput::auotTalkWithRobot(const std::string& userId) {
    CORVINA_ASSERT_MAIN_THREAD();
    auto& panels = m_chatPanels;
    panels.showChatTab();
    panels.showChatPanels(false, true, false, false);
    if (const auto& pubchat = panels.pubchat()) pubchat->setShouldShowMyMsgBtn(false);
    if (const auto& privatechat = panels.privatechat()) privatechat->updateChatPersonOnThread(userId);
    if (m_chattool) m_chattool->autoPrivateMessage();
}

// Quick menu ------------------------------------------------------------------------------------

void AnchorInput::createPopoutMenu() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_menu) m_menu->removeFromSuperview();
    // popoutMenuDidSelectIndex knows these entries only by position, so moving or inserting a row
    // means changing its cases too.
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
    m_menu = ui::PopoutMenu::make(m_screen.view()->bounds(), std::move(items));
    // The pointer shares ownership of the screen but points at this part, so holding it keeps the
    // owner, and with it this object, alive.
    m_menu->setDelegate(
        std::shared_ptr<ui::PopoutMenuDelegate>(m_screen.lock(), static_cast<ui::PopoutMenuDelegate*>(this)));
    m_screen.view()->addSubview(m_menu);

    // The report button: shown in review mode (in portrait), on the video area below the live
    // badge, clear of the arrows and of the column the settings button opens on the right.
    auto report = ui::Button::buttonWithType(ui::Button::Type::Custom);
    report->setFrame(ui::Rect{10, 95, 44, 30});
    report->setTitleForState("举报", ui::ControlStates::Normal);
    // Worked out once, when the menu is made; nothing in this part updates it later if the
    // orientation or the mode changes.
    report->setHidden(!UserStatus::getGlobalUserStatus()->isCheck() || m_calls.isLandscape());
    report->addTarget(
        nullptr,
        [this, weak = m_screen.weak()](const std::shared_ptr<ui::Control>&) {
            if (weak.lock()) reportBtnClick();
        },
        ui::ControlEvent::TouchUpInside);
    if (m_reportBtn) m_reportBtn->removeFromSuperview();
    m_reportBtn = report;
    m_screen.view()->addSubview(report);
}

// The tool is set before the raise, so choosing chat in landscape still changes the tool although
// chatAction then returns at once. Row 4 leaves the tool as it was.
void AnchorInput::popoutMenuDidSelectIndex(ui::PopoutMenu&, int index) {
    CORVINA_ASSERT_MAIN_THREAD();
    switch (index) {
        case 0:
            m_tool.set(RoomTool::Notice);
            m_calls.noticeAction();
            break;
        case 1:
            m_tool.set(RoomTool::LoudSpeaker);
            m_calls.loudSpeakerAction();
            break;
        case 2:
            m_tool.set(RoomTool::Chat);
            chatAction();
            break;
        case 3:
            m_tool.set(RoomTool::Gifts);
            giftAction();
            break;
        case 4: m_side.pushTorechargeView(); break;
        default: break;
    }
}

// The gift picker rises over the chat bar and the emoticons (its frames are the gift part's); the notice and
// loudspeaker raises are with the bars (AnchorBars).
void AnchorInput::giftAction() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_tool.set(RoomTool::Gifts);
    if (m_face) m_screen.view()->sendSubviewToBack(m_face);
    m_calls.sendPickersToBack();  // the gift picker comes to the front as it rises
    const double h = screenHeight();
    ui::View::animateWithDurationAnimations(0.3, [this, h] {
        placeChatTool(h);
        placeFace(h);
        m_calls.placeColorBarView(h);
        m_calls.raiseGiftView();
    });
}

void AnchorInput::recordReportInfo(const platform::Notification& notification) {
    platform::log("recordReportInfo...");
    const auto* person = notification.objectAs<platform::Value>();
    // A payload of another type or without USER_ID is ignored, and the previous target stays.
    if (person == nullptr || !person->isDictionary() || !person->contains("USER_ID")) return;
    m_reportUserId = (*person)["USER_ID"].stringValue();
    m_reportUserName = (*person)["USER_NAME"].stringValue();
}

void AnchorInput::reportBtnClick() { m_side.showReportView(); }

// Layout after a send: the keyboard down, the tab strip at rest, both pickers down, and the
// bar of the current tool at rest over the short panels.
void AnchorInput::restoreSendMessageLocation() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_calls.resignInputFields();
    const double height = ui::Screen::mainScreen().bounds().size.height;
    ui::View::animateWithDurationAnimations(0.3, [this, height] {
        m_panels.moveMiddle(239.5, 268, height - 346);
        placeFace(height);
        m_calls.placeGiftView(height);
        m_calls.placeColorBarView(height);
        // Only the current tool's bar is placed; with gifts as the tool none of the three tests
        // matches. A chat bar lifted over the emoticons drops from 350 to 490 on a 568-point
        // screen.
        const int tool = m_tool.which();
        if (tool == RoomTool::Chat) placeChatTool(height - 78);
        if (tool == RoomTool::Notice) m_calls.placeNoticeView(height - 78);
        if (tool == RoomTool::LoudSpeaker) m_calls.placeLoudSpeakerTool(height - 78);
    });
}
