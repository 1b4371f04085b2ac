#pragma once
// A loopback media server for the tests: answers logins with a scripted result, acknowledges
// reliable control messages (or drops them), answers the user-list request, records every
// datagram, and sends whatever the test builds with the builders below: control messages,
// resend requests and media streams of remote users (packets of a unit, parity packets).
// It may also answer the client's resend requests from the packets the test gave it to keep.

#include "peers/base/UdpPeer.h"
#include "peers/media/ResendHistory.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace peers::media {

// The 28-byte head of a media datagram.
struct Head {
    uint16_t command = 0;
    uint32_t time = 0;
    uint32_t seq = 0;
    uint32_t count = 0;
    uint32_t index = 0;
    uint32_t user = 0;
    uint32_t room = 0;
};
// A datagram of `length` bytes (at least 28) led by `head`, the rest zero.
Bytes datagram(const Head& head, size_t length);
// The head of a datagram (zeros where it is too short).
Head readHead(std::string_view bytes);
// The command of a datagram led by a head; 0 for shorter ones (the bare probes).
uint16_t commandOf(std::string_view bytes);
bool isProbe(std::string_view bytes, std::string_view text = "KEEPALIVE");

struct LoginResult {
    uint8_t status = 0;        // 0 accepted
    bool fec = false;          // parity packets wanted
    bool keepHistory = false;  // keep sent packets for resends
    uint32_t serverDelay = 1000;
    uint32_t mode = 0;
    double loss = 0;
    // Mode 1 with an input server: the result is 93 bytes long.
    bool withInputServer = false;
    uint32_t keyIndex = 0;
    std::string inputHost;
    uint32_t inputPort = 0;
};
Bytes loginResult(const LoginResult& result);
// 96 echoing the head of `received` with the acknowledged command at 28.
Bytes ack(std::string_view received, uint32_t user = 0, uint32_t room = 0);
Bytes relogin();
// 99 from the server: dwTime 1 selects the alternate history.
Bytes resendRequest(bool alternate, uint32_t seq, uint32_t count, uint32_t index);
Bytes openFlag(uint16_t command, uint32_t user, bool open);
struct UserState {
    uint32_t user = 0;
    uint8_t flags = 0;  // bit 0 video, bit 1 audio
};
// 130 reply, echoing the request's sequence number, count and index.
Bytes avStatusList(const std::vector<UserState>& users, std::string_view request);
Bytes avStatus(const UserState& state);
Bytes removeUser(uint32_t user);
Bytes peerServer(uint32_t keyIndex, const std::string& host, uint32_t port, uint32_t mode);
struct UserRate {
    uint32_t user = 0;
    uint32_t value = 0;
    double figure = 0;
};
Bytes userRates(const std::vector<UserRate>& rates);
Bytes lossRate(double loss);

// The media of one remote user as the server relays it: each unit takes the next sequence
// number; video is split into packets of at most 995 payload bytes; audio is one packet
// (other-length byte, payload, other bytes) and, with parity on, every third audio packet
// is followed by a parity packet with a sequence number of its own.
class MediaStream {
public:
    MediaStream(uint32_t user, uint32_t room, bool parity = false, bool alternate = false)
        : m_user(user), m_room(room), m_parity(parity), m_alternate(alternate) {}

    std::vector<Bytes> video(uint32_t time, std::string_view unit);
    std::vector<Bytes> audio(uint32_t time, std::string_view payload, std::string_view other = {});
    // The next sequence number a unit will take.
    uint32_t nextSeq() const { return m_seq + 1; }
    void skipSeq(uint32_t count = 1) { m_seq += count; }

    // A parity packet over three whole packets, oldest first.
    static Bytes parity(uint16_t command, const Head& head, const Bytes& a, const Bytes& b, const Bytes& c);

private:
    uint32_t m_user, m_room;
    bool m_parity, m_alternate;
    uint32_t m_seq = 0;
    std::vector<Bytes> m_protected;
};

class MediaPeer {
public:
    MediaPeer();
    ~MediaPeer();

    UdpPeer& udp() { return m_udp; }
    uint16_t port() const { return m_udp.port(); }

    // Every login (1) is answered with this result (default: accepted) unless answering is off.
    void setLoginResult(const LoginResult& result);
    void setAnswerLogins(bool answer);
    // Reliable messages (128, 129, 131, 146, 148, 150) are acknowledged and the user-list
    // request (130) answered with the scripted users, unless answering is off.
    void setAnswerReliable(bool answer);
    void setUsers(std::vector<UserState> users);
    // Resend requests (99) are answered with the kept packets they name; each answer packet
    // is lost with probability `loss`, drawn from a generator seeded with `seed`.
    void answerResends(double loss, uint32_t seed);
    // Keeps media packets for the answers (whether or not the test sends them).
    void keep(const std::vector<Bytes>& packets);
    // Resend requests answered so far (their packets sent before this count moves), and the
    // packets sent in answer.
    size_t answeredRequests() const;
    size_t resentCount() const;
    bool waitAnswered(size_t requests, Timeout timeout = kDefaultWait) const;

    // To the client (the sender of the latest datagram).
    bool send(std::string_view bytes);
    bool send(const std::vector<Bytes>& datagrams);
    std::optional<Endpoint> client() const;

    // Datagrams with this command (0 = bare probes excluded), from `startAt` on.
    std::vector<Datagram> withCommand(uint16_t command, size_t startAt = 0) const;
    size_t countCommand(uint16_t command, size_t startAt = 0) const;
    std::optional<Datagram> waitCommand(uint16_t command, size_t startAt = 0, Timeout timeout = kDefaultWait) const;
    std::optional<Datagram> waitProbe(size_t startAt = 0, Timeout timeout = kDefaultWait) const;
    size_t count() const { return m_udp.count(); }

private:
    void onDatagram(const Datagram& d);
    void answerResend(const Datagram& d);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_answered;
    bool m_answerResends = false;
    double m_resendLoss = 0;
    std::mt19937 m_resendRandom;
    ResendHistory m_history;
    size_t m_answeredRequests = 0;
    size_t m_resent = 0;
    LoginResult m_result;
    bool m_answerLogins = true;
    bool m_answerReliable = true;
    std::vector<UserState> m_users;
    std::optional<Endpoint> m_client;
    UdpPeer m_udp;  // last: its thread stops before the rest goes
};

}  // namespace peers::media
