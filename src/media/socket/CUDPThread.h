#pragma once
// The media transport's worker: owns the session socket (and in the upload mode the socket
// toward the input server), applies the base record and runs the work loop that sends,
// receives, keeps alive and plays out. A pass runs when there is work: a datagram arrives,
// one is queued for sending, a unit is due to play or a request to repeat (the receive
// pipeline says when), or a timer of the session is due (every second at the least). The
// period (20 ms unless the record says 1 to 99 ms) paces the retries of a send that failed,
// is the most a due unit or request, or a play pass of the sink, waits for a pass that a
// datagram brings anyway, and, on the manual clock of the tests, bounds every rest.

#include "media/socket/CUDPSocket.h"
#include "media/socket/IAVSocket.h"
#include "media/util/CEventThread.h"
#include "platform/foundation/Clock.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class IUDPThread {
public:
    virtual bool SetInputServer(uint32_t address, uint32_t port) = 0;
    virtual void Stop() = 0;

protected:
    virtual ~IUDPThread() = default;
};

class CUDPThread : public CEventThread, public IUDPThread {
public:
    static constexpr int kDefaultPeriod = 20;

    CUDPThread();
    ~CUDPThread() override;

    int Run() override;
    // Also wakes the loop from its sleep.
    void StopThread() override;
    virtual int Work(unsigned long) { return 0; }
    // Ends the loop after its current pass and waits about 100 ms at most for it.
    void Stop() override;
    // Only in the upload mode: (re)points the input socket; false otherwise.
    bool SetInputServer(uint32_t address, uint32_t port) override;

    bool Init(IAVSocketMessage* pSink, const TBASEINFO& baseInfo);
    void SetBaseInfo(const TBASEINFO& baseInfo);

    void InsertUser(uint32_t user);
    bool DeleteUser(uint32_t user);
    void SetAudioOpen(bool open);
    void SetVideoOpen(bool open);
    void SetAVOpen(uint8_t flags);
    void SetAVStatus(uint32_t user, bool video, bool audio);
    void SetResendMode(int mode);
    uint32_t GetNetRate();
    void SendAVData(const uint8_t* bytes, int length, uint16_t command, uint32_t time);
    void SendAudioData(const uint8_t* bytes, int length, const uint8_t* other, int otherLength, uint16_t command,
                       uint32_t time);

    // Called by the session socket on the UDP thread after a login result or command 144.
    void UpdateInputSocket(CUDPSocket* pSocket);

    CUDPSocket* GetSocket() const { return m_pSocket.get(); }
    CUDPSocket* GetInputSocket() const { return m_pInputSocket.load(); }
    int GetPeriod() const { return m_nPeriod; }
    bool IsOnMicrophone() const { return m_bOnMicrophone; }

    // The server text split at its first ";" and resolved (dotted text, then a host look-up);
    // 0 for a part that does not resolve.
    static uint32_t ResolveAddress(const char* text);
    // Bits 0-7 loss × 100, 8-15 server loss × 100 (both truncated), 16-31 round trip / 2.
    static uint32_t PackNetRate(double loss, double serverLoss, int roundTrip);

private:
    // Steps shared by Init and SetBaseInfo: addresses, numbers, delay, period, sink.
    void ApplyBaseInfo(const TBASEINFO& baseInfo);
    void PointInputSocket(uint32_t address, uint32_t port);
    // Waits until `milliseconds` after `from` on the program's clock unless the stop flag is
    // set first. With the system clock the wait ends early when a socket becomes readable or
    // a datagram is queued (Wake); on the manual clock only as the clock moves.
    void WaitForWork(platform::Nanos from, uint32_t milliseconds);
    // The keep-alive (10 s), the log-ins and safe buffers (1 s) and the loss decay (90 s) when due,
    // each clock moved to now when its work is done.
    void DoTimedWork(CUDPSocket* input, uint32_t now, uint32_t& t1s, uint32_t& t10s, uint32_t& t90);
    // After the loop: log-outs, the loop's end told to a waiting Stop, and the sink released.
    void EndLoop();
    // Ends the wait for work (a datagram was queued); any thread.
    void Wake();
    // Milliseconds from `now` until the next pass has work, given the session timers' ticks.
    uint32_t NextWorkDelay(uint32_t now, uint32_t t1s, uint32_t t10s, uint32_t t90);
    void HookSocket(CUDPSocket& socket);

    std::unique_ptr<CUDPSocket> m_pSocket;
    std::atomic<CUDPSocket*> m_pInputSocket{nullptr};  // owned; freed with the thread
    std::mutex m_InputMutex;                           // creation and re-pointing of the input socket
    std::atomic<bool> m_bOnMicrophone{false};
    std::atomic<uint32_t> m_nMode{0};
    std::atomic<int> m_nPeriod{kDefaultPeriod};
    std::atomic<IAVSocketMessage*> m_pSink{nullptr};

    int m_hWake = -1;                         // eventfd that ends a wait for readable sockets (stop, queued datagrams)
    std::atomic<bool> m_bWakePending{false};  // the eventfd was written since the last pass
    std::mutex m_WaitMutex;
    std::condition_variable m_Wake;
    bool m_bLoopEnded = false;  // guarded by m_WaitMutex
};
