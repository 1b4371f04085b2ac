#include "media/manager/CPlayThread.h"

#include "media/manager/COutput.h"
#include "media/manager/CPlayBuffer.h"
#include "media/util/AVUtil.h"
#include "platform/foundation/Clock.h"

#include <algorithm>
#include <chrono>
#include <mutex>

namespace {
constexpr int kDropAbove = 100;         // queued video units that start drop mode
constexpr int kDropUntil = 30;          // ... and that end it
constexpr uint32_t kAudioSilence = 40;  // ms past an audio interval before video runs free
constexpr uint32_t kVideoLead = 100;    // ms a frame may lead the audio being heard
constexpr auto kStopWait = std::chrono::milliseconds(110);
constexpr uint32_t kIdleRest = 1000;   // ms the loop rests with nothing queued (a unit wakes it)
constexpr uint32_t kPlayedMargin = 2;  // ms after a buffer's end for the player to count it
}  // namespace

CPlayThread::CPlayThread() { AVTrace("CPlayThread start... %o\r\n", this); }

CPlayThread::~CPlayThread() {
    Kill();
    { std::lock_guard<std::mutex> pass(m_passMutex); }  // a pass on a queueing thread ends first
    FreeAll(m_videoList);
    FreeAll(m_audioList);
    AVTrace("CPlayThread end... %o\r\n", this);
}

void CPlayThread::FreeAll(CMyPtrList& list) {
    while (!list.IsEmpty()) delete static_cast<CPlayBuffer*>(list.RemoveHead());
}

void CPlayThread::SetSleepTime(int nMilliseconds) {
    AV_ASSERT(nMilliseconds > 0);
    m_nPeriod = nMilliseconds;
}

void CPlayThread::SetIntervals(int nVideoFrameRate, int nAudioFrameRate) {
    m_nVideoInterval = nVideoFrameRate > 0 ? static_cast<uint32_t>(1000 / nVideoFrameRate) : 0;
    m_nAudioInterval = nAudioFrameRate > 0 ? static_cast<uint32_t>(1000 / nAudioFrameRate) : 0;
}

void CPlayThread::AddVideoData(const uint8_t* pBytes, int nLength) {
    QueueVideoData(pBytes, nLength);
    Wake();  // after the list's lock, which the loop it wakes takes at once
}

void CPlayThread::AddAudioData(const uint8_t* pBytes, int nLength) {
    QueueAudioData(pBytes, nLength);
    Wake();
}

void CPlayThread::QueueVideoData(const uint8_t* pBytes, int nLength) {
    if (pBytes == nullptr || nLength <= 0) return;
    std::lock_guard<CThreadLock> lock(m_videoLock);
    const int count = m_videoList.GetCount();
    if (count > kDropAbove) m_bDropMode = true;
    if (m_bDropMode) {
        if (count <= kDropUntil) {
            m_bDropMode = false;
        } else if (nLength < 2 || pBytes[nLength - 2] == 0) {
            return;  // not marked for repetition
        }
    }
    m_videoList.AddTail(new CPlayBuffer(AVGetTickCount(), pBytes, nLength));
}

void CPlayThread::QueueAudioData(const uint8_t* pBytes, int nLength) {
    if (pBytes == nullptr || nLength <= 0) return;
    auto* unit = new CPlayBuffer(AVGetTickCount(), pBytes, nLength);
    std::lock_guard<CThreadLock> lock(m_audioLock);
    m_audioList.AddTail(unit);
}

void CPlayThread::PlayQueued() {
    if (m_bStop) return;
    std::unique_lock<std::mutex> pass(m_passMutex, std::try_to_lock);
    if (!pass.owns_lock()) {
        Wake();  // a pass runs elsewhere: the loop looks again after it
        return;
    }
    const platform::Nanos due = PassNow();
    pass.unlock();
    WakeBy(due);
}

platform::Nanos CPlayThread::PassNow() {
    Pass(AVGetTickCount());
    // Measured from before the delay is worked out, so that time moving on meanwhile
    // brings the next pass forward rather than putting it off.
    const platform::Nanos from = platform::Clock::current().monotonic();
    const uint32_t delay = NextPassDelay(AVGetTickCount());
    const platform::Nanos due = from + std::chrono::milliseconds(delay);
    m_nextDue = delay >= kIdleRest ? 0 : due.count();
    return due;
}

uint32_t CPlayThread::NextDueDelay() const {
    const int64_t due = m_nextDue;
    if (due == 0 || m_bStop) return kNoDue;
    const int64_t left = due - platform::Clock::current().monotonic().count();
    if (left <= 0) return 0;
    return static_cast<uint32_t>(std::min<int64_t>((left + 999999) / 1000000, kNoDue - 1));
}

void CPlayThread::RunDue() {
    if (NextDueDelay() == 0) PlayQueued();
}

void CPlayThread::WakeBy(platform::Nanos due) {
    // A driving thread runs the pass when it falls due: the loop is not woken for it.
    if (m_bDriven) return;
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        if (!m_bResting) {
            m_bQueued = true;  // between a pass and its rest: the loop looks again first
        } else if (m_restUntil > due) {
            m_bQueued = true;
            wake = true;
        }
    }
    if (wake) m_wake.notify_all();
}

void CPlayThread::Wake() {
    bool resting;
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        m_bQueued = true;
        resting = m_bResting;
    }
    // Outside the lock, so that the loop it wakes does not block on it at once.
    if (resting) m_wake.notify_all();
}

bool CPlayThread::Start() {
    m_nPeriod = 10;
    {
        std::lock_guard<std::mutex> pass(m_passMutex);  // a queueing thread may be in a pass
        m_bAudioTaken = m_bVideoTaken = false;
    }
    return CEventThread::Start();
}

int CPlayThread::Run() {
    AVNameThread("media-play");
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        m_bLoopEnded = false;
    }
    while (!m_bStop) {
        platform::Nanos due;
        {
            std::lock_guard<std::mutex> pass(m_passMutex);
            {
                std::lock_guard<std::mutex> lock(m_waitMutex);
                m_bQueued = false;
            }
            due = PassNow();
        }
        if (m_bDriven && m_nextDue != 0) due += std::chrono::milliseconds(kDrivenBackstop);
        if (!m_bStop) Rest(due);
    }
    if (m_pOutput != nullptr) m_pOutput->OnDeleteOutput();
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        m_bLoopEnded = true;
    }
    m_wake.notify_all();
    return 0;
}

void CPlayThread::Pass(uint32_t now) {
    const auto period = static_cast<uint32_t>(m_nPeriod.load());
    if ((!m_bAudioTaken || now - m_dwAudioPassTick >= period) && PlayAudioFromBuffer()) {
        m_bAudioTaken = true;
        m_dwAudioPassTick = now;
    }
    if ((!m_bVideoTaken || now - m_dwVideoPassTick >= period) && PlayVideoFromBuffer()) {
        m_bVideoTaken = true;
        m_dwVideoPassTick = now;
    }
}

uint32_t CPlayThread::NextPassDelay(uint32_t now) {
    const auto period = static_cast<uint32_t>(m_nPeriod.load());
    // The rest of a stream's period after the unit it last took.
    const auto periodLeft = [&](bool bTaken, uint32_t dwTick) {
        const uint32_t since = now - dwTick;
        return bTaken && since < period ? period - since : 0;
    };
    uint32_t delay = kIdleRest;
    if (GetAudioCount() > 0) delay = std::min(delay, periodLeft(m_bAudioTaken, m_dwAudioPassTick));
    std::lock_guard<CThreadLock> lock(m_videoLock);
    if (!m_videoList.IsEmpty()) {
        delay = std::min(delay, std::max(periodLeft(m_bVideoTaken, m_dwVideoPassTick), VideoDelay(now)));
    }
    return delay;
}

uint32_t CPlayThread::VideoDelay(uint32_t now) {
    const auto* head = static_cast<CPlayBuffer*>(m_videoList.GetHead());
    const uint32_t paced = m_nAudioInterval + kAudioSilence;  // ms after the last audio that pacing lasts
    if (m_dwLastAudioTime != 0 && now - m_dwLastAudioTick <= paced) {
        if (VideoLeadsAudio(head->GetTime())) return 0;
        // The frame waits for the audio heard to catch up: until the player finishes the
        // buffer it plays (a period when it cannot say), or when the pacing ends. A new
        // audio unit wakes the loop.
        const int32_t played = m_pOutput != nullptr ? m_pOutput->GetAudioPlayedIn() : -1;
        const uint32_t look =
            played >= 0 ? static_cast<uint32_t>(played) + kPlayedMargin : static_cast<uint32_t>(m_nPeriod.load());
        return std::min(look, m_dwLastAudioTick + paced + 1 - now);
    }
    if (m_dwLastVideoTime == 0) return 0;
    const uint32_t since = now - m_dwLastVideoTick;
    const uint32_t half = m_nVideoInterval >> 1;
    return since >= half ? 0 : half - since;
}

bool CPlayThread::VideoLeadsAudio(uint32_t headTime) {
    // The arrival time of the audio now sounding is the last decoded unit's, less the
    // buffers still waiting in the player (the one playing excepted).
    int n = m_pOutput != nullptr ? m_pOutput->GetAudioBufferCount() : 0;
    if (n > 0) --n;
    const uint32_t playTime = m_dwLastAudioTime - static_cast<uint32_t>(n) * m_nAudioInterval;
    return !(headTime > playTime + kVideoLead);
}

void CPlayThread::Rest(platform::Nanos deadline) {
    platform::Clock& clock = platform::Clock::current();
    std::unique_lock<std::mutex> lock(m_waitMutex);
    m_bResting = true;
    m_restUntil = deadline;
    while (!m_bStop && !m_bQueued && clock.monotonic() < deadline) clock.waitUntil(m_wake, lock, deadline);
    m_bResting = false;
}

bool CPlayThread::PlayAudioFromBuffer() {
    if (m_bStop) return false;
    CPlayBuffer* unit = nullptr;
    {
        std::lock_guard<CThreadLock> lock(m_audioLock);
        if (m_audioList.IsEmpty()) return false;
        unit = static_cast<CPlayBuffer*>(m_audioList.RemoveHead());
    }
    m_dwLastAudioTime = unit->GetTime();
    m_dwLastAudioTick = AVGetTickCount();
    CBuffer* bytes = unit->GetBuffer();
    if (m_pOutput == nullptr ||
        !m_pOutput->DecodeAudioData(bytes->GetBuffer(), static_cast<int>(bytes->GetBufferLen()))) {
        AVTrace("DecodeAudioData error\r\n");
    }
    delete unit;
    return true;
}

bool CPlayThread::PlayVideoFromBuffer() {
    if (m_bStop) return false;
    CPlayBuffer* unit = nullptr;
    {
        std::lock_guard<CThreadLock> lock(m_videoLock);
        if (m_videoList.IsEmpty()) return false;
        const uint32_t now = AVGetTickCount();
        if (m_dwLastAudioTime != 0 && now - m_dwLastAudioTick <= m_nAudioInterval + kAudioSilence) {
            auto* head = static_cast<CPlayBuffer*>(m_videoList.GetHead());
            if (VideoLeadsAudio(head->GetTime())) unit = static_cast<CPlayBuffer*>(m_videoList.RemoveHead());
        } else {
            m_dwLastAudioTime = 0;
            if (m_dwLastVideoTime == 0 || now - m_dwLastVideoTick >= (m_nVideoInterval >> 1)) {
                unit = static_cast<CPlayBuffer*>(m_videoList.RemoveHead());
            }
        }
    }
    if (unit == nullptr) return false;
    m_dwLastVideoTime = unit->GetTime();
    m_dwLastVideoTick = AVGetTickCount();
    CBuffer* bytes = unit->GetBuffer();
    if (m_pOutput != nullptr) m_pOutput->DecodeVideoData(bytes->GetBuffer(), static_cast<int>(bytes->GetBufferLen()));
    delete unit;
    return true;
}

void CPlayThread::StopThread() {
    CEventThread::StopThread();
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);  // no lost wake-up for a resting loop
    }
    m_wake.notify_all();
    AVTrace("CPlayThread stop A start\r\n");
    int waits = 0;
    if (m_bRunning) {
        // The loop ends within a pass; a decoder or callback that hangs is not waited for
        // beyond the bound (the destructor's Kill joins the thread).
        platform::Clock& clock = platform::Clock::current();
        const platform::Nanos deadline = clock.monotonic() + kStopWait;
        std::unique_lock<std::mutex> lock(m_waitMutex);
        while (m_bRunning && !m_bLoopEnded && clock.monotonic() < deadline) {
            clock.waitUntil(m_wake, lock, deadline);
            ++waits;
        }
    }
    AVTrace("CPlayThread stop V start\r\n");
    {
        std::lock_guard<CThreadLock> lock(m_videoLock);
        AVTrace("CPlayThread stop V lock ok %d\r\n", m_videoList.GetCount());
        FreeAll(m_videoList);
        m_bDropMode = false;
    }
    AVTrace("CPlayThread stop V ok\r\n");
    {
        std::lock_guard<CThreadLock> lock(m_audioLock);
        FreeAll(m_audioList);
    }
    AVTrace("CPlayThread sleep times = %d\r\n", waits);
}

int CPlayThread::GetVideoCount() {
    std::lock_guard<CThreadLock> lock(m_videoLock);
    return m_videoList.GetCount();
}

int CPlayThread::GetAudioCount() {
    std::lock_guard<CThreadLock> lock(m_audioLock);
    return m_audioList.GetCount();
}
