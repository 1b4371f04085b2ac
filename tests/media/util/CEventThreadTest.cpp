#include "media/util/CEventThread.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace std::chrono_literals;

namespace {

// A worker that waits for its stop request on a condition.
class Worker : public CEventThread {
public:
    ~Worker() override { Kill(); }

    int Run() override {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_entered++;
        m_cv.notify_all();
        m_cv.wait(lock, [&] { return m_bStop.load(); });
        m_finished++;
        return 0;
    }
    void StopThread() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        CEventThread::StopThread();
        m_cv.notify_all();
    }
    bool WaitEntered(int times) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return testsupport::waitFor(m_cv, lock, [&] { return m_entered >= times; });
    }
    int Finished() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_finished;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_entered = 0;
    int m_finished = 0;
};

}  // namespace

TEST(CEventThread, KillOfAnIdleWorkerReturnsAtOnce) {
    CEventThread idle;
    EXPECT_FALSE(idle.IsRunning());
    idle.Kill();
    idle.Kill();
    EXPECT_FALSE(idle.IsRunning());
}

TEST(CEventThread, KillReturnsAfterTheBodyAndStartAgainWorks) {
    Worker worker;
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(worker.WaitEntered(1));
    EXPECT_TRUE(worker.IsRunning());
    worker.Kill();
    EXPECT_EQ(worker.Finished(), 1);
    EXPECT_FALSE(worker.IsRunning());

    ASSERT_TRUE(worker.Start());  // the stop request of the earlier run is cleared
    ASSERT_TRUE(worker.WaitEntered(2));
    EXPECT_TRUE(worker.IsRunning());
    ASSERT_TRUE(worker.Start());  // a second start ends the running body first
    ASSERT_TRUE(worker.WaitEntered(3));
    EXPECT_EQ(worker.Finished(), 2);
}

TEST(CEventThread, BaseBodyReturnsAtOnceAndIsJoined) {
    CEventThread plain;
    ASSERT_TRUE(plain.Start());
    plain.Kill();  // joins even when the body ended (or never got going) by itself
    EXPECT_FALSE(plain.IsRunning());
}
