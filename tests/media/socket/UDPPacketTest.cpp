/*
 * Checks the wire format from both sides: packets built by the Make functions are taken apart byte
 * by byte, and datagrams laid out by hand go to the Read functions and to CheckServerDatagram.
 * Base supplies known head values and HeadOf reads them back, which shows what a maker keeps and
 * what it sets itself. Offsets are plain numbers counted from the start of the datagram, and the
 * made packets have their body after a 28-byte head. The tests share no state.
 */
#include "media/socket/UDPPacket.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

using namespace udp;

namespace {

UDPHead Base(uint32_t seq = 7, uint32_t time = 1234) {
    UDPHead head;
    head.dwSeq = seq;
    head.dwTime = time;
    head.dwUserID = 501;
    head.dwRoomID = 9001;
    return head;
}

// Uses EXPECT because a failing ASSERT returns without a value, which a function returning UDPHead
// can't do. After a failed read the test goes on with whatever head then holds.
UDPHead HeadOf(const CBuffer& packet) {
    UDPHead head;
    EXPECT_TRUE(UDPHead::Read(packet.GetBuffer(), packet.GetBufferLen(), head));
    return head;
}

// Since 13 is odd, 256 different values pass before the sequence repeats, so lost or shifted bytes
// show up in a comparison. Seed 3 gives 3, 16, 29 and so on, wrapping at 256.
std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(seed + i * 13);
    return out;
}

// A datagram of `length` bytes (at least 4) with the command at offset 2.
std::vector<uint8_t> Datagram(uint16_t command, size_t length) {
    // Fields a test doesn't set must read as 0, for instance a status count or the number of other
    // bytes.
    std::vector<uint8_t> out(length, 0);
    Put16(out.data(), static_cast<uint16_t>(length));
    Put16(out.data() + 2, command);
    return out;
}

}  // namespace

// The values run from 01 to 1C with no byte repeated, so a swapped field or a wrong byte order
// changes the result: 0x0102 must come out as 02 01.
TEST(UDPHead, LittleEndianLayout) {
    UDPHead head{0x0102, 0x0304, 0x05060708, 0x090A0B0C, 0x0D0E0F10, 0x11121314, 0x15161718, 0x191A1B1C};
    uint8_t bytes[28];
    head.Write(bytes);
    const uint8_t expected[28] = {0x02, 0x01, 0x04, 0x03, 0x08, 0x07, 0x06, 0x05, 0x0C, 0x0B, 0x0A, 0x09, 0x10, 0x0F,
                                  0x0E, 0x0D, 0x14, 0x13, 0x12, 0x11, 0x18, 0x17, 0x16, 0x15, 0x1C, 0x1B, 0x1A, 0x19};
    EXPECT_EQ(0, std::memcmp(bytes, expected, 28));
    UDPHead back;
    ASSERT_TRUE(UDPHead::Read(bytes, 28, back));
    EXPECT_EQ(back.dwRoomID, head.dwRoomID);
    EXPECT_EQ(back.wCommandID, head.wCommandID);
    EXPECT_FALSE(UDPHead::Read(bytes, 27, back));
}

// A packet is 28 bytes of head, one byte for the length of the other bytes and up to 995 of the
// unit. A unit of 2000 splits into 995, 995 and 10, giving 1024, 1024 and 39; an empty unit gives
// no packets.
TEST(UDPPacket, UnitsSplitIntoPacketsOf995Bytes) {
    struct Case {
        size_t unit;
        std::vector<size_t> packets;
    };
    for (const Case& c : {Case{995, {1024}}, Case{996, {1024, 30}}, Case{1, {30}}, Case{1990, {1024, 1024}},
                          Case{2000, {1024, 1024, 39}}, Case{0, {}}}) {
        const std::vector<uint8_t> unit = Bytes(c.unit, 3);
        const auto packets = MakeMediaPackets(AV_UDP_SEND_P2S_VIDEO, Base(), unit.data(), unit.size());
        ASSERT_EQ(packets.size(), c.packets.size()) << c.unit;
        std::vector<uint8_t> joined;
        for (size_t i = 0; i < packets.size(); ++i) {
            const CBuffer& p = *packets[i];
            ASSERT_EQ(p.GetBufferLen(), c.packets[i]);
            const UDPHead head = HeadOf(p);
            EXPECT_EQ(head.wLength, c.packets[i]);
            EXPECT_EQ(head.wCommandID, AV_UDP_SEND_P2S_VIDEO);
            // Count and index tell the packets of one unit apart, since they all share its
            // sequence number and time.
            EXPECT_EQ(head.dwPackCount, packets.size());
            EXPECT_EQ(head.dwPackIndex, i);
            EXPECT_EQ(head.dwSeq, 7u);
            EXPECT_EQ(head.dwTime, 1234u);
            EXPECT_EQ(head.dwUserID, 501u);
            EXPECT_EQ(head.dwRoomID, 9001u);
            EXPECT_EQ(p.GetBuffer()[28], 0);
            joined.insert(joined.end(), p.GetBuffer() + 29, p.GetBuffer() + p.GetBufferLen());
        }
        EXPECT_EQ(joined, unit);
    }
}

// The other bytes go behind the payload and their length into byte 28: 28 + 1 + 10 + 5 = 44, with
// the payload at 29 and the other bytes at 39.
TEST(UDPPacket, ContentPacketCarriesOtherBytes) {
    const auto payload = Bytes(10, 1), other = Bytes(255, 2);
    auto packet = MakeContentPacket(AV_UDP_SEND_P2S_AUDIO, Base(), payload.data(), 10, other.data(), 5);
    ASSERT_TRUE(packet);
    ASSERT_EQ(packet->GetBufferLen(), 44u);
    EXPECT_EQ(packet->GetBuffer()[28], 5);
    EXPECT_EQ(0, std::memcmp(packet->GetBuffer() + 29, payload.data(), 10));
    EXPECT_EQ(0, std::memcmp(packet->GetBuffer() + 39, other.data(), 5));
    EXPECT_EQ(HeadOf(*packet).dwPackCount, 1u);

    packet = MakeContentPacket(AV_UDP_SEND_P2S_AUDIO, Base(), payload.data(), 10, other.data(), 255);
    ASSERT_TRUE(packet);  // more than 254 other bytes: sent without them
    EXPECT_EQ(packet->GetBufferLen(), 39u);
    EXPECT_EQ(packet->GetBuffer()[28], 0);

    // Payload and other bytes share the 995 bytes: 995 alone fits, while 990 + 6 = 996 gives a
    // null packet, unlike the 255 case above, which only drops the other bytes.
    const auto big = Bytes(995, 4);
    EXPECT_TRUE(MakeContentPacket(AV_UDP_SEND_P2S_AUDIO, Base(), big.data(), 995, nullptr, 0));
    EXPECT_FALSE(MakeContentPacket(AV_UDP_SEND_P2S_AUDIO, Base(), big.data(), 990, other.data(), 6));
}

// Parity data starts at byte 60 and is as long as the longest protected packet without its head.
// Here that is 100 - 28 = 72, so the whole is 132, the longest length L plus 32.
TEST(UDPPacket, ParityPacketIsLPlus32AndRebuildsAMissingPacket) {
    std::vector<UDPPacketPtr> audio;
    const size_t units[3] = {71, 31, 51};  // packets of 100, 60 and 80 bytes
    for (int k = 0; k < 3; ++k) {
        const auto unit = Bytes(units[k], static_cast<uint8_t>(k * 50));
        auto packets = MakeMediaPackets(AV_UDP_SEND_P2S_AUDIO, Base(10 + k, 500 + k), unit.data(), unit.size());
        audio.push_back(std::move(packets.front()));
    }
    // These pointers borrow from the packets in audio, which must outlive them.
    const uint8_t* bytes[3] = {audio[0]->GetBuffer(), audio[1]->GetBuffer(), audio[2]->GetBuffer()};
    const size_t lengths[3] = {100, 60, 80};
    auto parity = MakeFecPacket(AV_UDP_SEND_P2S_AUDIO_FEC, Base(13), bytes, lengths);
    ASSERT_TRUE(parity);
    ASSERT_EQ(parity->GetBufferLen(), 132u);

    UDPFecPacket fec;
    ASSERT_TRUE(ReadFecPacket(parity->GetBuffer(), parity->GetBufferLen(), fec));
    EXPECT_EQ(fec.head.dwSeq, 13u);
    EXPECT_EQ(fec.head.dwPackCount, 1u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(fec.dwSeq[k], 10u + k);
        EXPECT_EQ(fec.dwTime[k], 500u + k);
        EXPECT_EQ(fec.wLength[k], lengths[k] - 28);
    }
    EXPECT_EQ(parity->GetBuffer()[58], 0);
    EXPECT_EQ(parity->GetBuffer()[59], 0);
    ASSERT_EQ(fec.nDataLen, 72u);

    // Packet 1 lost: parity XOR packets 0 and 2 gives its bytes from 28 on.
    for (size_t i = 0; i < lengths[1] - 28; ++i) {
        // Packet 1 is the shortest, so 28 + i stays inside the other two. With the longest packet
        // lost, this indexing would run past the ends of the shorter ones.
        uint8_t b = fec.pData[i] ^ bytes[0][28 + i] ^ bytes[2][28 + i];
        ASSERT_EQ(b, bytes[1][28 + i]) << i;
    }
}

// The least length is 61: the 60 bytes in front of the data plus one byte of it. A protected
// length may be 0 or as much as 900, even beyond the data present, but 901 is refused.
TEST(UDPPacket, ParityAcceptance) {
    struct Case {
        size_t length;
        uint16_t protectedLength;
        bool accepted;
    };
    for (const Case& c : {Case{60, 10, false}, Case{61, 900, true}, Case{61, 901, false}, Case{200, 0, true}}) {
        for (uint16_t command : {AV_UDP_SEND_P2S_AUDIO_FEC, AV_UDP_SEND_P2S_AUDIO_FEC_EX}) {
            auto d = Datagram(command, c.length);
            for (int k = 0; k < 3 && c.length >= 58; ++k) Put16(d.data() + 52 + 2 * k, c.protectedLength);
            UDPFecPacket fec;
            EXPECT_EQ(ReadFecPacket(d.data(), d.size(), fec), c.accepted) << c.length << " " << c.protectedLength;
            // The conditional has type int, so -1 stays -1 and isn't turned into 65535.
            EXPECT_EQ(CheckServerDatagram(d.data(), d.size()), c.accepted ? command : -1);
        }
    }
}

TEST(UDPPacket, EachCommandNeedsItsFixedFields) {
    struct Case {
        uint16_t command;
        size_t minimum;
    };
    // A minimum can be less than what a client sends: a status needs 37 bytes, up to its flags at
    // 36, while MakeAVStatusPacket makes 40. The loss rate needs fewer bytes than a head, as its
    // figure sits at offset 4.
    const Case cases[] = {{AV_UDP_SEND_S2P_LOGIN_RESULT, 49},
                          {AV_UDP_SEND_P2S_VIDEO, 29},
                          {AV_UDP_SEND_P2S_AUDIO, 29},
                          {AV_UDP_SEND_P2S_AUDIO_EX, 29},
                          {AV_UDP_ACK, 32},
                          {AV_UDP_SEND_S2P_RELOGIN, 28},
                          {AV_UDP_RESEND, 28},
                          {AV_UDP_VIDEO_OPEN, 29},
                          {AV_UDP_AUDIO_OPEN, 29},
                          {AV_UDP_AV_STATUS, 37},
                          {AV_UDP_SEND_S2P_REMOVE_USER, 32},
                          {AV_UDP_SEND_S2P_PEER_SERVER, 56},
                          {AV_UDP_SEND_S2P_USER_RATE, 28},
                          {AV_UDP_SEND_S2P_LOSS_RATE, 20},
                          {AV_UDP_AV_STATUS_LIST, 32}};
    for (const Case& c : cases) {
        auto d = Datagram(c.command, c.minimum);
        EXPECT_EQ(CheckServerDatagram(d.data(), d.size()), c.command) << c.command;
        d.pop_back();
        EXPECT_EQ(CheckServerDatagram(d.data(), d.size()), -1) << c.command;
    }
    // A length of 100 is beyond all the minimums above, so the command alone causes the refusal.
    for (uint16_t command : {uint16_t{1}, uint16_t{18}, uint16_t{146}, uint16_t{255}, uint16_t{0xFFFF}}) {
        auto d = Datagram(command, 100);
        EXPECT_EQ(CheckServerDatagram(d.data(), d.size()), -1) << command;
    }
    auto d = Datagram(AV_UDP_ACK, 19);
    EXPECT_EQ(CheckServerDatagram(d.data(), d.size()), -1);
}

// A list takes 32 bytes plus 8 for each record, and the length must match exactly: 1 record needs
// 40 and 2 need 48. Missing and surplus bytes are both refused, as is a negative count.
TEST(UDPPacket, StatusListLengthMustMatchItsCount) {
    struct Case {
        int16_t count;
        size_t length;
        bool accepted;
    };
    for (const Case& c : {Case{0, 32, true}, Case{1, 32, false}, Case{1, 40, true}, Case{2, 40, false},
                          Case{1, 48, false}, Case{-1, 24 + 32, false}}) {
        auto d = Datagram(AV_UDP_AV_STATUS_LIST, c.length);
        Put16(d.data() + 28, static_cast<uint16_t>(c.count));
        // The record written here reaches byte 36, so the case of one record in 32 bytes must be
        // skipped.
        if (c.count > 0 && c.length >= 40) {
            Put32(d.data() + 32, 77);
            d[36] = 3;
        }
        std::vector<UDPAVStatusRecord> records;
        EXPECT_EQ(ReadAVStatusList(d.data(), d.size(), records), c.accepted) << c.count << "/" << c.length;
        if (c.accepted && c.count == 1) {
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records[0].dwUserID, 77u);
            EXPECT_EQ(records[0].bFlags, 3);
        }
    }
}

// The input server is an optional part of the login result. At 92 bytes, in mode 0 or with key 80
// the read still succeeds, and only bHasInputServer turns false.
TEST(UDPPacket, LoginResultAndInputServer) {
    struct Case {
        size_t length;
        uint32_t mode;
        uint32_t key;
        bool inputServer;
    };
    for (const Case& c : {Case{93, 1, 5, true}, Case{93, 1, 80, false}, Case{93, 0, 5, false}, Case{92, 1, 5, false},
                          Case{49, 1, 5, false}}) {
        auto d = Datagram(AV_UDP_SEND_S2P_LOGIN_RESULT, c.length);
        d[12] = 1;
        d[28] = 0;
        d[29] = 1;
        Put32(d.data() + 30, 1500);
        Put32(d.data() + 34, c.mode);
        PutDouble(d.data() + 38, 0.25);
        // The key and the 20 bytes after it lie past the 49 bytes a login result must have, so
        // they are written only where there is room.
        if (c.length >= 93) {
            Put32(d.data() + 49, c.key);
            for (int i = 0; i < 20; ++i) d[53 + i] = static_cast<uint8_t>(i + 1);
        }
        UDPLoginResult r;
        ASSERT_TRUE(ReadLoginResult(d.data(), d.size(), r));
        EXPECT_TRUE(r.bFec);
        EXPECT_EQ(r.nStatus, 0);
        EXPECT_TRUE(r.bKeepHistory);
        EXPECT_EQ(r.nServerDelay, 1500u);
        EXPECT_EQ(r.nMode, c.mode);
        EXPECT_EQ(r.dServerLoss, 0.25);
        EXPECT_EQ(r.bHasInputServer, c.inputServer) << c.length << " " << c.mode << " " << c.key;
        if (c.inputServer) {
            EXPECT_EQ(r.scrambled[19], 20);
        }
    }

    // The key takes bytes 28 to 31 and the mode the last four of the 56. Key 80 clears bKeyValid
    // without failing the read, so a caller must look at both.
    auto d = Datagram(AV_UDP_SEND_S2P_PEER_SERVER, 56);
    Put32(d.data() + 28, 80);
    Put32(d.data() + 52, 1);
    UDPPeerServer peer;
    ASSERT_TRUE(ReadPeerServer(d.data(), d.size(), peer));
    EXPECT_FALSE(peer.bKeyValid);
    EXPECT_EQ(peer.nMode, 1u);  // taken even with a refused key
}

TEST(UDPPacket, ClientMessagesHaveTheirLengthsAndFields) {
    const UDPHead base = Base(42, 777);
    struct Case {
        const char* name;
        UDPPacketPtr packet;
        uint16_t command;
        size_t length;
        uint32_t packCount;
    };
    UDPResendEntry entry;
    entry.bAlternate = 1;
    entry.wCommandID = AV_UDP_SEND_P2S_AUDIO;
    entry.dwSeq = 9;
    entry.dwPackIndex = 2;
    entry.dwUserID = 88;
    // The checks after the loop pick packets by their position in this table, so a row added
    // before the end would shift them.
    Case cases[] = {
        {"login", MakeLoginPacket(base, true, 35, 0.5), AV_UDP_SEND_P2S_LOGIN, 68, 0},
        {"logout", MakeLogoutPacket(base), AV_UDP_LOGOUT, 28, 0},
        {"video open", MakeOpenFlagPacket(AV_UDP_VIDEO_OPEN, base, true), AV_UDP_VIDEO_OPEN, 49, 1},
        {"audio open", MakeOpenFlagPacket(AV_UDP_AUDIO_OPEN, base, false), AV_UDP_AUDIO_OPEN, 49, 1},
        {"status list", MakeAVStatusListRequest(base), AV_UDP_AV_STATUS_LIST, 28, 0},
        {"status", MakeAVStatusPacket(base, 501, 3), AV_UDP_AV_STATUS, 40, 1},
        {"set status", MakeSetAVStatusPacket(base, 66, false, true), AV_UDP_SEND_P2S_SET_AV_STATUS, 40, 1},
        {"delete", MakeDeleteUserPacket(base, 66), AV_UDP_SEND_P2S_DELETE_USER, 52, 1},
        {"param", MakeParamPacket(base, 5, 6, 1), AV_UDP_SEND_P2S_PARAM, 40, 1},
        {"resend", MakeResendRequest(base, entry), AV_UDP_RESEND, 56, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.packet) << c.name;
        ASSERT_EQ(c.packet->GetBufferLen(), c.length) << c.name;
        const UDPHead head = HeadOf(*c.packet);
        EXPECT_EQ(head.wLength, c.length) << c.name;
        EXPECT_EQ(head.wCommandID, c.command) << c.name;
        EXPECT_EQ(head.dwPackCount, c.packCount) << c.name;
        EXPECT_EQ(head.dwPackIndex, 0u) << c.name;
        EXPECT_EQ(head.dwSeq, 42u) << c.name;
        EXPECT_EQ(head.dwUserID, 501u) << c.name;
        EXPECT_EQ(head.dwRoomID, 9001u) << c.name;
    }
    const uint8_t* login = cases[0].packet->GetBuffer();
    EXPECT_EQ(Get32(login + 48), 1u);
    EXPECT_EQ(Get32(login + 52), 35u);
    EXPECT_EQ(GetDouble(login + 56), 0.5);
    EXPECT_EQ(cases[2].packet->GetBuffer()[28], 1);
    // A status has the shape of a list with one record: count 1 at 28, user at 32, flags at 36.
    EXPECT_EQ(Get16(cases[5].packet->GetBuffer() + 28), 1);
    EXPECT_EQ(Get32(cases[5].packet->GetBuffer() + 32), 501u);
    EXPECT_EQ(cases[5].packet->GetBuffer()[36], 3);
    EXPECT_EQ(cases[6].packet->GetBuffer()[32], 2);
    EXPECT_EQ(Get32(cases[7].packet->GetBuffer() + 28), 66u);
    // A resend request clears the 777 that base has as its time. The wanted packet is named in the
    // 28 bytes after the head: the head keeps sequence number 42 while the entry asks for 9.
    EXPECT_EQ(HeadOf(*cases[9].packet).dwTime, 0u);
    UDPResendEntry back;
    ASSERT_TRUE(UDPResendEntry::Read(cases[9].packet->GetBuffer() + 28, 28, back));
    EXPECT_EQ(back.bAlternate, 1);
    EXPECT_EQ(back.dwSeq, 9u);
    EXPECT_EQ(back.dwPackIndex, 2u);
    EXPECT_EQ(back.dwUserID, 88u);

    // The acknowledgement echoes the message and names its command.
    UDPHead received = Base(5, 66);
    received.wCommandID = AV_UDP_SEND_S2P_REMOVE_USER;
    received.dwPackCount = 1;
    received.dwPackIndex = 0;
    // The acknowledgement must carry the user given to MakeAckPacket, 501, and not this one.
    received.dwUserID = 3;
    auto ack = MakeAckPacket(received, 501, 9001);
    UDPAck parsed;
    ASSERT_TRUE(ReadAck(ack->GetBuffer(), ack->GetBufferLen(), parsed));
    EXPECT_EQ(parsed.head.wLength, 32);
    EXPECT_EQ(parsed.head.dwSeq, 5u);
    EXPECT_EQ(parsed.head.dwTime, 66u);
    EXPECT_EQ(parsed.head.dwPackCount, 1u);
    EXPECT_EQ(parsed.head.dwUserID, 501u);
    EXPECT_EQ(parsed.nAckCommand, AV_UDP_SEND_S2P_REMOVE_USER);
}

// A rate record takes 24 bytes, with user, value and figure at 0, 4 and 8 inside it, so the second
// begins at 28 + 24 = 52.
TEST(UDPPacket, ServerReadersTakeTheirFields) {
    auto rate = Datagram(AV_UDP_SEND_S2P_USER_RATE, 28 + 24 * 2 + 10);  // a cut third record is skipped
    Put32(rate.data() + 28, 11);
    Put32(rate.data() + 32, 1200);
    PutDouble(rate.data() + 36, 0.75);
    Put32(rate.data() + 52, 12);
    std::vector<UDPUserRate> rates;
    ASSERT_TRUE(ReadUserRates(rate.data(), rate.size(), rates));
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_EQ(rates[0].dwUserID, 11u);
    EXPECT_EQ(rates[0].nValue, 1200u);
    EXPECT_EQ(rates[0].dFigure, 0.75);
    EXPECT_EQ(rates[1].dwUserID, 12u);

    auto loss = Datagram(AV_UDP_SEND_S2P_LOSS_RATE, 20);
    PutDouble(loss.data() + 4, 0.125);
    double figure = 0;
    ASSERT_TRUE(ReadLossRate(loss.data(), loss.size(), figure));
    EXPECT_EQ(figure, 0.125);

    auto open = Datagram(AV_UDP_AUDIO_OPEN, 29);
    Put32(open.data() + 20, 321);
    open[28] = 1;
    UDPOpenFlag flag;
    ASSERT_TRUE(ReadOpenFlag(open.data(), open.size(), flag));
    EXPECT_EQ(flag.dwUserID, 321u);
    EXPECT_EQ(flag.bFlag, 1);

    auto media = Datagram(AV_UDP_SEND_P2S_AUDIO_EX, 40);
    media[28] = 4;
    UDPMediaPacket packet;
    ASSERT_TRUE(ReadMediaPacket(media.data(), media.size(), packet));
    EXPECT_EQ(packet.nOtherLen, 4);
    // The payload length counts the other bytes too: 40 - 29 = 11, of which 4 are other bytes. A
    // caller must subtract them to get the content alone.
    EXPECT_EQ(packet.nPayloadLen, 11u);
    EXPECT_FALSE(ReadMediaPacket(media.data(), 28, packet));
}
