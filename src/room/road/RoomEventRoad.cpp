#include "room/road/RoomEventRoad.h"

#include "platform/foundation/Log.h"
#include "protocol/room/CRoomSocket.h"
#include "room/road/SendMessageView.h"

#include <memory>

namespace {

platform::OperationQueue& makeRoomEventQueue() {
    // Never destroyed: a report may still arrive while the program exits.
    static auto* queue = new platform::OperationQueue(1);
    queue->setName("RoomEventQueue");
    return *queue;
}

platform::OperationQueue& makeRoomConnectQueue() {
    static auto* queue = new platform::OperationQueue(1);
    queue->setName("RoomConnectQueue");
    return *queue;
}

}  // namespace

CMutex g_MicMutex;
std::mutex g_RoomClientMutex;
platform::OperationQueue& g_RoomConnectQueue = makeRoomConnectQueue();
CMutex g_HandleMessageMutex;
platform::OperationQueue& g_RoomEventQueue = makeRoomEventQueue();

void RoomSocketMessageCallback(int nMessage, int nArg0, int nArg1, void* pObject) {
    platform::logf("SocketMessage: {}, {}, {}", nMessage, nArg0, nArg1);
    // The record is ours from here on: it travels as a shared value of its own type and is
    // freed when the last holder lets go, on every path.
    platform::Value record = TakeRoomRecord(nMessage, pObject);
    g_RoomEventQueue.addOperation(std::make_shared<SendMessageView>(nMessage, nArg0, nArg1, std::move(record)));
}
