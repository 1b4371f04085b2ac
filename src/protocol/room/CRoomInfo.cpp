/*
 * Keeps the records of a room: its users, anchors, admins, mic list, voices, mic seats and two
 * lists of media servers. m_mapUserList owns the CUserInfo records, while the anchor map, the
 * admin map and the mic list only borrow pointers to them, so a user must leave those before or
 * together with its deletion. Every method except the constructor takes RoomRecordLock, which is
 * one lock for all rooms, not one per room. Servers are stored by SetServer and later picked by
 * NextServer or SwitchServer, which copy the chosen entry into the current address and port.
 */
#include "protocol/room/CRoomInfo.h"

#include "base/CAutoLock.h"
#include "base/CMutex.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <cstring>

CMutex& RoomRecordLock() {
    static CMutex lock;
    return lock;
}

CMutex& RoomDispatchLock() {
    static CMutex lock;
    return lock;
}

namespace {
// Built before main so that both exist for as long as any room client can.
[[maybe_unused]] const bool g_bLocksBuilt = (RoomRecordLock(), RoomDispatchLock(), true);
}  // namespace

CRoomInfo::CRoomInfo() = default;

CRoomInfo::~CRoomInfo() {
    // ClearMap takes and releases the lock itself, so it runs before the lock is taken here.
    ClearMap();
    CAutoLock lock(&RoomRecordLock());
    m_listVoice.clear();
    m_mapVoice.clear();
}

// On true the room owns pUser and deletes it in DeleteUser or ClearMap. On false (null, or an ID
// already present) nothing is stored and the record stays the caller's.
bool CRoomInfo::AddUser(CUserInfo* pUser) {
    CAutoLock lock(&RoomRecordLock());
    if (pUser == nullptr || m_mapUserList.count(pUser->m_sID) != 0) return false;
    m_mapUserList.emplace(pUser->m_sID, pUser);
    ++m_nUserNum;
    return true;
}

int CRoomInfo::DeleteUser(const std::string& strID) {
    CAutoLock lock(&RoomRecordLock());
    platform::log("DeleteUser");
    auto it = m_mapUserList.find(strID);
    if (it != m_mapUserList.end()) {
        platform::log("SAFE_DELETE USER");
        CUserInfo* pUser = it->second;
        // No list keeps a pointer to a deleted user.
        for (auto host = m_mapAuchorList.begin(); host != m_mapAuchorList.end();) {
            // Compared by pointer, not by key, so an entry is found whatever ID it was filed
            // under.
            if (host->second == pUser)
                host = m_mapAuchorList.erase(host);
            else
                ++host;
        }
        for (auto admin = m_mapAdminList.begin(); admin != m_mapAdminList.end();) {
            if (admin->second == pUser)
                admin = m_mapAdminList.erase(admin);
            else
                ++admin;
        }
        m_listMacList.remove(pUser);
        delete pUser;
        // Erased through the iterator, so strID is not read after the delete and may even refer to
        // the deleted user's own m_sID.
        m_mapUserList.erase(it);
    }
    --m_nUserNum;
    return 0;
}

// The pointer still belongs to the room and is valid only until the user is deleted; the lock is
// released on return. CopyUser fills a record of the caller's own while the lock is held.
CUserInfo* CRoomInfo::GetUser(const std::string& strID) {
    CAutoLock lock(&RoomRecordLock());
    auto it = m_mapUserList.find(strID);
    if (it == m_mapUserList.end()) return nullptr;
    platform::log("CRoomInfo Return CUserInfo");
    return it->second;
}

bool CRoomInfo::CopyUser(const std::string& strID, CUserInfo& copy) {
    CAutoLock lock(&RoomRecordLock());
    auto it = m_mapUserList.find(strID);
    if (it == m_mapUserList.end()) return false;
    copy = *it->second;
    return true;
}

// Only borrows pUser, which must also be in m_mapUserList for the room to free it.
bool CRoomInfo::AddAuchor(CUserInfo* pUser) {
    CAutoLock lock(&RoomRecordLock());
    if (pUser == nullptr || m_mapAuchorList.count(pUser->m_sID) != 0) return false;
    m_mapAuchorList.emplace(pUser->m_sID, pUser);
    ++m_nAuchorNum;
    return true;
}

bool CRoomInfo::AddAdmin(CUserInfo* pUser) {
    CAutoLock lock(&RoomRecordLock());
    if (pUser == nullptr || m_mapAdminList.count(pUser->m_sID) != 0) return false;
    m_mapAdminList.emplace(pUser->m_sID, pUser);
    ++m_nAdminNum;
    return true;
}

int CRoomInfo::DeleteAdmin(const std::string& strID) {
    CAutoLock lock(&RoomRecordLock());
    m_mapAdminList.erase(strID);
    --m_nAdminNum;
    platform::logf("nAdminNum: {},{}.\r\n", m_mapAdminList.size(), m_nAdminNum);
    return 1;
}

bool CRoomInfo::AddMacUser(CUserInfo* pUser) {
    CAutoLock lock(&RoomRecordLock());
    if (pUser == nullptr || pUser->m_sID.empty()) return false;
    // Removing first keeps a user in the list at most once and moves a repeated one to the end:
    // adding A to A, B gives B, A.
    m_listMacList.remove(pUser);
    m_listMacList.push_back(pUser);
    return true;
}

bool CRoomInfo::RemoveMacUser(CUserInfo* pUser) {
    CAutoLock lock(&RoomRecordLock());
    if (std::find(m_listMacList.begin(), m_listMacList.end(), pUser) == m_listMacList.end()) return false;
    m_listMacList.remove(pUser);
    return true;
}

bool CRoomInfo::AddVoice(CVoiceInfoPtr pVoice) {
    CAutoLock lock(&RoomRecordLock());
    if (!pVoice) return false;
    m_listVoice.push_back(std::move(pVoice));
    ++m_nVoiceNum;
    return true;
}

int CRoomInfo::SetMicSeat(int nUserID, int nSeat) {
    CAutoLock lock(&RoomRecordLock());
    // -1 marks a free seat, and a taken seat is never overwritten. With seats -1, 7, -1, user 9
    // gets -1 for seat 1 and 2 for seat 2.
    if (nSeat < 0 || nSeat > 2 || m_nMicUser[nSeat] != -1) return -1;
    m_nMicUser[nSeat] = nUserID;
    return nSeat;
}

void CRoomInfo::GetUserList(std::map<std::string, CUserInfo*>& mapUsers) {
    CAutoLock lock(&RoomRecordLock());
    // insert adds to what the caller's map already holds and keeps its entry where an ID is in
    // both. The pointers remain the room's.
    mapUsers.insert(m_mapUserList.begin(), m_mapUserList.end());
    platform::logf("m_mapUserList:{} pUserList:{}", m_mapUserList.size(), mapUsers.size());
}

void CRoomInfo::GetAdminList(std::map<std::string, CUserInfo*>& mapAdmins) {
    CAutoLock lock(&RoomRecordLock());
    mapAdmins.insert(m_mapAdminList.begin(), m_mapAdminList.end());
    platform::logf("m_mapAdminList:{} pAdminList:{}", m_mapAdminList.size(), mapAdmins.size());
}

void CRoomInfo::GetAnchorList(int nSeats[3]) {
    CAutoLock lock(&RoomRecordLock());
    platform::logf("m_mapAuchorList:{}", m_mapAuchorList.size());
    // The result is the user IDs in the three seats, -1 for a free one; the anchor map is only
    // logged.
    for (int i = 0; i < 3; ++i) nSeats[i] = m_nMicUser[i];
}

void CRoomInfo::GetMacList(std::list<CUserInfo*>& listMac) {
    CAutoLock lock(&RoomRecordLock());
    // Assignment replaces the caller's list, unlike the map getters, which add to theirs.
    listMac = m_listMacList;
    platform::logf("m_listMacList:{} pMacList:{}", m_listMacList.size(), listMac.size());
}

void CRoomInfo::GetVoiceList(std::list<CVoiceInfoPtr>& listVoice) {
    CAutoLock lock(&RoomRecordLock());
    listVoice = m_listVoice;
}

void CRoomInfo::ClearMap() {
    CAutoLock lock(&RoomRecordLock());
    platform::log("ClearMap");
    // The borrowing containers hold dangling pointers from here until they are cleared below; the
    // lock held throughout hides that state from the other methods.
    for (auto& entry : m_mapUserList) delete entry.second;
    m_mapUserList.clear();
    m_mapAuchorList.clear();
    m_mapAdminList.clear();
    m_listMacList.clear();
    m_nUserNum = 0;
}

void CRoomInfo::ClearVoices() {
    CAutoLock lock(&RoomRecordLock());
    m_listVoice.clear();
}

void CRoomInfo::ClearServers() {
    CAutoLock lock(&RoomRecordLock());
    std::memset(m_tDxServer, 0, sizeof(m_tDxServer));
    std::memset(m_tWtServer, 0, sizeof(m_tWtServer));
}

void CRoomInfo::SetServer(const char* szIP, int nPort, int nSide, int nIndex) {
    CAutoLock lock(&RoomRecordLock());
    // nIndex counts from 0 to 9, whereas m_nCurIndex counts from 1 to 10. Side 1 selects
    // m_tDxServer and side 2 m_tWtServer; any other side is ignored.
    if (nIndex < 0 || nIndex > 9 || szIP == nullptr) return;
    TAVServer* pList = nSide == 1 ? m_tDxServer : nSide == 2 ? m_tWtServer : nullptr;
    if (pList == nullptr) return;
    TAVServer& entry = pList[nIndex];
    std::memset(&entry, 0, sizeof(entry));
    // The entry keeps its terminator: an address of 20 bytes or more is cut to 19.
    std::strncpy(entry.szIP, szIP, sizeof(entry.szIP) - 1);
    entry.nPort = nPort;
    entry.nValid = 1;
}

namespace {
// Loads the entry at the current side and index into the current address and port. The caller must
// hold RoomRecordLock. On false nothing is changed, and m_nCurIndex is not advanced in either
// case.
bool nextServerLocked(CRoomInfo& room) {
    const TAVServer* pList = room.m_nCurSide == 1   ? room.m_tDxServer
                             : room.m_nCurSide == 2 ? room.m_tWtServer
                                                    : nullptr;
    if (pList == nullptr || room.m_nCurIndex < 1 || room.m_nCurIndex > 10) return false;
    // An entry stored with nIndex 0 is the one read when m_nCurIndex is 1.
    const TAVServer& entry = pList[room.m_nCurIndex - 1];
    if (entry.szIP[0] == '\0' || entry.nPort == 0) return false;
    room.m_sAVIP.assign(entry.szIP, strnlen(entry.szIP, sizeof(entry.szIP)));
    room.m_nDxAVPort = entry.nPort;
    room.m_nCurAVPort = entry.nPort;
    return true;
}
}  // namespace

bool CRoomInfo::NextServer() {
    CAutoLock lock(&RoomRecordLock());
    return nextServerLocked(*this);
}

// Stays on the current side while its entry is usable, otherwise starts the other side at its
// first entry. With side 1, index 4 and an empty fourth entry, it moves to side 2, index 1. If
// that entry is empty too, the side and index stay switched but the address and port keep their
// old values.
void CRoomInfo::SwitchServer() {
    CAutoLock lock(&RoomRecordLock());
    if (nextServerLocked(*this)) return;
    m_nCurSide = m_nCurSide == 1 ? 2 : 1;
    m_nCurIndex = 1;
    nextServerLocked(*this);
}
