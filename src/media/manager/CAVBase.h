#pragma once
// The open flags and parking time shared by the module's per-user objects.

#include <atomic>
#include <cstdint>

class CAVBase {
public:
    CAVBase() = default;
    virtual ~CAVBase() = default;
    CAVBase(const CAVBase&) = delete;
    CAVBase& operator=(const CAVBase&) = delete;

    // The flags are set on the caller's thread and read on the UDP and play threads.
    virtual void SetVideoOpen(bool bOpen) { m_bVideoOpen = bOpen; }
    virtual bool GetVideoOpen() { return m_bVideoOpen; }
    virtual void SetAudioOpen(bool bOpen) { m_bAudioOpen = bOpen; }
    virtual bool GetAudioOpen() { return m_bAudioOpen; }
    virtual void SetDeleteTime();
    // Milliseconds since SetDeleteTime (wrapping).
    virtual uint32_t GetDeleteTimeSpan();

private:
    std::atomic<bool> m_bVideoOpen{true};
    std::atomic<bool> m_bAudioOpen{true};
    uint32_t m_dwDeleteTime = 0;
};
