#pragma once
// Cuts a byte stream into messages by the 16-byte header. The receiver asks where the next
// bytes go (Space/SpaceLen), receives straight into that area and reports how many arrived
// (Commit); it never asks for more than the current message still lacks, so no byte of the
// next message is read early and no message is copied before it is handed on. One 16-byte
// buffer is taken per header and one buffer of the full length per message with a body.

#include "base/CBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class CMessageCutter {
public:
    enum Status {
        kNeedMore,   // the current message lacks bytes
        kMessage,    // a whole message is ready: TakeMessage()
        kBadLength,  // the header's length is below 16 or above 0xA00000; the stream is unusable
    };

    CMessageCutter() = default;

    // Area for the next received bytes and how many bytes the current piece still lacks.
    // May throw std::bad_alloc when a new header buffer cannot be made.
    unsigned char* Space();
    uint32_t SpaceLen();

    // nCount bytes (at most SpaceLen()) were placed at Space(). May throw std::bad_alloc
    // when the buffer of the full message cannot be made.
    Status Commit(uint32_t nCount);

    // The finished message: capacity and data end equal its length, offset 0, followed by the
    // spare zero byte. Null unless the last Commit returned kMessage.
    std::unique_ptr<CBuffer> TakeMessage();

    // Copies bytes from a memory stream (tests, fuzzing): consumes bytes until a message is
    // complete, the length is bad, or the input is used up; advances pData/nSize.
    Status Feed(const unsigned char*& pData, size_t& nSize);

    // The length of the message being assembled, once its header is known (else 0).
    uint32_t PendingLength() const { return m_nLength; }

private:
    void Prepare();

    std::unique_ptr<CBuffer> m_pBuffer;  // header buffer, then the message buffer
    std::unique_ptr<CBuffer> m_pReady;
    uint32_t m_nLength = 0;
    bool m_bBad = false;
};
