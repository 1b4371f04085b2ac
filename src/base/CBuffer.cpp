/*
 * Keeps the bytes in a zeroed block one longer than the capacity, and the copies here leave that
 * last byte zero. Write reuses the block when the data fits, else moves to one ending exactly at
 * the new data. A shorter write in place leaves older bytes after its end.
 */
#include "base/CBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Zero-filled storage of n + 1 bytes.
unsigned char* allocate(uint32_t n) {
    // Widened first, so a 64-bit size_t does not wrap at n = UINT32_MAX.
    void* p = std::calloc(static_cast<size_t>(n) + 1, 1);
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<unsigned char*>(p);
}

}  // namespace

CBuffer::CBuffer(uint32_t nCapacity) : m_pBuffer(allocate(nCapacity)), m_nCapacity(nCapacity) {}

CBuffer::CBuffer(const void* pBytes, uint32_t nLength)
    : m_nDataEnd(nLength), m_pBuffer(allocate(nLength)), m_nCapacity(nLength) {
    if (nLength > 0) std::memcpy(m_pBuffer, pBytes, nLength);
}

CBuffer::CBuffer(const CBuffer& other)
    : m_nDataEnd(other.m_nDataEnd),
      m_nOffset(other.m_nOffset),
      m_pBuffer(allocate(other.m_nCapacity)),
      m_nCapacity(other.m_nCapacity) {
    std::memcpy(m_pBuffer, other.m_pBuffer, static_cast<size_t>(m_nCapacity) + 1);
}

CBuffer::~CBuffer() { std::free(m_pBuffer); }

bool CBuffer::Write(const void* pSource, uint32_t nLength, uint32_t nPosition) {
    if (nLength == 0) {
        m_nDataEnd = 0;
        m_nOffset = 0;
        return true;
    }
    if (m_pBuffer == nullptr) {
        m_pBuffer = allocate(nLength);
        std::memcpy(m_pBuffer, pSource, nLength);
        m_nCapacity = m_nDataEnd = nLength;
        m_nOffset = 0;
        return true;
    }
    const uint64_t end = static_cast<uint64_t>(nPosition) + nLength;
    if (end > UINT32_MAX) return false;
    if (end <= m_nCapacity) {
        std::memmove(m_pBuffer + nPosition, pSource, nLength);
        m_nDataEnd = static_cast<uint32_t>(end);
        m_nOffset = nPosition;
        return true;
    }
    unsigned char* grown = allocate(static_cast<uint32_t>(end));
    // With capacity 4, position 6 and length 2, four old bytes are kept, bytes 4 and 5 stay zero
    // and the capacity becomes 8.
    if (nPosition > 0) std::memcpy(grown, m_pBuffer, nPosition < m_nCapacity ? nPosition : m_nCapacity);
    std::memcpy(grown + nPosition, pSource, nLength);
    // Freed only after the copy, since pSource may point into the old block.
    std::free(m_pBuffer);
    m_pBuffer = grown;
    m_nCapacity = m_nDataEnd = static_cast<uint32_t>(end);
    m_nOffset = nPosition;
    return true;
}
