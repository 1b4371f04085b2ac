// Entering and keeping a room: the entry call that builds and connects the room client, the
// server's answers, the password prompt and reconnection.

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

constexpr const char* kElsewhereToast = " 您的帐号在另一地点重复登录，请退出房间后重新进入房间";
constexpr size_t kPasswordLimit = 15;

struct Account {
    std::optional<std::string> userid, password;
    bool isGuest = false;
    std::shared_ptr<Room> room;
    std::vector<int> hiddenGifts;
};

Account account() {
    Account a;
    UserStatus::getGlobalUserStatus()->update([&](const UserStatus::Session& s) {
        a.userid = s.userid;
        a.password = s.password;
        a.isGuest = s.isGuest;
        a.room = s.enterRoom;
        a.hiddenGifts = s.specialGiftList;
    });
    return a;
}

// Steps 8 to 10 of the entry: the server of the carrier, the room and the user.
std::pair<std::string, int> setRoomAndUser(const Account& a, const std::string& roomPassword) {
    const int carrier = RoomSocket_GetSPInfo();
    const std::string address = carrier == 1 ? a.room->wtIp() : a.room->dxIp();
    const int port = static_cast<int>(platform::leadingInteger(a.room->port()));
    platform::logf("roomid======={},ip====={},nettype:{}", a.room->roomId(), address, carrier == 1 ? "WT" : "DX");
    RoomSocket_SetRoomInfo(address.c_str(), port, a.room->roomId(), roomPassword.c_str());
    RoomSocket_SetUserInfo(a.userid->c_str(), a.password->c_str());
    if (a.isGuest) RoomSocket_SetGuestLogin(1);
    return {address, port};
}

}  // namespace

void AnchorView::showSystemLine(const std::string& text) { m_chatLines->displaySystemInfo(text); }

void AnchorView::initVideoComponent() {
    CAutoLock lock(&g_MicMutex);
    if (g_pAVModule != nullptr) return;
    platform::log("initVideoComponent");
    g_pAVModule = CreateAVModuleIOS();
    platform::log("initVideoComponent end.");
}

void AnchorView::enterRoomFromRoad() {
    initVideoComponent();
    if (!platform::Reachability::shared().connected()) {
        showSystemLine("无网络连接,请检查网络...");
        return;
    }
    enterOrRetry(std::string());
}

void AnchorView::enterOrRetry(const std::optional<std::string>& roomPassword) {
    if (EnterRoom(roomPassword) || isExitRoom()) return;
    showSystemLine("连接服务器失败，重新连接...");
    onMain([](AnchorView& s) { s.setTimer(); });
}

// The password prompt's entry: the carrier look-up and the connect run on the connect queue,
// never on the main thread; a failure comes back as its line and the reconnect timer.
void AnchorView::enterWithPassword(const std::string& roomPassword) {
    std::weak_ptr<AnchorView> weak = self();
    g_RoomConnectQueue.addOperation([weak, roomPassword] {
        auto s = weak.lock();
        if (!s) return;
        s->enterOrRetry(roomPassword);
        // The screen is let go on the main thread.
        platform::RunLoop::main().perform([s = std::move(s)] {});
    });
}

bool AnchorView::EnterRoom(const std::optional<std::string>& roomPassword) {
    m_nBlockSysInfo = 0;
    platform::log("EnterRoom");
    const Account a = account();
    if (!a.room) return false;
    std::lock_guard clientLock(g_RoomClientMutex);
    if (isExitRoom()) return false;  // the room was left meanwhile
    if (m_session->roomDataMutex.load() == nullptr) m_session->roomDataMutex = std::make_shared<CMutex>();
    for (auto& speaking : m_session->micSpeaking) speaking = false;
    setM_bShowPubChat(true);
    platform::logf("strUserID = {}, strPsw = {}", a.userid.value_or("(null)"), a.password ? "******" : "(null)");
    if (!a.userid || !a.password) {
        platform::log("EnterRoom:sPwd, 用户名不能为空！！！");
        return false;
    }
    platform::logf("EnterRoom:sPwd, userid:{},password: ******", *a.userid);
    const std::string password = roomPassword.value_or("");
    RoomSocket_Init();
    RoomSocket_SetCallback(&RoomSocketMessageCallback);
    RoomSocket_SetMutex(m_session->roomDataMutex.load());
    std::list<int> hidden;
    for (int index : a.hiddenGifts) {
        platform::logf("specialGiftIndex: {}", index);
        hidden.push_back(index);
    }
    platform::log("here.........................");
    RoomSocket_SetHiddenItemList(hidden);
    const auto [address, port] = setRoomAndUser(a, password);
    if (RoomSocket_ConnectServer(address.c_str(), port) != 0) {
        // The data lock stays for the next attempt (a handler may hold it); leaving lets it go.
        platform::log("EnterRoomReturn fail!!!");
        RoomSocket_Uninit();
        return false;
    }
    platform::log("EnterRoomReturn success!");
    return true;
}

bool AnchorView::reConnectRoomSvr(const std::optional<std::string>& roomPassword) {
    if (isLoginInOtherPlace()) {
        onMain([](AnchorView&) { platform::ui::Toast::showText(kElsewhereToast); });
        return false;
    }
    std::lock_guard clientLock(g_RoomClientMutex);
    if (isExitRoom()) return false;  // no reconnection after the room was left
    RoomSocket_Uninit();
    RoomSocket_Init();
    RoomSocket_SetCallback(&RoomSocketMessageCallback);
    if (m_session->roomDataMutex.load() == nullptr) m_session->roomDataMutex = std::make_shared<CMutex>();
    RoomSocket_SetMutex(m_session->roomDataMutex.load());
    const Account a = account();
    if (!a.room) {
        platform::log("reConnectRoomSvr:sPwd, selectedRoom==nil！！！");
        return false;
    }
    platform::logf("strUserID = {}, strPsw = {}", a.userid.value_or("(null)"), a.password ? "******" : "(null)");
    if (!a.userid || !a.password) {
        platform::log("reConnectRoomSvr:sPwd, 用户名不能为空！！！");
        return false;
    }
    platform::logf("reConnectRoomSvr:sPwd, userid:{},password: ******", *a.userid);
    const auto [address, port] = setRoomAndUser(a, roomPassword.value_or(""));
    if (RoomSocket_ConnectServer(address.c_str(), port) != 0) {
        showSystemLine("连接服务器失败，稍后重试...");
        platform::log("reConnectRoomSvr return fail!!!");
        return false;
    }
    platform::log("reConnectRoomSvr return success!");
    return true;
}

void AnchorView::startReconnect() {
    // One reconnection at a time: a request while one runs is skipped.
    if (m_reconnecting.exchange(true)) {
        platform::log("reconnection running: skipped");
        return;
    }
    std::optional<std::string> password;
    {
        std::lock_guard lock(m_passwordMutex);
        password = m_roomPwd;
    }
    std::weak_ptr<AnchorView> weak = self();
    g_RoomConnectQueue.addOperation([weak, password] {
        if (auto s = weak.lock()) {
            s->reConnectRoomSvr(password);
            s->m_reconnecting = false;
            platform::RunLoop::main().perform([s = std::move(s)] {});
        }
    });
}

void AnchorView::reconnectRoomServer() {
    if (!isLoginInOtherPlace()) startReconnect();
}

void AnchorView::reconnectFromRoad() {
    platform::log("WM_RECONNECT");
    if (!platform::Reachability::shared().connected()) {
        platform::log("无网络连接,请检查网络...");
        showSystemLine("无网络连接,请检查网络...");
        return;
    }
    platform::log("正在重新建立连接...");
    showSystemLine("<font style=\"color:#7d899f;font-size:12px;\">正在重新建立连接...</font>");
    startReconnect();
}

void AnchorView::enterRoomSucceeded(int nBlockSysInfo) {
    platform::log("WM_ENTERROOM_SUCCESS");
    CRoomInfo* room = RoomSocket_GetRoomInfo();
    m_session->roomInfo = room;
    int blockSysInfo = 0, visitorPrivate = 0;
    std::string master;
    if (room != nullptr) {
        CAutoLock lock(&RoomRecordLock());
        blockSysInfo = room->m_bBlockSysInfo;
        visitorPrivate = room->m_nVisitorPrivate;
        master = room->m_sMasterID;
    }
    auto status = UserStatus::getGlobalUserStatus();
    status->setM_bBlockSysInfo(blockSysInfo);
    status->setM_nVisitorPrivate(visitorPrivate);
    status->setB_Replay(false);
    status->setInRoomMasterId(master.empty() ? std::string("0") : master);
    m_nBlockSysInfo = nBlockSysInfo;
    enterRoomSuccess();
    onMain([](AnchorView& s) {
        if (s.m_netTimer) s.m_netTimer->invalidate();
        s.m_netTimer.reset();
        // The props' overlay starts now, hidden, so that the first prop does not wait for it.
        IBKWorldPropsView::prepareWorldProps();
    });
}

void AnchorView::enterRoomSuccess() {
    setIsInRoom(true);
    auto postSystemLine = [](const std::string& text) {
        platform::NotificationCenter::defaultCenter().post(notification::kPublicMessage,
                                                           MessageUtil::formatSystemMessage2Html(text));
    };
    postSystemLine("系统提示:<font style=\"color:#7d899f;font-size:12px;\">登录成功，正在初始化房间用户列表...</font>");
    getCurrentNet();
    postSystemLine(fmt::format(
        "系统提示:<font "
        "style=\"color:#7d899f;font-size:12px;\">欢迎来到{}！本房间禁止发布一切有关色情和暴力的内容...</font>",
        "Vemora"));
}

void AnchorView::getCurrentNet() {
    const auto status = platform::Reachability::shared().status();
    std::string line;
    if (status == platform::Reachability::Status::NotReachable)
        line = "系统提示:<font style=\"color:#7d899f;font-size:12px;\">您当前网络不可用...</font>";
    else if (status == platform::Reachability::Status::ReachableViaWWAN)
        line =
            "系统提示:<font "
            "style=\"color:#7d899f;font-size:12px;\">您正在使用3G或GPRS网络,本软件将产生一定的流量费用,"
            "建议在WIFI环境下使用本软件!</font>";
    if (!line.empty())
        platform::NotificationCenter::defaultCenter().post(notification::kPublicMessage,
                                                           MessageUtil::formatSystemMessage2Html(line));
}

void AnchorView::enterRoomFailedParam(int result, int param) {
    setIsInRoom(false);
    switch (result) {
        case 5:
        case 15: refuse("该房间只有VIP可以进入."); break;
        case 6: refuse("您的帐号被列入房间黑名单，不能进入."); break;
        case 8: refuse("房间人数已满, 请稍后再试. 升级VIP, 可进入任意人满房间."); break;
        case 10:
            setIsLoginInOtherPlace(true);
            onMain([](AnchorView& s) {
                if (auto debate = std::dynamic_pointer_cast<IBriskoChatsController>(s.m_briskoChatController))
                    debate->setIsLoginInOtherPlace(true);
            });
            showSystemLine("您的帐号在另一地点重复登录");
            onMain([](AnchorView& s) {
                s.stage().closeRoomAudio();
                s.stage().closeRoomVideo();
            });
            break;
        case 11:
            refuse(param >= 1 ? fmt::format("您被踢出房间，还差{}分钟才能进入.", param) : "您被拒绝进入此房间.");
            break;
        case 16: refuse("该房间只有大亨，主持以上级别可以进入."); break;
        case 20: refuse("房间人数已达上限, 请稍后再试."); break;
        case 21: refuse("等级不够，努力升级，2级以后自由进出高级区."); break;
        case 22: refuse("客户端版本太低."); break;
        case 100: refuse("账号密码错误."); break;
        default:
            onMain([](AnchorView& s) { s.setTimer(); });
            platform::NotificationCenter::defaultCenter().post(
                notification::kPublicMessage,
                MessageUtil::formatSystemMessage2Html("系统提示:登录房间失败，请稍后重试..."));
            break;
    }
}

void AnchorView::passwordRefused() {
    platform::log("WM_MULTIROOM_PWDERROR");
    if (isShowPswAlertView() || !isInRoomView()) return;
    onMain([](AnchorView& s) { s.inputSecretToEnterRoom(); });
}

void AnchorView::inputSecretToEnterRoom() {
    m_isShowPswAlertView = true;
    m_accountField = platform::ui::TextField::make(platform::ui::Rect{0, 0, 200, 30});
    m_accountField->setPlaceholder("密码");
    m_accountField->setSecureTextEntry(true);
    m_accountField->setReturnKeyType(platform::ui::ReturnKeyType::Done);
    m_accountField->setDelegate(self());
    m_mAlert = MAlertView::initWithTitleContentTextLeftButtonTitleRightButtonTitleTextField(
        "请输入密码", std::nullopt, "确定", "取消", m_accountField);
    std::weak_ptr<AnchorView> weak = self();
    m_mAlert->setLeftBlock([weak] {
        auto s = weak.lock();
        if (!s) return;
        s->m_isShowPswAlertView = false;
        s->m_accountField->resignFirstResponder();
        const std::string typed = s->m_accountField->text();
        {
            std::lock_guard lock(s->m_passwordMutex);
            s->m_roomPwd = typed;
        }
        s->enterWithPassword(typed);
        s->m_isInRightView = false;
    });
    m_mAlert->setRightBlock([weak] {
        auto s = weak.lock();
        if (!s) return;
        s->m_isShowPswAlertView = false;
        s->m_accountField->resignFirstResponder();
        s->quitRoom();
        platform::UserDefaults::standard().setBoolForKey(true, "hasOutRoom");
        if (s->isInRoomView())
            if (auto nav = s->navigationController()) nav->popViewControllerAnimated(true);
    });
    m_mAlert->show();
    m_isInRightView = true;
    platform::RunLoop::main().performAfter(
        std::chrono::milliseconds(300),
        [weak] {
            if (auto s = weak.lock()) s->m_accountField->becomeFirstResponder();
        },
        this, "focusPassword");
}

bool AnchorView::textFieldShouldReturn(platform::ui::TextField& field) {
    if (&field == m_accountField.get() && m_mAlert) m_mAlert->leftBtnClicked();
    return true;
}

bool AnchorView::textFieldShouldChangeCharactersInRangeReplacementString(platform::ui::TextField& field,
                                                                         platform::ui::Range range,
                                                                         const std::string& replacement) {
    if (&field != m_accountField.get()) return true;
    // The field takes any change whose result has at most 15 characters (deleting included).
    const size_t now = platform::utf16Length(field.text());
    const size_t removed = std::min(range.length, now);
    return now - removed + platform::utf16Length(replacement) <= kPasswordLimit;
}

void AnchorView::setTimer() {
    platform::log("SetTimer");
    if (m_netTimer) m_netTimer->invalidate();
    std::weak_ptr<AnchorView> weak = self();
    m_netTimer = platform::RunLoop::main().scheduleTimer(std::chrono::seconds(10), true, [weak](platform::Timer&) {
        if (auto s = weak.lock()) s->reConnect();
    });
}

void AnchorView::reConnect() {
    if (isLoginInOtherPlace()) {
        platform::ui::Toast::showText(kElsewhereToast);
        return;
    }
    platform::log("reConnect");
    RoomSocketMessageCallback(WM_RECONNECT, 0, 0, nullptr);
}

void AnchorView::connectRoomLost() {
    showSystemLine("与服务器断开连接...");
    onMain([](AnchorView& s) { s.setTimer(); });
}
