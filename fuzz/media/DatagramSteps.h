#pragma once
// Shared by the receive-pipeline targets: the session's login result handed to the socket, and
// the steps of an input. A step is a byte op; op % 4 == 0 is a pause whose length is the next
// byte (the target's default at the end of the input); any other op is followed by a 16-bit little-endian length
// (modulo 2048) and that many bytes, the datagram (cut to what is left). Bit 2 of a datagram's
// op forces its user number.

#include "base/CBuffer.h"
#include "media/socket/CUDPSocket.h"
#include "media/socket/UDPHead.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A login result (play port 300) with the parity of the session on or off.
inline void logInSocket(CUDPSocket& socket, bool parity) {
    uint8_t login[49] = {};
    udp::Put16(login, 49);
    udp::Put16(login + 2, AV_UDP_SEND_S2P_LOGIN_RESULT);
    login[12] = parity ? 1 : 0;
    udp::Put32(login + 30, 300);
    CBuffer result(login, sizeof login);
    socket.OnServerData(&result, 0, 0);
}

struct DatagramStep {
    uint8_t op = 0;
    uint8_t pause = 0;            // of a pause: its byte
    std::vector<uint8_t> packet;  // of a datagram

    bool isPause() const { return op % 4 == 0; }
    // With op bit 2, writes `user` into the user number of a datagram long enough to hold one.
    void forceUser(uint32_t user) {
        if ((op & 4) != 0 && packet.size() >= 24) udp::Put32(packet.data() + 20, user);
    }
};

class DatagramSteps {
public:
    // The steps from `at` on; a pause at the end of the input is `lastPause` long.
    DatagramSteps(const uint8_t* data, size_t size, size_t at, uint8_t lastPause)
        : m_data(data), m_size(size), m_at(at), m_lastPause(lastPause) {}

    // The next step; false at the end of the input or where a datagram's length is cut.
    bool next(DatagramStep& step) {
        if (m_at >= m_size) return false;
        step.op = m_data[m_at++];
        step.packet.clear();
        if (step.isPause()) {
            step.pause = m_at < m_size ? m_data[m_at++] : m_lastPause;
            return true;
        }
        if (m_at + 2 > m_size) return false;
        size_t length = udp::Get16(m_data + m_at) % 2048;
        m_at += 2;
        if (length > m_size - m_at) length = m_size - m_at;
        step.packet.assign(m_data + m_at, m_data + m_at + length);
        m_at += length;
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at;
    uint8_t m_lastPause;
};
