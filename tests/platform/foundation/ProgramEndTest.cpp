// The program's end runs its stages in order: the connections end before the queues are
// waited for, the queues finish what the global workers hand them, and the services end last.
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/ProgramEnd.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

using platform::OperationQueue;
using platform::ProgramEnd;
namespace dispatch = platform::dispatch;

namespace {

// What each part saw, in order, from any thread.
class Record {
public:
    void add(std::string what) {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_seen.push_back(std::move(what));
        m_cv.notify_all();
    }
    void waitFor(const std::string& what) {
        std::unique_lock<std::mutex> lock(m_mutex);
        testsupport::waitFor(m_cv, lock, [&] { return std::find(m_seen.begin(), m_seen.end(), what) != m_seen.end(); });
    }
    std::vector<std::string> seen() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_seen;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::string> m_seen;
};

TEST(ProgramEnd, StagesRunInOrderAndTheQueuesFinishWhatTheGlobalWorkersHandThem) {
    Record record;
    OperationQueue queue(1);
    // The queue's operation waits for the connections to end: were the queues waited for
    // first, the end would run into its bound and leave the operation running.
    queue.addOperation([&] {
        record.waitFor("connections");
        record.add("operation");
        // Handed on to a global worker, which hands work back to the queue.
        dispatch::async(dispatch::globalQueue(), [&] {
            record.add("global");
            queue.addOperation([&] { record.add("handed back"); });
        });
    });
    const uint64_t connections = ProgramEnd::enrol(ProgramEnd::Stage::Connections, [&] { record.add("connections"); });
    const uint64_t services = ProgramEnd::enrol(ProgramEnd::Stage::Services, [&] { record.add("services"); });
    ProgramEnd::run(testsupport::kWaitBound);
    ProgramEnd::withdraw(connections);
    ProgramEnd::withdraw(services);
    EXPECT_EQ(record.seen(),
              (std::vector<std::string>{"connections", "operation", "global", "handed back", "services"}));
    EXPECT_EQ(queue.operationCount(), 0u);

    // Withdrawn ends are not run again.
    ProgramEnd::run(testsupport::kWaitBound);
    EXPECT_EQ(record.seen().size(), 5u);
}

}  // namespace
