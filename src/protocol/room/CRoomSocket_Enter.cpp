// Entering a room: room key, enter requests and replies, media server addresses and the
// carrier probe, media configuration, own balance, and the answer to the server's ping.

#include "base/CAutoLock.h"
#include "base/CMutex.h"
#include "platform/foundation/Log.h"
#include "protocol/base/CMyXml.h"
#include "protocol/base/StringUtil.h"
#include "protocol/room/CRoomSocket.h"
#include "protocol/room/RoomSocketUtil.h"

#include <arpa/inet.h>
#include <libxml/tree.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <mutex>

using namespace roomsocket;

namespace {

// The host to look up and the two addresses its answer is compared with. The three belong
// together, so they are read and replaced under the one lock.
struct SPProbe {
    std::mutex lock;
    std::string host = "sp.corvina-live.com";
    std::string first = "202.96.128.86";
    std::string second = "221.5.88.88";
};

// Built on the first call, which C++ makes thread-safe, so it does not depend on the order in
// which static objects start up.
SPProbe& probe() {
    static SPProbe p;
    return p;
}

}  // namespace

void CRoomSocket::SetSPProbe(const std::string& strHost, const std::string& strFirstAddress,
                             const std::string& strSecondAddress) {
    // Replacing the three values under one lock means GetSPInfo cannot see a new host paired with
    // old addresses.
    SPProbe& p = probe();
    std::lock_guard lock(p.lock);
    p.host = strHost;
    p.first = strFirstAddress;
    p.second = strSecondAddress;
}

// Looks the host up and returns 0 if it resolves to the first address, 1 for the second and 2 for
// another one. A failed lookup or an empty host also gives 0. DoAVServerAddress tells just 1 apart
// from the rest.
int CRoomSocket::GetSPInfo() {
    platform::log("GetSPInfo");
    std::string host, first, second;
    {
        SPProbe& p = probe();
        // The values are copied out so that the lock is free again before the lookup, which can
        // block for a while; SetSPProbe does not have to wait for it.
        std::lock_guard lock(p.lock);
        host = p.host;
        first = p.first;
        second = p.second;
    }
    addrinfo hints{};
    // IPv4 alone is asked for, because the result is compared as dotted text and the buffer below
    // has room for that form.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* answer = nullptr;
    if (host.empty() || ::getaddrinfo(host.c_str(), nullptr, &hints, &answer) != 0 || answer == nullptr) {
        platform::log("( hptr = gethostbyname(ptr ) ) == NULL");
        return 0;
    }
    char szAddress[INET_ADDRSTRLEN] = {};
    // Each IPv4 entry overwrites the buffer, so with several answers the last one is compared.
    for (const addrinfo* a = answer; a != nullptr; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addr != nullptr) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
            ::inet_ntop(AF_INET, &in->sin_addr, szAddress, sizeof(szAddress));
        } else {
            platform::log("unknown address type");
        }
    }
    ::freeaddrinfo(answer);
    if (first == szAddress) return 0;
    if (second == szAddress) return 1;
    return 2;
}

int CRoomSocket::DoGetRoomKey(Msg p, uint32_t n) {
    platform::log("DoGetRoomKey");
    if (!Fits(n, 16, 8)) return -1;
    // The key has to be stored before the next call, because EnterRoom puts it into its request.
    m_sRoomKey = FixedText(p, n, 16, 8);
    EnterAfterRoomKey();
    return 0;
}

void CRoomSocket::EnterAfterRoomKey() {
    {
        CAutoLock lock(&RoomRecordLock());
        m_sEnterPassword = m_pMyUserInfo->m_sPassword;
    }
    // The password field is 20 bytes in EnterRoom and 32 in EnterRoomMd5. A 32-character text
    // therefore takes the second path, while one of exactly 20 still takes the first.
    if (m_sEnterPassword.size() > 20)
        EnterRoomMd5();
    else
        EnterRoom();
}

namespace {
struct EnterValues {
    std::string id, password, room, roomPassword;
};

// The values both enter requests carry, read under the record lock; the user id is logged.
EnterValues ReadEnterValues(const CUserInfo& me, const CRoomInfo& room) {
    EnterValues v;
    {
        // The values are copied together under the lock, so the request can be built and sent
        // without holding it.
        CAutoLock lock(&RoomRecordLock());
        v = {me.m_sID, me.m_sPassword, IntToString(static_cast<int32_t>(static_cast<uint32_t>(room.m_nRoomID))),
             room.m_sRoomPwd};
    }
    platform::log(v.id);
    platform::log("(password not shown)");
    return v;
}
}  // namespace

void CRoomSocket::EnterRoom() {
    platform::log("EnterRoom...");
    const EnterValues v = ReadEnterValues(*m_pMyUserInfo, *m_pRoomInfo);
    // The key fills 16 to 47, then five fields of 20 bytes start at 48, 68, 88, 108 and 128 and
    // end at 148. Changing one width moves the fields after it and the total.
    CBuffer buffer(148);
    WriteRequestHead(&buffer, ROOM_CMD_ENTER);
    unsigned char* b = buffer.GetBuffer();
    PutText(b, 48, 20, v.id);
    PutText(b, 68, 20, v.password);
    PutText(b, 88, 20, v.room);
    PutText(b, 108, 20, v.roomPassword);
    PutText(b, 128, 20, "001");
    PutText(b, 16, 32, m_sRoomKey);
    SendRequest(buffer, true);
}

void CRoomSocket::EnterRoomMd5() {
    platform::log("EnterRoomMd5...");
    const EnterValues v = ReadEnterValues(*m_pMyUserInfo, *m_pRoomInfo);
    // This form carries no room key: the fields start at 16, and the password takes 32 bytes
    // instead of 20, so the last field ends at 128.
    CBuffer buffer(128);
    WriteRequestHead(&buffer, ROOM_CMD_ENTER_MD5);
    unsigned char* b = buffer.GetBuffer();
    PutText(b, 16, 20, v.id);
    PutText(b, 36, 32, v.password);
    PutText(b, 68, 20, v.room);
    PutText(b, 88, 20, v.roomPassword);
    PutText(b, 108, 20, "00");
    SendRequest(buffer, true);
}

int CRoomSocket::EnterServerResponse(Msg p, uint32_t n) {
    platform::log("EnterServerResponse");
    // The exact size covers the fixed offsets read below, the furthest being the four bytes at
    // 144.
    if (n != 160) return -1;
    const uint8_t result = p[16];
    switch (result) {
        case 0: {
            platform::log("LoginSuccess.");
            int nBlock = 0;
            {
                CAutoLock lock(&RoomRecordLock());
                m_bVPAllowed = p[37] != 0;
                // Compared with the character '0', not the number: a zero byte also sets the flag
                // to 1.
                m_pRoomInfo->m_bBlockSysInfo = p[18] != '0' ? 1 : 0;
                // The whole 32-bit value must equal 0x30, the code of the character '0', to give
                // 0; other values give 1.
                m_pRoomInfo->m_nVisitorPrivate = ReadI32(p, 144) == 0x30 ? 0 : 1;
                nBlock = m_pRoomInfo->m_bBlockSysInfo;
            }
            platform::log("LoginSuccess 111.");
            // Posted after the lock has ended, which is why the flag was copied into nBlock.
            Post(WM_ENTERROOM_SUCCESS, nBlock, 0);
            platform::log("LoginSuccess 222.");
            break;
        }
        case 2: Post(WM_MULTIROOM_PWDERROR, 0, 0); break;
        case 9: Post(WM_ROOM_CLOSED, 9, 0); break;
        // Code 11 is kept apart from the default because it also passes on the value at 92.
        case 11: Post(WM_ENTERROOM_FAILED, 11, ReadI32(p, 92)); break;
        default: Post(WM_ENTERROOM_FAILED, result, 0); break;
    }
    return 0;
}

namespace {

// Walks "address;address;..." against "port;port;..." and keeps the last complete pair.
bool lastAddressPair(std::string addresses, std::string ports, const char* szLabel, std::string& strIP, int& nPort) {
    bool found = false;
    int count = 0;
    for (;;) {
        const size_t cut = addresses.find(';');
        // An address counts when a semicolon follows it, so in "a;b" the b is dropped. An empty
        // entry ends the walk.
        if (cut == std::string::npos || cut == 0) break;
        const std::string address = addresses.substr(0, cut);
        addresses.erase(0, cut + 1);
        const size_t portCut = ports.find(';');
        // The last port needs no semicolon. With "a;b;" and "80;81" the first round gives a:80,
        // the second b:81, and b:81 is kept. An empty port skips its address but the walk goes on.
        const std::string port = ports.substr(0, portCut);
        ports = portCut == std::string::npos ? std::string() : ports.substr(portCut + 1);
        if (!address.empty() && !port.empty()) {
            strIP = address;
            nPort = ToInt(port);
            found = true;
            platform::logf("{}[{}] {}:{}.\n", szLabel, ++count, strIP, nPort);
        }
        if (addresses.empty() || ports.empty()) break;
    }
    return found;
}

}  // namespace

int CRoomSocket::DoAVServerAddress(Msg p, uint32_t n) {
    // The four text fields fill the arrival exactly: 16 to 116, 166, 266 and 316.
    if (n != 316) return -1;
    std::string dxIP, wtIP;
    int dxPort = 0, wtPort = 0;
    {
        // The locals start from the stored values, so a side without a complete pair in this
        // arrival keeps its earlier address and port.
        CAutoLock lock(&RoomRecordLock());
        dxIP = m_pRoomInfo->m_sDxAVIP;
        dxPort = m_pRoomInfo->m_nDxAVPort;
        wtIP = m_pRoomInfo->m_sWtAVIP;
        wtPort = m_pRoomInfo->m_nWtAVPort;
    }
    lastAddressPair(FixedText(p, n, 16, 100), FixedText(p, n, 116, 50), "Room Video Address DX: ", dxIP, dxPort);
    lastAddressPair(FixedText(p, n, 166, 100), FixedText(p, n, 266, 50), "Room Video Address WT:", wtIP, wtPort);
    // Called between the two locked blocks, so the lookup does not hold up other users of the room
    // record.
    const int nSP = GetSPInfo();
    const bool dxUsable = !dxIP.empty() && dxPort != 0;
    const bool wtUsable = !wtIP.empty() && wtPort != 0;
    std::string ip;
    int port = 0;
    // Result 1 prefers the WT side, the others DX. A side needs both an address and a port: with
    // result 1 and a WT port of 0, the DX pair is used.
    if (nSP == 1) {
        ip = wtUsable ? wtIP : dxIP;
        port = wtUsable ? wtPort : dxPort;
    } else {
        ip = dxUsable ? dxIP : wtIP;
        port = dxUsable ? dxPort : wtPort;
    }
    {
        CAutoLock lock(&RoomRecordLock());
        m_pRoomInfo->m_sDxAVIP = dxIP;
        m_pRoomInfo->m_nDxAVPort = dxPort;
        m_pRoomInfo->m_sWtAVIP = wtIP;
        m_pRoomInfo->m_nWtAVPort = wtPort;
        m_pRoomInfo->m_sAVIP = ip;
        m_pRoomInfo->m_nAVPort = port;
    }
    platform::logf("Room Video Address Trans: {}:{},SP:{}.\n", ip, port, nSP == 1 ? "WT" : "DX");
    return 0;
}

int CRoomSocket::DoOwnValues(Msg p, uint32_t n) {
    if (n != 116) return -1;
    CAutoLock lock(&RoomRecordLock());
    m_pMyUserInfo->m_nUserCash = ReadI32(p, 16);
    m_pMyUserInfo->m_nScore = ReadI32(p, 20);
    m_pMyUserInfo->m_nOwnExtra = ReadI32(p, 24);
    return 0;
}

int CRoomSocket::DoAVHead(Msg p, uint32_t n) {
    platform::logf("pBuffer->GetBufferLen() = {}", n);
    platform::logf("sizeof(AVHead) + sizeof(AVInitUserInfo64) = {}", 196);
    platform::logf("sizeof(AVInitUserInfo64) = {}", 180);
    platform::logf("int_64 = {}", 8);
    if (n != 200) return -1;
    const int64_t cash = ReadI64(p, 16);
    {
        CAutoLock lock(&RoomRecordLock());
        // Keeps the low 32 bits of the 64-bit amount, so 4294967297 is stored as 1; the log line
        // below prints the full value.
        m_pMyUserInfo->m_nUserCash = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(cash)));
        m_pMyUserInfo->m_nScore = ReadI32(p, 24);
        m_pMyUserInfo->m_nOwnExtra = ReadI32(p, 32);
    }
    platform::logf("m_nUserCash = {}", cash);
    return 0;
}

// The arrival's content is ignored; the answer is a bare 16-byte head.
int CRoomSocket::DoHeartBeat(Msg, uint32_t) {
    platform::log("DoHeartBeat");
    CBuffer buffer(16);
    WriteRequestHead(&buffer, ROOM_CMD_HEARTBEAT);
    SendRequest(buffer, true);
    return 0;
}

int CRoomSocket::DoAVConfig(Msg p, uint32_t n) {
    // Covers the three numbers at 16, 20 and 24. The text starts at 28, and its length is checked
    // separately below.
    if (!Fits(n, 16, 12)) return -1;
    const uint32_t length = static_cast<uint32_t>(ReadI32(p, 20));
    if (length == 0) return 0;
    if (!Fits(n, 28, length)) return -1;
    ReadAVConfig(std::string(reinterpret_cast<const char*>(p + 28), length), ReadI32(p, 16), ReadI32(p, 24));
    return 0;
}

void CRoomSocket::ReadAVConfig(const std::string& strXml, int nSetType, int nPort) {
    // Built to the text's size: a long configuration is read whole.
    std::string text = "<?xml version=\"1.0\" encoding=\"GB2312\"?><Log>";
    // Appending through c_str() stops at the first zero byte, so padding after the text stays out
    // of the XML. The added Log element gives the fragments the single root that XML requires.
    text.append(strXml.c_str());
    text += "</Log>";
    platform::log(text);
    CMyXml xml;
    if (!xml.LoadXml(text.c_str())) {
        platform::log("LoadXml Failed");
        return;
    }
    if (!xml.SelectNodes("//Log")) return;
    xml.NextNode(1);
    const xmlNode* log = xml.NextNode(0);
    if (log == nullptr) return;
    if (nSetType == 0) {
        // The old servers go first, so the new list replaces them instead of mixing with them.
        m_pRoomInfo->ClearServers();
        for (int side = 1; side <= 2; ++side) {
            const char* group = side == 1 ? "dx" : "wt";
            // Numbering starts again at 0 for each side but runs on through several groups of the
            // same name: two dx groups with two ip entries each give 0 to 3.
            int index = 0;
            for (const xmlNode* g = log->children; g != nullptr; g = g->next) {
                if (g->type != XML_ELEMENT_NODE || std::strcmp(reinterpret_cast<const char*>(g->name), group) != 0)
                    continue;
                for (const xmlNode* ip = g->children; ip != nullptr; ip = ip->next) {
                    if (ip->type != XML_ELEMENT_NODE || std::strcmp(reinterpret_cast<const char*>(ip->name), "ip") != 0)
                        continue;
                    // libxml2 allocates this text, so it is copied into a string and then released
                    // with xmlFree.
                    xmlChar* content = xmlNodeGetContent(ip);
                    const std::string address = content != nullptr ? reinterpret_cast<const char*>(content) : "";
                    if (content != nullptr) xmlFree(content);
                    m_pRoomInfo->SetServer(address.c_str(), nPort, side, index++);
                }
            }
        }
        // Comes after both sides are filled, so it works on the new list.
        m_pRoomInfo->SwitchServer();
        return;
    }
    if (nSetType != 1 && nSetType != 2) return;
    // The order of the names fixes the place in the arrays: "vw" and "vh" are entries 1 and 2,
    // which the width and height below rely on. The loop counts 5 and 7 must match these lists.
    static const char* const video[5] = {"vt", "vw", "vh", "vf", "vr"};
    static const char* const audio[7] = {"at", "as", "ac", "abs", "ar", "ab", "abt"};
    CAutoLock lock(&RoomRecordLock());
    int* pVideo = nSetType == 1 ? m_pRoomInfo->m_tVideo1 : m_pRoomInfo->m_tVideo2;
    int* pAudio = nSetType == 1 ? m_pRoomInfo->m_tAudio1 : m_pRoomInfo->m_tAudio2;
    for (int i = 0; i < 5; ++i) pVideo[i] = ToInt(ChildText(log, video[i]));
    for (int i = 0; i < 7; ++i) pAudio[i] = ToInt(ChildText(log, audio[i]));
    // Set 2 is stored in its own arrays and leaves the room's width and height as they were.
    if (nSetType == 1) {
        m_pRoomInfo->m_nVideoWidth = pVideo[1];
        m_pRoomInfo->m_nVideoHeight = pVideo[2];
    }
    platform::log(ChildText(log, "abt"));
}
