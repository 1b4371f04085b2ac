#pragma once
// Client of one room server: owns the room's records, dispatches every arriving command on
// its receive thread under the process-wide dispatch lock, reports to the room screen through
// the message callback (code, two integers, a heap record the receiver owns), and writes the
// room's requests. The room screen drives it through the RoomSocket_ functions.

#include "platform/foundation/Value.h"
#include "protocol/base/CChatSocketBase.h"
#include "protocol/room/CGiftItem.h"
#include "protocol/room/CRoomInfo.h"
#include "protocol/room/CUserInfo.h"
#include "protocol/room/RoomCommands.h"
#include "protocol/room/RoomMessages.h"
#include "protocol/room/RoomRecords.h"
#include "protocol/room/TChatFontInfo.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

class CMutex;
class CMyXml;
struct _xmlNode;

class CRoomSocket : public CChatSocketBase {
public:
    CRoomSocket();
    ~CRoomSocket() override;

    int SocketWork(CBuffer* pBuffer) override;

    // Also remembers whether a callback is set: without one no message is handled.
    void SetCallback(SocketMessageCallback lpSocketMessage);

    void SetbGuestLogin(bool bGuestLogin);
    void SetUserInfo(const std::string& strID, const std::string& strPassword);
    void SetRoomInfo(const std::string& strServerIP, int nPort, int64_t nRoomID, const std::string& strRoomPwd);
    // The room screen's lock, held while the user lists change (the client shares it).
    int SetMutex(std::shared_ptr<CMutex> pMutex);
    void SetHiddenItemList(const std::list<int>& listItems);
    CUserInfo* FindUser(int nUserID);

    // Carrier probe: 1 when the test host resolves to the second reference address, 0 for the
    // first one or no answer, 2 for any other address.
    int GetSPInfo();
    // The probe's test host and its two reference addresses (dotted IPv4 texts).
    static void SetSPProbe(const std::string& strHost, const std::string& strFirstAddress,
                           const std::string& strSecondAddress);

    // Entering.
    void EnterAfterRoomKey();
    void EnterRoom();
    void EnterRoomMd5();
    void ReadAVConfig(const std::string& strXml, int nSetType, int nPort);

    // Room requests.
    void SendMessage(const _TChatFontInfo& tFont, int nPrivate);
    void SendBroadCast(const _TChatFontInfo& tFont, const std::string& strMessage, const std::string& strSenderID,
                       int nPlatform, int nFlag);
    void SendTempPost(const std::string& strNotice, int nFlag);
    void SendColourBar(int nColourBarID, int nToUserID);
    void SendHangupMsg(int nState);
    void SearchUserByUserId(int nUserID, int nPlatform, int nOwnPlatform);
    void ConferItem(int nItemIndex, int nToUserID, int nCount);
    void ConferItemLuxurious(int nItemIndex, int nToUserID);
    void ConferItemLuxuriousWorldProps(int nItemIndex, const std::string& strMessage, int nToUserID,
                                       const std::string& strToName, int nToPlatform, int nOwnPlatform);
    void SendFireItem(std::unique_ptr<_TFireItem> pItem);
    void SendFireItemEx(int nItemIndex, int nValue, const char szText1[50], const char* szText2);

    // Debate requests.
    void SendTalkMessage(const CVoiceInfo& tVoice);
    void LoadMoreTalkMessage(int nTopicID, int nStart, int nEnd);
    void DoTalkVote(int nTopicID, int nUserID, int nSide);
    void DoTalkVoteFinal(int nTopicID, int nSide);
    void DoTalkFans(int nUserID);
    void DoGetTalkFansInfo(int nUserID);
    void DoTalkCoinBag(int nCount, int nBagIndex);
    void DoGetBagInfo();
    void DoUpdateTalkLevel(int nUserID);
    void DoGetGangzhuFans(int nUserID);

    // Stops handling: no report reaches the callback and the receive thread has ended when this
    // returns; later arrivals are ignored. Not on the receive thread.
    void Stop();

    // The room's records, for the life of the client (the getters of RoomSocket.h hand out
    // raw pointers to them).
    std::unique_ptr<CRoomInfo> m_pRoomInfo;
    std::unique_ptr<CUserInfo> m_pMyUserInfo;
    bool m_bGuestLogin = true;
    std::atomic<bool> m_bStop{false};
    bool m_bVPAllowed = false;
    int m_nBulletinID = 0;
    std::string m_sBulletin;
    std::string m_sRoomKey;
    std::string m_sEnterPassword;

private:
    using Msg = const unsigned char*;

    int Dispatch(uint32_t dwCommandID, Msg p, uint32_t n);

    // Reporting: the record goes to the receiver, or is freed when nobody takes it.
    template <typename T>
    void Post(int nCode, int nArg0, int nArg1, std::unique_ptr<T> pRecord) {
        T* raw = pRecord.release();
        if (!Report(nCode, nArg0, nArg1, raw)) delete raw;
    }
    void Post(int nCode, int nArg0, int nArg1) { Report(nCode, nArg0, nArg1, nullptr); }
    void PostText(int nCode, int nArg0, int nArg1, const std::string& strText);

    int MyUserID() const;
    void RemoveUserLocked(CUserInfo* pUser);
    void SendRequest(CBuffer& buffer, bool bNumbered);

    // Entering and media setup.
    int DoGetRoomKey(Msg p, uint32_t n);
    int EnterServerResponse(Msg p, uint32_t n);
    int DoAVServerAddress(Msg p, uint32_t n);
    int DoOwnValues(Msg p, uint32_t n);
    int DoAVHead(Msg p, uint32_t n);
    int DoHeartBeat(Msg p, uint32_t n);
    int DoAVConfig(Msg p, uint32_t n);

    // Room information, users and microphones.
    int ShowRoomInfo(Msg p, uint32_t n);
    int InitRoomUserCompass(Msg p, uint32_t n);
    int InitRoomUser(const char* szXml);
    int ReadUsers(CMyXml& xml, const char* szPath, bool bEnterCode);
    // The user list's record of this user becomes the own record; what only the own record knows
    // (password, score, cash, extras) stays.
    void TakeOwnRecord(const CUserInfo& listed);
    int DoUserEnter(Msg p, uint32_t n);
    int DoUserLeave(Msg p, uint32_t n);
    int DoMacAdd(Msg p, uint32_t n);
    int DoMacRemove(Msg p, uint32_t n);
    int DoAuchorChange(Msg p, uint32_t n);
    int DoAuchorLeave(Msg p, uint32_t n);
    int DoSetAdmin(Msg p, uint32_t n, int nLevel);
    int DoCancelAdmin(Msg p, uint32_t n);

    // Chat, gifts, coins, loudspeakers, notices, fireworks.
    int ShowChatContent(Msg p, uint32_t n);
    int DoConferItemMultiNew(Msg p, uint32_t n);
    int DoConferItemMultiLuxurious(Msg p, uint32_t n);
    int DoGiftNotice(Msg p, uint32_t n);
    int DoAddMoney(Msg p, uint32_t n);
    int DoCoinChange(Msg p, uint32_t n);
    int DoSmallBroadcast(Msg p, uint32_t n);
    int DoBigBroadcast(Msg p, uint32_t n);
    int DoTypedNotify(Msg p, uint32_t n);
    int DoRecTempPost(Msg p, uint32_t n);
    int DoFireItemResult(Msg p, uint32_t n);
    void ApplyFireItemResult(Msg p, uint32_t n);
    int DoConferFireItem(Msg p, uint32_t n);

    // Kicks and settings.
    int DoKickUser(Msg p, uint32_t n, bool bById);
    int DoKickUserEx(Msg p, uint32_t n);
    bool MayShowKickNotice(const CUserInfo* pAdmin) const;
    int DoSetBlockSysInfo(Msg p, uint32_t n);
    int DoSetVisitorPrivate(Msg p, uint32_t n);

    // Other arrivals.
    int DoChangeAudioStates(Msg p, uint32_t n);
    int DoPrivateMic(Msg p, uint32_t n);
    int DoSearchUserResult(Msg p, uint32_t n);

    // Debate arrivals.
    int DoTalkVoice(Msg p, uint32_t n);
    int ShowBriskoRoomInfo(Msg p, uint32_t n);
    int DoTalkMessageList(Msg p, uint32_t n);
    int OnTalkBagInfo(Msg p, uint32_t n);
    int DoDebateReply(uint32_t dwCommandID, Msg p, uint32_t n);
    void PostTalkValues(int code, const _TTalkValues4& values);
    void DoTalkFans(int code, Msg p);
    void DoTalkCoinBag(int code, Msg p);
    void DoTalkPostCounts(Msg p, uint32_t n);
    void TopicUpdate(CMyXml& xml);

    std::atomic<bool> m_bHasCallback{false};
    std::shared_ptr<CMutex> m_pMutex;
    std::list<int> m_listHiddenItem;
};

// Takes over the record that came with report `nMessage` (RoomMessages.h) and frees it when
// the last holder lets go: records are shared objects of their own type (Value::object:
// `_TChatFontInfo`, `CGiftItem`, `_TAVTempPost`, `_TAVOddsRes`, `_TPrivateMicInfo`,
// `_TSearchUserInfo`, `_TBriskoInfo`, `CVoiceInfo`, `std::list<CVoiceInfoPtr>`,
// `_TTalkValues9`, `_TTalkValues4`), texts are string values. Null for a null pointer; for a
// code that carries no record of this client, a log line, a null value and the pointer left
// alone (freeing it by a guessed type would be worse than keeping it).
platform::Value TakeRoomRecord(int nMessage, void* pObject);
