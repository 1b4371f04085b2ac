/*
 * Reads the entered room and the signed-in user from the global UserStatus and turns whatever is
 * absent into 0 or an empty text.
 */
#include "debate/chats/BriskoChatsSession.h"

#include "core/models/Room.h"
#include "core/session/UserStatus.h"

#include <charconv>

namespace brisko_chats {

int64_t enteredRoomId() {
    auto room = UserStatus::getGlobalUserStatus()->enterRoom();
    return room ? room->roomId() : 0;
}

int64_t signedInUserId() {
    auto id = UserStatus::getGlobalUserStatus()->userid();
    int64_t value = 0;
    // from_chars leaves value at 0 when the text does not start with a number.
    if (id) std::from_chars(id->data(), id->data() + id->size(), value);
    return value;
}

std::string signedInUserText() {
    auto id = UserStatus::getGlobalUserStatus()->userid();
    return id ? *id : std::string();
}

}  // namespace brisko_chats
