#pragma once
// Plain records of the room client: the debate topic, media server list entries, and the
// records handed to the room screen with some codes. The receiver of a code frees its record
// with delete.

#include <cstddef>
#include <cstdint>

// One entry of a media server list.
struct TAVServer {
    char szIP[20];  // dotted address, NUL-padded; at most 19 characters are kept
    int nPort;
    int nValid;  // 1 once filled
};

// The debate topic of a room. Texts are UTF-8, zero-filled, cut to their field.
struct _TBriskoInfo {
    int nTopicID;
    int nIndex;
    int nUserIdx;
    char szName[30];
    char szTitle[50];
    char szDate[12];
    char szTime1[20];
    char szTime2[20];
    char szServerTime[20];
    char szTitleBlues[50];
    char szTitleReds[22];
    int nVoteBlue;
    int nVoteRed;
    int nMyVote;
    int nGZVote;
    int nIsVote;
    int nVoteTime;
};

// Room notice (code 1150).
struct _TAVTempPost {
    uint8_t nKind;
    int nValue;
    char szcon[1000];  // UTF-8, NUL-terminated, at most 999 bytes
};

// Lucky-gift winnings (code 1139): the payload bytes as they arrive.
struct _TAVOddsRes {
    int32_t nValues1[11];  // [3] gift index, [4] sender, [7]..[10] times won 10/50/100/500
    char szText[20];
    int32_t nValues2[10];
};
static_assert(sizeof(_TAVOddsRes) == 104);

// Private microphone (code 1233).
struct _TPrivateMicInfo {
    int nType;
    int nUserID;
    int nPos;
    int nPrivateType;
    char szReserved[28];
};

// Answer to a user search (code 1234).
struct _TSearchUserInfo {
    int nRet;
    int nIdx;
    int nValue;
    char sNickName[50];  // UTF-8, zero-padded; a 50-byte name has no terminator
    int nValue2;
    int nValue3;
};

// Debate records of integers: the vote result and level (four values), the post counts (nine).
struct _TTalkValues4 {
    int nValues[4];
};
struct _TTalkValues9 {
    int nValues[9];
};

// Fire item (firework or god of wealth): the 336 bytes after the header of request 0x19813,
// filled by the room screen.
struct _TFireItem {
    uint8_t nKind;
    char szText1[50];
    uint8_t nPad;
    int32_t nFlag;          // 52
    int32_t nItemIndex;     // 56: 502 or 510
    int32_t nFromUserID;    // 60
    int32_t nRoomID;        // 64
    int32_t nSpare1;        // 68
    int32_t nValue;         // 72: gift value in coins
    int32_t nSenderClass;   // 76
    int32_t nCount;         // 80
    int32_t nCount2;        // 84
    int32_t nSpare2;        // 88
    char szFromName[50];    // 92
    char szRoomName[50];    // 142
    char szTime[12];        // 192
    char szText2[52];       // 204
    int32_t nSpare3;        // 256
    int32_t nSpare4;        // 260
    int32_t nSpare5;        // 264
    int32_t nSpare6;        // 268
    uint8_t nReserved[60];  // 272
    int32_t nLastFlag;      // 332
};
static_assert(sizeof(_TFireItem) == 336);
static_assert(offsetof(_TFireItem, nFlag) == 52 && offsetof(_TFireItem, szFromName) == 92 &&
              offsetof(_TFireItem, szText2) == 204 && offsetof(_TFireItem, nSpare3) == 256 &&
              offsetof(_TFireItem, nLastFlag) == 332);
