#pragma once
// One chat line with its font: filled by the room client from a "<Log>" chat payload, and by
// the room screen or the offline-message manager when they send a line, a loudspeaker or an
// offline message. A plain value record; copies copy every field.

#include <cstdint>
#include <string>

struct _TChatFontInfo {
    int nReserved1 = 0;
    int nReserved2 = 0;            // the room screen sets 10 when it sends
    std::string sToName;           // "To": receiver's nickname
    std::string sFromName;         // "Fr": sender's nickname
    std::string sFa;               // "Fa"
    bool bBold = false;            // "B"
    bool bItalic = false;          // "I"
    bool bUnderline = false;       // "U"
    uint32_t nColor = 0;           // "FC": text colour
    std::string sBE;               // "BE"
    uint32_t nFromUserID = 0;      // "CF": sender's user number
    uint32_t nToUserID = 0;        // "CT": receiver's user number
    std::string sFontName;         // "Ft": font face
    uint32_t nFontSize = 0;        // "Fs": font size
    int nSpare1 = 0;
    int nSendType = 0;             // to send: -1 chat, 4 small loudspeaker, 5 big loudspeaker
    std::string sSendTp;           // decimal text; sent as "Tp"
    std::string sSpare2;
    std::string sSpare3;
    std::string sCharContent;      // "Tx": the text of the line (or a whole notice)
    int nSendRp = 0;               // sent as "Rp"
    std::string sTp;               // "Tp" as received
    std::string sRr;               // "Rr"
    uint8_t nMsgType = 0;          // kind byte of the chat message that carried the line
    int nSpare3 = 0;
    int nRp = 0;                   // "Rp" as received
};
