/*
 * Sets up and shuts down the room client and routes each arriving message to its handler.
 * SocketWork checks the message, reads the command from its head and calls Dispatch, whose
 * handlers update the room and own records and report to the screen through Post and PostText. Two
 * locks divide the work: the dispatch lock is held for a whole message and during teardown, the
 * record lock for short accesses to the records. A callback must be set before messages are
 * handled, and Stop has to come before the records go away.
 */
#include "protocol/room/CRoomSocket.h"

#include "base/CAutoLock.h"
#include "base/CMutex.h"
#include "platform/foundation/Log.h"
#include "protocol/base/StringUtil.h"
#include "protocol/room/RoomSocketUtil.h"

#include <cstring>
#include <new>

using namespace roomsocket;

CRoomSocket::CRoomSocket() : m_pRoomInfo(std::make_unique<CRoomInfo>()), m_pMyUserInfo(std::make_unique<CUserInfo>()) {}

// Stop runs before the lock is taken because it takes the dispatch lock itself and waits for the
// receive thread. The records are then released under that lock, so no handler can be using them.
CRoomSocket::~CRoomSocket() {
    Stop();
    CAutoLock lock(&RoomDispatchLock());
    m_pRoomInfo.reset();
    m_pMyUserInfo.reset();
}

void CRoomSocket::Stop() {
    // No report reaches the receiver from here on, and a handler that is running finishes
    // before the receive thread ends.
    SetCallback(nullptr);
    // This must stay ahead of the dispatch lock: a running handler holds that lock, so waiting for
    // its thread while owning it would never end.
    CloseAll();
    CAutoLock lock(&RoomDispatchLock());
    m_bStop = true;
}

void CRoomSocket::SetCallback(SocketMessageCallback lpSocketMessage) {
    CChatSocketBase::SetCallback(lpSocketMessage);
    // The flag is set after the base class has the receiver, so SocketWork does not start handling
    // messages for a receiver that is not installed yet.
    m_bHasCallback = lpSocketMessage != nullptr;
}

void CRoomSocket::SetbGuestLogin(bool bGuestLogin) {
    platform::log("SetbGuestLogin");
    m_bGuestLogin = bGuestLogin;
}

// Naming a user also ends guest login, so a SetbGuestLogin(true) made earlier is undone by this
// call. The ID and password change under one lock, and a reader holding it sees a matching pair.
void CRoomSocket::SetUserInfo(const std::string& strID, const std::string& strPassword) {
    {
        CAutoLock lock(&RoomRecordLock());
        m_pMyUserInfo->m_sID = strID;
        m_pMyUserInfo->m_sPassword = strPassword;
    }
    m_bGuestLogin = false;
}

// The address, room ID and password change together under the record lock. ApplyFireItemResult
// compares the room ID under the same lock to reject results of another room.
void CRoomSocket::SetRoomInfo(const std::string& strServerIP, int nPort, int64_t nRoomID,
                              const std::string& strRoomPwd) {
    CAutoLock lock(&RoomRecordLock());
    m_pRoomInfo->m_sServerIP = strServerIP;
    m_pRoomInfo->m_nServerPort = nPort;
    m_pRoomInfo->m_nRoomID = nRoomID;
    m_pRoomInfo->m_sRoomPwd = strRoomPwd;
}

int CRoomSocket::SetMutex(std::shared_ptr<CMutex> pMutex) {
    m_pMutex = std::move(pMutex);
    return 0;
}

void CRoomSocket::SetHiddenItemList(const std::list<int>& listItems) { m_listHiddenItem = listItems; }

// The user map is keyed by the ID as text, hence the conversion. The map keeps ownership of the
// returned record, so the pointer is good only until that user is deleted; CRoomInfo::CopyUser
// gives a lasting copy.
CUserInfo* CRoomSocket::FindUser(int nUserID) {
    if (m_pRoomInfo == nullptr) return nullptr;
    return m_pRoomInfo->GetUser(IntToString(nUserID));
}

// Takes the record lock itself, so handlers fetch the ID outside their own locked blocks.
int CRoomSocket::MyUserID() const {
    CAutoLock lock(&RoomRecordLock());
    return ToInt(m_pMyUserInfo->m_sID);
}

// Hands the receiver a heap copy including the terminating zero, so "abc" takes 4 bytes. When
// Report returns false nobody took it and it is freed here, with the array form that matches the
// allocation, which Post would not use.
void CRoomSocket::PostText(int nCode, int nArg0, int nArg1, const std::string& strText) {
    char* text = new char[strText.size() + 1];
    std::memcpy(text, strText.c_str(), strText.size() + 1);
    if (!Report(nCode, nArg0, nArg1, text)) delete[] text;
}

void CRoomSocket::SendRequest(CBuffer& buffer, bool bNumbered) {
    buffer.SetRange(0, buffer.GetBufferLen());
    AddWriteBuffer(&buffer, bNumbered);
}

int CRoomSocket::SocketWork(CBuffer* pBuffer) {
    CAutoLock lock(&RoomDispatchLock());
    // Tested under the dispatch lock, which Stop holds while setting the flag, so a message that
    // gets the lock after Stop is dropped.
    if (m_bStop.load()) return -1;
    platform::log("CRoomSocket::Work(CBuffer *pBuffer)");
    if (!m_bHasCallback.load()) {
        platform::log("Error: CRoomSocket::SocketWork, m_lpSocketMessage==NULL!!!\r");
        return -1;
    }
    // Only the head's length is assured here. Each handler has to check the size of its own
    // message before reading beyond the head.
    if (pBuffer == nullptr || pBuffer->GetBufferLen() < MSG_HEAD_LENGTH || m_pRoomInfo == nullptr) return -1;
    const MsgHead head = ReadMsgHead(pBuffer->GetBuffer());
    platform::logf("dwCommandID = {:x}\n", head.dwCommandID);
    // An exception ends this message alone and does not reach the receive thread's loop. Record
    // changes made before the throw remain.
    try {
        return Dispatch(head.dwCommandID, pBuffer->GetBuffer(), pBuffer->GetBufferLen());
    } catch (...) {
        platform::log("CRoomSocket::Work(CBuffer *pBuffer) find catch!!!");
        return -1;
    }
}

// Some cases pass the handler's result on and others return 0 whatever it was, so a 0 does not
// prove that the message was well formed. An unknown command also gives 0.
int CRoomSocket::Dispatch(uint32_t dwCommandID, Msg p, uint32_t n) {
    switch (dwCommandID) {
        case ROOM_CMD_ROOM_KEY: DoGetRoomKey(p, n); return 0;
        case ROOM_CMD_SERVER_PING: DoHeartBeat(p, n); return 0;
        case ROOM_CMD_AV_CONFIG: DoAVConfig(p, n); return 0;
        case ROOM_CMD_ENTER_REPLY: return EnterServerResponse(p, n);
        case ROOM_CMD_AV_SERVER_ADDRESS: return DoAVServerAddress(p, n);
        case ROOM_CMD_OWN_VALUES: return DoOwnValues(p, n);
        case ROOM_CMD_AV_HEAD: return DoAVHead(p, n);
        // Room information, users, microphones.
        case ROOM_CMD_ROOM_INFO: return ShowRoomInfo(p, n);
        case ROOM_CMD_USER_LIST: InitRoomUserCompass(p, n); return 0;
        case ROOM_CMD_USER_ENTER: return DoUserEnter(p, n);
        case ROOM_CMD_USER_LEAVE: DoUserLeave(p, n); return 0;
        case ROOM_CMD_MAC_ADD: DoMacAdd(p, n); return 0;
        case ROOM_CMD_MAC_REMOVE: DoMacRemove(p, n); return 0;
        case ROOM_CMD_AUCHOR_CHANGE: DoAuchorChange(p, n); return 0;
        case ROOM_CMD_AUCHOR_LEAVE: DoAuchorLeave(p, n); return 0;
        // Both administrator commands share one handler and differ only in the level passed, 50 or
        // 40.
        case ROOM_CMD_SET_ADMIN: DoSetAdmin(p, n, 50); return 0;
        case ROOM_CMD_SET_ADMIN40: DoSetAdmin(p, n, 40); return 0;
        case ROOM_CMD_CANCEL_ADMIN: return DoCancelAdmin(p, n);
        // Chat, gifts, coins, loudspeakers, notices, fireworks.
        case ROOM_CMD_CHAT: ShowChatContent(p, n); return 0;
        case ROOM_CMD_COLOR_WORD: platform::log("ShowColorWord"); return 0;
        case ROOM_CMD_GIFT: return DoConferItemMultiNew(p, n);
        case ROOM_CMD_LUXURY_GIFT: return DoConferItemMultiLuxurious(p, n);
        case ROOM_CMD_GIFT_NOTICE: return DoGiftNotice(p, n);
        case ROOM_CMD_ADD_MONEY: return DoAddMoney(p, n);
        case ROOM_CMD_COIN_CHANGE: return DoCoinChange(p, n);
        case ROOM_CMD_SMALL_BROADCAST: DoSmallBroadcast(p, n); return 0;
        case ROOM_CMD_BIG_BROADCAST: DoBigBroadcast(p, n); return 0;
        case ROOM_CMD_TYPED_NOTIFY: return DoTypedNotify(p, n);
        case ROOM_CMD_TEMP_POST: DoRecTempPost(p, n); return 0;
        case ROOM_CMD_FIRE_ITEM: return DoFireItemResult(p, n);
        case ROOM_CMD_FIREWORK_NOTICE: DoConferFireItem(p, n); return 0;
        // Kicks and settings.
        case ROOM_CMD_KICK_USER: DoKickUser(p, n, false); return 0;
        case ROOM_CMD_KICK_USER_BY_ID: DoKickUser(p, n, true); return 0;
        case ROOM_CMD_KICK_USER_EX: DoKickUserEx(p, n); return 0;
        case ROOM_CMD_BLOCK_SYSINFO: return DoSetBlockSysInfo(p, n);
        case ROOM_CMD_VISITOR_PRIVATE: return DoSetVisitorPrivate(p, n);
        // Other arrivals.
        case ROOM_CMD_AUDIO_STATES: DoChangeAudioStates(p, n); return 0;
        case ROOM_CMD_PRIVATE_MIC: DoPrivateMic(p, n); return 0;
        case ROOM_CMD_SEARCH_USER: DoSearchUserResult(p, n); return 0;
        // Debate messages.
        case ROOM_CMD_TALK_VOICE: DoTalkVoice(p, n); return 0;
        case ROOM_CMD_TALK_POST_COUNTS: DoTalkPostCounts(p, n); return 0;
        case ROOM_CMD_TALK_ROOM_INFO:
            platform::log("ShowBriskoRoomInfo 0x1319366");
            ShowBriskoRoomInfo(p, n);
            return 0;
        case ROOM_CMD_TALK_ROOM_INFO_EX: ShowBriskoRoomInfo(p, n); return 0;
        case ROOM_CMD_TALK_POST_LIST: DoTalkMessageList(p, n); return 0;
        case ROOM_CMD_TALK_BAG_INFO: OnTalkBagInfo(p, n); return 0;
        // These replies share one handler, which gets the command ID as well to tell them apart.
        case ROOM_CMD_TALK_VOTE:
        case ROOM_CMD_TALK_VOTE_COUNTS:
        case ROOM_CMD_TALK_FINAL_VOTE_START:
        case ROOM_CMD_TALK_VOTE_FINAL:
        case ROOM_CMD_TALK_RESULT:
        case ROOM_CMD_TALK_FANS:
        case ROOM_CMD_TALK_FANS_INFO:
        case ROOM_CMD_TALK_USER_VALUES:
        case ROOM_CMD_TALK_COIN_BAG:
        case ROOM_CMD_TALK_VALUE:
        case ROOM_CMD_TALK_LEVEL:
        case ROOM_CMD_TALK_FAN_COUNT:
        case ROOM_CMD_TALK_HOST_FANS: DoDebateReply(dwCommandID, p, n); return 0;
        default: return 0;
    }
}
