#pragma once
// The room screen's user lists: the person records kept in the session's three user maps
// (UserStatus, read and written one record or one whole map at a time under its lock), users
// entering and leaving, the refreshes of event 1127, the online count and its show order, and
// the short list of people picked as a target. Owned by the room screen (AnchorView::users()),
// which it never outlives.
//
// Threads: the handler's operations (refreshMultiRoomUserInfo, userEnterRoom, userQuitRoom,
// displayAdminsList, displayMacList, displayOnlineUsersList, searchUserAnswered) run on the room
// event worker under g_HandleMessageMutex (checked) and move their screen work to the main thread;
// the people list (updatePeopleNumArray, people_num_array) may be touched from any thread (it is
// locked); everything else belongs to the main thread and checks it.

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <mutex>
#include <string>

class ScreenHold;
class RoomSession;

class AnchorUsers {
public:
    // What the user lists ask of the parts made after them (wired by the screen): the stage is
    // told that a host on a seat has left; the online count's button was tapped.
    struct Calls {
        std::function<void(int userId)> compereLeft;
        std::function<void()> onlineCountTapped;
    };
    AnchorUsers(const ScreenHold& screen, RoomSession& session);
    AnchorUsers(const AnchorUsers&) = delete;
    AnchorUsers& operator=(const AnchorUsers&) = delete;
    void wire(Calls calls) { m_calls = std::move(calls); }

    // Observer of "UpdatePeopleNameArray" registered (screen load).
    void observeUserLists();

    // The handler's operations.
    void refreshMultiRoomUserInfo();
    void userEnterRoom(int userId);
    void userQuitRoom(int userId);
    // The room client's answer to a user search, posted as "SearchPlatformUser".
    static void searchUserAnswered(const platform::Value& record);
    // The three refreshes of event 1127.
    void displayAdminsList();
    void displayMacList();
    void displayOnlineUsersList();

    // The online-count button titled `count`.
    void updateOnlineNumer(const std::string& count);
    // The online count's title ("0" at start).
    std::string onlineNumberTitle();
    // The three lists shown by a tap on the online count, in their show order.
    void updateAdminsListWhenClickOnlineNumber();
    void updateMacListWhenClickOnlineNumber();
    void updateOnlineUsersListWhenClickOnlineNumber();
    // The records in the show order of the online and administrator lists.
    static platform::Value::Array sortMutableArray(platform::Value::Array records);

    // The people picked as targets: "everyone" first (reset with the view), then each person
    // named by "UpdatePeopleNameArray" (object: the user id text) who is in the room.
    void resetPeopleNumArray();
    void updatePeopleNumArray(const platform::Notification& notification);
    platform::Value people_num_array() const;

private:
    const ScreenHold& m_screen;
    RoomSession& m_session;
    Calls m_calls;
    // Guards m_peopleNumArray (changed by the handler's thread and by any poster).
    mutable std::mutex m_peopleNumMutex;
    platform::Value m_peopleNumArray;
};
