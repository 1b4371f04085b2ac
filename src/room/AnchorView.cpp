/*
 * Builds the parts of the room screen, connects them, and routes each room report to the part that
 * answers it. Construction hands a part references to parts made earlier, and wireParts then
 * supplies the calls that lead to parts made later. A report enters through HandleMessage, passes
 * the exit check and the debate bridge, and is then looked up in one of two tables chosen by its
 * code. Much of the rest forwards to a part, so the state behind it lives there and not in the
 * screen.
 */
#include "room/AnchorView.h"

#include "base/CAutoLock.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/composites/Carousel.h"
#include "platform/ui/composites/PopoutMenu.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Image.h"
#include "protocol/base/MsgHead.h"
#include "protocol/room/CGiftItem.h"
#include "protocol/room/RoomMessages.h"
#include "protocol/room/RoomRecords.h"
#include "protocol/room/RoomSocket.h"
#include "protocol/room/TChatFontInfo.h"
#include "room/bars/AnchorBars.h"
#include "room/chat/AnchorChatLines.h"
#include "room/debate/AnchorDebateBridge.h"
#include "room/gifts/AnchorGifts.h"
#include "room/gifts/GiftView.h"
#include "room/input/AnchorInput.h"
#include "room/input/ChatToolView.h"
#include "room/life/AnchorEntry.h"
#include "room/life/AnchorLeave.h"
#include "room/panels/AnchorChatPanels.h"
#include "room/panels/GiftInfoView.h"
#include "room/panels/PublicChatView.h"
#include "room/road/RoomEventRoad.h"
#include "room/road/RoomSession.h"
#include "room/screen/AnchorLayout.h"
#include "room/send/AnchorSendRoad.h"
#include "room/side/AnchorSide.h"
#include "room/stage/AnchorFullScreen.h"
#include "room/stage/AnchorMedia.h"
#include "room/stage/AnchorSeats.h"
#include "room/stage/AnchorStage.h"
#include "room/stage/AnchorVideoArea.h"
#include "room/users/AnchorUsers.h"
#include "shell/IBriskoChatsController.h"

// weakScreen relies on shared_from_this, which needs a shared_ptr that already owns the screen.
// Creating it here provides that; a screen on the stack or in a unique_ptr could not queue work or
// register observers.
std::shared_ptr<AnchorView> AnchorView::make() { return std::make_shared<AnchorView>(); }

// Members are initialised in the order the class declares them, whatever the order of this list.
// Moving m_chatPanels below m_input in the class, for example, would dereference an empty pointer
// here. Destruction runs backwards, so the references a part received here outlive it. The wired
// calls point the other way, to parts already destroyed by then, so a part's destructor must not
// use them.
AnchorView::AnchorView()
    : m_session(std::make_shared<RoomSession>()),
      m_users(std::make_unique<AnchorUsers>(m_hold, *m_session)),
      m_side(std::make_unique<AnchorSide>(m_hold)),
      m_chatPanels(std::make_unique<AnchorChatPanels>(m_hold, m_tool, *m_side)),
      m_chatLines(std::make_unique<AnchorChatLines>(m_hold, *m_chatPanels)),
      m_input(std::make_unique<AnchorInput>(m_hold, m_tool, *m_chatPanels, *m_users, *m_side, *m_chatPanels)),
      m_gifts(std::make_unique<AnchorGifts>(m_hold, m_tool, *m_side, *m_chatPanels, *m_chatLines, *m_input)),
      m_bars(std::make_unique<AnchorBars>(m_hold, m_tool, *m_chatPanels, *m_users, *m_gifts, *m_input)),
      m_layout(std::make_unique<AnchorLayout>(m_hold, m_tool, *m_chatPanels, *m_side, *m_gifts, *m_bars, *m_input)),
      m_leave(std::make_unique<AnchorLeave>(m_hold, *m_session, *m_chatLines, *m_gifts, *m_layout)),
      m_entry(std::make_unique<AnchorEntry>(m_hold, *m_session, *m_chatLines, *m_layout, *m_leave)),
      m_sendRoad(std::make_unique<AnchorSendRoad>(m_hold, m_tool, *m_side, *m_chatPanels, *m_chatLines, *m_gifts,
                                                  *m_input, *m_layout, *m_entry)),
      m_seats(std::make_unique<AnchorSeats>(m_hold, *m_chatLines, *m_layout)),
      m_videoArea(std::make_unique<AnchorVideoArea>(m_hold, *m_session, *m_side, *m_layout, *m_entry, *m_seats)),
      m_fullScreen(
          std::make_unique<AnchorFullScreen>(m_hold, m_tool, *m_input, *m_layout, *m_sendRoad, *m_seats, *m_videoArea)),
      m_media(std::make_unique<AnchorMedia>(m_hold, *m_session, *m_layout, *m_seats, *m_videoArea)),
      m_debateBridge(std::make_unique<AnchorDebateBridge>(m_hold, *m_chatPanels, *m_layout, *m_leave, *m_entry,
                                                          *m_seats, *m_videoArea, *m_media)),
      m_stage(std::make_unique<AnchorStage>(m_hold, *m_session, *m_chatLines, *m_entry, *m_videoArea, *m_media)) {
    wireParts();
    // Comes last, so the session becomes the current one only when the parts are built and wired.
    // The destructor's release is the counterpart.
    RoomSession::makeCurrent(m_session);
}

// What each part asks of the parts made after it. Every part lives as long as the screen, so
// the calls hold the parts themselves.
void AnchorView::wireParts() {
    // The lambdas below capture these references and not the screen. The unique_ptr members are
    // const, so a part is never replaced and its reference stays valid until the part is
    // destroyed.
    AnchorUsers& users = *m_users;
    AnchorSide& side = *m_side;
    AnchorChatPanels& panels = *m_chatPanels;
    AnchorInput& input = *m_input;
    AnchorGifts& gifts = *m_gifts;
    AnchorBars& bars = *m_bars;
    AnchorLayout& layout = *m_layout;
    AnchorLeave& leave = *m_leave;
    AnchorEntry& entry = *m_entry;
    AnchorSendRoad& sendRoad = *m_sendRoad;
    AnchorSeats& seats = *m_seats;
    AnchorVideoArea& videoArea = *m_videoArea;
    AnchorFullScreen& fullScreen = *m_fullScreen;
    AnchorMedia& media = *m_media;
    AnchorDebateBridge& debate = *m_debateBridge;
    AnchorStage& stage = *m_stage;
    // Asks for the view at each call, because no view exists yet while the constructor runs. The
    // lambda returns a copy of the shared_ptr, so the receiver holds its own share. The chat
    // panels, gifts and bars all get this same call.
    const auto videoAreaView = [&videoArea] { return videoArea.avplayserView(); };
    // The named fields in each wire call must keep the order in which the receiving struct
    // declares them, or the code does not compile. A new call therefore goes at the matching
    // position.
    users.wire({
        .compereLeft = [&media](int userId) { media.onCompereLeave(userId); },
        .onlineCountTapped = [&bars] { bars.actionOnlineNumber(); },
    });
    side.wire({
        .favouriteMarked =
            [&videoArea] {
                // The button is looked up when the mark arrives, and nothing happens if it has not
                // been made.
                if (const auto& collect = videoArea.collectButton())
                    collect->setImageForState(platform::ui::Image::imageNamed("RN_Collectioned"),
                                              platform::ui::ControlStates::Normal);
            },
        .reportUserId = [&input] { return input.reportUserId(); },
        .reportUserName = [&input] { return input.reportUserName(); },
        .shareAsked = [&debate] { debate.briskoChatsControllerHandlerWithTypeUserID(4, 0); },
    });
    panels.wire({
        .showQuickMenu =
            [&input](bool shown) {
                // The flag is turned round here: the panels say whether the menu is shown, the
                // view takes whether it is hidden.
                if (const auto& menu = input.menu()) menu->setHidden(!shown);
            },
        .restoreStartLocation = [&layout] { layout.restoreStartLocation(); },
        .debateBegin = [&debate] { return debate.bkBeginDate(); },
        .videoArea = videoAreaView,
        .raiseChatToolForName = [&input] { input.raiseChatToolForName(); },
        .raiseGiftsForName = [&input] { input.raiseGiftsForName(); },
    });
    m_chatLines->wire({.talkWithRobot = [&input](const std::string& robotId) { input.auotTalkWithRobot(robotId); }});
    input.wire({
        .isLandscape = [&layout] { return layout.isLandscape(); },
        .chatToolFlag = [&sendRoad] { return sendRoad.chattoolFlag(); },
        .sendPickersToBack = [&bars] { bars.sendPickersToBack(); },
        .resignInputFields = [&bars] { bars.resignInputFields(); },
        .placeColorBarView = [&bars](double y) { bars.placeColorBarView(y); },
        .placeNoticeView = [&bars](double y) { bars.placeNoticeView(y); },
        .placeLoudSpeakerTool = [&bars](double y) { bars.placeLoudSpeakerTool(y); },
        .noticeAction = [&bars] { bars.noticeAction(); },
        .loudSpeakerAction = [&bars] { bars.loudSpeakerAction(); },
        .placeGiftView = [&gifts](double y) { gifts.placeGiftView(y); },
        .raiseGiftView = [&gifts] { gifts.raiseGiftView(); },
        .showOnlineUsers = [&bars] { bars.actionOnlineNumber(); },
    });
    gifts.wire({
        .worldPropsAnimationShow = [&sendRoad](int missile) { sendRoad.worldPropsAnimationShow(missile); },
        .isExitRoom = [&leave] { return leave.isExitRoom(); },
        .videoArea = videoAreaView,
        .restoreViewLocation = [&layout] { layout.restoreViewLocation(); },
    });
    bars.wire({
        .noticeFlag = [&sendRoad] { return sendRoad.noticeFlag(); },
        .loudSpeakerFlag = [&sendRoad] { return sendRoad.loudSpeakerFlag(); },
        .videoArea = videoAreaView,
        .moveToLeftSide = [&layout] { layout.moveToLeftSide(); },
    });
    layout.wire({
        .floatAppear = [&fullScreen] { fullScreen.floatAppear(); },
        .isShowPswAlertView = [&entry] { return entry.isShowPswAlertView(); },
        .isShowingSendWorldPropsView = [&sendRoad] { return sendRoad.isShowingSendWorldPropsView(); },
    });
    leave.wire({
        .stayEnded =
            [&entry] {
                // The leaving part is made before the entry part and holds no reference to it, so
                // the end of a stay reaches the entry's timer and in-room flag through this call.
                // That flag belongs to the part which isInRoom asks.
                entry.stopTimer();
                entry.setIsInRoom(false);
            },
        .initFirstVideoShow = [&media](int hostId) { media.initFirstVideoShow(hostId); },
        .stopLockButtonTimer = [&fullScreen] { fullScreen.stopLockButtonTimer(); },
    });
    // The entry part is handed to the stage's constructor, so it cannot hold the stage itself and
    // closes audio and video through this call.
    entry.wire({.closeRoomMedia = [&stage] {
        stage.closeRoomAudio();
        stage.closeRoomVideo();
    }});
    sendRoad.wire({.isInBackGround = [&stage] { return stage.isInBackGround(); }});
    seats.wire({
        .initFirstVideoShow = [&media](int hostId) { media.initFirstVideoShow(hostId); },
        .prepareDefaultFrames = [] { AnchorMedia::prepareDefaultFrames(); },
        .onChangeAnchor = [&media](int slot) { media.onChangeAnchor(slot); },
        .changAVView = [&media] { media.changAVView(); },
        .followShownPage =
            [&videoArea] {
                // Calls the drag handler directly with the page view, so following the shown page
                // runs the same code as the start of a drag. Without a page view there is nothing
                // to follow.
                if (const auto& pages = videoArea.avScrollView()) videoArea.scrollViewWillBeginDragging(*pages);
            },
        .refuseWhenElsewhere = [&videoArea] { return videoArea.refuseWhenElsewhere(); },
        .vipRefused = [] { return AnchorVideoArea::vipRefused(); },
        .showPrivateAlertView = [&videoArea] { videoArea.showPrivateAlertView(); },
        .lockBtnShow = [&fullScreen] { fullScreen.lockBtnShow(); },
        .floatAppear = [&fullScreen] { fullScreen.floatAppear(); },
    });
    videoArea.wire({
        .videoStartBtnClick = [&stage] { stage.videoStartBtnClick(); },
        .videoButtonClick = [&stage] { stage.videoButtonClick(); },
        .audioButtonClick = [&stage] { stage.audioButtonClick(); },
        .changAVView = [&media] { media.changAVView(); },
        .floatAppear = [&fullScreen] { fullScreen.floatAppear(); },
        .toggleFloatControls =
            [&fullScreen, &layout] {
                // The orientation picks the pair of calls, and isShowFloatView picks show or hide
                // within it. In landscape with the controls shown this ends in lockBtnHidden; in
                // portrait with them hidden it ends in floatAppear.
                if (layout.isLandscape())
                    fullScreen.isShowFloatView() ? fullScreen.lockBtnHidden() : fullScreen.lockBtnShow();
                else
                    fullScreen.isShowFloatView() ? fullScreen.floatHidden() : fullScreen.floatAppear();
            },
        .rotateToPortrait = [&fullScreen] { fullScreen.rotation_av(0); },
    });
    media.wire({.isInBackGround = [&stage] { return stage.isInBackGround(); }});
}

platform::Value AnchorView::people_num_array() const { return m_users->people_num_array(); }

// This getter and the view getters below pass on references to pointers held by the parts, so such
// a reference must not be kept beyond the screen. Copy the shared_ptr to keep the view itself.
const std::shared_ptr<GiftView>& AnchorView::giftView() const { return m_gifts->giftView(); }

const std::shared_ptr<PublicChatView>& AnchorView::pubchat() const { return m_chatPanels->pubchat(); }
const std::shared_ptr<GiftInfoView>& AnchorView::giftInfo() const { return m_chatPanels->giftInfo(); }
const std::shared_ptr<ChatToolView>& AnchorView::chattool() const { return m_input->chattool(); }
const std::shared_ptr<platform::ui::PopoutMenu>& AnchorView::menu() const { return m_input->menu(); }

const std::shared_ptr<platform::ui::View>& AnchorView::avplayserView() const { return m_videoArea->avplayserView(); }
const std::shared_ptr<platform::ui::ScrollView>& AnchorView::avScrollView() const {
    return m_videoArea->avScrollView();
}
const std::shared_ptr<platform::ui::Carousel>& AnchorView::carousel() const { return m_seats->carousel(); }

// Being in the room and showing it are separate facts: the entry part answers for the stay, while
// the layout part answers the three questions about position and rotation that follow.
bool AnchorView::isInRoom() const { return m_entry->isInRoom(); }
bool AnchorView::isInRoomView() const { return m_layout->isInRoomView(); }
bool AnchorView::isInRightView() const { return m_layout->isInRightView(); }
bool AnchorView::isInRotateAnimation() const { return m_layout->isInRotateAnimation(); }
void AnchorView::quitRoom() { m_leave->quitRoom(); }
void AnchorView::ExitHangupRoom() { m_leave->ExitHangupRoom(); }
void AnchorView::backAction() { m_leave->backAction(); }

void AnchorView::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    m_layout->restoreStartLocation();
    m_fullScreen->screenDidAppear();
    // The hold knows the debate screen only as a general view controller. The cast gives null both
    // when there is none and when it is of another type, and then nobody is told.
    if (auto debate = std::dynamic_pointer_cast<IBriskoChatsController>(m_hold.debateScreen())) debate->roomDidAppear();
}

// The body runs while the parts still stand, since members are destroyed after it. Observers and
// queued calls are registered under this address, so they have to be withdrawn before the object
// goes.
AnchorView::~AnchorView() {
    RoomSession::release(m_session.get());
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    platform::RunLoop::main().cancelPerforms(this);
    // The audio session is shared by the process. The flag starts false, so a screen on which it
    // was never set leaves the session as it is.
    if (m_isViewLoadedOnce) platform::media::AudioSession::sharedInstance().setActive(false);
}

// Despite the name, the handler is not moved to the main thread: it runs directly inside the
// notification callback. What goes to the main thread is the strong hold taken for the call, so
// that if it is the last one, the destructor runs there. A handler that touches views has to make
// the hop itself, for instance with onMain.
void AnchorView::observeOnMain(const char* name,
                               std::function<void(AnchorView&, const platform::Notification&)> handler) {
    auto& center = platform::NotificationCenter::defaultCenter();
    std::weak_ptr<AnchorView> weak = weakScreen();
    // One registration per name, whatever came before.
    center.removeObserversOf(this, name);
    // The centre stores only a weak hold, so a registration does not keep the screen alive, and a
    // notification that comes after its end is ignored.
    center.addObserver(name, this, [weak, handler = std::move(handler)](const platform::Notification& n) {
        if (auto s = weak.lock()) {
            handler(*s, n);
            // A screen is let go on the main thread, never on a posting worker.
            platform::RunLoop::main().perform([s = std::move(s)] {});
        }
    });
}

void AnchorView::HandleMessage(const platform::Notification& notification) {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    // Held until the whole dispatch has returned, so a slow action in a part delays the next
    // report. Work meant for the main thread is queued and runs outside this lock.
    CAutoLock lock(&g_HandleMessageMutex);
    platform::log("HandleMessage");
    const platform::Value& info = notification.userInfo;
    const int nMessage = info["message"].intValue();
    const int nArg0 = info["arg0"].intValue();
    const int nArg1 = info["arg1"].intValue();
    // The record is dropped when the notification is: after the action, on every path.
    const platform::Value& record = info["object"];
    platform::logf("nMessage = {}", nMessage);
    // This check stands before the debate bridge and both tables, so after the exit a report
    // reaches none of them unless the leaving part lets its code through.
    if (m_leave->isExitRoom() && !m_leave->passesAfterExit(nMessage)) {
        platform::log("HandleMessage return,isExitRoom is true!!!!");
        return;
    }
    // The debate reports (see debate/AnchorDebateBridge_State.cpp for their rows).
    if (m_debateBridge->handleDebateReport(nMessage, nArg0, nArg1, record)) return;
    // Integer division puts the border between 1223 and 1224: 1223 / 8 is 152 and goes to the room
    // events, 1224 / 8 is 153 and goes to the state reports. A new code must be added to the table
    // its number selects, otherwise its case is never reached.
    if (nMessage / 8 > 152)
        handleStateReport(nMessage, nArg0, nArg1, record);
    else
        handleRoomEvent(nMessage, nArg0, nArg1, record);
}

void AnchorView::handleStateReport(int nMessage, int nArg0, int nArg1, const platform::Value& record) {
    // An empty optional tells the leaving part that the report carried no text, which differs from
    // carrying an empty string.
    const auto text = [&record]() -> std::optional<std::string> {
        if (record.isString()) return record.string();
        return std::nullopt;
    };
    switch (nMessage) {
        case ROOM_MSG_OWN_VALUES_CHANGED:
            // The refresh is queued for the main thread, while the statistics call below runs at
            // once on the event worker. Neither may count on the other having finished.
            onMain([](AnchorView&) { AnchorChatLines::updateLoginUserInfo(); });
            if (nArg1 == 10) AnchorChatLines::giftEventStatisticsEventType(m_sendRoad->senditemDic(), 0);
            break;
        case ROOM_MSG_MIC_RESULT: m_seats->microphoneRefused(nArg0, nArg1); break;
        case ROOM_MSG_MIC_QUEUE_LEFT:
        case ROOM_MSG_MIC_QUEUE_JOINED: break;  // the room client has changed the queue already
        case WM_NOTIFY_KICKED: m_leave->kickNotice(text()); break;
        case WM_KICKED: m_leave->kickedOut(nArg1, text()); break;
        case WM_QUI_MULTIROOM:
            platform::log("WM_QUI_MULTIROOM");
            // Runs on the event worker before the quit is queued. The quit itself runs on the main
            // thread and is dropped if the screen has gone by then.
            m_leave->sentOut();
            onMain([](AnchorView& self) { self.leave().quitRoom(); });
            break;
        case WM_EXITAPP: m_leave->exitApplication(text()); break;
        case ROOM_MSG_SETTINGS_CHANGED: onMain([](AnchorView&) { AnchorChatLines::updateUserRoomInfo(); }); break;
        case ROOM_MSG_PRIVATE_MIC: m_seats->dealPrivatePhone(record.object<_TPrivateMicInfo>()); break;
        case ROOM_MSG_SEARCH_USER: m_users->searchUserAnswered(record); break;
        default: break;
    }
}

void AnchorView::handleRoomEvent(int nMessage, int nArg0, int nArg1, const platform::Value& record) {
    // Read once per report. When it is true, the rows for luxurious gifts, lucky wins and
    // broadcasts do nothing; the other rows do not look at it.
    const bool isCheck = UserStatus::getGlobalUserStatus()->isCheck();
    switch (nMessage) {
        case ROOM_MSG_PRIVATE_CHAT:
        case ROOM_MSG_PUBLIC_CHAT:
            // The display call takes a reference, so a report without a chat record is skipped
            // here. A public line is always passed as type 0, whatever nArg0 holds; a private line
            // keeps nArg0 as its type.
            if (const auto font = record.object<_TChatFontInfo>())
                m_chatLines->displayChatMessageMessageType(*font, nMessage == ROOM_MSG_PUBLIC_CHAT ? 0 : nArg0);
            break;
        case ROOM_MSG_USER_LISTS_CHANGED: m_users->refreshMultiRoomUserInfo(); break;
        case ROOM_MSG_GIFT: m_gifts->displayGiftMessage(record.object<CGiftItem>()); break;
        case WM_ADD_ITEMMESSAGE_LUXURIOUS:
            if (!isCheck) m_gifts->displayGiftMessageOfLuxurious(record.object<CGiftItem>());
            break;
        case ROOM_MSG_USER_ENTERED:
            platform::logf("UserID = {} Enter the Room.", nArg0);
            m_users->userEnterRoom(nArg0);
            break;
        case ROOM_MSG_USER_LEFT:
            platform::logf("UserID = {} Left the Room.", nArg0);
            m_users->userQuitRoom(nArg0);
            break;
        case WM_NOTIFY_SYSINFO: {
            // A payload that is not a string becomes an empty line, which is still logged and
            // displayed.
            const std::string line = record.isString() ? record.string() : std::string();
            platform::logf("WM_NOTIFY_SYSINFO: {}", line);
            m_chatLines->displaySystemInfo(line);
            break;
        }
        case WM_CONNECTION_LOST:
            platform::log("WM_CONNECTION_LOST...");
            m_entry->connectRoomLost();
            break;
        case WM_ENTERROOM_SUCCESS: m_entry->enterRoomSucceeded(nArg0); break;
        case WM_ENTERROOM_FAILED:
            platform::logf("WM_ENTERROOM_FAILED, 参数: arg0: {}, arg1: {}", nArg0, nArg1);
            m_entry->enterRoomFailedParam(nArg0, nArg1);
            break;
        case ROOM_MSG_FIRST_HOST: m_seats->anchorListLoaded(nArg0); break;
        case ROOM_MSG_HOST_SEATED: m_seats->anchorSeated(nArg0, nArg1); break;
        case ROOM_MSG_HOST_LEFT:
            // FindUser returns null for a number the room client does not find and also when there
            // is no client; the report is then ignored. The user part's compereLeft call leads to
            // the same onCompereLeave, so the media part can hear of a departure by either way.
            if (RoomSocket_FindUser(nArg0) != nullptr) m_media->onCompereLeave(nArg0);
            break;
        case ROOM_MSG_LUCKY_WIN:
            if (!isCheck) m_gifts->displayLuckWinMessage(record.object<_TAVOddsRes>());
            break;
        case WM_ENTER_ROOM_FEED: m_entry->enterRoomFromRoad(); break;
        case WM_MULTIROOM_PWDERROR: m_entry->passwordRefused(); break;
        case WM_RECONNECT: m_entry->reconnectFromRoad(); break;
        case ROOM_MSG_NOTICE:
            platform::log("显示临时公告信息");
            m_gifts->displayTempPostMessage(record.object<_TAVTempPost>());
            break;
        case WM_ROOM_CLOSED: m_leave->roomClosed(); break;
        case WM_CHANGEAUDIO_STATES:
            platform::log("WM_CHANGEAUDIO_STATES ");
            platform::log("=============");
            platform::logf("arg0 = {}, arg1 = {}", nArg0, nArg1);
            m_media->onChangeAudioStatesStates(nArg0, nArg1);
            break;
        case ROOM_MSG_BROADCAST:
            // Broadcasts also depend on the chat lines' own switch. When either condition fails,
            // the report is dropped without a log line of its own.
            if (!isCheck && m_chatLines->m_bShowPubChat()) {
                platform::logf("显示喇叭, broadcastType: {}", nArg0);
                // Not const, because the pointer is moved into the display call. The else branch
                // is reached only with an empty pointer, which is why it logs a plain null.
                if (auto font = record.object<_TChatFontInfo>())
                    AnchorChatLines::displayBroadcastMessageBroadcastType(std::move(font), nArg0);
                else
                    platform::logf("显示喇叭,Error!! broadcastType: {},tFont:{}", nArg0,
                                   static_cast<const void*>(nullptr));
            }
            break;
        default: break;  // no row: logged above, the record goes with the notification
    }
}
