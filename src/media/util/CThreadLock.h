#pragma once
// The engine's mutex (not recursive).

#include <pthread.h>

class CThreadLock {
public:
    CThreadLock();
    virtual ~CThreadLock();
    CThreadLock(const CThreadLock&) = delete;
    CThreadLock& operator=(const CThreadLock&) = delete;

    void Lock();
    void Unlock();

    // Lower-case aliases so std::lock_guard / std::unique_lock can hold it for a scope.
    void lock() { Lock(); }
    void unlock() { Unlock(); }

private:
    pthread_mutex_t m_sect;
};
