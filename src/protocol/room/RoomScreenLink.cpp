#include "protocol/room/RoomScreenLink.h"

#include "platform/foundation/Clock.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

struct Queue {
    std::mutex lock;
    std::condition_variable ready;
    std::deque<RoomMessage> messages;
};

Queue& queue() {
    static Queue q;
    return q;
}

}  // namespace

void RoomScreen_MessageProc(int nMessage, int nArg0, int nArg1, void* pObject) {
    Queue& q = queue();
    {
        std::lock_guard lock(q.lock);
        q.messages.push_back(RoomMessage{nMessage, nArg0, nArg1, pObject});
    }
    q.ready.notify_one();
}

std::optional<RoomMessage> RoomScreen_TakeMessage(std::chrono::milliseconds timeout) {
    Queue& q = queue();
    std::unique_lock lock(q.lock);
    const auto deadline = platform::Clock::now() + timeout;
    while (q.messages.empty()) {
        if (platform::Clock::current().waitUntil(q.ready, lock, deadline) == std::cv_status::timeout &&
            q.messages.empty())
            return std::nullopt;
    }
    RoomMessage message = q.messages.front();
    q.messages.pop_front();
    return message;
}

_TFireItem RoomScreen_MakeFireItem(int nItemIndex, int nUserID, int nValue, int nReceiverLevel) {
    _TFireItem item;
    std::memset(&item, 0, sizeof(item));
    item.nKind = 0;
    for (int i = 0; i <= 13; ++i) item.szText1[i] = static_cast<char>(i);
    item.nItemIndex = nItemIndex;
    item.nFromUserID = nUserID;
    item.nValue = nValue;
    item.nSenderClass = nReceiverLevel >= 21 && nReceiverLevel <= 26 ? 1 : nReceiverLevel == 36 ? 2 : 0;
    item.nCount = 1;
    item.nCount2 = 1;
    item.nSpare2 = 0;
    item.nSpare3 = 0;   // record offset 256
    item.nSpare6 = 1;   // record offset 268
    item.nLastFlag = 1; // record offset 332
    return item;
}
