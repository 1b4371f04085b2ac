#pragma once
// One user of a room as the room client knows it, and the signed-in user's own copy.

#include <string>

class CUserInfo {
public:
    CUserInfo() = default;
    CUserInfo(const CUserInfo&) = default;
    CUserInfo& operator=(const CUserInfo&) = default;
    virtual ~CUserInfo() = default;

    int m_nGrade = 0;         // "INFO" piece 3; 100 for a guest
    std::string m_sID;        // user number as decimal text; the key of every map
    std::string m_sUserName;  // account name ("UN")
    std::string m_sPassword;  // own record only
    std::string m_sName;      // nickname ("NM", else the account name)
    std::string m_sRealName;  // "RN", the decoded bytes as they are
    std::string m_sSex;       // "SX"
    int m_nManagerLevel = 0;  // "INFO" piece 0; above 49 an administrator
    int m_nInfo8 = 0;
    int m_nLevel = 0;  // "INFO" piece 1: popedom level
    int m_nScore = 0;  // own record only
    bool m_bInfo4 = false;
    int m_nFrogLevel = 0;
    int m_nUserCash = 0;    // own record only: coin balance (low 32 bits)
    int m_nVip = 0;         // "INFO" piece 2
    int m_nMicState = 0;    // 0 none, 1 on a microphone, 10 in the microphone queue
    bool m_bGuest = false;  // "INFO" piece 14 not 0
    int m_nInfo6 = 0;
    std::string m_sBGU;   // "BGU"
    int m_nLIR = 0;       // "LIR"
    int m_nKingType = 0;  // 5 for a king
    int m_nKing = 0;      // 9999 for a king
    int m_nOwnExtra = 0;  // own record only
    int m_nState = 0;     // "INFO" piece 9
    int m_nVP = 0;        // "INFO" piece 10
    int m_nInfo11 = 0;
    int m_nInfo12 = 0;
    int m_nInfo13 = 0;
    int m_nInfo5 = 0;
    int m_nInfo7 = 0;
    bool m_bInfo15 = false;  // "INFO" piece 15 not 0, when present
};
