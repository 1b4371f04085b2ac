/*
 * Accepts a null lock, for which both ends do nothing.
 */
#include "base/CAutoLock.h"

CAutoLock::CAutoLock(ILock* pLock) : m_pLock(pLock) {
    if (m_pLock != nullptr) m_pLock->Lock();
}

CAutoLock::~CAutoLock() {
    if (m_pLock != nullptr) m_pLock->Unlock();
}
