#pragma once
// One reliable control message waiting for the server's answer: the datagram, how often it
// was sent and when it was queued. It is due again by a back-off table indexed by the send
// count: 0, 1000, 2000, ... 7000 ms after it was queued.

#include "base/CBuffer.h"

#include <cstdint>
#include <memory>

class CSafeBuffer {
public:
    CSafeBuffer(std::unique_ptr<CBuffer> packet, uint32_t createTick)
        : m_pBuffer(std::move(packet)), m_dwCreateTick(createTick) {}

    void SetBuffer(std::unique_ptr<CBuffer> packet) { m_pBuffer = std::move(packet); }
    CBuffer* GetBuffer() const { return m_pBuffer.get(); }
    int GetCount() const { return m_nCount; }
    int AddCount() { return ++m_nCount; }
    bool IsDue(uint32_t now) const {
        static constexpr uint32_t kBackOff[] = {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000};
        const int last = static_cast<int>(sizeof kBackOff / sizeof kBackOff[0]) - 1;
        return now - m_dwCreateTick >= kBackOff[m_nCount < last ? m_nCount : last];
    }

private:
    std::unique_ptr<CBuffer> m_pBuffer;
    int m_nCount = 0;
    uint32_t m_dwCreateTick;
};
