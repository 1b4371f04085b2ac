/*
 * Keeps a unit's bytes in a heap CBuffer that it alone owns and deletes with itself.
 */
#include "media/manager/CPlayBuffer.h"

#include "media/util/AVUtil.h"

CPlayBuffer::CPlayBuffer(uint32_t dwTime, const uint8_t* pBytes, int nLength) : m_dwTime(dwTime) {
    AV_ASSERT(pBytes != nullptr && nLength > 0);
    m_pBuffer = new CBuffer(pBytes, static_cast<uint32_t>(nLength));
}

CPlayBuffer::~CPlayBuffer() { delete m_pBuffer; }
