#pragma once
// One remote user's play thread. The UDP thread drops the user's complete units into two
// queues; the loop decodes them through the user's output, at most one audio unit and one
// video unit per 10 ms. Video is paced against the audio the player is sounding (arrival
// ticks only); without recent audio it runs free at up to twice its frame rate. A video
// queue above 100 units drops frames without the repeat flag until 30 remain.
//
// The loop sleeps until it has work: a unit arrives, the next unit's 10 ms have passed, a
// frame becomes due by the pacing, or it is stopped. Only while a frame waits for the
// player to sound the audio before it does the loop look again every 10 ms.
//
// The thread that queues a unit may play it itself (QueueVideoData / QueueAudioData, then
// PlayQueued outside its own locks): a unit due at once is then decoded on that thread and
// the loop is woken only when its rest would end after the next unit falls due. One pass
// runs at a time, on whichever thread.
//
// Driven by a thread that runs the passes as they fall due (SetDriven: the UDP thread, which
// wakes for its datagrams anyway), the loop is not woken for a pass that falls due: that
// thread asks NextDueDelay and runs RunDue, and the loop rests until a pass is kDrivenBackstop
// overdue, a backstop should the driving thread not come.

#include "media/util/CEventThread.h"
#include "media/util/CMyPtrList.h"
#include "media/util/CThreadLock.h"
#include "platform/foundation/Clock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class COutput;

class CPlayThread : public CEventThread {
public:
    CPlayThread();
    ~CPlayThread() override;

    void SetOutput(COutput* pOutput) { m_pOutput = pOutput; }
    // Milliseconds per pass; must be greater than 0. The loop starts with 10.
    void SetSleepTime(int nMilliseconds);
    // Frames per second of video and of decoded audio. A rate of 0 (or less) leaves that
    // stream unpaced: its interval is 0.
    void SetIntervals(int nVideoFrameRate, int nAudioFrameRate);

    // Queue a unit and wake the loop to play it. Units of length 0 are not queued.
    void AddVideoData(const uint8_t* pBytes, int nLength);
    void AddAudioData(const uint8_t* pBytes, int nLength);
    // Queue a unit without waking the loop: the caller follows with PlayQueued.
    void QueueVideoData(const uint8_t* pBytes, int nLength);
    void QueueAudioData(const uint8_t* pBytes, int nLength);
    // On the queueing thread, holding none of the locks its own callers' threads take: runs
    // a pass here when no other pass is running (else leaves the units to the loop), then
    // wakes the loop only when the next pass falls due before its rest ends.
    void PlayQueued();

    // See above. The driving thread: milliseconds from now until the next pass falls due
    // (kNoDue when nothing is queued), and the pass, when one is due and none runs elsewhere.
    static constexpr uint32_t kNoDue = UINT32_MAX;
    static constexpr uint32_t kDrivenBackstop = 100;
    void SetDriven(bool driven) { m_bDriven = driven; }
    uint32_t NextDueDelay() const;
    void RunDue();

    // Starts the loop afresh: the next unit of each stream is played at once.
    bool Start() override;
    int Run() override;
    // Stops the loop, waits for it at most 110 ms, and empties both queues.
    void StopThread() override;

    // One unit each when one is queued (and, for video, due); true when one was taken.
    bool PlayAudioFromBuffer();
    bool PlayVideoFromBuffer();
    int Work(uint32_t) { return 0; }

    // Diagnostics.
    int GetVideoCount();
    int GetAudioCount();
    uint32_t GetVideoInterval() const { return m_nVideoInterval; }
    uint32_t GetAudioInterval() const { return m_nAudioInterval; }
    uint32_t GetLastAudioTime() const { return m_dwLastAudioTime; }

private:
    // Waits until `deadline` on the program's clock, or until the thread is stopped or a
    // unit is queued.
    void Rest(platform::Nanos deadline);
    // Wakes a resting loop (a unit was queued).
    void Wake();
    // Asks the loop for a pass by `due` (a loop resting longer is woken).
    void WakeBy(platform::Nanos due);
    // One pass at the present tick with the pass lock held; the time the next one is due.
    platform::Nanos PassNow();
    // One pass at tick `now`: audio, then video, each at most once per period.
    void Pass(uint32_t now);
    // Milliseconds from `now` until the next pass has work (kIdleRest when none is queued).
    uint32_t NextPassDelay(uint32_t now);
    // Milliseconds from `now` until the video queue's head may be shown by the pacing; the
    // queue must not be empty (video lock held).
    uint32_t VideoDelay(uint32_t now);
    // Whether the head may be shown now while audio-paced (video lock held).
    bool VideoLeadsAudio(uint32_t headTime);
    static void FreeAll(CMyPtrList& list);

    CMyPtrList m_videoList{10};
    CMyPtrList m_audioList{10};
    COutput* m_pOutput = nullptr;
    uint32_t m_nVideoInterval = 1000 / 5;
    uint32_t m_nAudioInterval = 1000 / 15;
    // Touched only in a pass (after Start).
    uint32_t m_dwLastVideoTime = 0;
    uint32_t m_dwLastVideoTick = 0;
    uint32_t m_dwLastAudioTime = 0;
    uint32_t m_dwLastAudioTick = 0;
    CThreadLock m_audioLock;
    CThreadLock m_videoLock;  // also guards the drop mode
    std::atomic<int> m_nPeriod{20};
    bool m_bDropMode = false;
    // Pass only: ticks at which the last audio and video units were taken.
    uint32_t m_dwAudioPassTick = 0;
    uint32_t m_dwVideoPassTick = 0;
    bool m_bAudioTaken = false;
    bool m_bVideoTaken = false;

    std::atomic<bool> m_bDriven{false};
    // When the next pass falls due (the program clock's nanoseconds; 0 nothing queued), as
    // the last pass worked it out.
    std::atomic<int64_t> m_nextDue{0};

    std::mutex m_passMutex;  // one pass at a time: the loop's or a queueing thread's
    std::mutex m_waitMutex;
    std::condition_variable m_wake;
    bool m_bLoopEnded = false;
    bool m_bQueued = false;         // a unit arrived since the loop last looked (m_waitMutex)
    bool m_bResting = false;        // the loop waits in Rest (m_waitMutex)
    platform::Nanos m_restUntil{};  // ... until then (m_waitMutex)
};
