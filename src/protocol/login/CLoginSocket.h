#pragma once
// Client of the login server. One exchange per connection: one login request with the
// account, the password and a Base64 XML device record; the server answers with a result
// byte and, when it accepts, an XML account record that fills _TLoginResult. Reports 1034
// (accepted, user number) or 1035 (refused, result code); the client then ends the
// connection itself, so 1133 follows either.

#include "protocol/base/CChatSocketBase.h"

#include <cstdint>
#include <mutex>
#include <string>

// The login result. Texts are 8-bit and zero-padded; a text that fills its array has no
// terminating zero, so readers bound each text by its array size.
struct _TLoginResult {
    int32_t nLevel;
    char szCurIP[20];
    char szLastIP[20];
    char szLoginTime[56];
    char szPubUser[20];
    int32_t nPubIdx;
    int32_t nPubCash;
    int32_t nPlatIdx;
    char szRegTime[56];
    char szNickName[32];  // UTF-8
    char szRefName[32];   // UTF-8
    char szRefHeadURL[128];
    int32_t nRefRoomID;      // 0 or less: no referral room
    char szRefRoomName[32];  // UTF-8
    char szRefRoomDXIP[20];  // dotted IPv4, first carrier network
    char szRefRoomWTIP[20];  // the same, second carrier network
    int32_t nRefRoomPort;
};

constexpr int WM_LOGIN_SUCCESS = 1034;  // (user number, 0, null)
constexpr int WM_LOGIN_FAILED = 1035;   // (result 1, 3 or 5, 0, null)

constexpr uint32_t LOGIN_CMD_REQUEST = 8;
constexpr uint32_t LOGIN_CMD_ACCOUNT = 2;
constexpr uint32_t LOGIN_CMD_RESULT = 0x80000001;
constexpr uint32_t LOGIN_RESULT_LENGTH = 157;

class CLoginSocket : public CChatSocketBase {
public:
    CLoginSocket();
    ~CLoginSocket() override;

    int SocketWork(CBuffer* pBuffer) override;

    // Keeps copies of the values the next Login sends (null counts as empty). The client
    // type is kept but not sent: the request always says 1.
    void SetLoginInfo(const char* szServerType, const char* szUser, const char* szPassword, int nClientType,
                      const char* szHDSerial, const char* szReferrerID);
    // Sends the login request; nothing unless the user and the password are 1 to 20 bytes.
    void Login();
    // Copies the whole result record.
    void GetLoginResult(_TLoginResult* pResult);

    static constexpr size_t kDeviceRecordMax = 511;

private:
    int OnLoginResult(const unsigned char* pData, uint32_t nLength);
    int OnAccount(const unsigned char* pData, uint32_t nLength);
    // Shuts the connection down so that the receive thread sees it end and reports 1133.
    void EndConnection();

    std::mutex m_infoLock;  // the login values below
    std::string m_sServerType;
    std::string m_sUser;
    std::string m_sPassword;
    std::string m_sHDSerial;
    std::string m_sReferrerID;
    int m_nClientType = 0;
    std::string m_sUserNumber;       // receive thread only
    bool m_bResultReceived = false;  // receive thread only
    std::mutex m_resultLock;
    _TLoginResult* m_pLoginResult;  // guarded by m_resultLock
};
