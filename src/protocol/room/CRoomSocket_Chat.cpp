// Chat lines, gifts, coins, loudspeakers, room notices and fireworks.

#include "base/CAutoLock.h"
#include "base/CMutex.h"
#include "platform/foundation/Log.h"
#include "protocol/base/CMyXml.h"
#include "protocol/base/StringUtil.h"
#include "protocol/room/CRoomSocket.h"
#include "protocol/room/RoomSocketUtil.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace roomsocket;

namespace {

// The chat line's <Log> element: who to whom, the text and its font.
void readChatLog(CMyXml& xml, _TChatFontInfo& f) {
    // Without a Log element the record stays as it was built, and ShowChatContent still goes on to
    // route it.
    if (!xml.SelectNodes("//Log")) return;
    xml.NextNode(1);
    const xmlNode* log = xml.NextNode(0);
    // Only the exact text "1" turns a style on; other text leaves it off.
    f.bBold = ChildText(log, "B") == "1";
    f.bItalic = ChildText(log, "I") == "1";
    f.bUnderline = ChildText(log, "U") == "1";
    f.nColor = static_cast<uint32_t>(ToInt(ChildText(log, "FC")));
    // The names are base64 of GBK inside the XML, so they need their own decoding although the
    // document itself is already UTF-8.
    f.sFromName = DecodeGbkBase64(ChildText(log, "Fr"));
    f.sToName = DecodeGbkBase64(ChildText(log, "To"));
    platform::log(f.sFromName);
    platform::log(f.sToName);
    f.sBE = ChildText(log, "BE");
    f.nFromUserID = static_cast<uint32_t>(ToInt(ChildText(log, "CF")));
    f.nToUserID = static_cast<uint32_t>(ToInt(ChildText(log, "CT")));
    f.sFontName = ChildText(log, "Ft");
    f.nFontSize = static_cast<uint32_t>(ToInt(ChildText(log, "Fs")));
    // The text is passed on exactly as the element holds it, without the decoding that the names
    // get.
    f.sCharContent = ChildText(log, "Tx");
    platform::log("---------------anchor------newmsg----------tFont->sCharContent:" + f.sCharContent);
    f.sFa = ChildText(log, "Fa");
    f.sTp = ChildText(log, "Tp");
    f.sRr = ChildText(log, "Rr");
    f.nRp = ToInt(ChildText(log, "Rp"));
}

}  // namespace

// Reads the kind at byte 16, the target ID at 17, a flag at 37, the XML length at 40 and the XML
// from 44, then picks the report by kind and target. A malformed size gives -1, while XML that
// does not load gives 0.
int CRoomSocket::ShowChatContent(Msg p, uint32_t n) {
    platform::log("ShowChatContent");
    if (n > 4096 || n < 44) return -1;
    const uint32_t length = static_cast<uint32_t>(ReadI32(p, 40));
    // The XML must fill the rest of the message exactly: a message of 300 bytes needs a length of
    // 256. The lower bound tested above keeps n - 44 from wrapping.
    if (length != n - 44) return -1;
    const std::string xmlText = GbkToUtf8(std::string_view(reinterpret_cast<const char*>(p + 44), length));
    CMyXml xml;
    if (!xml.LoadXml(xmlText.c_str())) {
        platform::log("LoadXml Failed");
        return 0;
    }
    auto pFont = std::make_unique<_TChatFontInfo>();
    _TChatFontInfo& f = *pFont;
    readChatLog(xml, f);
    const uint8_t kind = p[16];
    f.nMsgType = kind;
    const int me = MyUserID();
    if (f.nFromUserID == static_cast<uint32_t>(me)) return 0;  // the user's own line
    const std::string target = FixedText(p, n, 17, 20);
    const std::string flag = FixedText(p, n, 37, 3);
    // The order of the tests matters. Kind 1 is settled by its flag alone; after that a line aimed
    // at this user is private whatever its kind, so kind 5 opens a private chat for its target and
    // gives notice 11 to others. The notices carry no record, and the unposted one is freed on
    // return.
    if (kind == 1) {
        if (flag == "1")
            Post(ROOM_MSG_CHAT_NOTICE, 1, 0);
        else
            Post(ROOM_MSG_PRIVATE_CHAT, 1, 0, std::move(pFont));
    } else if (ToInt(target) == me) {
        Post(ROOM_MSG_PRIVATE_CHAT, 1, 0, std::move(pFont));
    } else if (kind == 5) {
        Post(ROOM_MSG_CHAT_NOTICE, 11, 0);
    } else if (kind == 4) {
        Post(ROOM_MSG_CHAT_NOTICE, 10, 0);
    } else if (kind == 6) {
        Post(ROOM_MSG_CHAT_NOTICE, 12, 0);
    } else {
        Post(ROOM_MSG_PUBLIC_CHAT, 1, 0, std::move(pFont));
    }
    return 0;
}

// Handles the result of a gift in a message of exactly 92 bytes. Result 1 updates the own record
// when this user is the sender or the recipient, -1 stores the cash and tells of too few coins,
// and -2 to -4 only post a text. Someone sending to himself takes the sender's branch.
int CRoomSocket::DoConferItemMultiNew(Msg p, uint32_t n) {
    platform::log("DoConferItemMultiNew");
    if (n != 92) return -1;
    const int index = ReadI32(p, 20), result = ReadI32(p, 32), from = ReadI32(p, 36), to = ReadI32(p, 40);
    const int cash = ReadI32(p, 48), score = ReadI32(p, 52);
    const int me = MyUserID();
    switch (result) {
        case 1:
            if (from == me) {
                {
                    // The inner block ends before the report, so this method does not hold the
                    // record lock while the receiver is called.
                    CAutoLock lock(&RoomRecordLock());
                    m_pMyUserInfo->m_nUserCash = cash;
                }
                Post(ROOM_MSG_OWN_VALUES_CHANGED, 0, 10);
            } else if (to == me) {
                {
                    CAutoLock lock(&RoomRecordLock());
                    // For items 10000 to 20000, both ends included, the recipient's cash is
                    // replaced; for other items it is the score. Item 9999 sets the score, 10000
                    // and 20000 set the cash, and 20001 sets the score again.
                    if (index < 10000 || index > 20000)
                        m_pMyUserInfo->m_nScore = score;
                    else
                        m_pMyUserInfo->m_nUserCash = cash;
                }
                Post(ROOM_MSG_OWN_VALUES_CHANGED, 0, 0);
            }
            break;
        case -1: {
            CAutoLock lock(&RoomRecordLock());
            m_pMyUserInfo->m_nUserCash = cash;
        }
            Post(ROOM_MSG_OWN_VALUES_CHANGED, 0, 0);
            PostText(WM_NOTIFY_SYSINFO, 0, 0, "您的币不足，请充值!");
            break;
        case -2: PostText(WM_NOTIFY_SYSINFO, 0, 0, "赠送道具失败!"); break;
        case -3: PostText(WM_NOTIFY_SYSINFO, 0, 0, "赠送失败，你的赠与对象离开了聊天室!"); break;
        case -4: PostText(WM_NOTIFY_SYSINFO, 0, 0, "不能赠送道具给游客!"); break;
        default: break;
    }
    return 0;
}

// Builds a gift record from a message of exactly 364 bytes and posts it on result 1. Unlike
// DoConferItemMultiNew it stores no cash or score; it only reports that the own values changed.
int CRoomSocket::DoConferItemMultiLuxurious(Msg p, uint32_t n) {
    platform::log("DoConferItemMultiLuxurious");
    if (n != 364) return -1;
    const int me = MyUserID();
    auto pGift = std::make_unique<CGiftItem>();
    CGiftItem& g = *pGift;
    g.nItemIndex = ReadI32(p, 16);
    g.nItemNum = ReadI32(p, 20);
    const int result = ReadI32(p, 24);
    const int second = ReadI32(p, 296);
    // A second ID at 296 takes precedence when it is this user's. With own ID 700, 900 at offset
    // 28 and 700 at 296, the sender becomes 700 and the gift counts as the user's own.
    g.nFromUserID = second == me ? second : ReadI32(p, 28);
    g.nToUserID = ReadI32(p, 32);
    g.nSendNum = ReadI32(p, 52);
    g.nSerialNum = ReadI32(p, 56);
    g.sFromUserName = DecodeGbkBase64(FixedText(p, n, 60, 50));
    g.sToUserName = DecodeGbkBase64(FixedText(p, n, 110, 50));
    g.sSendTime = FixedText(p, n, 160, 12);
    // The advice is plain GBK, while the two names above are GBK inside base64, so the decoders
    // are not interchangeable.
    g.sAdvice = GbkToUtf8(FixedText(p, n, 172, 100));
    g.nToPlatformID = ReadI32(p, 276);
    g.nFromPlatformID = ReadI32(p, 288);
    platform::logf(
        " nFromUserID = {}\n nItemIndex = {}\n nItemNum = {}\n sFromUserName = {}\n sToUserName = {}"
        "\n nToUserID = {}\n nSendNum = {}\n sSendTime = {}\n nSerialNum = {}\n sAdvice = {}",
        g.nFromUserID, g.nItemIndex, g.nItemNum, g.sFromUserName, g.sToUserName, g.nToUserID, g.nSendNum, g.sSendTime,
        g.nSerialNum, g.sAdvice);
    const bool fromMe = g.nFromUserID == me;
    switch (result) {
        case 1:
            // Two separate tests, so a gift to oneself reports twice. The record is posted last
            // because Post gives it away, and g must not be read after that.
            if (fromMe) Post(ROOM_MSG_OWN_VALUES_CHANGED, 0, 10);
            if (g.nToUserID == me) Post(ROOM_MSG_OWN_VALUES_CHANGED, 0, 0);
            Post(WM_ADD_ITEMMESSAGE_LUXURIOUS, 1, 0, std::move(pGift));
            break;
        case -1:
            if (fromMe) Post(ROOM_MSG_OWN_VALUES_CHANGED, 0, 0);
            PostText(WM_NOTIFY_SYSINFO, 0, 0, fromMe ? "您的币不足,请充值!" : "");
            break;
        case -2: PostText(WM_NOTIFY_SYSINFO, 0, 0, "赠送道具失败!"); break;
        case -3: PostText(WM_NOTIFY_SYSINFO, 0, 0, "赠送失败，你的赠与对象离开了聊天室!"); break;
        default: break;
    }
    return 0;
}

// Posts a gift notice unless its item is on the hidden list. Gifts to this user are exempt from
// the list and are posted even for a hidden item; a suppressed record is freed on return.
int CRoomSocket::DoGiftNotice(Msg p, uint32_t n) {
    if (n != 88) return -1;
    auto pGift = std::make_unique<CGiftItem>();
    pGift->nItemIndex = ReadI32(p, 16);
    pGift->nFromUserID = ReadI32(p, 20);
    pGift->nToUserID = ReadI32(p, 48);
    pGift->nSendNum = ReadI32(p, 76);
    pGift->nItemNum = ReadI32(p, 84);
    if (pGift->nToUserID != MyUserID() &&
        std::find(m_listHiddenItem.begin(), m_listHiddenItem.end(), pGift->nItemIndex) != m_listHiddenItem.end())
        return 0;
    Post(ROOM_MSG_GIFT, 1, 0, std::move(pGift));
    return 0;
}

int CRoomSocket::DoAddMoney(Msg p, uint32_t n) {
    platform::log("DoAddMoney");
    if (n != 120) return -1;
    auto pOdds = std::make_unique<_TAVOddsRes>();
    // The record is copied byte for byte from behind the 16-byte head, so its layout must match
    // the message and its size may not exceed the 104 bytes that follow.
    std::memcpy(pOdds.get(), p + 16, sizeof(_TAVOddsRes));
    Post(ROOM_MSG_LUCKY_WIN, 0, 0, std::move(pOdds));
    return 0;
}

// The type selects what is replaced: 1 and 5 the cash, 2 and 6 the score, 4 and 7 both. Other
// types, 3 among them, change nothing, yet the report is still sent.
int CRoomSocket::DoCoinChange(Msg p, uint32_t n) {
    if (n != 128) return -1;
    const int64_t type = ReadI64(p, 16);
    const int64_t cash = ReadI64(p, 24);
    const int score = ReadI32(p, 32);
    platform::logf("pCh->n64Casg = {}", cash);
    // The message carries 64-bit cash but the own record holds an int, so only the low 32 bits are
    // kept: 4294967301 becomes 5.
    const int low = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(cash)));
    {
        CAutoLock lock(&RoomRecordLock());
        switch (type) {
            case 1:
            case 5: m_pMyUserInfo->m_nUserCash = low; break;
            case 2:
            case 6: m_pMyUserInfo->m_nScore = score; break;
            case 4:
            case 7:
                m_pMyUserInfo->m_nUserCash = low;
                m_pMyUserInfo->m_nScore = score;
                break;
            default: break;
        }
    }
    Post(ROOM_MSG_OWN_VALUES_CHANGED, 0, 0);
    return 0;
}

// Kind 1 carries a loudspeaker line as XML, kind 2 new cash for this user, and kinds 4 and 5
// refusals that are shown only to the sender. The text length must match the rest of the message
// exactly.
int CRoomSocket::DoSmallBroadcast(Msg p, uint32_t n) {
    if (n < 44) return -1;
    const uint32_t length = static_cast<uint32_t>(ReadI32(p, 40));
    if (length != n - 44) return -1;
    const uint8_t kind = p[16];
    const bool fromMe = ToInt(FixedText(p, n, 17, 20)) == MyUserID();
    if (kind == 1) {
        // The sender's own line is dropped before any XML is parsed, as ShowChatContent drops the
        // user's own chat.
        if (fromMe) return 0;
        const std::string xmlText = GbkToUtf8(std::string_view(reinterpret_cast<const char*>(p + 44), length));
        CMyXml xml;
        if (!xml.LoadXml(xmlText.c_str())) {
            platform::log("LoadXml Failed");
            return 0;
        }
        if (!xml.SelectNodes("//Log")) return 0;
        xml.NextNode(1);
        const xmlNode* log = xml.NextNode(0);
        auto pFont = std::make_unique<_TChatFontInfo>();
        pFont->sFromName = DecodeGbkBase64(ChildText(log, "Fr"));
        pFont->sCharContent = ChildText(log, "Tx");
        // Three senders share this report code and are told apart by the first argument: 3 here, 7
        // in DoBigBroadcast and 11 for the firework notice.
        Post(ROOM_MSG_BROADCAST, 3, 0, std::move(pFont));
    } else if (kind == 2) {
        {
            CAutoLock lock(&RoomRecordLock());
            m_pMyUserInfo->m_nUserCash = ReadI32(p, 37);
        }
        Post(ROOM_MSG_OWN_VALUES_CHANGED, 0, 0);
    } else if (fromMe && kind == 4) {
        PostText(WM_NOTIFY_SYSINFO, 0, 0, "您的小喇叭被禁言,请联系客服!");
    } else if (fromMe && kind == 5) {
        PostText(WM_NOTIFY_SYSINFO, 0, 0, "小喇叭被官方临时关闭!");
    }
    return 0;
}

// Works like DoSmallBroadcast, with three differences: the length goes through Fits instead of an
// equality test, the text is plain and not XML, and the sender gets the line too. Kinds 3 to 5 are
// refusals for the sender alone.
int CRoomSocket::DoBigBroadcast(Msg p, uint32_t n) {
    if (n < 44) return -1;
    const uint32_t length = static_cast<uint32_t>(ReadI32(p, 40));
    if (!Fits(n, 44, length)) return -1;
    const uint8_t kind = p[16];
    const bool fromMe = ToInt(FixedText(p, n, 17, 20)) == MyUserID();
    if (kind == 1) {
        auto pFont = std::make_unique<_TChatFontInfo>();
        // The server's notice is GBK like every other text; the screen gets UTF-8.
        pFont->sCharContent = GbkToUtf8(std::string_view(reinterpret_cast<const char*>(p + 44), length));
        Post(ROOM_MSG_BROADCAST, 7, 0, std::move(pFont));
    } else if (kind == 2) {
        {
            CAutoLock lock(&RoomRecordLock());
            m_pMyUserInfo->m_nUserCash = ReadI32(p, 37);
        }
        Post(ROOM_MSG_OWN_VALUES_CHANGED, 0, 0);
    } else if (fromMe && kind == 3) {
        PostText(WM_NOTIFY_SYSINFO, 0, 0, "您的币不足,大喇叭发送失败,请充值!");
    } else if (fromMe && kind == 4) {
        PostText(WM_NOTIFY_SYSINFO, 0, 0, "您的大喇叭被禁言,请联系客服!");
    } else if (fromMe && kind == 5) {
        PostText(WM_NOTIFY_SYSINFO, 0, 0, "大喇叭被官方临时关闭!");
    }
    return 0;
}

int CRoomSocket::DoTypedNotify(Msg p, uint32_t n) {
    if (n != 1536) return -1;
    // Only type 13 is reported, with the value from the last four bytes of the 1536. Other types
    // are accepted and ignored.
    if (ReadI32(p, 1528) == 13) Post(ROOM_MSG_TYPED_NOTICE, ReadI32(p, 1532), 0);
    return 0;
}

// Takes a room notice from a 1000-byte XML field at offset 24, which together fill the required
// 1024 bytes. An XML that does not load, a missing TempLog element or an empty Tx ends with 0 and
// no report.
int CRoomSocket::DoRecTempPost(Msg p, uint32_t n) {
    platform::log("DoRecTempPost");
    if (n != 1024) return -1;
    const std::string text = FixedText(p, n, 24, 1000);
    platform::log("sTmp = " + text);
    CMyXml xml;
    if (!xml.LoadXml(text.c_str())) {
        platform::log("LoadXml Failed");
        return 0;
    }
    if (!xml.SelectNodes("/TempLog")) return 0;
    xml.NextNode(1);
    const std::string tx = ChildText(xml.NextNode(0), "Tx");
    platform::log("tempcom = " + tx);
    if (tx.empty()) return 0;
    // The limit of 999 bounds the copy below. Since the record is zeroed first, a szcon of at
    // least 1000 bytes keeps its terminating zero even for the longest notice.
    const std::string notice = CutUtf8(DecodeGbkBase64(tx), 999);
    auto pPost = std::make_unique<_TAVTempPost>();
    std::memset(pPost.get(), 0, sizeof(_TAVTempPost));
    pPost->nKind = p[16];
    pPost->nValue = ReadI32(p, 20);
    std::memcpy(pPost->szcon, notice.data(), notice.size());
    platform::log("tempPost->szcon = " + notice);
    Post(ROOM_MSG_NOTICE, 0, 0, std::move(pPost));
    platform::log("sValue = " + notice);
    return 0;
}

// On result 1 the own cash is updated before the report, so a receiver that reads it on the report
// finds the new value. The report is sent even when ApplyFireItemResult decides to change nothing.
int CRoomSocket::DoFireItemResult(Msg p, uint32_t n) {
    if (n != 352) return -1;
    const int result = ReadI32(p, 68);
    if (result == 1) {
        ApplyFireItemResult(p, n);
        Post(ROOM_MSG_OWN_VALUES_CHANGED, 0, 10);
    } else {
        PostText(WM_NOTIFY_SYSINFO, 0, 0, result == -1 ? "" : "发送烟花财神失败!");
    }
    return 0;
}

// Applies a firework result to the own cash. The amount means a new balance when this user sent
// the item, but a share to add when someone else sent item 500 to 505. With cash 1000 and amount
// 30, the sender ends at 30 and another user at 1030.
void CRoomSocket::ApplyFireItemResult(Msg p, uint32_t /*n*/) {
    // A head with sequence 10 leaves the cash untouched.
    if (ReadMsgHead(p).dwSequence == 10) return;
    const int64_t room = ReadI32(p, 80);
    const int index = ReadI32(p, 72), from = ReadI32(p, 76), amount = ReadI32(p, 84);
    // Fetched ahead of the lock below, because MyUserID takes the record lock itself.
    const int me = MyUserID();
    CAutoLock lock(&RoomRecordLock());
    // A result for a room other than the entered one must not touch the cash. The 32-bit room
    // number was widened above to compare with the 64-bit ID.
    if (room != m_pRoomInfo->m_nRoomID) return;
    int& cash = m_pMyUserInfo->m_nUserCash;
    // Adding as unsigned makes an overflowing sum wrap around, where a signed addition would be
    // undefined.
    const auto add = [&] { cash = static_cast<int>(static_cast<uint32_t>(cash) + static_cast<uint32_t>(amount)); };
    if (from == me) {
        cash = amount;
    } else if (index >= 500 && index <= 505) {
        add();
    } else if (index == 510) {
        // Item 510 pays only managers of level 50 and above; at level 40 the cash stays as it is.
        if (m_pMyUserInfo->m_nManagerLevel >= 50) add();
    } else {
        cash = amount;
    }
}

// Turns a firework message of exactly 344 bytes into an HTML notice for the room screen. It
// changes no record: the cash is handled by ApplyFireItemResult, and the dividend worked out here
// goes only to the log.
int CRoomSocket::DoConferFireItem(Msg p, uint32_t n) {
    platform::log("DoConferFireItem");
    if (n != 344) return -1;
    int index = ReadI32(p, 16);
    // Items 500 to 505 share one picture and one wording, so they are folded into 550 before the
    // texts are chosen.
    if (index >= 500 && index <= 505) index = 550;
    const int from = ReadI32(p, 36), room = ReadI32(p, 144), count = ReadI32(p, 332), amount = ReadI32(p, 336);
    // The notice is HTML: the names, which users choose, go in as text.
    std::string fromName = HtmlEscape(DecodeGbkBase64(FixedText(p, n, 44, 50)));
    const std::string roomName = HtmlEscape(DecodeGbkBase64(FixedText(p, n, 148, 50)));
    // A 1 at offset 260 replaces the sender's name in the notice with a fixed one. It is assigned
    // after the decoding, so it overrides the name from the message.
    if (ReadI32(p, 260) == 1) fromName = "神秘人";
    std::string picture, sentence, tail;
    const std::string roomText = IntToString(room);
    // Items other than 550 and 510 leave picture, sentence and tail empty, and the notice is still
    // built from the names and numbers.
    if (index == 550) {
        picture = "<IMG SRC='550.bmp' HEIGHT='22' />";
        sentence = "房间所有人绽放了一束烟花!";
        tail = "(" + roomText + ")星光四射!";
    } else if (index == 510) {
        picture = "<IMG SRC='510.bmp' HEIGHT='22' />";
        sentence = "所有管理员迎来一位财神!";
        tail = "(" + roomText + ")财运滚滚!";
    }
    const std::string notice = picture + "<FONT COLOR=\"#a5a5a5\">" + roomName + "(" + roomText + ")：</FONT> <BR>" +
                               fromName + "(" + IntToString(from) + ")<BR>" + "为房间\"" + roomName + "(" + roomText +
                               ")" + "\"" + sentence + "<BR>" + tail;
    // The dividend of the red notice to the user: twice the amount shared by the count (none
    // for the sender, none from the god of wealth below manager level 50, none for a count of 0).
    int level = 0;
    {
        // The level is copied out under the lock, and the lock is released before MyUserID is
        // called below.
        CAutoLock lock(&RoomRecordLock());
        level = m_pMyUserInfo->m_nManagerLevel;
    }
    long long dividend = 0;
    // Multiplying by 2LL first works in 64 bits, so an amount of 2000000000 doubles to 4000000000
    // without overflow. The division drops the remainder: amount 10 shared by 3 gives 6. The count
    // is tested first, which keeps a zero from reaching the division.
    if (count != 0 && from != MyUserID() && (index != 510 || level >= 50)) dividend = 2LL * amount / count;
    platform::logf("firework dividend = {}", dividend);
    auto pFont = std::make_unique<_TChatFontInfo>();
    pFont->sCharContent = notice;
    Post(ROOM_MSG_BROADCAST, 11, 0, std::move(pFont));
    Post(ROOM_MSG_OWN_VALUES_CHANGED, 0, 0);
    return 0;
}
