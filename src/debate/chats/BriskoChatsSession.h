#pragma once
// What the debate screen's parts read of the session: the entered room and the signed-in user.
// Any thread (the session guards its own fields).

#include <cstdint>
#include <string>

namespace brisko_chats {

// The entered room's number, 0 outside a room.
int64_t enteredRoomId();
// The signed-in user's number, 0 when there is none or it is no number.
int64_t signedInUserId();
// The signed-in user's number as the session holds it, empty when there is none.
std::string signedInUserText();

}  // namespace brisko_chats
