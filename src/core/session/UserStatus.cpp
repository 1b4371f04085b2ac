/*
 * Implements the parts of the session object that need more than a plain accessor: its creation,
 * the gift reload state, sign-out and the room user maps. Two mutexes are at work:
 * m_itemConfigMutex guards the reload state, and m_mutex guards the session data. The room user
 * methods lock m_mutex first and then let roomUserMapLocked pick the map, so one body serves all
 * three maps.
 */
#include "core/session/UserStatus.h"

#include "core/config/SensitiveCharacterXmlParser.h"
#include "platform/foundation/Log.h"

UserStatus::UserStatus() = default;

std::shared_ptr<UserStatus> UserStatus::getGlobalUserStatus() {
    // The initialiser runs once, even when several threads make the first call together. The heap
    // pointer is not deleted, so the session outlives the destruction of other statics at exit.
    static std::shared_ptr<UserStatus>* shared = [] {
        platform::log("globalUserStatus is null...");
        return new std::shared_ptr<UserStatus>(std::make_shared<UserStatus>());
    }();
    return *shared;
}

int UserStatus::updateItemConfigXmlStatus() const {
    std::lock_guard lock(m_itemConfigMutex);
    return m_updateItemConfigXmlStatus;
}

void UserStatus::setUpdateItemConfigXmlStatus(int status) {
    std::lock_guard lock(m_itemConfigMutex);
    m_updateItemConfigXmlStatus = status;
}

// Check and write happen under one lock hold: if two threads both try to move 1 to 3, one gets
// true and the other finds 3 and gets false.
bool UserStatus::testAndSetUpdateItemConfigXmlStatus(int expected, int desired) {
    std::lock_guard lock(m_itemConfigMutex);
    if (m_updateItemConfigXmlStatus != expected) return false;
    m_updateItemConfigXmlStatus = desired;
    return true;
}

void UserStatus::replaceGiftCatalogue(std::vector<std::shared_ptr<Gift>> gifts, platform::Value map,
                                      std::vector<int> special) {
    // Allocated before the locks. After the swaps, this pointer and the parameters hold the old
    // catalogue, which they release once both locks are gone.
    auto fresh = std::make_shared<const platform::Value>(std::move(map));
    // The state lock comes before m_mutex; code that needs both must keep this order or two
    // threads can deadlock.
    std::lock_guard status(m_itemConfigMutex);
    {
        std::lock_guard shared(m_mutex);
        std::swap(m_shared.gifts, gifts);
        std::swap(m_shared.specialGiftList, special);
        m_dicGiftsMap.swap(fresh);
    }
    m_updateItemConfigXmlStatus = kItemConfigCurrent;
}

// The user name, nickname, cash, score and guest flag keep their values.
void UserStatus::signOut() {
    update([](Session& s) {
        s.isLogin = false;
        s.isVIP = false;
        s.userid.reset();
        s.password.reset();
        s.selRoom.reset();
        s.enterRoom.reset();
        s.hangupAnchorView.reset();
    });
}

std::shared_ptr<const std::vector<std::string>> UserStatus::sensitiveWords() const {
    // The local pointer keeps the parser alive after the lock is released, even if another thread
    // replaces it meanwhile.
    const auto parser = sensitiveXmlParser();
    return parser ? parser->words() : nullptr;
}

std::shared_ptr<const SensitiveWordMatcher> UserStatus::sensitiveMatcher() const {
    const auto parser = sensitiveXmlParser();
    return parser ? parser->matcher() : nullptr;
}

// The caller must hold m_mutex for as long as it uses the returned reference.
platform::Value& UserStatus::roomUserMapLocked(RoomUserMap map) {
    switch (map) {
        case RoomUserMap::Admins: return m_shared.dicAdminsMap;
        case RoomUserMap::MacUsers: return m_shared.dicMacUserMap;
        case RoomUserMap::OnlineUsers: break;
    }
    return m_shared.dicOnlineUsersMap;
}

const platform::Value& UserStatus::roomUserMapLocked(RoomUserMap map) const {
    // The cast is harmless because the other overload only selects a member and changes nothing.
    return const_cast<UserStatus*>(this)->roomUserMapLocked(map);
}

platform::Value UserStatus::roomUser(RoomUserMap map, std::string_view userId) const {
    std::lock_guard l(m_mutex);
    return roomUserMapLocked(map).get(userId);
}

bool UserStatus::hasRoomUser(RoomUserMap map, std::string_view userId) const {
    std::lock_guard l(m_mutex);
    return roomUserMapLocked(map).contains(userId);
}

void UserStatus::setRoomUser(RoomUserMap map, std::string_view userId, platform::Value record) {
    platform::Value old;
    std::lock_guard l(m_mutex);
    platform::Value& users = roomUserMapLocked(map);
    // A map that was never set is not a dictionary yet, so the first record creates one.
    if (!users.isDictionary()) users = platform::Value(platform::Value::Dictionary());
    platform::Value& slot = users.mutableDictionary()->slot(userId);
    std::swap(slot, record);  // the old record is freed after the lock is let go
    old = std::move(record);
}

bool UserStatus::removeRoomUser(RoomUserMap map, std::string_view userId) {
    std::lock_guard l(m_mutex);
    return roomUserMapLocked(map).remove(userId);
}

size_t UserStatus::roomUserCount(RoomUserMap map) const {
    std::lock_guard l(m_mutex);
    return roomUserMapLocked(map).size();
}

void UserStatus::setRoomUserMap(RoomUserMap map, platform::Value users) {
    std::lock_guard l(m_mutex);
    // The previous map ends up in the parameter, which is destroyed after the lock is released.
    std::swap(roomUserMapLocked(map), users);
}
