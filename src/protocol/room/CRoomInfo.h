#pragma once
// The state of the entered room: settings, media servers, the users and the lists built from
// them. The room client's message handlers fill it; the room screen reads it directly and
// through the copy-out getters. Every operation runs under the process-wide record lock.

#include "protocol/room/CUserInfo.h"
#include "protocol/room/CVoiceInfo.h"
#include "protocol/room/RoomRecords.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>

class CMutex;

// The process-wide record lock of the room records, and the room client's dispatch lock.
CMutex& RoomRecordLock();
CMutex& RoomDispatchLock();

class CRoomInfo {
public:
    CRoomInfo();
    CRoomInfo(const CRoomInfo&) = delete;
    CRoomInfo& operator=(const CRoomInfo&) = delete;
    virtual ~CRoomInfo();

    bool AddUser(CUserInfo* pUser);
    int DeleteUser(const std::string& strID);
    CUserInfo* GetUser(const std::string& strID);
    // Copies the user's record in one locked lookup, so that the copy stays good when the
    // receive thread deletes the user right after. False when the user is not in the room.
    bool CopyUser(const std::string& strID, CUserInfo& copy);
    bool AddAuchor(CUserInfo* pUser);
    bool AddAdmin(CUserInfo* pUser);
    int DeleteAdmin(const std::string& strID);
    bool AddMacUser(CUserInfo* pUser);
    bool RemoveMacUser(CUserInfo* pUser);
    bool AddVoice(CVoiceInfoPtr pVoice);
    int SetMicSeat(int nUserID, int nSeat);

    void GetUserList(std::map<std::string, CUserInfo*>& mapUsers);
    void GetAdminList(std::map<std::string, CUserInfo*>& mapAdmins);
    void GetAnchorList(int nSeats[3]);
    void GetMacList(std::list<CUserInfo*>& listMac);
    void GetVoiceList(std::list<CVoiceInfoPtr>& listVoice);

    void ClearMap();
    void ClearVoices();
    void ClearServers();
    void SetServer(const char* szIP, int nPort, int nSide, int nIndex);
    bool NextServer();
    void SwitchServer();

    int64_t m_nRoomID = 0;
    std::string m_sServerIP;
    int m_nServerPort = 0;
    std::string m_sRoomPwd;
    int m_nMicUser[3] = {-1, -1, -1};
    std::string m_sRoomName;
    std::string m_sDxAVIP;
    int m_nDxAVPort = 0;
    std::string m_sAVIP;
    int m_nAVPort = 0;
    std::string m_sWtAVIP;
    int m_nWtAVPort = 0;
    int m_nUserNum = 0;
    int m_nAuchorNum = 0;
    int m_nAdminNum = 0;
    int m_nVoiceNum = 0;
    int m_nBriskoState = 0;
    std::string m_sRoomDesc;
    std::string m_sRoomRT;
    std::string m_sMasterID;
    std::string m_sRoomSIL;
    std::string m_sRoomSMS;
    int m_nAgID = 0;
    int m_nVideoWidth = 0;
    int m_nVideoHeight = 0;
    std::map<std::string, CUserInfo*> m_mapUserList;    // owns the users
    std::map<std::string, CUserInfo*> m_mapAuchorList;  // hosts; not owned
    std::map<std::string, CUserInfo*> m_mapAdminList;   // administrators; not owned
    std::map<std::string, CVoiceInfoPtr> m_mapVoice;    // kept empty
    std::list<CVoiceInfoPtr> m_listVoice;               // the last post list, in arrival order
    std::list<CUserInfo*> m_listMacList;                // the microphone queue; not owned
    int m_tVideo1[5] = {};                              // type, width, height, frame rate, rate
    int m_tAudio1[7] = {};                              // type, sample rate, channels, bits, rate, bit rate, block
    int m_tVideo2[5] = {};
    int m_tAudio2[7] = {};
    _TBriskoInfo m_tBriskoInfo{};
    TAVServer m_tDxServer[10]{};
    TAVServer m_tWtServer[10]{};
    int m_nCurSide = 0;   // 1 first carrier, 2 second carrier, 0 none
    int m_nCurIndex = 0;  // counted from 1
    int m_nCurAVPort = 0;
    int m_bBlockSysInfo = 0;
    int m_nVisitorPrivate = 0;
};
