// The web services' JSON replies and their mapping to records, on any bytes. The first byte
// picks the reader, the rest is the reply body: 0 the envelope (and a room of each list
// item), 1 room list, 2 room categories, 3 pushed messages, 4 version check, 5 gift
// catalogue version, 6 user information, 7 favourite-room reply.
#include "core/config/ItemXmlVersion.h"
#include "core/login/AutoLogin.h"
#include "core/models/PushMessageList.h"
#include "core/models/Room.h"
#include "core/models/RoomClassList.h"
#include "core/models/RoomList.h"
#include "core/web/CheckVersion.h"
#include "core/web/PRequest.h"
#include "core/web/ReplyEnvelope.h"
#include "platform/foundation/Log.h"
#include "support/DataRoot.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A data root of its own, so no reader finds or leaves a cached copy elsewhere.
    static const testsupport::ScopedDataRoot root;
    if (root.path().empty()) std::abort();
    static platform::LogCapture quiet;  // the readers log every reply
    // A request that is never connected: the readers only need one to be handed.
    static const auto request = PRequest::requestWithURLHttpMethodParamsPostDataTypeHttpHeaderFieldsDelegate(
        "http://127.0.0.1/", "GET", platform::Value(), PRequest::kPostDataForm, {}, nullptr);
    if (size == 0) return 0;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 8) {
        case 0: {
            const auto reply = ReplyEnvelope::parse(body);
            if (reply.isObject()) {
                (void)reply.code();
                (void)reply.msg();
                (void)reply.isSuccess();
                (void)reply.totalNumber();
                if (reply.hasResults()) {
                    for (const auto& item : reply.results()) {
                        Room::initWithJsonData(item);
                        Room::initBKRoomWithJsonData(item);
                    }
                }
            }
            break;
        }
        case 1: std::make_shared<RoomList>()->parserJsonData(ReplyEnvelope::parse(body)); break;
        case 2: std::make_shared<RoomClassList>()->parserJsonData(ReplyEnvelope::parse(body)); break;
        case 3: PushMessageList::make()->requestDidFinishLoadingWithResult(*request, body); break;
        case 4: {
            // The version check's reading of its reply, short of the alert it would show.
            const auto reply = ReplyEnvelope::parse(body);
            if (reply.isSuccess() && reply.hasData()) {
                const std::string version = reply.data().stringValue();
                if (!version.empty())
                    CheckVersion::compareNumerically(CheckVersion::runningVersion(), version.substr(1));
            }
            break;
        }
        case 5: ItemXmlVersion::make()->parserJsonData(body); break;
        case 6: AutoLogin::getAutoLogin()->requestDidFinishLoadingWithResult(*request, body); break;
        default: std::make_shared<Room>()->parserJsonData(ReplyEnvelope::parse(body)); break;
    }
    quiet.clear();
    return 0;
}
