/*
 * Wraps one pthread mutex with default attributes; Lock blocks until the holder unlocks.
 */
#include "media/util/CThreadLock.h"

CThreadLock::CThreadLock() { pthread_mutex_init(&m_sect, nullptr); }

CThreadLock::~CThreadLock() { pthread_mutex_destroy(&m_sect); }

void CThreadLock::Lock() { pthread_mutex_lock(&m_sect); }

void CThreadLock::Unlock() { pthread_mutex_unlock(&m_sect); }
