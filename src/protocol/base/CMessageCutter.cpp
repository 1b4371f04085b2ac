/*
 * Assembles messages in two steps: sixteen header bytes first, then a buffer of the length they
 * announce, into which the rest arrives directly. Commit drives the change between the two, and a
 * finished message waits in m_pReady until TakeMessage fetches it. A bad length is final: each
 * later Commit or Feed returns kBadLength.
 */
#include "protocol/base/CMessageCutter.h"

#include "protocol/base/MsgHead.h"

#include <algorithm>
#include <cstring>

void CMessageCutter::Prepare() {
    if (!m_pBuffer) {
        m_pBuffer = std::make_unique<CBuffer>(MSG_HEAD_LENGTH);
        m_nLength = 0;
    }
}

unsigned char* CMessageCutter::Space() {
    Prepare();
    return m_pBuffer->GetBuffer() + m_pBuffer->GetDataEnd();
}

uint32_t CMessageCutter::SpaceLen() {
    if (m_bBad) return 0;
    Prepare();
    return m_pBuffer->GetBufferLen() - m_pBuffer->GetDataEnd();
}

CMessageCutter::Status CMessageCutter::Commit(uint32_t nCount) {
    if (m_bBad) return kBadLength;
    Prepare();
    CBuffer& buffer = *m_pBuffer;
    nCount = std::min(nCount, buffer.GetBufferLen() - buffer.GetDataEnd());
    buffer.SetRange(0, buffer.GetDataEnd() + nCount);
    if (buffer.GetDataEnd() < buffer.GetBufferLen()) return kNeedMore;

    const uint32_t length = ReadUInt32LE(buffer.GetBuffer());
    if (length < MSG_HEAD_LENGTH) {
        m_bBad = true;
        return kBadLength;
    }
    // True for a header-only message of 16 bytes, and also once a full-length buffer is complete,
    // as its header is read anew. m_pBuffer becomes null, so the next Prepare starts a fresh
    // header.
    if (length == buffer.GetDataEnd()) {
        m_pReady = std::move(m_pBuffer);
        m_nLength = 0;
        return kMessage;
    }
    if (length > MAX_MESSAGE_LENGTH) {
        m_bBad = true;
        return kBadLength;
    }
    // Only the header is held: the body goes straight into a buffer of the full length.
    auto message = std::make_unique<CBuffer>(length);
    message->Write(buffer.GetBuffer(), MSG_HEAD_LENGTH, 0);
    // Space() now points behind the header: a length of 100 leaves 84 bytes to receive.
    message->SetRange(0, MSG_HEAD_LENGTH);
    m_pBuffer = std::move(message);
    m_nLength = length;
    return kNeedMore;
}

std::unique_ptr<CBuffer> CMessageCutter::TakeMessage() { return std::move(m_pReady); }

CMessageCutter::Status CMessageCutter::Feed(const unsigned char*& pData, size_t& nSize) {
    if (m_bBad) return kBadLength;
    while (nSize > 0) {
        const uint32_t room = SpaceLen();
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(room, nSize));
        std::memcpy(Space(), pData, n);
        pData += n;
        nSize -= n;
        const Status status = Commit(n);
        if (status != kNeedMore) return status;
    }
    return kNeedMore;
}
