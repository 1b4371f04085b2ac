#pragma once
// One chat line with its font: filled by the chat handlers from a "<Log>" record, and by
// the screens when they send a chat line, a loudspeaker or an offline message. A plain
// record copied by value; texts are UTF-8.

#include <cstdint>
#include <string>

struct _TChatFontInfo {
    int nReserved1 = 0;
    int nReserved2 = 0;        // 0 from the handlers; set to 10 by a sender
    std::string sToName;       // "To": receiver's nickname
    std::string sFromName;     // "Fr": sender's nickname
    std::string sFa;           // "Fa"
    bool bBold = false;        // "B" equal to "1"
    bool bItalic = false;      // "I"
    bool bUnderline = false;   // "U"
    uint32_t nColor = 0;       // "FC": text colour
    std::string sBE;           // "BE"
    uint32_t nFromUserID = 0;  // "CF": sender's user number
    uint32_t nToUserID = 0;    // "CT": receiver's user number
    std::string sFontName;     // "Ft": font face
    uint32_t nFontSize = 0;    // "Fs"
    int nSpare1 = 0;
    int nSendType = 0;    // kind of line to send: -1 chat, 4 small, 5 big loudspeaker
    std::string sSendTp;  // decimal text; "Tp" is sent from it
    std::string sSpare2;
    std::string sSpare3;
    std::string sCharContent;  // "Tx": the text of the line
    int nSendRp = 0;           // the value sent as "Rp"
    std::string sTp;           // "Tp" as received
    std::string sRr;           // "Rr"
    uint8_t nMsgType = 0;      // kind byte of the chat message that carried the line
    int nSpare3 = 0;
    int nRp = 0;  // "Rp" as received, as a number
};
