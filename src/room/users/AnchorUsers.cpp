// The room's user lists: the person records kept in the session's three user maps, users
// entering and leaving, the refreshes of event 1127, the online count and its show order,
// and the short list of people picked as a target.

#include "room/users/AnchorUsers.h"

#include "base/CAutoLock.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Screen.h"
#include "protocol/room/CUserInfo.h"
#include "protocol/room/RoomRecords.h"
#include "protocol/room/RoomSocket.h"
#include "room/ScreenHold.h"
#include "room/road/RoomEventRoad.h"
#include "room/road/RoomMediaState.h"
#include "room/road/RoomNotifications.h"
#include "room/road/RoomSession.h"
#include "room/users/RoomUserLists.h"
#include "shell/ShellNotifications.h"
#include "shell/common/ViewControllerCustom.h"

#include <chrono>
#include <cstring>
#include <exception>
#include <list>
#include <map>

namespace ui = platform::ui;
using platform::Value;
using Map = UserStatus::RoomUserMap;

namespace {

// Copies the room client's user records into the session's three user maps, and turns those maps
// into the lists shown on screen. Entering, leaving and refreshing run on the room event worker;
// the client's records are read only under the room data mutex, and the new count is then handed
// to the main thread for the title. The shown lists are built later, on the main thread, from the
// maps rather than from the client. The people picked as targets are a separate list with a mutex
// of its own.
std::string countText(size_t n) { return std::to_string(n); }

}  // namespace

AnchorUsers::AnchorUsers(const ScreenHold& screen, RoomSession& session) : m_screen(screen), m_session(session) {}

void AnchorUsers::observeUserLists() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_screen.observeOnMain(notification::kUpdatePeopleNameArray,
                           [this](const platform::Notification& n) { updatePeopleNumArray(n); });
}

// Each refresh takes the room data mutex for itself, so the three maps may show slightly different
// moments. The online refresh comes last and also updates the count.
void AnchorUsers::refreshMultiRoomUserInfo() {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    displayAdminsList();
    displayMacList();
    displayOnlineUsersList();
}

void AnchorUsers::userEnterRoom(int userId) {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    // Holding the shared pointer keeps the mutex alive while it is locked, even if the session
    // replaces it meanwhile. With no mutex set the event is ignored.
    const std::shared_ptr<CMutex> roomData = m_session.roomDataMutex.load();
    if (roomData == nullptr) return;
    {
        CAutoLock lock(roomData.get());
        // The pointer leads to the client's own record, so it is looked up and turned into a
        // session record before the lock is released.
        const CUserInfo* user = RoomSocket_FindUser(userId);
        if (user == nullptr) {
            platform::logf("--- User Enter Room fail!!!1 UserId: {}\n", userId);
            return;
        }
        UserStatus::getGlobalUserStatus()->setRoomUser(Map::OnlineUsers, std::to_string(userId),
                                                       roomusers::enterRecord(*user));
    }
    const std::string count = countText(UserStatus::getGlobalUserStatus()->roomUserCount(Map::OnlineUsers));
    m_screen.onMain([this, count] { updateOnlineNumer(count); });
}

// Works from the id alone and reads none of the client's records, so it needs no room data mutex.
void AnchorUsers::userQuitRoom(int userId) {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    const std::string key = std::to_string(userId);
    if (userId >= 1) {
        const roomusers::PublicSeats seats = roomusers::currentPublicSeats();
        // The stage hears of the departure on the event worker, before the maps lose the user. The
        // loop doesn't stop at a match: an id found on two seats is reported twice. wire() must
        // have run, as calling an empty std::function throws.
        for (int64_t seat : seats)
            if (seat == userId) m_calls.compereLeft(userId);
    }
    auto status = UserStatus::getGlobalUserStatus();
    status->removeRoomUser(Map::Admins, key);
    status->removeRoomUser(Map::MacUsers, key);
    status->removeRoomUser(Map::OnlineUsers, key);
    {
        std::lock_guard lock(m_peopleNumMutex);
        if (Value::Array* people = m_peopleNumArray.mutableArray()) {
            const auto first = std::find_if(people->begin(), people->end(),
                                            [&](const Value& p) { return p["USER_ID"].stringValue() == key; });
            if (first != people->end()) {
                // The copy is needed because std::remove shifts later elements down while it
                // compares. A reference into the array would start to name the next person halfway
                // through.
                const Value found = *first;
                people->erase(std::remove(people->begin(), people->end(), found), people->end());
            }
        }
    }
    const std::string count = countText(status->roomUserCount(Map::OnlineUsers));
    m_screen.onMain([this, count] { updateOnlineNumer(count); });
}

// Builds a whole new map and puts it in place of the old one, so administrators no longer listed
// by the client disappear without being removed singly.
void AnchorUsers::displayAdminsList() {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    const std::shared_ptr<CMutex> roomData = m_session.roomDataMutex.load();
    if (roomData == nullptr) return;
    Value::Dictionary users;
    {
        CAutoLock lock(roomData.get());
        // Only the pointers are copied; the users still belong to the client, which is why the
        // records are built inside the lock.
        std::map<std::string, CUserInfo*> copy;
        RoomSocket_GetAdminList(copy);
        // Null users and ids that don't read as numbers are left out. The key is the user's own
        // m_sID, not the key of the client's map.
        for (const auto& [id, user] : copy)
            if (user != nullptr && roomusers::userIdNumber(user->m_sID))
                users.set(user->m_sID, roomusers::adminRecord(*user));
    }
    UserStatus::getGlobalUserStatus()->setRoomUserMap(Map::Admins, Value(std::move(users)));
}

void AnchorUsers::displayMacList() {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    const std::shared_ptr<CMutex> roomData = m_session.roomDataMutex.load();
    if (roomData == nullptr) return;
    // Read once, in whole seconds, so every record of this refresh is measured against the same
    // instant.
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(platform::Clock::current().wall().time_since_epoch()).count();
    Value::Dictionary users;
    {
        CAutoLock lock(roomData.get());
        std::list<CUserInfo*> copy;
        RoomSocket_GetMacList(copy);
        for (const CUserInfo* user : copy)
            if (user != nullptr && roomusers::userIdNumber(user->m_sID))
                users.set(user->m_sID, roomusers::macRecord(*user, now));
    }
    UserStatus::getGlobalUserStatus()->setRoomUserMap(Map::MacUsers, Value(std::move(users)));
}

void AnchorUsers::displayOnlineUsersList() {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    const std::shared_ptr<CMutex> roomData = m_session.roomDataMutex.load();
    if (roomData == nullptr) return;
    Value::Dictionary users;
    {
        CAutoLock lock(roomData.get());
        std::map<std::string, CUserInfo*> copy;
        RoomSocket_GetUserList(copy);
        for (const auto& [id, user] : copy)
            if (user != nullptr && roomusers::userIdNumber(user->m_sID))
                users.set(user->m_sID, roomusers::onlineRecord(*user));
    }
    // Taken before the dictionary is moved away on the next line. It counts the records kept, so
    // skipped users aren't included.
    const std::string count = countText(users.size());
    UserStatus::getGlobalUserStatus()->setRoomUserMap(Map::OnlineUsers, Value(std::move(users)));
    m_screen.onMain([this, count] { updateOnlineNumer(count); });
}

// Replaces the whole bar button each time instead of changing its title.
void AnchorUsers::updateOnlineNumer(const std::string& count) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_screen.controller().navigationItem().setRightBarButtonItem(
        custom::rightNormalBarItemStyleButtonWithTitleTargetAction(
            m_screen.controller(), count, nullptr, [this, weak = m_screen.weak()](const std::shared_ptr<ui::Control>&) {
                // The screen owns this object, so the weak pointer is tested before a member is
                // touched: a tap arriving after the screen has gone does nothing.
                if (weak.lock()) m_calls.onlineCountTapped();
            }));
}

// A custom button inside the item is asked first, then the item's own title. With no item the
// result is empty.
std::string AnchorUsers::onlineNumberTitle() {
    CORVINA_ASSERT_MAIN_THREAD();
    auto item = m_screen.controller().navigationItem().rightBarButtonItem();
    if (!item) return {};
    if (auto button = std::dynamic_pointer_cast<ui::Button>(item->customView()))
        return button->titleForState(ui::ControlStates::Normal);
    return item->title();
}

// Reads the seats at the moment of the call, so the order follows who is seated now.
Value::Array AnchorUsers::sortMutableArray(Value::Array records) {
    return roomusers::sortPersons(std::move(records), roomusers::currentPublicSeats());
}

namespace {
// The records of a map (a copy of its own), moved out in the map's order.
Value::Array valuesOf(Value map) {
    Value::Array out;
    // Anything but a dictionary gives an empty array, so the shown list is emptied rather than
    // left with old people.
    Value::Dictionary* dictionary = map.isDictionary() ? map.mutableDictionary() : nullptr;
    if (dictionary == nullptr) return out;
    out.reserve(dictionary->size());
    for (auto& entry : *dictionary) out.push_back(std::move(entry.second));
    return out;
}
}  // namespace

// The list is stored before the notification is posted, so observers read the new one; the two
// methods below keep the same order.
void AnchorUsers::updateAdminsListWhenClickOnlineNumber() {
    CORVINA_ASSERT_MAIN_THREAD();
    auto status = UserStatus::getGlobalUserStatus();
    status->setAdminsList(Value(sortMutableArray(valuesOf(status->dicAdminsMap()))));
    platform::NotificationCenter::defaultCenter().post(notification::kUpdateAdminList);
}

void AnchorUsers::updateMacListWhenClickOnlineNumber() {
    CORVINA_ASSERT_MAIN_THREAD();
    auto status = UserStatus::getGlobalUserStatus();
    // Not sorted, unlike the other two lists: the records stay in the map's order.
    status->setMacUserList(Value(valuesOf(status->dicMacUserMap())));
    platform::NotificationCenter::defaultCenter().post(notification::kUpdateMacUserList);
}

void AnchorUsers::updateOnlineUsersListWhenClickOnlineNumber() {
    CORVINA_ASSERT_MAIN_THREAD();
    auto status = UserStatus::getGlobalUserStatus();
    status->setOnlineUsersList(Value(sortMutableArray(valuesOf(status->dicOnlineUsersMap()))));
    platform::NotificationCenter::defaultCenter().post(notification::kUpdateOnlineUserList);
}

// Adds a person once, and only if found in the online map. A notification whose object is not a
// string is ignored, and an exception is logged and goes no further.
void AnchorUsers::updatePeopleNumArray(const platform::Notification& notification) {
    try {
        const auto* id = notification.objectAs<std::string>();
        if (id == nullptr) return;
        {
            std::lock_guard lock(m_peopleNumMutex);
            for (const Value& p : m_peopleNumArray.arrayValue())
                if (p["USER_ID"].stringValue() == *id) return;
        }
        // Looked up with the list's mutex released, so it is never held together with the
        // session's own lock.
        const Value record = UserStatus::getGlobalUserStatus()->roomUser(Map::OnlineUsers, *id);
        if (!record.isDictionary()) return;
        std::lock_guard lock(m_peopleNumMutex);
        // The second check covers the gap between the locks: if two threads bring id 1001, both
        // may pass the first check, but the later one finds it here and leaves.
        for (const Value& p : m_peopleNumArray.arrayValue())
            if (p["USER_ID"].stringValue() == *id) return;
        m_peopleNumArray.append(record);
    } catch (const std::exception&) {
        platform::log("update chat person failed...");
    }
}

// Drops all people picked so far and leaves the single entry with id -1, which stands for
// everyone.
void AnchorUsers::resetPeopleNumArray() {
    std::lock_guard lock(m_peopleNumMutex);
    m_peopleNumArray = Value::array({Value::dictionary({{"USER_ID", "-1"}, {"USER_NAME", "所有人"}})});
}

// Returns by value under the lock, so the caller can read the result without holding the mutex.
Value AnchorUsers::people_num_array() const {
    std::lock_guard lock(m_peopleNumMutex);
    return m_peopleNumArray;
}

void AnchorUsers::searchUserAnswered(const platform::Value& record) {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    // A record holding another type gives null, and the answer is dropped.
    const auto answer = record.object<_TSearchUserInfo>();
    if (!answer) return;
    const platform::Value info = platform::Value::dictionary({
        {"nRet", platform::Value(std::to_string(answer->nRet))},
        {"nIdx", platform::Value(std::to_string(answer->nIdx))},
        {"sNickName",
         platform::Value(std::string(answer->sNickName, strnlen(answer->sNickName, sizeof(answer->sNickName))))},
    });
    // Posted straight from the event worker, not passed to the main thread, with the object left
    // empty and the fields, all as text, in the dictionary.
    platform::NotificationCenter::defaultCenter().post(notification::kSearchPlatformUser, std::any(), info);
}
