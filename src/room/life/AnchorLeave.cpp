// Leaving and hanging up a room: the back button, hanging up and back, quitting the room of
// the shown screen or of a hung-up one, the media module's release, the notices that end the
// stay, and the screen going to the background and back.

#include "room/life/AnchorLeave.h"

#include "base/CAutoLock.h"
#include "core/CoreNotifications.h"
#include "core/session/UserStatus.h"
#include "media/IAVModuleIOS.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/controllers/NavigationController.h"
#include "protocol/base/MsgHead.h"
#include "protocol/room/RoomMessages.h"
#include "protocol/room/RoomSocket.h"
#include "room/ScreenHold.h"
#include "room/chat/AnchorChatLines.h"
#include "room/gifts/AnchorGifts.h"
#include "room/road/RoomEventRoad.h"
#include "room/road/RoomMediaState.h"
#include "room/road/RoomNotifications.h"
#include "room/road/RoomSession.h"
#include "room/screen/AnchorLayout.h"
#include "shell/IBriskoChatsController.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellSettingsKeys.h"
#include "shell/ShellTexts.h"

#include <fmt/format.h>

#include <cstdlib>
#include <exception>

namespace {

// Every name the screen observes (removed by ExitHangupRoom and the destructor).
constexpr const char* kRoomObservations[] = {notification::kBriskoPropMarquee,
                                             notification::kWorldPropsMarquee,
                                             notification::kRecordReportPerson,
                                             notification::kBriskoChatsFinalVote,
                                             notification::kCreatChatToolView,
                                             notification::kPostMessage,
                                             notification::kUpdatePeopleNameArray,
                                             notification::kAnthorRightPush,
                                             notification::kSendPublicChatMessage,
                                             notification::kSendTempPost,
                                             notification::kSendBroadCast,
                                             notification::kSendGift,
                                             notification::kSendColourBar,
                                             notification::kPlayVideo,
                                             notification::kEnterBackground,
                                             notification::kEnterForeground,
                                             notification::kRightViewState,
                                             notification::kReconnectRoomServer,
                                             notification::kGiftMarquee,
                                             notification::kCloseRoomAudio,
                                             notification::kOpenRoomAudio,
                                             notification::kCloseRoomAudioWhenBkStartPlay,
                                             notification::kOpenRoomAudioWhenBkStopPlay};

// The function object is allocated once and not freed, so it stays valid while std::exit destroys
// the static objects. By default it ends the process; setExitHook puts another function in its
// place for the whole process.
std::function<void(int)>& exitHook() {
    static auto* hook = new std::function<void(int)>([](int status) { std::exit(status); });
    return *hook;
}

}  // namespace

AnchorLeave::AnchorLeave(const ScreenHold& screen, RoomSession& session, AnchorChatLines& chatLines, AnchorGifts& gifts,
                         AnchorLayout& layout)
    : m_screen(screen), m_session(session), m_chatLines(chatLines), m_gifts(gifts), m_layout(layout) {}

void AnchorLeave::setExitHook(std::function<void(int)> hook) { exitHook() = std::move(hook); }

// Two outcomes: with isCheck set the room is left for good and the screen popped; otherwise the
// room is hung up and goes on running behind the other screens. The press is ignored while the
// debate screen is sending or the layout is rotating.
void AnchorLeave::backAction() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (auto debate = std::dynamic_pointer_cast<IBriskoChatsController>(m_screen.debateScreen()))
        if (debate->isSendIng()) return;
    if (m_layout.isInRotateAnimation()) return;
    if (UserStatus::getGlobalUserStatus()->isCheck()) {
        quitRoom();
        platform::UserDefaults::standard().setBoolForKey(true, settings::kHasOutRoom);
        if (auto nav = m_screen.controller().navigationController()) nav->popViewControllerAnimated(true);
        return;
    }
    m_screen.onMain([this] { HangUp(); });
}

// Takes the screen away but keeps the room: the exit flag is not set and the client stays
// connected. The session's enterRoom is kept as well, so a reconnection during the hang-up still
// finds its room.
void AnchorLeave::HangUp() {
    CORVINA_ASSERT_MAIN_THREAD();
    try {
        platform::log("HangUp Start");
        platform::RunLoop::main().cancelPerforms(m_screen.owner(), "floatWillHidden");
        auto status = UserStatus::getGlobalUserStatus();
        status->setSelRoom(nullptr);
        // Must come before the pop: the session's share keeps the screen, and all the parts it
        // owns, alive once the navigation stack lets go of it.
        status->setHangupAnchorView(m_screen.lock());
        m_screen.setIsFromMenuView(false);
        if (auto nav = m_screen.controller().navigationController()) nav->popViewControllerAnimated(true);
        {
            // The module pointer and the host's id are both guarded by this mutex, as releaseRoom
            // may clear them on the event worker. Only the host's video is switched off here.
            CAutoLock lock(&g_MicMutex);
            if (g_pAVModule != nullptr && m_session.videoOpen) g_pAVModule->SetVideoOpen(g_nAnchorUserid, false);
        }
        platform::log("HangUp::  popViewControllerAnimated End.");
        platform::log("HangUp End.");
    } catch (const std::exception&) {
        platform::log("HangUp error...");
        m_chatLines.displaySystemInfo("HangUp error...");
    }
}

// Undoes HangUp: the session gives up its hold on the screen, the host's video is shown again and
// the server is told.
void AnchorLeave::unHangup() {
    CORVINA_ASSERT_MAIN_THREAD();
    try {
        platform::log("unHangup Start");
        UserStatus::getGlobalUserStatus()->setHangupAnchorView(nullptr);
        int host = 0;
        {
            // The id is copied so that the lock is free again while the wired call runs.
            CAutoLock lock(&g_MicMutex);
            host = g_nAnchorUserid;
        }
        // releaseRoom sets the id to 0, and with no host there is no video to start.
        if (host > 0) m_calls.initFirstVideoShow(host);
        m_chatLines.setM_bShowPubChat(true);
        m_chatLines.displaySystemInfo("您已取消挂机！");
        m_screen.onMain([this] { sendHangupMsgOnThread(platform::Value::dictionary({{"Type", "0"}})); });
        platform::log("unHangup End.");
    } catch (const std::exception&) {
        platform::log("unHangup error...");
    }
}

// The type arrives as text in the dictionary: the "0" sent by unHangup becomes the number 0.
void AnchorLeave::sendHangupMsgOnThread(const platform::Value& dic) {
    RoomSocket_SendHangupMsg(dic["Type"].intValue());
}

// Leaving, without waiting on the main thread. The screen's timer, its
// isInRoom and the session's room fields change at once (the opener of the next room may set
// them right after); the room client, the media module, the seat tables, the user maps, the
// room master id and the data lock go on the road, behind the report being handled and any
// connection being made, and before any report of a room entered later. A handler that
// starts after isExitRoom was set does nothing.
void AnchorLeave::tearDownRoom() {
    // Called first, while the session still names the room and the hung-up screen.
    m_calls.stayEnded();
    // With enterRoom gone, a later EnterRoom or reConnectRoomSvr finds no room and makes no
    // connection.
    UserStatus::getGlobalUserStatus()->update([](UserStatus::Session& s) {
        s.selRoom.reset();
        s.enterRoom.reset();
        s.hangupAnchorView.reset();
    });
    // The step holds the session: the screen may be gone by the time it runs.
    g_RoomEventQueue.addOperation([session = m_session.shared_from_this()] { releaseRoom(*session); });
}

// Works on the session alone, since the screen may already be destroyed. The locks are taken in
// the order g_HandleMessageMutex, g_RoomClientMutex, g_MicMutex; taking them the other way round
// elsewhere could deadlock. The first waits for a running handler, the second for a connect in
// progress.
void AnchorLeave::releaseRoom(RoomSession& session) {
    CAutoLock handler(&g_HandleMessageMutex);
    std::lock_guard client(g_RoomClientMutex);
    RoomSocket_Uninit();
    // Must precede the reset of the seat table: it reads the seat ids to know which users to
    // close. It takes g_MicMutex by itself and lets it go before the block below takes it again.
    FreeAVModule(session);
    {
        CAutoLock lock(&g_MicMutex);
        g_nAnchorUserid = 0;
        // -1 marks a free seat; the test for ids above 0 in FreeAVModule passes over it.
        for (int i = 0; i < 3; ++i) g_AnchorIDList[i] = -1;
        g_nCurrentMicIndex = 0;
        g_nAnchorCount = 0;
    }
    // The pointer came from the client that was taken down above, so it must not be read any more.
    session.roomInfo = nullptr;
    auto status = UserStatus::getGlobalUserStatus();
    // The maps become empty dictionaries and not null values, so readers still find a dictionary.
    const platform::Value empty{platform::Value::Dictionary{}};
    status->setRoomUserMap(UserStatus::RoomUserMap::Admins, empty);
    status->setRoomUserMap(UserStatus::RoomUserMap::MacUsers, empty);
    status->setRoomUserMap(UserStatus::RoomUserMap::OnlineUsers, empty);
    status->setInRoomMasterId(std::nullopt);
    // Done while the client lock is still held, so a waiting entry sees either the old state or a
    // fully released one, and then makes its own mutex.
    session.roomDataMutex.store(nullptr);
}

// Leaves the room of the shown screen but does not pop it; callers do that where it is needed. It
// returns before the client and the media module are released, as that step waits on the event
// queue.
void AnchorLeave::quitRoom() {
    CORVINA_ASSERT_MAIN_THREAD();
    try {
        platform::log("quitRoom Start");
        // Has to come before tearDownRoom: a connect waiting for the client lock tests this flag
        // once it gets the lock, and gives up.
        setIsExitRoom(true);
        tearDownRoom();
        platform::NotificationCenter::defaultCenter().post(notification::kHiddenOnline);
        platform::log("quitRoom End.");
    } catch (const std::exception&) {
        platform::log("quitRoom error...");
    }
}

// Arms a single exception for passesAfterExit. Both run on the event worker, so the flag needs no
// lock.
void AnchorLeave::sentOut() {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    m_sentOut = true;
}

// Handlers do nothing once the room has been left, but a kick or an order to end the app should
// still show its reason. After sentOut() the first WM_KICKED or WM_EXITAPP gets through and uses
// up the flag; other messages are turned away and leave it set.
bool AnchorLeave::passesAfterExit(int nMessage) {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    if (!m_sentOut || (nMessage != WM_KICKED && nMessage != WM_EXITAPP)) return false;
    m_sentOut = false;
    return true;
}

// Leaves a room whose screen was hung up and so is off the navigation stack: there is nothing to
// pop. The timers, delayed calls and notifications that would still reach the hidden screen are
// ended here instead.
void AnchorLeave::ExitHangupRoom() {
    CORVINA_ASSERT_MAIN_THREAD();
    platform::log("ExitHangupRoom Start");
    platform::NotificationCenter::defaultCenter().post(notification::kUserUnhangup);
    setIsExitRoom(true);
    tearDownRoom();
    m_calls.stopLockButtonTimer();
    m_gifts.cancelMarquees();
    // Without a name this drops every delayed call of the screen, whereas HangUp cancels just
    // "floatWillHidden".
    platform::RunLoop::main().cancelPerforms(m_screen.owner());
    platform::UserDefaults::standard().setBoolForKey(true, settings::kHasOutRoom);
    removeRoomObservers();
    platform::log("ExitHangupRoom End.");
}

// Observers are removed name by name, so a notification newly observed by the screen has to be
// added to kRoomObservations as well. The audio interruption is not in that table and is removed
// separately.
void AnchorLeave::removeRoomObservers() {
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const char* name : kRoomObservations) center.removeObserversOf(m_screen.owner(), name);
    center.removeObserversOf(m_screen.owner(), platform::media::AudioSession::InterruptionNotification);
}

void AnchorLeave::FreeAVModule(RoomSession& session) {
    CAutoLock lock(&g_MicMutex);
    // Nothing to do if no module was made or an earlier call has already released it.
    if (g_pAVModule == nullptr) return;
    // Users are closed only if the session's audio and video were started; the module itself is
    // released either way.
    if (session.avInit) {
        for (int i = 0; i < 3; ++i) {
            if (g_AnchorIDList[i] > 0) {
                platform::logf("FreeAVModule:: DeleteOutput ,userid:{}.", g_AnchorIDList[i]);
                g_pAVModule->CloseUser(g_AnchorIDList[i]);
            }
        }
        for (int i = 3; i < kMicSlotCount; ++i) {
            platform::logf("FreeAVModule:: DeleteOutput ,userid:{}.", g_AnchorIDList[i]);
            g_pAVModule->CloseUser(g_AnchorIDList[i]);
        }
        session.avInit = false;
        platform::log("FreeAVModule:: Close");
    }
    platform::log("FreeAVModule:: delete");
    g_pAVModule->Release();
    // Cleared under the same lock as the release, so other holders of g_MicMutex see either a live
    // module or null, and initVideoComponent can make a new one.
    g_pAVModule = nullptr;
}

// Callable from the event worker. The tag decides what the answer does in alertAnswered: 110 ends
// the app, any other value leaves the room.
void AnchorLeave::alertOnMain(std::string message, int tag) {
    // Alerts are views: made and shown on the main thread.
    m_screen.onMain([this, message = std::move(message), tag] {
        auto alert = platform::ui::AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
            texts::kSystemNotice, message, std::dynamic_pointer_cast<platform::ui::AlertViewDelegate>(m_screen.lock()),
            "确定");
        alert->setTag(tag);
        alert->show();
    });
}

void AnchorLeave::alertAnswered(int tag) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (tag == 110) {
        exitHook()(0);
        return;
    }
    // If the room is hung up, the screen on top is a different one, so popping here would remove
    // the wrong screen. The notification asks for the hung-up room to be left instead.
    if (UserStatus::getGlobalUserStatus()->hangupAnchorView()) {
        platform::NotificationCenter::defaultCenter().post(notification::kQuitMyHangUpRoom);
        return;
    }
    quitRoom();
    platform::UserDefaults::standard().setBoolForKey(true, settings::kHasOutRoom);
    if (auto nav = m_screen.controller().navigationController()) nav->popViewControllerAnimated(true);
}

// The room is not left yet; that happens when the user answers the alert.
void AnchorLeave::refuse(const std::string& text) {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    alertOnMain(text, 100);
}

void AnchorLeave::roomClosed() {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    platform::log("WM_ROOM_CLOSED");
    m_chatLines.displaySystemInfo("房间关闭,不能进房间");
    // Unlike a plain refusal, a closed room is left without waiting for the alert's answer.
    // quitRoom asserts the main thread, hence the hop.
    m_screen.onMain([this] { quitRoom(); });
    refuse("房间关闭,不能进房间");
}

// Adds a line to the chat and leaves the stay untouched. An absent text is dropped.
void AnchorLeave::kickNotice(const std::optional<std::string>& text) {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    platform::log("WM_NOTIFY_KICKED");
    if (!text) return;
    platform::logf("WM_NOTIFY_KICKED: {}", *text);
    m_chatLines.displaySystemInfo(*text);
}

void AnchorLeave::kickedOut(int minutes, const std::optional<std::string>& reason) {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    platform::log("WM_KICKED");
    platform::logf("自己被踢出房间 WM_KICKED: {}---> {}", reason.value_or(""), reason.value_or("(null)"));
    // A missing and an empty reason both give the general sentence, so the message has no gap
    // where the reason would be.
    const std::string why = !reason || reason->empty() ? std::string("您被管理员请出房间")
                                                       : fmt::format("您因为{}被管理员请出房间", *reason);
    std::string message;
    // Below 1 the ban is permanent. Otherwise 45 gives "45分钟", 120 gives "2小时" as 120 % 60 is 0,
    // and 135 gives "2小时15分钟" from 135 / 60 = 2 and 135 % 60 = 15.
    if (minutes < 1)
        message = fmt::format("很抱歉，{},并永久拒绝进入该房间!", why);
    else if (minutes < 60)
        message = fmt::format("很抱歉，{},请{}分钟后再进！", why, minutes);
    else if (minutes % 60 == 0)
        message = fmt::format("很抱歉，{},请{}小时后再进！", why, minutes / 60);
    else
        message = fmt::format("很抱歉，{},请{}小时{}分钟后再进！", why, minutes / 60, minutes % 60);
    alertOnMain(message, 100);
}

void AnchorLeave::exitApplication(const std::optional<std::string>& reason) {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    platform::log("WM_EXITAPP");
    platform::logf("WM_EXITAPP: {}---> {}", reason.value_or(""), reason.value_or("(null)"));
    const std::string why = !reason || reason->empty() ? std::string("您被管理员要求退出本应用")
                                                       : fmt::format("您因为{}要求退出本应用", *reason);
    // Tag 110 makes the answer to this alert run the exit hook with status 0, so the app goes on
    // until the user confirms.
    alertOnMain(fmt::format("很抱歉，{}！", why), 110);
}
