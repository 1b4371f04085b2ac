/*
 * Connects the message stream of CChatSocketBase to the room's records and handlers. Login and
 * room settings are stored in two owned records under RoomRecordLock; messages arrive through
 * SocketWork and go by command number through Dispatch to a handler while RoomDispatchLock is
 * held. Texts for the receiver leave through PostText, requests through SendRequest and the base's
 * send queue. A callback must be set before messages arrive, or SocketWork refuses them.
 */
#include "protocol/CRoomSocket.h"

#include "platform/foundation/Log.h"
#include "protocol/CAutoLock.h"
#include "protocol/CMutex.h"
#include "protocol/RoomSocketUtil.h"
#include "protocol/StringUtil.h"

#include <cstring>
#include <new>

using namespace roomsocket;

CRoomSocket::CRoomSocket() : m_pRoomInfo(new CRoomInfo), m_pMyUserInfo(new CUserInfo) {}

CRoomSocket::~CRoomSocket() {
    // No report reaches the receiver from here on, and a handler that is running finishes
    // before the receive thread ends.
    SetCallback(nullptr);
    // Must come before RoomDispatchLock is taken: CloseAll joins the receive thread, which may be
    // waiting for that same lock in SocketWork, and neither would go on.
    CloseAll();
    CAutoLock lock(&RoomDispatchLock());
    m_bStop = true;
    delete m_pRoomInfo;
    m_pRoomInfo = nullptr;
    delete m_pMyUserInfo;
    m_pMyUserInfo = nullptr;
}

// m_bHasCallback mirrors the base's pointer so that SocketWork can test it without taking the
// callback lock.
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
    // Naming an account ends guest mode, so a guest login has to be chosen after this call.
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

// The text is copied with its terminator. Once Report returns true the copy is left to the
// receiver; with no callback set it is freed here.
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
    // An exception leaving the receive thread would end the process; caught here, it costs one
    // message.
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
    // Unknown commands count as handled, so they cause no -1 in the receive log.
    default: return 0;
    }
}
