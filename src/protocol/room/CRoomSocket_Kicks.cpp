// Kicks, room settings, audio states, the private microphone and the user search answer.

#include "base/CAutoLock.h"
#include "base/CMutex.h"
#include "platform/foundation/Log.h"
#include "protocol/base/Base64.h"
#include "protocol/base/StringUtil.h"
#include "protocol/room/CRoomSocket.h"
#include "protocol/room/RoomSocketUtil.h"

#include <cstring>
#include <memory>

using namespace roomsocket;

namespace {

// Turns received packets into record changes and posted messages: a handler checks the packet
// length n, reads fields at fixed offsets, and returns -1 for a length it does not accept,
// otherwise 0. Shared values of m_pMyUserInfo and m_pRoomInfo are copied or set under
// RoomRecordLock, and posting happens after that lock is released. Both kick handlers compare the
// kicked ID with the own one: another user is announced and removed from the room, while the own
// ID sets m_bStop and posts the leaving messages.
std::string kickNotice(const std::string& strSubject, const std::string& strReason) {
    if (!strSubject.empty()) return strSubject + " 因为" + strReason + "被管理员请出房间";
    return strSubject + " 被管理员请出房间";
}

}  // namespace

// Needs a non-null pAdmin and takes the record lock itself, so both callers leave their own locked
// block first. An admin of any level but 500 is shown to everyone. For level 500 the own record
// decides: manager level 110 sees the notice, level 50 sees it only with m_nLevel 36.
bool CRoomSocket::MayShowKickNotice(const CUserInfo* pAdmin) const {
    CAutoLock lock(&RoomRecordLock());
    if (pAdmin->m_nManagerLevel != 500) return true;
    const int level = m_pMyUserInfo->m_nManagerLevel;
    return (level >= 100 && level <= 120) || level == 500 || m_pMyUserInfo->m_nLevel == 36;
}

int CRoomSocket::DoKickUser(Msg p, uint32_t n, bool bById) {
    // The reason field ends at byte 120 (97 + 23); the form without bById has one more 32-bit
    // value there, hence 124.
    if (n < (bById ? 120u : 124u)) return -1;
    if (p[16] == 1) return 0;
    const std::string kicked = FixedText(p, n, 17, 20);
    const std::string subject = FixedText(p, n, 37, 20);
    const std::string adminID = FixedText(p, n, 57, 20);
    const std::string adminName = GbkToUtf8(FixedText(p, n, 77, 20));
    const std::string reason = GbkToUtf8(FixedText(p, n, 97, 23));
    const std::string k = reason + "被" + adminName + "(" + adminID + ")";
    std::string myID;
    {
        CAutoLock lock(&RoomRecordLock());
        myID = m_pMyUserInfo->m_sID;
    }
    if (kicked != myID) {
        CUserInfo* pAdmin = bById ? m_pRoomInfo->GetUser(adminID) : FindUser(ToInt(adminID));
        if (pAdmin != nullptr && MayShowKickNotice(pAdmin)) PostText(WM_NOTIFY_KICKED, 0, 0, kickNotice(subject, k));
        Post(ROOM_MSG_USER_LEFT, ToInt(kicked), 0);
        // The copied shared_ptr keeps the mutex alive until Unlock even if the member changes
        // meanwhile. Without a mutex the removal still runs.
        const std::shared_ptr<CMutex> pScreen = m_pMutex;
        if (pScreen != nullptr) pScreen->Lock();
        if (CUserInfo* pUser = m_pRoomInfo->GetUser(kicked)) RemoveUserLocked(pUser);
        if (pScreen != nullptr) pScreen->Unlock();
        return 0;
    }
    m_bStop = true;
    // The two forms post in opposite order, and only the longer one has a value at byte 120 to
    // pass on; the by-ID form sends -1 instead.
    if (bById) {
        Post(WM_QUI_MULTIROOM, 0, 0);
        PostText(WM_KICKED, 0, -1, k);
    } else {
        PostText(WM_KICKED, 0, ReadI32(p, 120), k);
        Post(WM_QUI_MULTIROOM, 0, 0);
    }
    return 0;
}

int CRoomSocket::DoKickUserEx(Msg p, uint32_t n) {
    if (n < 48) return -1;
    const int adminNumber = ReadI32(p, 20);
    const int kickedNumber = ReadI32(p, 24);
    const std::string kicked = IntToString(kickedNumber);
    const std::string subject = FixedText(p, n, 28, 20);
    // Takes whatever follows byte 48, and goes only into the text shown when the own user is
    // kicked.
    const std::string reason = GbkToUtf8(FixedText(p, n, 48, n - 48));
    std::string myID;
    {
        CAutoLock lock(&RoomRecordLock());
        myID = m_pMyUserInfo->m_sID;
    }
    if (kicked != myID) {
        CUserInfo* pAdmin = m_pRoomInfo->GetUser(IntToString(adminNumber));
        if (pAdmin != nullptr && MayShowKickNotice(pAdmin)) PostText(WM_NOTIFY_KICKED, 0, 0, kickNotice(subject, ""));
        Post(ROOM_MSG_USER_LEFT, kickedNumber, 0);
        const std::shared_ptr<CMutex> pScreen = m_pMutex;
        if (pScreen != nullptr) pScreen->Lock();
        if (CUserInfo* pUser = m_pRoomInfo->GetUser(kicked)) RemoveUserLocked(pUser);
        if (pScreen != nullptr) pScreen->Unlock();
        return 0;
    }
    const std::string k = reason + "被管理员" + "(" + kicked + ")";
    m_bStop = true;
    Post(WM_QUI_MULTIROOM, 0, 0);
    PostText(WM_EXITAPP, 0, adminNumber, k);
    return 0;
}

int CRoomSocket::DoSetBlockSysInfo(Msg p, uint32_t n) {
    if (n != 37) return -1;
    platform::logf("dwCommandID = {:x}", ROOM_CMD_BLOCK_SYSINFO);
    {
        CAutoLock lock(&RoomRecordLock());
        // Any byte other than 1 counts as off, whereas DoSetVisitorPrivate stores its byte
        // unchanged.
        m_pRoomInfo->m_bBlockSysInfo = p[16] == 1 ? 1 : 0;
    }
    Post(ROOM_MSG_SETTINGS_CHANGED, 0, 0);
    return 0;
}

int CRoomSocket::DoSetVisitorPrivate(Msg p, uint32_t n) {
    if (n != 37) return -1;
    {
        CAutoLock lock(&RoomRecordLock());
        m_pRoomInfo->m_nVisitorPrivate = p[16];
    }
    platform::logf("pBuffer->GetBufferLen() = {}", n);
    Post(ROOM_MSG_SETTINGS_CHANGED, 0, 0);
    return 0;
}

int CRoomSocket::DoChangeAudioStates(Msg p, uint32_t n) {
    if (n != 24) return -1;
    Post(WM_CHANGEAUDIO_STATES, ReadI32(p, 16), ReadI32(p, 20));
    return 0;
}

int CRoomSocket::DoPrivateMic(Msg p, uint32_t n) {
    if (n < 32) return -1;
    auto pMic = std::make_unique<_TPrivateMicInfo>();
    // Clearing by bytes works only while the struct holds plain values; a std::string member would
    // be overwritten.
    std::memset(pMic.get(), 0, sizeof(_TPrivateMicInfo));
    pMic->nType = ReadI32(p, 16);
    pMic->nUserID = ReadI32(p, 20);
    pMic->nPos = ReadI32(p, 24);
    pMic->nPrivateType = ReadI32(p, 28);
    CUserInfo* pUser = m_pRoomInfo->GetUser(IntToString(pMic->nUserID));
    // For an unknown user nothing is posted and pMic is freed on return.
    if (pUser == nullptr) return 0;
    int micState = 0;
    {
        CAutoLock lock(&RoomRecordLock());
        micState = pUser->m_nMicState;
    }
    platform::logf("私麦ID = {}", pMic->nUserID);
    platform::logf("私麦Type = {}", pMic->nType);
    platform::logf("私麦Pos = {}", pMic->nPos);
    platform::logf("私麦PrivateType = {}", pMic->nPrivateType);
    platform::logf("m_nPhoneStatus = {}", micState);
    // Post takes the record over, so the log lines that read pMic have to come before it.
    Post(ROOM_MSG_PRIVATE_MIC, 0, 0, std::move(pMic));
    return 0;
}

int CRoomSocket::DoSearchUserResult(Msg p, uint32_t n) {
    if (n != 56) return -1;
    const std::string nick = FixedText(p, n, 28, 20);
    platform::logf("idx{}", ReadI32(p, 20));
    platform::log("nickName" + nick);
    // The 20 Base64 characters of the field hold 15 bytes at most. The cut at the first zero byte
    // keeps padding out of the GBK conversion.
    std::string bytes = Base64Decode(nick);
    bytes.resize(strnlen(bytes.data(), bytes.size()));
    const std::string utf8 = GbkToUtf8(bytes);
    auto pAnswer = std::make_unique<_TSearchUserInfo>();
    std::memset(pAnswer.get(), 0, sizeof(_TSearchUserInfo));
    pAnswer->nRet = ReadI32(p, 16);
    pAnswer->nIdx = ReadI32(p, 20);
    pAnswer->nValue = ReadI32(p, 24);
    // A Chinese character grows from two bytes in GBK to three in UTF-8, so the copy is bounded by
    // the field and not by the packet.
    std::memcpy(pAnswer->sNickName, utf8.data(), std::min(utf8.size(), sizeof(pAnswer->sNickName)));
    pAnswer->nValue2 = ReadI32(p, 48);
    pAnswer->nValue3 = ReadI32(p, 52);
    Post(ROOM_MSG_SEARCH_USER, 0, 0, std::move(pAnswer));
    return 0;
}
