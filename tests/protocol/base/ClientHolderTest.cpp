#include "protocol/base/ClientHolder.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/ProgramEnd.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A client that counts its instances and marks itself dead in its destructor with a plain
// write: a call running on a freed or dying client shows as a wrong value here, and as a race
// or use after free under the sanitizers.
class FakeClient {
public:
    static std::atomic<int> s_live;
    FakeClient() { ++s_live; }
    ~FakeClient() {
        m_value = -1;
        --s_live;
    }
    int value() const { return m_value; }
    std::atomic<bool> m_stopped{false};

private:
    int m_value = 7;
};
std::atomic<int> FakeClient::s_live{0};

void stopFake(FakeClient& client) { client.m_stopped = true; }

TEST(ClientHolder, WithoutAClientCallsAnswerTheFallback) {
    ClientHolder<FakeClient> holder(&stopFake);
    EXPECT_TRUE(holder.empty());
    EXPECT_EQ(holder.call(-1, [](FakeClient& c) { return c.value(); }), -1);
    EXPECT_EQ(holder.callExclusive(-1, [](FakeClient& c) { return c.value(); }), -1);
    EXPECT_FALSE(holder.retire());
}

TEST(ClientHolder, ReplaceAndRetireStopAndFreeTheOldClient) {
    const int before = FakeClient::s_live.load();
    ClientHolder<FakeClient> holder(&stopFake);
    holder.replace();
    FakeClient* first = holder.call(static_cast<FakeClient*>(nullptr), [](FakeClient& c) { return &c; });
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(holder.call(-1, [](FakeClient& c) { return c.value(); }), 7);
    holder.replace();
    EXPECT_EQ(FakeClient::s_live.load(), before + 1);  // the first one is gone, one is current
    EXPECT_TRUE(holder.retire());
    EXPECT_TRUE(holder.empty());
    EXPECT_EQ(FakeClient::s_live.load(), before);
    EXPECT_EQ(holder.call(-1, [](FakeClient& c) { return c.value(); }), -1);
}

// The program's end retires the client of every holder that made one, and leaves out a
// holder already gone; a holder used afterwards makes a new client.
TEST(ClientHolder, TheProgramEndRetiresTheClientsOfHoldersStillThere) {
    const int before = FakeClient::s_live.load();
    {
        ClientHolder<FakeClient> gone(&stopFake);
        gone.replace();
    }
    ClientHolder<FakeClient> holder(&stopFake);
    holder.replace();
    EXPECT_EQ(FakeClient::s_live.load(), before + 1);
    platform::ProgramEnd::run(testsupport::kWaitBound);
    EXPECT_TRUE(holder.empty());
    EXPECT_EQ(FakeClient::s_live.load(), before);
    holder.replace();
    EXPECT_EQ(holder.call(-1, [](FakeClient& c) { return c.value(); }), 7);
}

// A client whose connect waits until it is abandoned (or the wait's bound passes).
class ConnectingClient {
public:
    // True when the connect ended by being abandoned.
    bool connect() {
        std::unique_lock lock(m_mutex);
        m_connecting = true;
        m_cv.notify_all();
        return testsupport::waitFor(m_cv, lock, [&] { return m_abandoned; });
    }
    void waitConnecting() {
        std::unique_lock lock(m_mutex);
        EXPECT_TRUE(testsupport::waitFor(m_cv, lock, [&] { return m_connecting; }));
    }
    void abandon() {
        std::lock_guard lock(m_mutex);
        m_abandoned = true;
        m_cv.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_connecting = false;
    bool m_abandoned = false;
};

// The program's end abandons the connect under way first, so that retiring the client (which
// waits for the exclusive call) does not wait out the connect: no end outlasts the end's bound.
TEST(ClientHolder, TheProgramEndAbandonsTheConnectUnderWayBeforeRetiring) {
    ClientHolder<ConnectingClient> holder([](ConnectingClient&) {}, [](ConnectingClient& c) { c.abandon(); });
    holder.replace();
    ConnectingClient* client = holder.call(static_cast<ConnectingClient*>(nullptr), [](auto& c) { return &c; });
    ASSERT_NE(client, nullptr);
    bool abandoned = false;
    std::thread connecting([&] { abandoned = holder.callExclusive(false, [](auto& c) { return c.connect(); }); });
    client->waitConnecting();
    platform::LogCapture log;
    platform::ProgramEnd::run(std::chrono::seconds(1));
    connecting.join();
    EXPECT_TRUE(abandoned);
    EXPECT_TRUE(holder.empty());
    EXPECT_FALSE(log.contains("ProgramEnd: end"));
}

// Uninit while a call is under way: the call finishes on the old client, which is stopped but
// still alive, and the client goes when the call returns.
TEST(ClientHolder, ACallUnderWayKeepsTheRetiredClientUntilItReturns) {
    const int before = FakeClient::s_live.load();
    ClientHolder<FakeClient> holder(&stopFake);
    holder.replace();
    std::mutex m;
    std::condition_variable cv;
    bool inCall = false, release = false;
    bool stoppedSeen = false;
    int seen = 0;
    std::thread caller([&] {
        seen = holder.call(-1, [&](FakeClient& c) {
            std::unique_lock lock(m);
            inCall = true;
            cv.notify_all();
            cv.wait(lock, [&] { return release; });
            stoppedSeen = c.m_stopped.load();
            return c.value();
        });
    });
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return inCall; }));
    }
    EXPECT_TRUE(holder.retire());  // does not wait for the call
    EXPECT_EQ(holder.call(-1, [](FakeClient& c) { return c.value(); }), -1);
    EXPECT_EQ(FakeClient::s_live.load(), before + 1);
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    caller.join();
    EXPECT_EQ(seen, 7);
    EXPECT_TRUE(stoppedSeen);
    EXPECT_EQ(FakeClient::s_live.load(), before);
}

// An exclusive call (connecting) and Uninit do not overlap: the exclusive call either runs
// before the client is stopped or finds none.
TEST(ClientHolder, ExclusiveCallsNeverMeetAStoppedClient) {
    ClientHolder<FakeClient> holder(&stopFake);
    std::atomic<bool> done{false};
    std::atomic<int> stoppedMet{0};
    std::thread user([&] {
        while (!done.load()) {
            holder.callExclusive(0, [&](FakeClient& c) {
                if (c.m_stopped.load()) ++stoppedMet;
                return 0;
            });
        }
    });
    for (int i = 0; i < 2000; ++i) {
        holder.replace();
        holder.retire();
    }
    done = true;
    user.join();
    EXPECT_EQ(stoppedMet.load(), 0);
}

// Many callers against replace and retire: every call sees a live client or the fallback, and
// no client is left behind (run under ThreadSanitizer and AddressSanitizer).
TEST(ClientHolder, CallsRacingReplaceAndRetire) {
    const int before = FakeClient::s_live.load();
    ClientHolder<FakeClient> holder(&stopFake);
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0}, ran{0}, missed{0};
    constexpr int kCallers = 3;
    std::latch started(kCallers);
    std::vector<std::thread> callers;
    for (int t = 0; t < kCallers; ++t) {
        callers.emplace_back([&] {
            const auto once = [&] {
                const int v = holder.call(-2, [](FakeClient& c) { return c.value(); });
                if (v == 7)
                    ++ran;
                else if (v == -2)
                    ++missed;
                else
                    ++wrong;
            };
            once();
            started.count_down();
            while (!done.load()) once();
        });
    }
    started.wait();
    for (int i = 0; i < 3000; ++i) {
        holder.replace();
        if (i % 3 == 0) holder.retire();
    }
    holder.retire();
    done = true;
    for (auto& t : callers) t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(FakeClient::s_live.load(), before);
    EXPECT_GE(ran.load() + missed.load(), kCallers);
}

}  // namespace
