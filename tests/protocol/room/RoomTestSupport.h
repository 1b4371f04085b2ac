#pragma once
// Shared helpers of the room client tests: a recording message callback that frees every
// record by its code and keeps a copy of what the record said, and message drivers.

#include "base/CBuffer.h"
#include "peers/base/Frame.h"
#include "protocol/room/CRoomSocket.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace roomtest {

struct Event {
    int code = 0;
    int arg0 = 0;
    int arg1 = 0;
    bool hasRecord = false;
    const void* raw = nullptr;                     // the record's address as posted
    std::string text;                              // text records
    std::shared_ptr<_TChatFontInfo> font;          // 1125, 1126, 1166
    std::shared_ptr<CGiftItem> gift;               // 1128, 1129
    std::shared_ptr<_TAVTempPost> notice;          // 1150
    std::shared_ptr<_TAVOddsRes> odds;             // 1139
    std::shared_ptr<_TPrivateMicInfo> privateMic;  // 1233
    std::shared_ptr<_TSearchUserInfo> search;      // 1234
    std::shared_ptr<_TBriskoInfo> topic;           // 1324, 1328
    std::shared_ptr<CVoiceInfo> voice;             // 1325
    std::vector<CVoiceInfo> voices;                // 1326 with a list
    std::vector<int> ints;                         // records of integers
};

// The one recorder of the process (the callback is a plain function).
class Recorder {
public:
    static Recorder& instance();
    static void Callback(int nMessage, int nArg0, int nArg1, void* pObject);

    void clear();
    std::vector<Event> events() const;
    std::vector<int> codes() const;
    size_t count() const;
    // Waits (bounded) until `count` events have arrived.
    bool waitCount(size_t count) const;
    // Runs inside the callback before the event is stored (for a slow handler).
    void setHook(std::function<void(int)> hook);

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    std::vector<Event> m_events;
    std::function<void(int)> m_hook;
};

// A client as the room screen sets it up, with the recorder as its callback; the signed-in
// user is `myID`.
std::unique_ptr<CRoomSocket> makeClient(const std::string& myID = "1000", const std::string& password = "pw");

// Hands one message to the client's dispatch, as the receive thread would.
int feed(CRoomSocket& client, const peers::Bytes& frame);

}  // namespace roomtest
