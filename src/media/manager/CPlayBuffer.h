#pragma once
// One queued media unit: a copy of its bytes stamped with the tick of its arrival.

#include "base/CBuffer.h"

#include <cstdint>

class CPlayBuffer {
public:
    // The length must be greater than 0.
    CPlayBuffer(uint32_t dwTime, const uint8_t* pBytes, int nLength);
    ~CPlayBuffer();
    CPlayBuffer(const CPlayBuffer&) = delete;
    CPlayBuffer& operator=(const CPlayBuffer&) = delete;

    CBuffer* GetBuffer() const { return m_pBuffer; }
    uint32_t GetTime() const { return m_dwTime; }

private:
    uint32_t m_dwTime;
    CBuffer* m_pBuffer;
};
