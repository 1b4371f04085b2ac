#pragma once
// Non-recursive mutex over a POSIX mutex with default attributes.

#include "base/ILock.h"

#include <pthread.h>

class CMutex : public ILock {
public:
    CMutex();
    ~CMutex() override;
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    void Lock() override;
    void Unlock() override;

private:
    pthread_mutex_t m_mutex;
};
