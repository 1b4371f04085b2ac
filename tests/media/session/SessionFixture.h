#pragma once
// A session socket talking to the loopback media server under the manual clock. The test
// acts as the UDP thread: it pumps the socket (send queue, receive loop) until a condition
// holds.

#include "media/socket/CUDPSocket.h"
#include "peers/media/MediaPeer.h"
#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct SinkCall {
    uint32_t user;
    int command;
    uint32_t time;
    std::string bytes;
};

class RecordingSink : public IAVSocketMessage {
public:
    void OnAVData(uint32_t user, int command, uint32_t time, const uint8_t* bytes, int length) override;
    void OnRelease() override;
    std::vector<SinkCall> Calls();
    bool WaitRelease();
    // Runs inside OnAVData (tests of re-entry).
    std::function<void(uint32_t user, int command)> onData;

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<SinkCall> m_calls;
    bool m_released = false;
};

class SessionTest : public ::testing::Test {
protected:
    static constexpr uint32_t kOwnUser = 7;
    static constexpr uint32_t kRoom = 99;

    void SetUp() override;
    void TearDown() override { socket.SetSink(nullptr); }

    // Pumps the socket until `done` holds (bounded by 10 s of real time).
    bool Pump(const std::function<bool()>& done, bool sendQueue = true);
    // Sends a login and pumps until the result arrived.
    bool Login(const peers::media::LoginResult& result = {});
    // Waits until the peer holds `n` datagrams of `command` from `startAt` on.
    bool WaitCount(uint16_t command, size_t n, size_t startAt = 0);
    void Advance(uint32_t ms) { clock->advance(std::chrono::milliseconds(ms)); }
    static std::string Text(const CBuffer& b) {
        return std::string(reinterpret_cast<const char*>(b.GetBuffer()), b.GetBufferLen());
    }

    platform::ScopedManualClock clock;
    peers::media::MediaPeer peer;
    RecordingSink sink;
    CUDPSocket socket;
};

uint32_t LoopbackAddress();
