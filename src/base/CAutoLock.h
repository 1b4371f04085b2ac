#pragma once
// Scoped lock: locks an ILock for the lifetime of the object.

#include "base/ILock.h"

class CAutoLock {
public:
    explicit CAutoLock(ILock* pLock);
    ~CAutoLock();
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;

private:
    ILock* m_pLock;
};
