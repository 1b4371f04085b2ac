#include "media/util/CEventThread.h"

#include "media/util/AVUtil.h"

CEventThread::CEventThread() { AVTrace("CEventThread start... %o\r\n", this); }

CEventThread::~CEventThread() {
    if (m_bHasThread) Kill();
    AVTrace("CEventThread end... %o\r\n", this);
}

int CEventThread::Run() { return 0; }

void* CEventThread::ThreadProc(void* self) {
    auto* thread = static_cast<CEventThread*>(self);
    thread->m_bRunning = true;
    thread->Run();
    thread->m_bRunning = false;
    return nullptr;
}

bool CEventThread::Start() {
    // A thread still attached from an earlier start is ended first, so none is left unjoined.
    if (m_bHasThread) Kill();
    m_bStop = false;
    if (pthread_create(&m_hThread, nullptr, &CEventThread::ThreadProc, this) != 0) return false;
    m_bHasThread = true;
    return true;
}

void CEventThread::StopThread() { m_bStop = true; }

bool CEventThread::IsRunning() { return m_bHasThread && m_bRunning; }

void CEventThread::Kill() {
    StopThread();
    AVTrace("CEventThread kill 1 %o\r\n", this);
    if (m_bRunning) {
        AVTrace("CEventThread kill 2 %d %o\r\n", 0, this);
        if (m_bHasThread) pthread_join(m_hThread, nullptr);
        AVTrace("CEventThread kill 2 ok %o\r\n", this);
    } else {
        AVTrace("CEventThread kill 1 ok %o\r\n", this);
        // Created but not yet (or no longer) running its body: still joined before the
        // handle is cleared.
        if (m_bHasThread) pthread_join(m_hThread, nullptr);
    }
    m_bHasThread = false;
}
