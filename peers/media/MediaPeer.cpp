/*
 * Builds a media server's datagrams as raw little-endian bytes and plays the server's side towards
 * a client over UDP. The builders start from datagram(), which writes the 28-byte head, and then
 * fill fixed offsets behind it or, in a few cases, over the head itself. Incoming datagrams reach
 * MediaPeer::onDatagram, which chooses a reply from the scripted state under m_mutex and sends it
 * after the lock is released. MediaStream keeps its own sequence counter and pending audio packets
 * without a lock.
 */
#include "peers/media/MediaPeer.h"

#include "media/socket/UDPAddressKey.h"

#include <algorithm>
#include <cstring>

namespace peers::media {

namespace {

// Low byte first. None of these setters checks bounds, so the caller must have sized the buffer to
// cover the field.
void set16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}
void set32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Sends the bit pattern of the double as two 32-bit halves, the low half first, which makes eight
// little-endian bytes.
void setF64(Bytes& b, size_t at, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    set32(b, at, static_cast<uint32_t>(bits));
    set32(b, at + 4, static_cast<uint32_t>(bits >> 32));
}

constexpr size_t kHead = 28;
// Payload bytes in one video packet; with the head and one extra byte a full packet is 28 + 1 +
// 995 = 1024 bytes.
constexpr size_t kSlice = 995;

bool isReliable(uint16_t command) {
    return command == 128 || command == 129 || command == 131 || command == 146 || command == 148 || command == 150;
}

}  // namespace

Bytes datagram(const Head& h, size_t length) {
    Bytes b(std::max(length, kHead), '\0');
    // The first field is the size of the whole datagram, head included, and keeps only 16 bits of
    // it. The size is taken after raising `length` to 28, so the field matches what is sent.
    set16(b, 0, static_cast<uint16_t>(b.size()));
    set16(b, 2, h.command);
    set32(b, 4, h.time);
    set32(b, 8, h.seq);
    set32(b, 12, h.count);
    set32(b, 16, h.index);
    set32(b, 20, h.user);
    set32(b, 24, h.room);
    return b;
}

Head readHead(std::string_view b) {
    Head h;
    if (b.size() < kHead) return h;
    h.command = readU16(b, 2);
    h.time = readU32(b, 4);
    h.seq = readU32(b, 8);
    h.count = readU32(b, 12);
    h.index = readU32(b, 16);
    h.user = readU32(b, 20);
    h.room = readU32(b, 24);
    return h;
}

uint16_t commandOf(std::string_view bytes) { return bytes.size() >= kHead ? readU16(bytes, 2) : 0; }

bool isProbe(std::string_view bytes, std::string_view text) { return bytes == text; }

Bytes loginResult(const LoginResult& r) {
    // The input server adds a key index at 49 and 20 scrambled bytes at 53, which end the datagram
    // at 73 of its 93 bytes. Without it the result stays at 49 bytes.
    const bool withServer = r.mode == 1 && r.withInputServer;
    Bytes b = datagram({17, 0, 0, 0, 0, 0, 0}, withServer ? 93 : 49);
    // This flag sits in the low byte of the head's count field, which the line above left at zero.
    b[12] = r.fec ? 1 : 0;
    b[28] = static_cast<char>(r.status);
    b[29] = r.keepHistory ? 1 : 0;
    set32(b, 30, r.serverDelay);
    set32(b, 34, r.mode);
    setF64(b, 38, r.loss);
    if (withServer) {
        set32(b, 49, r.keyIndex);
        uint8_t scrambled[20] = {};
        ScrambleInputServer(r.keyIndex, r.inputHost.c_str(), r.inputPort, scrambled);
        std::memcpy(b.data() + 53, scrambled, 20);
    }
    return b;
}

Bytes ack(std::string_view received, uint32_t user, uint32_t room) {
    // Time, sequence number, count and index stay as received, so the client can match the answer
    // to its message; command, user and room are replaced. A datagram too short for a head gives
    // an ack of command 0.
    Head h = readHead(received);
    const uint16_t acked = h.command;
    h.command = 96;
    h.user = user;
    h.room = room;
    Bytes b = datagram(h, 32);
    set32(b, 28, acked);
    return b;
}

Bytes relogin() { return datagram({98, 0, 0, 0, 0, 0, 0}, kHead); }

Bytes resendRequest(bool alternate, uint32_t seq, uint32_t count, uint32_t index) {
    // The head's time field carries the choice of history here, not a time.
    return datagram({99, alternate ? 1u : 0u, seq, count, index, 0, 0}, kHead);
}

Bytes openFlag(uint16_t command, uint32_t user, bool open) {
    Bytes b = datagram({command, 0, 0, 1, 0, user, 0}, 29);
    b[28] = open ? 1 : 0;
    return b;
}

Bytes avStatusList(const std::vector<UserState>& users, std::string_view request) {
    Head h = readHead(request);
    h.command = 130;
    // Each user takes 8 bytes from offset 32: the number, the flags byte and three zero bytes. Two
    // users make 48 bytes, the second entry starting at 40.
    Bytes b = datagram(h, 32 + 8 * users.size());
    set16(b, 28, static_cast<uint16_t>(users.size()));
    for (size_t i = 0; i < users.size(); ++i) {
        set32(b, 32 + 8 * i, users[i].user);
        b[32 + 8 * i + 4] = static_cast<char>(users[i].flags);
    }
    return b;
}

Bytes avStatus(const UserState& state) {
    // Same layout as avStatusList with a single entry: 32 + 8 = 40 bytes.
    Bytes b = datagram({131, 0, 0, 1, 0, 0, 0}, 40);
    set16(b, 28, 1);
    set32(b, 32, state.user);
    b[36] = static_cast<char>(state.flags);
    return b;
}

Bytes removeUser(uint32_t user) {
    Bytes b = datagram({136, 0, 0, 1, 0, user, 0}, 32);
    set32(b, 28, user);
    return b;
}

Bytes peerServer(uint32_t keyIndex, const std::string& host, uint32_t port, uint32_t mode) {
    Bytes b = datagram({144, 0, 0, 1, 0, 0, 0}, 56);
    set32(b, 28, keyIndex);
    uint8_t scrambled[20] = {};
    // An index outside the key table is still sent as given at 28, while the address is scrambled
    // with key 0, so the table is not read past its end.
    ScrambleInputServer(keyIndex < kAddressKeyCount ? keyIndex : 0, host.c_str(), port, scrambled);
    std::memcpy(b.data() + 32, scrambled, 20);
    set32(b, 52, mode);
    return b;
}

Bytes userRates(const std::vector<UserRate>& rates) {
    // Each entry is 24 bytes, of which the last 8 stay zero: user at 0, value at 4, figure at 8.
    // Two rates make 28 + 48 = 76 bytes.
    Bytes b = datagram({145, 0, 0, 0, 0, 0, 0}, kHead + 24 * rates.size());
    for (size_t i = 0; i < rates.size(); ++i) {
        set32(b, kHead + 24 * i, rates[i].user);
        set32(b, kHead + 24 * i + 4, rates[i].value);
        setF64(b, kHead + 24 * i + 8, rates[i].figure);
    }
    return b;
}

Bytes lossRate(double loss) {
    Bytes b = datagram({151, 0, 0, 0, 0, 0, 0}, kHead);
    // The double lies over the head's time and sequence fields (bytes 4 to 11), so readHead gives
    // no meaningful values for those two.
    setF64(b, 4, loss);
    return b;
}

// ---- media streams ---------------------------------------------------------------------

std::vector<Bytes> MediaStream::video(uint32_t time, std::string_view unit) {
    std::vector<Bytes> out;
    const uint32_t seq = ++m_seq;
    // Rounds up: 2000 bytes give (2000 + 994) / 995 = 3 packets, of 995, 995 and 10 bytes. An
    // empty unit gives no packets but has already used up a sequence number.
    const uint32_t count = static_cast<uint32_t>((unit.size() + kSlice - 1) / kSlice);
    for (uint32_t i = 0; i < count; ++i) {
        const std::string_view slice = unit.substr(i * kSlice, kSlice);
        // The byte at 28 stays zero and the payload starts at 29, the same place as in an audio
        // packet.
        Bytes b = datagram({21, time, seq, count, i, m_user, m_room}, kHead + 1 + slice.size());
        if (!slice.empty()) std::memcpy(b.data() + kHead + 1, slice.data(), slice.size());
        out.push_back(std::move(b));
    }
    return out;
}

std::vector<Bytes> MediaStream::audio(uint32_t time, std::string_view payload, std::string_view other) {
    std::vector<Bytes> out;
    const uint16_t command = m_alternate ? 36 : 22;
    Bytes b = datagram({command, time, ++m_seq, 1, 0, m_user, m_room}, kHead + 1 + payload.size() + other.size());
    // One byte holds this length, so `other` must stay within 255 bytes for a receiver to find
    // where the payload ends.
    b[kHead] = static_cast<char>(other.size());
    if (!payload.empty()) std::memcpy(b.data() + kHead + 1, payload.data(), payload.size());
    if (!other.empty()) std::memcpy(b.data() + kHead + 1 + payload.size(), other.data(), other.size());
    out.push_back(b);
    if (m_parity) {
        m_protected.push_back(b);
        if (m_protected.size() == 3) {
            // The parity packet draws from the same counter as the units: on a fresh stream audio
            // takes 1, 2 and 3, parity 4 and the next audio 5. Clearing the group afterwards keeps
            // each audio packet in just one parity packet.
            out.push_back(parity(m_alternate ? 37 : 20, {0, time, ++m_seq, 1, 0, m_user, m_room}, m_protected[0],
                                 m_protected[1], m_protected[2]));
            m_protected.clear();
        }
    }
    return out;
}

// Lists the sequence numbers, times and payload lengths of the three packets, then the XOR of
// everything behind their heads. XORing that with any two of them restores the third, whose listed
// length tells where to cut it. All three must be at least 28 bytes long.
Bytes MediaStream::parity(uint16_t command, const Head& head, const Bytes& a, const Bytes& b, const Bytes& c) {
    const Bytes* packets[3] = {&a, &b, &c};
    size_t longest = 0;
    for (const Bytes* p : packets) longest = std::max(longest, p->size());
    Head h = head;
    h.command = command;
    // The XOR area starts at 60 and needs longest - 28 bytes, hence longest + 32 in all. Shorter
    // packets count as padded with zeros.
    Bytes out = datagram(h, longest + 32);
    for (int k = 0; k < 3; ++k) {
        const Bytes& p = *packets[k];
        set32(out, 28 + 4 * k, readU32(p, 8));
        set32(out, 40 + 4 * k, readU32(p, 4));
        set16(out, 52 + 2 * k, static_cast<uint16_t>(p.size() - kHead));
        for (size_t i = kHead; i < p.size(); ++i) out[60 + i - kHead] ^= p[i];
    }
    return out;
}

// ---- the server ------------------------------------------------------------------------

MediaPeer::MediaPeer() {
    // m_udp is the last member, so everything the handler touches is already constructed when a
    // datagram can arrive.
    m_udp.onDatagram([this](UdpPeer&, const Datagram& d) { onDatagram(d); });
}

MediaPeer::~MediaPeer() = default;

void MediaPeer::setLoginResult(const LoginResult& result) {
    std::lock_guard lock(m_mutex);
    m_result = result;
}

void MediaPeer::setAnswerLogins(bool answer) {
    std::lock_guard lock(m_mutex);
    m_answerLogins = answer;
}

void MediaPeer::setAnswerReliable(bool answer) {
    std::lock_guard lock(m_mutex);
    m_answerReliable = answer;
}

void MediaPeer::setUsers(std::vector<UserState> users) {
    std::lock_guard lock(m_mutex);
    m_users = std::move(users);
}

void MediaPeer::answerResends(double loss, uint32_t seed) {
    std::lock_guard lock(m_mutex);
    m_answerResends = true;
    m_resendLoss = loss;
    // Reseeding makes the same sequence of requests lose the same packets on every run.
    m_resendRandom.seed(seed);
}

void MediaPeer::keep(const std::vector<Bytes>& packets) {
    std::lock_guard lock(m_mutex);
    m_history.keep(packets);
}

size_t MediaPeer::answeredRequests() const {
    std::lock_guard lock(m_mutex);
    return m_answeredRequests;
}

size_t MediaPeer::resentCount() const {
    std::lock_guard lock(m_mutex);
    return m_resent;
}

bool MediaPeer::waitAnswered(size_t requests, Timeout timeout) const {
    std::unique_lock lock(m_mutex);
    return m_answered.wait_for(lock, timeout, [&] { return m_answeredRequests >= requests; });
}

void MediaPeer::answerResend(const Datagram& d) {
    std::vector<Bytes> answer;
    {
        std::lock_guard lock(m_mutex);
        std::uniform_real_distribution<double> roll(0, 1);
        // The draw lies in [0, 1), so a loss of 0 keeps every packet and a loss of 1 drops them
        // all. One number is drawn per packet, in the order the history returns them.
        for (Bytes& p : m_history.answer(d.bytes))
            if (roll(m_resendRandom) >= m_resendLoss) answer.push_back(std::move(p));
    }
    for (const Bytes& p : answer) m_udp.sendTo(p, d.from);
    {
        // Counted only after sending, so whoever waitAnswered wakes knows the packets are out. A
        // request that yields no packets counts as well.
        std::lock_guard lock(m_mutex);
        ++m_answeredRequests;
        m_resent += answer.size();
    }
    m_answered.notify_all();
}

void MediaPeer::onDatagram(const Datagram& d) {
    Bytes reply;
    bool resend = false;
    {
        std::lock_guard lock(m_mutex);
        m_client = d.from;
        const uint16_t command = commandOf(d.bytes);
        // A login is recognised by its exact size of 68 bytes as well as by its command; one of
        // another size gets no reply.
        if (command == 1 && d.bytes.size() == 68 && m_answerLogins)
            reply = loginResult(m_result);
        else if (command == 130 && m_answerReliable)
            reply = avStatusList(m_users, d.bytes);
        else if (isReliable(command) && m_answerReliable)
            reply = ack(d.bytes);
        else
            resend = command == 99 && m_answerResends;
    }
    // Must run outside the block above, because answerResend takes m_mutex itself and the mutex is
    // not recursive.
    if (resend) answerResend(d);
    if (!reply.empty()) m_udp.sendTo(reply, d.from);
}

std::optional<Endpoint> MediaPeer::client() const {
    std::lock_guard lock(m_mutex);
    return m_client;
}

bool MediaPeer::send(std::string_view bytes) {
    const auto to = client();
    return to && m_udp.sendTo(bytes, *to);
}

bool MediaPeer::send(const std::vector<Bytes>& datagrams) {
    bool ok = true;
    // send(d) stands first so that a failed datagram does not keep the later ones from being
    // tried.
    for (const Bytes& d : datagrams) ok = send(d) && ok;
    return ok;
}

std::vector<Datagram> MediaPeer::withCommand(uint16_t command, size_t startAt) const {
    std::vector<Datagram> out;
    const auto all = m_udp.datagrams();
    // Both probe texts are shorter than a head and so read as command 0; without this filter they
    // would turn up among the datagrams of that command.
    for (size_t i = startAt; i < all.size(); ++i)
        if (commandOf(all[i].bytes) == command && !isProbe(all[i].bytes) && !isProbe(all[i].bytes, "KeepAlive"))
            out.push_back(all[i]);
    return out;
}

size_t MediaPeer::countCommand(uint16_t command, size_t startAt) const { return withCommand(command, startAt).size(); }

std::optional<Datagram> MediaPeer::waitCommand(uint16_t command, size_t startAt, Timeout timeout) const {
    return m_udp.waitMatching([command](const Datagram& d) { return commandOf(d.bytes) == command; }, timeout, startAt);
}

std::optional<Datagram> MediaPeer::waitProbe(size_t startAt, Timeout timeout) const {
    return m_udp.waitMatching([](const Datagram& d) { return isProbe(d.bytes); }, timeout, startAt);
}

}  // namespace peers::media
