// Feeds the login client's handler a run of messages, as its receive thread would: input is
// repeated [selector: 1 byte][payload length: 2 bytes LE][payload]. Selector 0 is the result
// reply, 1 the account record, anything else takes the next 4 bytes as a raw command ID.
// The result record is read back after each message.
#include "platform/foundation/Log.h"
#include "protocol/login/CLoginSocket.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void onMessage(int nMessage, int /*nArg0*/, int /*nArg1*/, void* pObject) {
    // The login client reports without records.
    if (pObject != nullptr || (nMessage != WM_LOGIN_SUCCESS && nMessage != WM_LOGIN_FAILED)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::LogCapture quiet;  // the handler logs every message
    CLoginSocket client;
    client.SetCallback(onMessage);
    size_t at = 0;
    int messages = 0;
    while (at + 3 <= size && messages++ < 16) {
        const uint8_t selector = data[at];
        size_t length = static_cast<size_t>(data[at + 1]) | static_cast<size_t>(data[at + 2]) << 8;
        at += 3;
        uint32_t command = selector == 0 ? LOGIN_CMD_RESULT : LOGIN_CMD_ACCOUNT;
        if (selector > 1) {
            if (at + 4 > size) break;
            std::memcpy(&command, data + at, 4);
            at += 4;
        }
        if (length > size - at) length = size - at;
        std::vector<unsigned char> frame(MSG_HEAD_LENGTH + length);
        WriteMsgHead(frame.data(), MsgHead{static_cast<uint32_t>(frame.size()), command, 0, 0});
        if (length > 0) std::memcpy(frame.data() + MSG_HEAD_LENGTH, data + at, length);
        at += length;
        CBuffer buffer(frame.data(), static_cast<uint32_t>(frame.size()));
        client.SocketWork(&buffer);
        _TLoginResult result;
        client.GetLoginResult(&result);
    }
    client.SetCallback(nullptr);
    quiet.clear();
    return 0;
}
