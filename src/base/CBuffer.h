#pragma once
// Heap byte buffer of one protocol message: a fixed capacity, a current range
// [offset, data end), and always one spare zero byte after the capacity so that bytes
// ending at the capacity read as a NUL-terminated text.

#include <cstdint>

class CBuffer {
public:
    // Capacity bytes, all zero; empty range.
    explicit CBuffer(uint32_t nCapacity);
    // A copy of the bytes; capacity = data end = nLength.
    CBuffer(const void* pBytes, uint32_t nLength);
    CBuffer(const CBuffer& other);
    CBuffer& operator=(const CBuffer&) = delete;
    virtual ~CBuffer();

    unsigned char* GetBuffer() const { return m_pBuffer; }
    uint32_t GetBufferLen() const { return m_nCapacity; }
    unsigned char* GetCurrent() const { return m_pBuffer + m_nOffset; }
    uint32_t GetRemainLen() const { return m_nDataEnd - m_nOffset; }
    uint32_t GetDataEnd() const { return m_nDataEnd; }
    uint32_t GetOffset() const { return m_nOffset; }
    void SetRange(uint32_t nOffset, uint32_t nDataEnd) {
        m_nOffset = nOffset;
        m_nDataEnd = nDataEnd;
    }

    // Copies nLength bytes to nPosition, growing the storage when they do not fit; the range
    // then covers exactly the bytes written. Length 0 empties the range. Returns false (and
    // changes nothing) when position + length does not fit in 32 bits.
    bool Write(const void* pSource, uint32_t nLength, uint32_t nPosition);

private:
    uint32_t m_nDataEnd = 0;
    uint32_t m_nOffset = 0;
    unsigned char* m_pBuffer = nullptr;
    uint32_t m_nCapacity = 0;
};
