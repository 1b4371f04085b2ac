// Feeds arbitrary bytes to the media datagram readers the way a session socket would:
// the per-command check first, then the reader of that command; every field read must
// stay inside the datagram.
#include "media/socket/UDPPacket.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Runs one datagram through the media readers in three stages. The command returned by
// CheckServerDatagram selects one reader, and a value from what it filled in goes into the sink.
// Six readers then run on the same bytes whatever that command was, and finally the bytes serve as
// a payload to split into packets and protect with parity. No result is compared with an expected
// one, so a run fails only when a call or a read crashes or is stopped by the fuzzer's
// instrumentation.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Copy into a buffer of exactly the datagram's size so over-reads are caught.
    std::vector<uint8_t> datagram(data, data + size);
    // For an empty input this pointer may be null, so the check and the readers below are also
    // called with no bytes at all.
    const uint8_t* p = datagram.data();
    // Volatile makes each addition a real access, so the compiler can't drop the reads that feed
    // it.
    volatile uint64_t sink = 0;

    const int command = CheckServerDatagram(p, size);
    switch (command) {
        case AV_UDP_SEND_S2P_LOGIN_RESULT: {
            UDPLoginResult r;
            if (ReadLoginResult(p, size, r)) sink = sink + r.nMode + r.scrambled[19];
            break;
        }
        case AV_UDP_SEND_P2S_AUDIO_FEC:
        case AV_UDP_SEND_P2S_AUDIO_FEC_EX: {
            UDPFecPacket fec;
            // Touching the last byte tests both the pointer and the length the reader reported. A
            // length of zero has no last byte, hence the test before the index.
            if (ReadFecPacket(p, size, fec) && fec.nDataLen > 0) sink = sink + fec.pData[fec.nDataLen - 1];
            break;
        }
        case AV_UDP_SEND_P2S_VIDEO:
        case AV_UDP_SEND_P2S_AUDIO:
        case AV_UDP_SEND_P2S_AUDIO_EX: {
            UDPMediaPacket media;
            if (ReadMediaPacket(p, size, media) && media.nPayloadLen > 0)
                sink = sink + media.pPayload[media.nPayloadLen - 1];
            break;
        }
        case AV_UDP_ACK: {
            UDPAck ack;
            if (ReadAck(p, size, ack)) sink = sink + ack.nAckCommand;
            break;
        }
        case AV_UDP_RESEND:
        case AV_UDP_SEND_S2P_RELOGIN: {
            UDPHead head;
            if (UDPHead::Read(p, size, head)) sink = sink + head.dwSeq;
            break;
        }
        case AV_UDP_VIDEO_OPEN:
        case AV_UDP_AUDIO_OPEN: {
            UDPOpenFlag flag;
            if (ReadOpenFlag(p, size, flag)) sink = sink + flag.bFlag;
            break;
        }
        case AV_UDP_AV_STATUS_LIST: {
            std::vector<UDPAVStatusRecord> records;
            if (ReadAVStatusList(p, size, records)) sink = sink + records.size();
            break;
        }
        case AV_UDP_AV_STATUS: {
            UDPAVStatusRecord record;
            if (ReadAVStatus(p, size, record)) sink = sink + record.bFlags;
            break;
        }
        case AV_UDP_SEND_S2P_REMOVE_USER: {
            uint32_t user = 0;
            if (ReadRemoveUser(p, size, user)) sink = sink + user;
            break;
        }
        case AV_UDP_SEND_S2P_PEER_SERVER: {
            UDPPeerServer peer;
            if (ReadPeerServer(p, size, peer)) sink = sink + peer.nMode;
            break;
        }
        case AV_UDP_SEND_S2P_USER_RATE: {
            std::vector<UDPUserRate> rates;
            if (ReadUserRates(p, size, rates)) sink = sink + rates.size();
            break;
        }
        case AV_UDP_SEND_S2P_LOSS_RATE: {
            double figure = 0;
            // The comparison adds 0 or 1; converting the double itself to an integer would be
            // undefined for a value out of range.
            if (ReadLossRate(p, size, figure)) sink = sink + (figure > 0.5);
            break;
        }
        default: break;
    }

    // The readers must refuse on their own whatever the check said, and the resend entry
    // reader must bound itself too.
    UDPLoginResult login;
    // Results are ignored from here on, as refusing and accepting are both fine.
    ReadLoginResult(p, size, login);
    UDPFecPacket fec;
    ReadFecPacket(p, size, fec);
    UDPMediaPacket media;
    ReadMediaPacket(p, size, media);
    std::vector<UDPAVStatusRecord> records;
    ReadAVStatusList(p, size, records);
    std::vector<UDPUserRate> rates;
    ReadUserRates(p, size, rates);
    UDPResendEntry entry;
    // The size test keeps the unsigned subtraction from wrapping. With exactly 28 bytes the entry
    // reader gets a length of zero.
    if (size >= 28) UDPResendEntry::Read(p + 28, size - 28, entry);

    // Whatever arrived can be split and protected again without trouble.
    if (size > 0) {
        UDPHead base;
        auto packets = MakeMediaPackets(AV_UDP_SEND_P2S_VIDEO, base, p, size);
        if (packets.size() >= 1 && size >= 28) {
            const uint8_t* three[3] = {p, p, packets[0]->GetBuffer()};
            // The three inputs differ in length to exercise uneven parity. The second is half the
            // datagram but at least 28 bytes: 100 bytes give 50, 40 give 28.
            const size_t lengths[3] = {size, size / 2 < 28 ? 28 : size / 2, packets[0]->GetBufferLen()};
            if (lengths[1] <= size) {
                auto parity = MakeFecPacket(AV_UDP_SEND_P2S_AUDIO_FEC, base, three, lengths);
                if (parity) sink = sink + parity->GetBufferLen();
            }
        }
    }
    (void)sink;
    return 0;
}
