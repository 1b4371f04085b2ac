#include "protocol/room/CRoomSocket.h"

#include "platform/foundation/Log.h"
#include "base/CAutoLock.h"
#include "base/CMutex.h"
#include "protocol/room/RoomSocketUtil.h"
#include "protocol/base/StringUtil.h"

#include <cstring>
#include <new>

using namespace roomsocket;

CRoomSocket::CRoomSocket() : m_pRoomInfo(new CRoomInfo), m_pMyUserInfo(new CUserInfo) {}

CRoomSocket::~CRoomSocket() {
    // No report reaches the receiver from here on, and a handler that is running finishes
    // before the receive thread ends.
    SetCallback(nullptr);
    CloseAll();
    CAutoLock lock(&RoomDispatchLock());
    m_bStop = true;
    delete m_pRoomInfo;
    m_pRoomInfo = nullptr;
    delete m_pMyUserInfo;
    m_pMyUserInfo = nullptr;
}

void CRoomSocket::SetCallback(SocketMessageCallback lpSocketMessage) {
    CChatSocketBase::SetCallback(lpSocketMessage);
    m_bHasCallback = lpSocketMessage != nullptr;
}

void CRoomSocket::SetbGuestLogin(bool bGuestLogin) {
    platform::log("SetbGuestLogin");
    m_bGuestLogin = bGuestLogin;
}

void CRoomSocket::SetUserInfo(const std::string& strID, const std::string& strPassword) {
    {
        CAutoLock lock(&RoomRecordLock());
        m_pMyUserInfo->m_sID = strID;
        m_pMyUserInfo->m_sPassword = strPassword;
    }
    m_bGuestLogin = false;
}

void CRoomSocket::SetRoomInfo(const std::string& strServerIP, int nPort, int64_t nRoomID,
                              const std::string& strRoomPwd) {
    CAutoLock lock(&RoomRecordLock());
    m_pRoomInfo->m_sServerIP = strServerIP;
    m_pRoomInfo->m_nServerPort = nPort;
    m_pRoomInfo->m_nRoomID = nRoomID;
    m_pRoomInfo->m_sRoomPwd = strRoomPwd;
}

int CRoomSocket::SetMutex(CMutex* pMutex) {
    m_pMutex = pMutex;
    return 0;
}

void CRoomSocket::SetHiddenItemList(const std::list<int>& listItems) { m_listHiddenItem = listItems; }

CUserInfo* CRoomSocket::FindUser(int nUserID) {
    if (m_pRoomInfo == nullptr) return nullptr;
    return m_pRoomInfo->GetUser(IntToString(nUserID));
}

int CRoomSocket::MyUserID() const {
    CAutoLock lock(&RoomRecordLock());
    return ToInt(m_pMyUserInfo->m_sID);
}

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
    if (m_bStop.load()) return -1;
    platform::log("CRoomSocket::Work(CBuffer *pBuffer)");
    if (!m_bHasCallback.load()) {
        platform::log("Error: CRoomSocket::SocketWork, m_lpSocketMessage==NULL!!!\r");
        return -1;
    }
    if (pBuffer == nullptr || pBuffer->GetBufferLen() < MSG_HEAD_LENGTH || m_pRoomInfo == nullptr) return -1;
    const MsgHead head = ReadMsgHead(pBuffer->GetBuffer());
    platform::logf("dwCommandID = {:x}\n", head.dwCommandID);
    try {
        return Dispatch(head.dwCommandID, pBuffer->GetBuffer(), pBuffer->GetBufferLen());
    } catch (...) {
        platform::log("CRoomSocket::Work(CBuffer *pBuffer) find catch!!!");
        return -1;
    }
}

int CRoomSocket::Dispatch(uint32_t dwCommandID, Msg p, uint32_t n) {
    switch (dwCommandID) {
    case 0x1102175: DoGetRoomKey(p, n); return 0;
    case 0x1111111: DoHeartBeat(p, n); return 0;
    case 0x1119251: DoAVConfig(p, n); return 0;
    case 0x80000220: return EnterServerResponse(p, n);
    case 0x80020220: return DoAVServerAddress(p, n);
    case 0x102159: return DoOwnValues(p, n);
    case 0x10102159: return DoAVHead(p, n);
    // Room information, users, microphones.
    case 0x100281: return ShowRoomInfo(p, n);
    case 0x281: InitRoomUserCompass(p, n); return 0;
    case 0x240: return DoUserEnter(p, n);
    case 0x245: DoUserLeave(p, n); return 0;
    case 0x2111: DoMacAdd(p, n); return 0;
    case 0x2114: DoMacRemove(p, n); return 0;
    case 0x80002130: DoAuchorChange(p, n); return 0;
    case 0x80002140: DoAuchorLeave(p, n); return 0;
    case 0x80002180: DoSetAdmin(p, n, 50); return 0;
    case 0x80002183: DoSetAdmin(p, n, 40); return 0;
    case 0x2190: return DoCancelAdmin(p, n);
    // Chat, gifts, coins, loudspeakers, notices, fireworks.
    case 0x235: ShowChatContent(p, n); return 0;
    case 0x236: platform::log("ShowColorWord"); return 0;
    case 0x102301: return DoConferItemMultiNew(p, n);
    case 0x2401: return DoConferItemMultiLuxurious(p, n);
    case 0x220013: return DoGiftNotice(p, n);
    case 0x102157: return DoAddMoney(p, n);
    case 0x1119244: return DoCoinChange(p, n);
    case 0x19106: DoSmallBroadcast(p, n); return 0;
    case 0x1019107: DoBigBroadcast(p, n); return 0;
    case 0x19107: return DoTypedNotify(p, n);
    case 0x15106: DoRecTempPost(p, n); return 0;
    case 0x19813: return DoFireItemResult(p, n);
    case 0x220218: DoConferFireItem(p, n); return 0;
    // Kicks and settings.
    case 0x275: DoKickUser(p, n, false); return 0;
    case 0x102155: DoKickUser(p, n, true); return 0;
    case 0x1040: DoKickUserEx(p, n); return 0;
    case 0x8106: return DoSetBlockSysInfo(p, n);
    case 0x19723: return DoSetVisitorPrivate(p, n);
    // Other arrivals.
    case 0x19244: DoChangeAudioStates(p, n); return 0;
    case 0x20009: DoPrivateMic(p, n); return 0;
    case 0x129261: DoSearchUserResult(p, n); return 0;
    // Debate messages.
    case 0x1119253: DoTalkVoice(p, n); return 0;
    case 0x1119254:
        if (n == 52) {
            auto pCounts = std::make_unique<_TTalkValues9>();
            // Nine values: the one at 16, the one at 44, zeros, the one at 44 again, the one at 48.
            const int a = ReadI32(p, 16), b = ReadI32(p, 44);
            *pCounts = {{a, b, 0, 0, 0, 0, 0, b, ReadI32(p, 48)}};
            Post(1330, 1, 0, std::move(pCounts));
        }
        return 0;
    case 0x1319366:
        platform::log("ShowBriskoRoomInfo 0x1319366");
        ShowBriskoRoomInfo(p, n);
        return 0;
    case 0x1319369: ShowBriskoRoomInfo(p, n); return 0;
    case 0x1319367: DoTalkMessageList(p, n); return 0;
    case 0x1319350: OnTalkBagInfo(p, n); return 0;
    case 0x1319340: case 0x1319341: case 0x1319342: case 0x1319343: case 0x1319344: case 0x1319345:
    case 0x1319346: case 0x1319347: case 0x1319348: case 0x1319349: case 0x1319351: case 0x1319354:
    case 0x1319355:
        DoDebateReply(dwCommandID, p, n);
        return 0;
    default: return 0;
    }
}
