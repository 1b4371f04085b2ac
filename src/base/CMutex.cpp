/*
 * Wraps one pthread mutex, which its holder must unlock before locking again.
 */
#include "base/CMutex.h"

CMutex::CMutex() { pthread_mutex_init(&m_mutex, nullptr); }

CMutex::~CMutex() { pthread_mutex_destroy(&m_mutex); }

void CMutex::Lock() { pthread_mutex_lock(&m_mutex); }

void CMutex::Unlock() { pthread_mutex_unlock(&m_mutex); }
