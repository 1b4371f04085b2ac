// Which record each report of the room client carries, and taking it over.

#include "protocol/room/CRoomSocket.h"

#include "platform/foundation/Log.h"
#include "protocol/room/RoomCommands.h"
#include "protocol/room/RoomMessages.h"

#include <list>
#include <memory>
#include <string>

namespace {

// Turns the raw pointer of a posted message back into an owned platform::Value. TakeRoomRecord
// picks the type by message code, then own wraps a record in a shared_ptr, or ownText copies a
// text and frees it. The code is the only clue to what the void pointer holds, so each case has to
// name exactly the type its sender allocated, as DoPrivateMic does for ROOM_MSG_PRIVATE_MIC.
template <typename T>
platform::Value own(void* pObject) {
    return platform::Value::object(std::shared_ptr<T>(static_cast<T*>(pObject)));
}

// The text must be zero-terminated and allocated with new char[], because unique_ptr<char[]>
// releases it with delete[] once the string copy exists.
platform::Value ownText(void* pObject) {
    const std::unique_ptr<char[]> text(static_cast<char*>(pObject));
    return platform::Value(std::string(text.get()));
}

}  // namespace

// Call it once per posted pointer: a second call would create a second owner and free the object
// twice. A null pointer gives an empty value whatever the code.
platform::Value TakeRoomRecord(int nMessage, void* pObject) {
    if (pObject == nullptr) return platform::Value();
    switch (nMessage) {
        case ROOM_MSG_PRIVATE_CHAT:
        case ROOM_MSG_PUBLIC_CHAT:
        case ROOM_MSG_BROADCAST: return own<_TChatFontInfo>(pObject);
        case ROOM_MSG_GIFT:
        case WM_ADD_ITEMMESSAGE_LUXURIOUS: return own<CGiftItem>(pObject);
        case ROOM_MSG_NOTICE: return own<_TAVTempPost>(pObject);
        case ROOM_MSG_LUCKY_WIN: return own<_TAVOddsRes>(pObject);
        case ROOM_MSG_PRIVATE_MIC: return own<_TPrivateMicInfo>(pObject);
        case ROOM_MSG_SEARCH_USER: return own<_TSearchUserInfo>(pObject);
        case ROOM_MSG_DEBATE_TOPIC:
        case ROOM_MSG_DEBATE_TOPIC_UPDATE: return own<_TBriskoInfo>(pObject);
        case ROOM_MSG_DEBATE_POST: return own<CVoiceInfo>(pObject);
        case ROOM_MSG_DEBATE_POSTS: return own<std::list<CVoiceInfoPtr>>(pObject);
        case ROOM_MSG_DEBATE_POST_COUNTS: return own<_TTalkValues9>(pObject);
        case static_cast<int>(ROOM_CMD_TALK_RESULT):
        case static_cast<int>(ROOM_CMD_TALK_LEVEL): return own<_TTalkValues4>(pObject);
        // These codes carry plain text; the kick handlers send three of them through PostText.
        case WM_NOTIFY_SYSINFO:
        case WM_NOTIFY_KICKED:
        case WM_KICKED:
        case WM_EXITAPP:
        case static_cast<int>(ROOM_CMD_TALK_FANS):
        case static_cast<int>(ROOM_CMD_TALK_FANS_INFO):
        case static_cast<int>(ROOM_CMD_TALK_USER_VALUES):
        case static_cast<int>(ROOM_CMD_TALK_COIN_BAG): return ownText(pObject);
        default:
            // Not a record this client makes: better kept than freed as the wrong type.
            platform::logf("TakeRoomRecord: code {} carries no known record; {} left as it is", nMessage, pObject);
            return platform::Value();
    }
}
