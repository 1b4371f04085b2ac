// Room information, the user list, users entering and leaving, microphones and
// administrators.

#include "base/CAutoLock.h"
#include "base/CMutex.h"
#include "platform/foundation/Log.h"
#include "protocol/base/Base64.h"
#include "protocol/base/CMyXml.h"
#include "protocol/base/StringUtil.h"
#include "protocol/room/CRoomSocket.h"
#include "protocol/room/RoomSocketUtil.h"

#include <libxml/tree.h>
#include <zlib.h>

#include <cstring>
#include <memory>

using namespace roomsocket;

namespace {

// A user's microphone state, set under the record lock.
void SetMicState(CUserInfo* pUser, int nState) {
    CAutoLock lock(&RoomRecordLock());
    pUser->m_nMicState = nState;
}

// Largest inflated user list accepted.
constexpr uint32_t kMaxUserListLength = 64u << 20;

// xmlNodeGetContent returns a newly allocated copy, so it is moved into a string and released with
// xmlFree. A node without content gives an empty text.
std::string ownText(const xmlNode* pNode) {
    xmlChar* content = xmlNodeGetContent(pNode);
    if (content == nullptr) return {};
    std::string text(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return text;
}

// Locks the room screen's mutex when one was handed over.
class ScreenLock {
public:
    // Holding the shared_ptr as a member keeps the mutex alive until the destructor has unlocked
    // it, on early returns too.
    explicit ScreenLock(std::shared_ptr<CMutex> pMutex) : m_pMutex(std::move(pMutex)) {
        if (m_pMutex != nullptr) m_pMutex->Lock();
    }
    ~ScreenLock() {
        if (m_pMutex != nullptr) m_pMutex->Unlock();
    }
    // A copy would unlock the same mutex a second time.
    ScreenLock(const ScreenLock&) = delete;
    ScreenLock& operator=(const ScreenLock&) = delete;

private:
    const std::shared_ptr<CMutex> m_pMutex;
};

}  // namespace

// Reads a 32-bit length at byte 16 and XML from byte 20. The three sections RI, BD and agID are
// independent: one that is absent leaves its values as they were.
int CRoomSocket::ShowRoomInfo(Msg p, uint32_t n) {
    if (!Fits(n, 16, 4)) return -1;
    const uint32_t length = static_cast<uint32_t>(ReadI32(p, 16));
    if (!Fits(n, 20, length)) return -1;
    // The string adds the closing zero that LoadXml needs, since the packet gives only a length.
    const std::string text(reinterpret_cast<const char*>(p + 20), length);
    CMyXml xml;
    // Unreadable XML still returns 0; -1 is kept for packets whose lengths do not fit.
    if (!xml.LoadXml(text.c_str())) return 0;
    if (xml.SelectNodes("//RI")) {
        xml.NextNode(1);
        const xmlNode* ri = xml.NextNode(0);
        const std::string master = ChildText(ri, "RM");
        // Kept outside the locked block so that posting and logging can follow after the lock is
        // released.
        int state = 0;
        {
            CAutoLock lock(&RoomRecordLock());
            CRoomInfo& room = *m_pRoomInfo;
            room.m_sRoomName = DecodeGbkBase64(ChildText(ri, "RN"));
            room.m_sRoomDesc = DecodeGbkBase64(ChildText(ri, "RD"));
            room.m_sRoomPwd = ChildText(ri, "PW");
            room.m_sRoomRT = DecodeGbkBase64(ChildText(ri, "RT"));
            room.m_sMasterID = master;
            room.m_sRoomSIL = ChildText(ri, "SIL");
            room.m_sRoomSMS = ChildText(ri, "SMS");
            room.m_nBriskoState = state = ToInt(ChildText(ri, "TP"));
        }
        platform::log(" 室长ID strMasterID:" + master);
        Post(ROOM_MSG_DEBATE_STATE, state, 0);
        platform::logf("m_nBriskoState = {}", state);
    }
    if (xml.SelectNodes("//BD")) {
        xml.NextNode(1);
        while (const xmlNode* bd = xml.NextNode(0)) {
            const int id = ToInt(ChildText(bd, "ID"));
            // Keeps the bulletin with the highest ID, across packets as well, since the ID is a
            // member. Starting from 0, the IDs 3, 7, 5 end with 7, and receiving 7 again changes
            // nothing.
            if (id > m_nBulletinID) {
                m_nBulletinID = id;
                m_sBulletin = CutUtf8(DecodeGbkBase64(ChildText(bd, "CT")), 999);
            }
        }
    }
    if (xml.SelectNodes("//agID")) {
        xml.NextNode(1);
        while (const xmlNode* ag = xml.NextNode(0)) {
            const int value = ToInt(ownText(ag));
            CAutoLock lock(&RoomRecordLock());
            // With several agID nodes each overwrites the one before, so the last one stays.
            m_pRoomInfo->m_nAgID = value;
        }
    }
    return 0;
}

// Unpacks the zlib-compressed user list: the inflated size stands at byte 16 and the compressed
// data follow from byte 20. The result goes on to InitRoomUser.
int CRoomSocket::InitRoomUserCompass(Msg p, uint32_t n) {
    platform::log("InitRoomUserCompass");
    // The test for 20 bytes stands first so that the head is read only when it is there. Exactly
    // 20 bytes would mean no compressed data.
    if (n < 20 || ReadMsgHead(p).dwMessageLength != n || n == 20) return -1;
    const uint32_t length = static_cast<uint32_t>(ReadI32(p, 16));
    // Checked before allocating, because the size comes from the packet. A negative value read as
    // unsigned lies above 2 billion and fails the 64 MiB limit.
    if (length == 0 || length > kMaxUserListLength) {
        platform::logf("user list length {} refused", length);
        return -1;
    }
    // One byte more than the list, for the closing zero set after inflating. The nothrow form
    // turns a failed allocation into -1 instead of an exception.
    std::unique_ptr<char[]> inflated(new (std::nothrow) char[length + 1]);
    if (!inflated) return -1;
    // On entry this is the room in the buffer; uncompress replaces it with the bytes written. A
    // list shorter than announced is therefore refused as well.
    uLongf inflatedLength = length;
    const int ret = uncompress(reinterpret_cast<Bytef*>(inflated.get()), &inflatedLength, p + 20, n - 20);
    platform::logf("nRet = {}", ret);
    if (ret != Z_OK || inflatedLength != length) {
        platform::log("解压失败");
        return -1;
    }
    inflated[length] = '\0';
    return InitRoomUser(inflated.get());
}

int CRoomSocket::InitRoomUser(const char* szXml) {
    CMyXml xml;
    if (!xml.LoadXml(szXml)) {
        platform::log("LoadXml Failed");
        return -1;
    }
    // The users have to come first: the microphone queue and the hosts below are matched against
    // the records added here. Passing false leaves out the message per entering user, and one list
    // message at the end covers them.
    ReadUsers(xml, "//RU/UI", false);
    platform::log("麦序列表");
    if (xml.SelectNodes("//PL/ID")) {
        xml.NextNode(1);
        while (const xmlNode* id = xml.NextNode(0)) {
            platform::log("麦序");
            if (CUserInfo* pUser = m_pRoomInfo->GetUser(ownText(id))) {
                // State 10 goes with the microphone queue; DoAuchorChange uses 1 for a seated host
                // and 0 for neither.
                SetMicState(pUser, 10);
                m_pRoomInfo->AddMacUser(pUser);
            }
        }
    }
    platform::log("主持人列表");
    int firstHost = 0;
    if (xml.SelectNodes("//CV/UI")) {
        xml.NextNode(1);
        while (const xmlNode* host = xml.NextNode(0)) {
            platform::log("主持人");
            const int id = ToInt(ChildText(host, "ID"));
            if (id < 0) continue;
            // Remembers the first host with a nonzero ID: for -1, 0, 42, 43 the screen is told of
            // 42. If it stays 0, no first host is posted.
            if (firstHost == 0) firstHost = id;
            // A host who is not in the user list still takes its seat: the screen is told of
            // every host, and finds each on its seat.
            if (CUserInfo* pUser = m_pRoomInfo->GetUser(IntToString(id))) m_pRoomInfo->AddAuchor(pUser);
            m_pRoomInfo->SetMicSeat(id, ToInt(ChildText(host, "POS")));
        }
    }
    if (firstHost > 0) Post(ROOM_MSG_FIRST_HOST, firstHost, 0);
    Post(ROOM_MSG_USER_LISTS_CHANGED, 0, 0);
    return 0;
}

namespace {

// The sixteen '#'-separated values of a user's INFO text (missing ones 0) into the record.
void readInfoValues(const std::vector<std::string>& pieces, bool vpAllowed, CUserInfo& u) {
    int v[16] = {};
    // Values past the sixteenth are ignored.
    for (size_t i = 0; i < pieces.size() && i < 16; ++i) v[i] = ToInt(pieces[i]);
    u.m_nManagerLevel = v[0];
    u.m_nLevel = v[1];
    u.m_nVip = v[2];
    u.m_nGrade = v[3];
    u.m_bInfo4 = v[4] == 1;
    u.m_nInfo5 = v[5];
    u.m_nInfo6 = v[6];
    u.m_nInfo7 = v[7];
    u.m_nInfo8 = v[8];
    u.m_nState = v[9];
    u.m_nVP = v[10];
    // Without permission only bit 0x100 is cleared, so 0x103 becomes 0x003 and the other bits
    // survive.
    if (u.m_nVP >= 1 && !vpAllowed) u.m_nVP &= ~0x100;
    u.m_nInfo11 = v[11];
    u.m_nInfo12 = v[12];
    u.m_nInfo13 = v[13];
    u.m_bGuest = v[14] != 0;
    // Has to follow the assignment from v[3], which it overrides for guests.
    if (u.m_bGuest) u.m_nGrade = 100;
    // The sixteenth value is optional, as readUserNode accepts 15; without it the flag is false.
    u.m_bInfo15 = pieces.size() >= 16 && v[15] != 0;
}

// A user node's record; null for a node without a usable INFO text (at least 15 values).
std::unique_ptr<CUserInfo> readUserNode(const xmlNode* node, const std::string& id, bool vpAllowed) {
    const std::string info = ChildText(node, "INFO");
    if (info.empty()) return nullptr;
    const std::vector<std::string> pieces = Split(info, "#", "");
    if (pieces.size() < 15) return nullptr;
    auto pUser = std::make_unique<CUserInfo>();
    CUserInfo& u = *pUser;
    u.m_sID = id;
    u.m_sUserName = DecodeGbkBase64(ChildText(node, "UN"));
    u.m_sName = DecodeGbkBase64(ChildText(node, "NM"));
    if (u.m_sName.empty()) u.m_sName = u.m_sUserName;
    u.m_sRealName = Base64Decode(ChildText(node, "RN"));
    u.m_sSex = ChildText(node, "SX");
    u.m_nLIR = ToInt(ChildText(node, "LIR"));
    u.m_sBGU = ChildText(node, "BGU");
    std::string lvs = ChildText(node, "LVS");
    if (lvs.empty()) lvs = "0;";
    // Matches 9999 only as a whole entry between semicolons: "0;9999;" sets the king values,
    // "0;19999;" does not.
    if (lvs.find(";9999;") != std::string::npos) {
        u.m_nKingType = 5;
        u.m_nKing = 9999;
    }
    readInfoValues(pieces, vpAllowed, u);
    return pUser;
}

}  // namespace

// Adds the users found under szPath to the room and posts what the screen needs to know. An empty
// path returns -1, and no matching node returns 0.
int CRoomSocket::ReadUsers(CMyXml& xml, const char* szPath, bool bEnterCode) {
    if (szPath == nullptr || *szPath == '\0') return -1;
    if (!xml.SelectNodes(szPath)) return 0;
    xml.NextNode(1);
    // The own ID is copied once under the lock, so the loop can call the room and post without
    // holding it.
    const std::string myID = [&] {
        CAutoLock lock(&RoomRecordLock());
        return m_pMyUserInfo->m_sID;
    }();
    const int myNumber = ToInt(myID);
    while (const xmlNode* node = xml.NextNode(0)) {
        const std::string id = ChildText(node, "ID");
        // A user already in the room is neither updated nor announced again.
        if (m_pRoomInfo->GetUser(id) != nullptr) continue;
        // A user without a usable INFO text is skipped, the rest is read.
        std::unique_ptr<CUserInfo> pUser = readUserNode(node, id, m_bVPAllowed);
        if (pUser == nullptr) continue;
        CUserInfo* raw = pUser.get();
        if (!m_pRoomInfo->AddUser(raw)) continue;
        // The room owns the record only once AddUser has accepted it. After a refusal the
        // unique_ptr still frees it; after success raw stays usable for the lines below.
        pUser.release();
        const int number = ToInt(id);
        if (bEnterCode) Post(ROOM_MSG_USER_ENTERED, number, 0);
        // Manager level 50 and above counts as administrator, the same threshold RemoveUserLocked
        // uses.
        if (raw->m_nManagerLevel > 49) {
            m_pRoomInfo->AddAdmin(raw);
            Post(ROOM_MSG_ADMIN_ENTERED, number, 0);
        }
        // The numbers are compared only if an own ID is known, so an empty one cannot match a
        // listed user.
        if (!myID.empty() && number == myNumber) TakeOwnRecord(*raw);
    }
    return 0;
}

// Replaces the own record with the listed one but carries over password, score, cash and
// m_nOwnExtra, which readUserNode does not fill. The own record is a separate object, so later
// changes have to be made in both.
void CRoomSocket::TakeOwnRecord(const CUserInfo& listed) {
    bool named = false;
    {
        CAutoLock lock(&RoomRecordLock());
        CUserInfo own = listed;
        own.m_sPassword = m_pMyUserInfo->m_sPassword;
        own.m_nScore = m_pMyUserInfo->m_nScore;
        own.m_nUserCash = m_pMyUserInfo->m_nUserCash;
        own.m_nOwnExtra = m_pMyUserInfo->m_nOwnExtra;
        *m_pMyUserInfo = own;
        named = !m_pMyUserInfo->m_sName.empty();
    }
    if (named) Post(ROOM_MSG_OWN_VALUES_CHANGED, 0, 0);
}

int CRoomSocket::DoUserEnter(Msg p, uint32_t n) {
    if (!Fits(n, 16, 4)) return -1;
    const uint32_t length = static_cast<uint32_t>(ReadI32(p, 16));
    if (!Fits(n, 20, length)) return -1;
    const std::string text(reinterpret_cast<const char*>(p + 20), length);
    CMyXml xml;
    if (!xml.LoadXml(text.c_str())) return 0;
    return ReadUsers(xml, "//UI", true);
}

// Callers hold the screen mutex if there is one. The administrator list and the microphone queue
// are cleared first, because DeleteUser ends the record; pUser must not be used after this call.
void CRoomSocket::RemoveUserLocked(CUserInfo* pUser) {
    if (pUser->m_nManagerLevel > 49) m_pRoomInfo->DeleteAdmin(pUser->m_sID);
    m_pRoomInfo->RemoveMacUser(pUser);
    m_pRoomInfo->DeleteUser(pUser->m_sID);
}

int CRoomSocket::DoUserLeave(Msg p, uint32_t n) {
    if (n <= 16) return -1;
    const std::string id = FixedText(p, n, 16, n - 16);
    // Covers lookup and removal together, and is released on the early return for an unknown user
    // too.
    ScreenLock screen(m_pMutex);
    CUserInfo* pUser = m_pRoomInfo->GetUser(id);
    if (pUser == nullptr) return 0;
    RemoveUserLocked(pUser);
    // Works from the copied ID because the record is gone by now. The own user is removed as well,
    // but no message is posted.
    if (ToInt(id) != MyUserID()) Post(ROOM_MSG_USER_LEFT, ToInt(id), 0);
    return 0;
}

int CRoomSocket::DoMacAdd(Msg p, uint32_t n) {
    if (n <= 20) return -1;
    const int result = ReadI32(p, 16);
    const std::string id = FixedText(p, n, 20, n - 20);
    CUserInfo* pUser = m_pRoomInfo->GetUser(id);
    // Only result 1 for a known user changes the queue; the message below goes out in every case,
    // so a refusal is reported too.
    if (pUser != nullptr && result == 1) {
        SetMicState(pUser, 10);
        m_pRoomInfo->AddMacUser(pUser);
    }
    Post(ROOM_MSG_MIC_QUEUE_JOINED, result, ToInt(id));
    return 0;
}

int CRoomSocket::DoMacRemove(Msg p, uint32_t n) {
    if (n <= 20) return -1;
    const int result = ReadI32(p, 16);
    const std::string id = FixedText(p, n, 20, n - 20);
    CUserInfo* pUser = m_pRoomInfo->GetUser(id);
    if (pUser == nullptr) return 0;
    SetMicState(pUser, 0);
    m_pRoomInfo->RemoveMacUser(pUser);
    Post(ROOM_MSG_MIC_QUEUE_LEFT, result, ToInt(id));
    return 0;
}

int CRoomSocket::DoAuchorChange(Msg p, uint32_t n) {
    // The ID takes bytes 20 to 59 and the seat the four bytes after it.
    if (n < 64) return -1;
    const int result = ReadI32(p, 16);
    const std::string id = FixedText(p, n, 20, 40);
    const int seat = ReadI32(p, 60);
    CUserInfo* pUser = m_pRoomInfo->GetUser(id);
    if (pUser == nullptr) return 0;
    // The user leaves the queue whatever the result. With result 1 the state goes from 10 through
    // 0 to 1; with any other it stays 0.
    SetMicState(pUser, 0);
    m_pRoomInfo->RemoveMacUser(pUser);
    if (result == 1) {
        SetMicState(pUser, 1);
        m_pRoomInfo->AddAuchor(pUser);
        Post(ROOM_MSG_HOST_SEATED, seat, ToInt(id));
    } else if (ToInt(id) == MyUserID()) {
        Post(ROOM_MSG_MIC_RESULT, result, ToInt(id));
    }
    return 0;
}

int CRoomSocket::DoAuchorLeave(Msg p, uint32_t n) {
    if (n <= 36) return -1;
    const std::string id = FixedText(p, n, 36, n - 36);
    CUserInfo* pUser = m_pRoomInfo->GetUser(id);
    if (pUser == nullptr) return 0;
    SetMicState(pUser, 0);
    m_pRoomInfo->RemoveMacUser(pUser);
    Post(ROOM_MSG_HOST_LEFT, ToInt(id), 0);
    return 0;
}

int CRoomSocket::DoSetAdmin(Msg p, uint32_t n, int nLevel) {
    if (n <= 20) return -1;
    // A nonzero value at byte 16 changes nothing and is not reported.
    if (ReadI32(p, 16) != 0) return 0;
    const std::string id = FixedText(p, n, 20, n - 20);
    const bool mine = ToInt(id) == MyUserID();
    CUserInfo* pUser = m_pRoomInfo->GetUser(id);
    {
        CAutoLock lock(&RoomRecordLock());
        if (mine) m_pMyUserInfo->m_nManagerLevel = nLevel;
        // The listed record and the own one are separate objects, so both are set. The own level
        // changes even if the user is not in the list.
        if (pUser != nullptr) pUser->m_nManagerLevel = nLevel;
    }
    Post(ROOM_MSG_USER_LISTS_CHANGED, 0, 0);
    return 0;
}

// Unlike DoSetAdmin, reads the user as a binary number, and stops before touching either record if
// that user is not in the room.
int CRoomSocket::DoCancelAdmin(Msg p, uint32_t n) {
    if (n != 28) return -1;
    const int number = ReadI32(p, 20);
    CUserInfo* pUser = m_pRoomInfo->GetUser(IntToString(number));
    if (pUser == nullptr) return 0;
    {
        CAutoLock lock(&RoomRecordLock());
        pUser->m_nManagerLevel = 0;
        if (number == ToInt(m_pMyUserInfo->m_sID)) m_pMyUserInfo->m_nManagerLevel = 0;
    }
    Post(ROOM_MSG_USER_LISTS_CHANGED, 0, 0);
    return 0;
}
