// Random byte streams through the message cutter the receive thread uses. The first byte
// picks the sizes of the pieces the stream arrives in (as partial receives would); every
// message handed on must be whole, of its stated length, with the spare zero after it.
#include "protocol/base/CMessageCutter.h"
#include "protocol/base/MsgHead.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = 1 + data[0] % 32;
    ++data;
    --size;
    CMessageCutter cutter;
    size_t at = 0;
    size_t start = 0;  // where the message being cut began
    while (at < size) {
        // Receive straight into the cutter's area, as the receive thread does.
        const uint32_t room = cutter.SpaceLen();
        if (room == 0) std::abort();
        size_t n = piece < room ? piece : room;
        if (n > size - at) n = size - at;
        std::memcpy(cutter.Space(), data + at, n);
        at += n;
        const CMessageCutter::Status status = cutter.Commit(static_cast<uint32_t>(n));
        if (status == CMessageCutter::kBadLength) {
            const uint32_t length = ReadUInt32LE(data + start);
            if (at - start != MSG_HEAD_LENGTH || (length >= MSG_HEAD_LENGTH && length <= MAX_MESSAGE_LENGTH))
                std::abort();  // judged on a whole header, and only an out-of-range length
            break;
        }
        if (status == CMessageCutter::kMessage) {
            std::unique_ptr<CBuffer> message = cutter.TakeMessage();
            const uint32_t length = message->GetBufferLen();
            if (length < MSG_HEAD_LENGTH || length > MAX_MESSAGE_LENGTH) std::abort();
            if (ReadUInt32LE(message->GetBuffer()) != length) std::abort();
            if (message->GetDataEnd() != length || message->GetOffset() != 0) std::abort();
            if (message->GetBuffer()[length] != 0) std::abort();
            if (at - start != length || std::memcmp(message->GetBuffer(), data + start, length) != 0) std::abort();
            start = at;
        }
    }
    return 0;
}
