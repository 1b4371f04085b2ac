#pragma once
// Block queues: the main queue (work runs on the main RunLoop) and the global worker
// queues (one small shared pool of threads, higher priorities taken first).
//
//   dispatch::async(dispatch::mainQueue(), [] { ... });
//   dispatch::after(std::chrono::seconds(1), dispatch::globalQueue(), [] { ... });
//
// sync() on the main queue from the main thread, and sync() on a global queue from any
// thread, run the task at once on the calling thread (so neither can deadlock); sync() on
// the main queue from another thread waits until the main loop has run it.

#include "platform/foundation/Clock.h"

#include <functional>
#include <source_location>

namespace platform::dispatch {

using Task = std::function<void()>;
// Where a task was handed over: the main loop's turn watch names the task after it.
using Where = std::source_location;

enum class Priority { High, Default, Low, Background };

class Queue {
public:
    virtual ~Queue() = default;
    virtual void async(Task task, const Where& where) = 0;
    virtual void sync(Task task, const Where& where) = 0;
    virtual void after(Nanos delay, Task task, const Where& where) = 0;
    virtual bool isMain() const { return false; }
};

Queue& mainQueue();
Queue& globalQueue(Priority priority = Priority::Default);

inline void async(Queue& queue, Task task, const Where& where = Where::current()) {
    queue.async(std::move(task), where);
}
inline void sync(Queue& queue, Task task, const Where& where = Where::current()) { queue.sync(std::move(task), where); }
inline void after(Nanos delay, Queue& queue, Task task, const Where& where = Where::current()) {
    queue.after(delay, std::move(task), where);
}

// Number of worker threads the global pool may run at once.
unsigned globalPoolSize();

// Lets the global queues' workers finish the work that is ready, ends them and joins them
// (at program exit, so no worker outlives the program's statics). Work queued later starts
// new workers; delayed work not yet due waits for them. Not from a worker.
void stopGlobalWorkers();

}  // namespace platform::dispatch
