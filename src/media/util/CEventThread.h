#pragma once
// Base of the engine's worker threads. A worker overrides Run() and returns from it once
// the stop flag is set; Kill() sets the flag and returns only after the body has returned.
//
// A derived worker must call Kill() in its own destructor: by the time the base destructor
// runs, the derived part (and the Run() that uses it) is already gone.

#include <pthread.h>

#include <atomic>

class CEventThread {
public:
    CEventThread();
    virtual ~CEventThread();
    CEventThread(const CEventThread&) = delete;
    CEventThread& operator=(const CEventThread&) = delete;

    virtual int Run();
    // Starts the body on a new thread. True when the thread was created.
    virtual bool Start();
    virtual void Kill();
    virtual void StopThread();
    // The thread was started and its body is running.
    virtual bool IsRunning();

protected:
    // Read by the body (any thread), written by the owner.
    std::atomic<bool> m_bStop{false};
    // Written by the body's thread, read by the owner.
    std::atomic<bool> m_bRunning{false};

private:
    static void* ThreadProc(void* self);

    pthread_t m_hThread{};
    std::atomic<bool> m_bHasThread{false};
};
