// Leaving and hanging up a room: the back button, hanging up and back, quitting the room of
// the shown screen or of a hung-up one, the media module's release, the notices that end the
// stay, and the screen going to the background and back.

#include "room/AnchorView.h"

#include "base/CAutoLock.h"
#include "core/CoreNotifications.h"
#include "core/models/Room.h"
#include "core/session/FileHelperAPI.h"
#include "core/session/UserStatus.h"
#include "media/IAVModuleIOS.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Utf8.h"
#include "platform/http/Reachability.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/composites/Carousel.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "platform/ui/views/View.h"
#include "protocol/base/MsgHead.h"
#include "protocol/room/CGiftItem.h"
#include "protocol/room/CRoomInfo.h"
#include "protocol/room/RoomMessages.h"
#include "protocol/room/RoomRecords.h"
#include "protocol/room/RoomSocket.h"
#include "protocol/room/TChatFontInfo.h"
#include "room/ChatToolView.h"
#include "room/GiftInfoView.h"
#include "room/GiftView.h"
#include "room/LoudSpeakerView.h"
#include "room/MessageUtil.h"
#include "room/PrivateChatView.h"
#include "room/PublicChatView.h"
#include "room/RoomEventRoad.h"
#include "room/RoomMediaState.h"
#include "room/RoomNotifications.h"
#include "room/RoomSession.h"
#include "room/chat/AnchorChatLines.h"
#include "room/chat/AnchorChatPanels.h"
#include "room/chat/AnchorInput.h"
#include "room/debate/AnchorDebateBridge.h"
#include "room/gifts/AnchorGifts.h"
#include "room/send/AnchorSendRoad.h"
#include "room/side/AnchorSide.h"
#include "room/stage/AnchorFullScreen.h"
#include "room/stage/AnchorMedia.h"
#include "room/stage/AnchorSeats.h"
#include "room/stage/AnchorStage.h"
#include "room/stage/AnchorVideoArea.h"
#include "room/users/AnchorBars.h"
#include "room/users/AnchorUsers.h"
#include "shell/AppDelegate.h"
#include "shell/IBKWorldPropsView.h"
#include "shell/IBriskoChatsController.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellNotifications.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/views/MAlertView.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <list>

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

}  // namespace

void AnchorView::backAction() {
    if (auto debate = std::dynamic_pointer_cast<IBriskoChatsController>(m_briskoChatController))
        if (debate->isSendIng()) return;
    if (m_isInRotateAnimation) return;
    if (UserStatus::getGlobalUserStatus()->isCheck()) {
        quitRoom();
        platform::UserDefaults::standard().setBoolForKey(true, "hasOutRoom");
        if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
        return;
    }
    onMain([](AnchorView& s) { s.HangUp(); });
}

void AnchorView::HangUp() {
    try {
        platform::log("HangUp Start");
        platform::RunLoop::main().cancelPerforms(this, "floatWillHidden");
        auto status = UserStatus::getGlobalUserStatus();
        status->setSelRoom(nullptr);
        status->setHangupAnchorView(self());
        setIsFromMenuView(false);
        if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
        {
            CAutoLock lock(&g_MicMutex);
            if (g_pAVModule != nullptr && m_session->videoOpen) g_pAVModule->SetVideoOpen(g_nAnchorUserid, false);
        }
        platform::log("HangUp::  popViewControllerAnimated End.");
        platform::log("HangUp End.");
    } catch (const std::exception&) {
        platform::log("HangUp error...");
        m_chatLines->displaySystemInfo("HangUp error...");
    }
}

void AnchorView::unHangup() {
    try {
        platform::log("unHangup Start");
        UserStatus::getGlobalUserStatus()->setHangupAnchorView(nullptr);
        int host = 0;
        {
            CAutoLock lock(&g_MicMutex);
            host = g_nAnchorUserid;
        }
        if (host > 0) m_media->initFirstVideoShow(host);
        setM_bShowPubChat(true);
        m_chatLines->displaySystemInfo("您已取消挂机！");
        onMain([](AnchorView& s) { s.sendHangupMsgOnThread(platform::Value::dictionary({{"Type", "0"}})); });
        platform::log("unHangup End.");
    } catch (const std::exception&) {
        platform::log("unHangup error...");
    }
}

void AnchorView::sendHangupMsgOnThread(const platform::Value& dic) { RoomSocket_SendHangupMsg(dic["Type"].intValue()); }

// Steps 3 to 8 of leaving, without waiting on the main thread. The screen's timer, its
// isInRoom and the session's room fields change at once (the opener of the next room may set
// them right after); the room client, the media module, the seat tables, the user maps, the
// room master id and the data lock go on the road, behind the report being handled and any
// connection being made, and before any report of a room entered later. A handler that
// starts after isExitRoom was set does nothing.
void AnchorView::tearDownRoom() {
    if (m_netTimer) m_netTimer->invalidate();
    m_netTimer.reset();
    setIsInRoom(false);
    UserStatus::getGlobalUserStatus()->update([](UserStatus::Session& s) {
        s.selRoom.reset();
        s.enterRoom.reset();
        s.hangupAnchorView.reset();
    });
    // The step holds the session: the screen may be gone by the time it runs.
    g_RoomEventQueue.addOperation([session = m_session] { releaseRoom(*session); });
}

void AnchorView::releaseRoom(RoomSession& session) {
    CAutoLock handler(&g_HandleMessageMutex);
    std::lock_guard client(g_RoomClientMutex);
    RoomSocket_Uninit();
    FreeAVModule(session);
    {
        CAutoLock lock(&g_MicMutex);
        g_nAnchorUserid = 0;
        for (int i = 0; i < 3; ++i) g_AnchorIDList[i] = -1;
        g_nCurrentMicIndex = 0;
        g_nAnchorCount = 0;
    }
    session.roomInfo = nullptr;
    auto status = UserStatus::getGlobalUserStatus();
    const platform::Value empty{platform::Value::Dictionary{}};
    status->setRoomUserMap(UserStatus::RoomUserMap::Admins, empty);
    status->setRoomUserMap(UserStatus::RoomUserMap::MacUsers, empty);
    status->setRoomUserMap(UserStatus::RoomUserMap::OnlineUsers, empty);
    status->setInRoomMasterId(std::nullopt);
    session.roomDataMutex.store(nullptr);
}

void AnchorView::quitRoom() {
    try {
        platform::log("quitRoom Start");
        setIsExitRoom(true);
        tearDownRoom();
        platform::NotificationCenter::defaultCenter().post(notification::kHiddenOnline);
        platform::log("quitRoom End.");
    } catch (const std::exception&) {
        platform::log("quitRoom error...");
    }
}

void AnchorView::ExitHangupRoom() {
    platform::log("ExitHangupRoom Start");
    platform::NotificationCenter::defaultCenter().post(notification::kUserUnhangup);
    setIsExitRoom(true);
    tearDownRoom();
    m_fullScreen->stopLockButtonTimer();
    m_gifts->cancelMarquees();
    platform::RunLoop::main().cancelPerforms(this);
    platform::UserDefaults::standard().setBoolForKey(true, "hasOutRoom");
    removeRoomObservers();
    platform::log("ExitHangupRoom End.");
}

void AnchorView::removeRoomObservers() {
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const char* name : kRoomObservations) center.removeObserversOf(this, name);
    center.removeObserversOf(this, platform::media::AudioSession::InterruptionNotification);
}

void AnchorView::FreeAVModule(RoomSession& session) {
    CAutoLock lock(&g_MicMutex);
    if (g_pAVModule == nullptr) return;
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
    g_pAVModule = nullptr;
}

void AnchorView::alertOnMain(std::string message, int tag) {
    // Alerts are views: made and shown on the main thread.
    onMain([message = std::move(message), tag](AnchorView& s) {
        auto alert = platform::ui::AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
            "系统提示", message, s.self(), "确定");
        alert->setTag(tag);
        s.showAlertView(alert);
    });
}

void AnchorView::refuse(const std::string& text) { alertOnMain(text, 100); }

void AnchorView::roomClosed() {
    platform::log("WM_ROOM_CLOSED");
    showSystemLine("房间关闭,不能进房间");
    onMain([](AnchorView& s) { s.quitRoom(); });
    refuse("房间关闭,不能进房间");
}

void AnchorView::kickNotice(const std::optional<std::string>& text) {
    platform::log("WM_NOTIFY_KICKED");
    if (!text) return;
    platform::logf("WM_NOTIFY_KICKED: {}", *text);
    showSystemLine(*text);
}

void AnchorView::kickedOut(int minutes, const std::optional<std::string>& reason) {
    platform::log("WM_KICKED");
    platform::logf("自己被踢出房间 WM_KICKED: {}---> {}", reason.value_or(""), reason.value_or("(null)"));
    const std::string why = !reason || reason->empty() ? std::string("您被管理员请出房间")
                                                       : fmt::format("您因为{}被管理员请出房间", *reason);
    std::string message;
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

void AnchorView::exitApplication(const std::optional<std::string>& reason) {
    platform::log("WM_EXITAPP");
    platform::logf("WM_EXITAPP: {}---> {}", reason.value_or(""), reason.value_or("(null)"));
    const std::string why = !reason || reason->empty() ? std::string("您被管理员要求退出本应用")
                                                       : fmt::format("您因为{}要求退出本应用", *reason);
    alertOnMain(fmt::format("很抱歉，{}！", why), 110);
}

void AnchorView::receiveNotificationOfEnterBackGround() {
    platform::log("receiveNotificationOfEnterBackGround");
    {
        CAutoLock lock(&g_MicMutex);
        if (g_pAVModule != nullptr && m_session->videoOpen)
            for (int i = 0; i < 3; ++i) g_pAVModule->SetVideoOpen(g_nAnchorUserid, false);
    }
    m_isInBackGround = true;
}

void AnchorView::receiveNotificationOfEnterForeground() {
    {
        CAutoLock lock(&g_MicMutex);
        if (g_pAVModule != nullptr && m_session->videoOpen) g_pAVModule->SetVideoOpen(g_nAnchorUserid, true);
    }
    m_isInBackGround = false;
    if (m_session->interruptionPending.exchange(false)) m_stage->endInterruption();
}

void AnchorView::receiveNotificationOfReplayAV() {
    platform::log("receiveNotificationOfReplayAV...");
    platform::log("receiveNotificationOfReplayAV,end");
}
