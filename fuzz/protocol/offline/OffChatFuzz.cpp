// Any bytes as one message handed to the offline-message client's handler, as its receive
// thread hands them on (the header's command picks the handler; the message length is the
// input's). Every record reported is freed as its receiver would free it.
#include "platform/foundation/Log.h"
#include "protocol/offline/COffChatSocket.h"

#include <cstdlib>

namespace {

void onMessage(int nMessage, int /*nArg0*/, int /*nArg1*/, void* pObject) {
    if (!FreeOffChatRecord(nMessage, pObject)) std::abort();  // no other code comes from a handler
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < MSG_HEAD_LENGTH || size > 0x10000) return 0;
    static COffChatSocket* client = [] {
        auto* c = new COffChatSocket();
        c->SetCallback(onMessage);
        return c;
    }();
    // The handlers log every message; keep those lines off the terminal.
    static platform::LogCapture quiet;
    CBuffer buffer(data, static_cast<uint32_t>(size));
    client->SocketWork(&buffer);
    quiet.clear();
    return 0;
}
