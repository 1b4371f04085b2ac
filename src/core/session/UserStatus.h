#pragma once
// The one session object: who is signed in and how, the selected, entered and hung-up room,
// the current room's user lists, the debate level counters and every loaded configuration.
// Created on first use and never destroyed.
//
// Members that more than one thread touches (the user and login texts and flags, the rooms,
// the room lists, the gifts: the `Session` part) are read and written under the object's one
// lock: one at a time through their accessors, or several together through update() and
// snapshot(), so that a reader never sees half of a sign-in. So are the members the room's
// event thread reads (the configuration maps, the word list, the room flags). The others
// belong to the main thread. The gift-catalogue reload state has its own test-and-set.

#include "core/session/UserStatusDelegate.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::ui {
class ViewController;
}  // namespace platform::ui

class BaseConfig;
class ColourBar;
class FaceSpecial;
class Gift;
class GiftHead;
class PFace;
class Room;
class SensitiveCharacterXmlParser;
class SensitiveWordMatcher;
class UserStatusConfigLoader;

class UserStatus {
public:
    // The part shared between threads.
    struct Session {
        std::optional<std::string> username;
        std::optional<std::string> password;
        std::optional<std::string> nickname;
        std::optional<std::string> userid;
        std::optional<std::string> faceImageUrl;
        int64_t userCash = 0;
        int64_t userScore = 0;
        bool isLogin = false;
        bool isGuest = false;
        bool isTest = false;
        bool isVIP = false;
        bool isCheck = false;
        std::shared_ptr<Room> selRoom;
        std::shared_ptr<Room> enterRoom;
        // The hung-up room screen (the room module's AnchorView; the shell reaches it through
        // IAnchorView).
        std::shared_ptr<platform::ui::ViewController> hangupAnchorView;
        bool b_Replay = false;
        bool needUpdateFavoriteRoomList = false;
        platform::Value onlineUsersList;
        platform::Value dicOnlineUsersMap;
        platform::Value adminsList;
        platform::Value dicAdminsMap;
        platform::Value macUserList;
        platform::Value dicMacUserMap;
        std::vector<std::shared_ptr<Gift>> gifts;
        std::vector<int> specialGiftList;
    };

    // The reload states of the gift catalogue.
    static constexpr int kItemConfigCurrent = 2;
    static constexpr int kItemConfigWanted = 1;
    static constexpr int kItemConfigReloading = 3;

    static std::shared_ptr<UserStatus> getGlobalUserStatus();

    // A level above 10 counts as VIP.
    static bool isVIPLevel(int level) { return level > 10; }
    // Sets isVIP by the VIP rule.
    void setIsVIPByLevel(int level) { setIsVIP(isVIPLevel(level)); }

    // Gift-catalogue reload state: 2 current, 1 reload wanted, 3 reloading.
    int updateItemConfigXmlStatus() const;
    void setUpdateItemConfigXmlStatus(int status);
    // Under the state's lock: when the state is `expected`, sets `desired` and answers true.
    bool testAndSetUpdateItemConfigXmlStatus(int expected, int desired);
    // The reload's hand-over: replaces the gifts, the gift map and the special list together
    // and sets the state to 2 (current) last, under the state's lock (and the shared part's,
    // which the map's readers take).
    void replaceGiftCatalogue(std::vector<std::shared_ptr<Gift>> gifts, platform::Value map, std::vector<int> special);

    // Loads every configuration file into the session (word list, colour bars, emoticons,
    // special emoticons, base configuration, then the gift catalogue) and tells the delegate
    // how it went. Main thread; defined in UserStatusConfigLoader.cpp.
    void loadConfigXmlData();
    // The loaders of the latest loadConfigXmlData (nullptr before the first).
    const std::shared_ptr<UserStatusConfigLoader>& configLoader() const { return m_configLoader; }

    std::shared_ptr<UserStatusDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<UserStatusDelegate>& d) { m_delegate = d; }

    // Shared between threads ------------------------------------------------------------
    // Runs `change` on the shared part under the one lock: other threads see all of its
    // changes or none. `change` must not call back into this object (the lock is not
    // recursive).
    template <typename Change>
    void update(Change&& change) {
        std::lock_guard l(m_mutex);
        std::forward<Change>(change)(m_shared);
    }
    // A copy of the shared part taken under the one lock.
    Session snapshot() const {
        std::lock_guard l(m_mutex);
        return m_shared;
    }
    // Sign-out: not logged in, not VIP, no user id, password, selected, entered or hung-up
    // room; in one step.
    void signOut();

    std::optional<std::string> username() const {
        std::lock_guard l(m_mutex);
        return m_shared.username;
    }
    void setUsername(std::optional<std::string> v) {
        std::lock_guard l(m_mutex);
        std::swap(m_shared.username, v);
    }
    std::optional<std::string> password() const {
        std::lock_guard l(m_mutex);
        return m_shared.password;
    }
    void setPassword(std::optional<std::string> v) {
        std::lock_guard l(m_mutex);
        std::swap(m_shared.password, v);
    }
    std::optional<std::string> nickname() const {
        std::lock_guard l(m_mutex);
        return m_shared.nickname;
    }
    void setNickname(std::optional<std::string> v) {
        std::lock_guard l(m_mutex);
        std::swap(m_shared.nickname, v);
    }
    std::optional<std::string> userid() const {
        std::lock_guard l(m_mutex);
        return m_shared.userid;
    }
    void setUserid(std::optional<std::string> v) {
        std::lock_guard l(m_mutex);
        std::swap(m_shared.userid, v);
    }
    std::optional<std::string> faceImageUrl() const {
        std::lock_guard l(m_mutex);
        return m_shared.faceImageUrl;
    }
    void setFaceImageUrl(std::optional<std::string> v) {
        std::lock_guard l(m_mutex);
        std::swap(m_shared.faceImageUrl, v);
    }
    int64_t userCash() const {
        std::lock_guard l(m_mutex);
        return m_shared.userCash;
    }
    void setUserCash(int64_t v) {
        std::lock_guard l(m_mutex);
        m_shared.userCash = v;
    }
    int64_t userScore() const {
        std::lock_guard l(m_mutex);
        return m_shared.userScore;
    }
    void setUserScore(int64_t v) {
        std::lock_guard l(m_mutex);
        m_shared.userScore = v;
    }
    bool isLogin() const {
        std::lock_guard l(m_mutex);
        return m_shared.isLogin;
    }
    void setIsLogin(bool v) {
        std::lock_guard l(m_mutex);
        m_shared.isLogin = v;
    }
    bool isGuest() const {
        std::lock_guard l(m_mutex);
        return m_shared.isGuest;
    }
    void setIsGuest(bool v) {
        std::lock_guard l(m_mutex);
        m_shared.isGuest = v;
    }
    bool isTest() const {
        std::lock_guard l(m_mutex);
        return m_shared.isTest;
    }
    void setIsTest(bool v) {
        std::lock_guard l(m_mutex);
        m_shared.isTest = v;
    }
    bool isVIP() const {
        std::lock_guard l(m_mutex);
        return m_shared.isVIP;
    }
    void setIsVIP(bool v) {
        std::lock_guard l(m_mutex);
        m_shared.isVIP = v;
    }
    bool isCheck() const {
        std::lock_guard l(m_mutex);
        return m_shared.isCheck;
    }
    void setIsCheck(bool v) {
        std::lock_guard l(m_mutex);
        m_shared.isCheck = v;
    }
    std::shared_ptr<Room> selRoom() const {
        std::lock_guard l(m_mutex);
        return m_shared.selRoom;
    }
    void setSelRoom(std::shared_ptr<Room> v) {
        std::lock_guard l(m_mutex);
        std::swap(m_shared.selRoom, v);
    }
    std::shared_ptr<Room> enterRoom() const {
        std::lock_guard l(m_mutex);
        return m_shared.enterRoom;
    }
    void setEnterRoom(std::shared_ptr<Room> v) {
        std::lock_guard l(m_mutex);
        std::swap(m_shared.enterRoom, v);
    }
    std::shared_ptr<platform::ui::ViewController> hangupAnchorView() const {
        std::lock_guard l(m_mutex);
        return m_shared.hangupAnchorView;
    }
    void setHangupAnchorView(std::shared_ptr<platform::ui::ViewController> v) {
        std::lock_guard l(m_mutex);
        std::swap(m_shared.hangupAnchorView, v);
    }
    bool b_Replay() const {
        std::lock_guard l(m_mutex);
        return m_shared.b_Replay;
    }
    void setB_Replay(bool v) {
        std::lock_guard l(m_mutex);
        m_shared.b_Replay = v;
    }
    bool needUpdateFavoriteRoomList() const {
        std::lock_guard l(m_mutex);
        return m_shared.needUpdateFavoriteRoomList;
    }
    void setNeedUpdateFavoriteRoomList(bool v) {
        std::lock_guard l(m_mutex);
        m_shared.needUpdateFavoriteRoomList = v;
    }
    platform::Value onlineUsersList() const {
        std::lock_guard l(m_mutex);
        return m_shared.onlineUsersList;
    }
    void setOnlineUsersList(platform::Value v) {
        std::lock_guard l(m_mutex);
        std::swap(m_shared.onlineUsersList, v);
    }
    platform::Value dicOnlineUsersMap() const {
        std::lock_guard l(m_mutex);
        return m_shared.dicOnlineUsersMap;
    }
    void setDicOnlineUsersMap(platform::Value v) {
        std::lock_guard l(m_mutex);
        std::swap(m_shared.dicOnlineUsersMap, v);
    }
    platform::Value adminsList() const {
        std::lock_guard l(m_mutex);
        return m_shared.adminsList;
    }
    void setAdminsList(platform::Value v) {
        std::lock_guard l(m_mutex);
        std::swap(m_shared.adminsList, v);
    }
    platform::Value dicAdminsMap() const {
        std::lock_guard l(m_mutex);
        return m_shared.dicAdminsMap;
    }
    void setDicAdminsMap(platform::Value v) {
        std::lock_guard l(m_mutex);
        std::swap(m_shared.dicAdminsMap, v);
    }
    platform::Value macUserList() const {
        std::lock_guard l(m_mutex);
        return m_shared.macUserList;
    }
    void setMacUserList(platform::Value v) {
        std::lock_guard l(m_mutex);
        std::swap(m_shared.macUserList, v);
    }
    platform::Value dicMacUserMap() const {
        std::lock_guard l(m_mutex);
        return m_shared.dicMacUserMap;
    }
    void setDicMacUserMap(platform::Value v) {
        std::lock_guard l(m_mutex);
        std::swap(m_shared.dicMacUserMap, v);
    }
    std::vector<std::shared_ptr<Gift>> gifts() const {
        std::lock_guard l(m_mutex);
        return m_shared.gifts;
    }
    void setGifts(std::vector<std::shared_ptr<Gift>> v) {
        std::lock_guard l(m_mutex);
        std::swap(m_shared.gifts, v);
    }
    std::vector<int> specialGiftList() const {
        std::lock_guard l(m_mutex);
        return m_shared.specialGiftList;
    }
    void setSpecialGiftList(std::vector<int> v) {
        std::lock_guard l(m_mutex);
        std::swap(m_shared.specialGiftList, v);
    }

    // Read by the room's event thread -----------------------------------------------------
    // Written on the main thread, read on the room's event thread while it formats lines:
    // each is read and replaced whole under the one lock. The maps and lists come as shared
    // snapshots (a later set replaces the snapshot, it never changes one a reader holds);
    // the copying getters are for callers that want a value of their own.
    int level() const {
        std::lock_guard l(m_mutex);
        return m_level;
    }
    void setLevel(int v) {
        std::lock_guard l(m_mutex);
        m_level = v;
    }
    std::optional<std::string> inRoomMasterId() const {
        std::lock_guard l(m_mutex);
        return m_inRoomMasterId;
    }
    void setInRoomMasterId(std::optional<std::string> v) {
        std::lock_guard l(m_mutex);
        std::swap(m_inRoomMasterId, v);
    }
    int m_bBlockSysInfo() const {
        std::lock_guard l(m_mutex);
        return m_m_bBlockSysInfo;
    }
    void setM_bBlockSysInfo(int v) {
        std::lock_guard l(m_mutex);
        m_m_bBlockSysInfo = v;
    }
    int m_nVisitorPrivate() const {
        std::lock_guard l(m_mutex);
        return m_m_nVisitorPrivate;
    }
    void setM_nVisitorPrivate(int v) {
        std::lock_guard l(m_mutex);
        m_m_nVisitorPrivate = v;
    }
    std::shared_ptr<SensitiveCharacterXmlParser> sensitiveXmlParser() const {
        std::lock_guard l(m_mutex);
        return m_sensitiveXmlParser;
    }
    void setSensitiveXmlParser(std::shared_ptr<SensitiveCharacterXmlParser> v) {
        std::lock_guard l(m_mutex);
        std::swap(m_sensitiveXmlParser, v);
    }
    // The word list of the current parser (null while none is loaded).
    std::shared_ptr<const std::vector<std::string>> sensitiveWords() const;
    // Its automaton, for filtering lines (null while none is loaded).
    std::shared_ptr<const SensitiveWordMatcher> sensitiveMatcher() const;
    std::shared_ptr<BaseConfig> baseConfig() const {
        std::lock_guard l(m_mutex);
        return m_baseConfig;
    }
    void setBaseConfig(std::shared_ptr<BaseConfig> v) {
        std::lock_guard l(m_mutex);
        std::swap(m_baseConfig, v);
    }
    std::vector<std::shared_ptr<FaceSpecial>> facesname() const {
        std::lock_guard l(m_mutex);
        return m_facesname;
    }
    void setFacesname(std::vector<std::shared_ptr<FaceSpecial>> v) {
        std::lock_guard l(m_mutex);
        std::swap(m_facesname, v);
    }

    using SharedValue = std::shared_ptr<const platform::Value>;
    platform::Value dicGiftsMap() const { return *sharedDicGiftsMap(); }
    SharedValue sharedDicGiftsMap() const {
        std::lock_guard l(m_mutex);
        return m_dicGiftsMap;
    }
    void setDicGiftsMap(platform::Value v) { replace(m_dicGiftsMap, std::move(v)); }
    platform::Value dicFacesMap() const { return *sharedDicFacesMap(); }
    SharedValue sharedDicFacesMap() const {
        std::lock_guard l(m_mutex);
        return m_dicFacesMap;
    }
    void setDicFacesMap(platform::Value v) { replace(m_dicFacesMap, std::move(v)); }
    platform::Value dicFaceSpecialMap() const { return *sharedDicFaceSpecialMap(); }
    SharedValue sharedDicFaceSpecialMap() const {
        std::lock_guard l(m_mutex);
        return m_dicFaceSpecialMap;
    }
    void setDicFaceSpecialMap(platform::Value v) { replace(m_dicFaceSpecialMap, std::move(v)); }
    platform::Value dicNoImageFacesMap() const { return *sharedDicNoImageFacesMap(); }
    SharedValue sharedDicNoImageFacesMap() const {
        std::lock_guard l(m_mutex);
        return m_dicNoImageFacesMap;
    }
    void setDicNoImageFacesMap(platform::Value v) { replace(m_dicNoImageFacesMap, std::move(v)); }

    // One person record of a room user map at a time, under the one lock, so that a chat
    // line reads the two records it needs without copying a map of thousands.
    enum class RoomUserMap { OnlineUsers, Admins, MacUsers };
    // A copy of the record of `userId` (null when the map has none).
    platform::Value roomUser(RoomUserMap map, std::string_view userId) const;
    bool hasRoomUser(RoomUserMap map, std::string_view userId) const;
    // Adds the record or replaces the one of that id (in place, keeping its position).
    void setRoomUser(RoomUserMap map, std::string_view userId, platform::Value record);
    bool removeRoomUser(RoomUserMap map, std::string_view userId);
    size_t roomUserCount(RoomUserMap map) const;
    // The whole map at once (a dictionary of user id text to person record).
    void setRoomUserMap(RoomUserMap map, platform::Value users);

    // Main thread -----------------------------------------------------------------------
    int gender() const { return m_gender; }
    void setGender(int v) { m_gender = v; }
    const std::optional<std::string>& curIP() const { return m_curIP; }
    void setCurIP(std::optional<std::string> v) { m_curIP = std::move(v); }
    const std::optional<std::string>& lastIP() const { return m_lastIP; }
    void setLastIP(std::optional<std::string> v) { m_lastIP = std::move(v); }
    const std::optional<std::string>& loginTime() const { return m_loginTime; }
    void setLoginTime(std::optional<std::string> v) { m_loginTime = std::move(v); }
    const platform::Value& dicConfigInfo() const { return m_dicConfigInfo; }
    void setDicConfigInfo(platform::Value v) { m_dicConfigInfo = std::move(v); }
    const platform::Value& dicRefroomInfo() const { return m_dicRefroomInfo; }
    void setDicRefroomInfo(platform::Value v) { m_dicRefroomInfo = std::move(v); }
    const std::string& rechargeType() const { return m_rechargeType; }
    void setRechargeType(std::string v) { m_rechargeType = std::move(v); }
    const std::optional<platform::WallTime>& enterRoomDate() const { return m_enterRoomDate; }
    void setEnterRoomDate(std::optional<platform::WallTime> v) { m_enterRoomDate = std::move(v); }
    const std::optional<platform::WallTime>& enterHistoryDate() const { return m_enterHistoryDate; }
    void setEnterHistoryDate(std::optional<platform::WallTime> v) { m_enterHistoryDate = std::move(v); }
    bool isGotoLastVistView() const { return m_isGotoLastVistView; }
    void setIsGotoLastVistView(bool v) { m_isGotoLastVistView = v; }
    int bkLevel() const { return m_bkLevel; }
    void setBkLevel(int v) { m_bkLevel = v; }
    int bkAddNum() const { return m_bkAddNum; }
    void setBkAddNum(int v) { m_bkAddNum = v; }
    int bkNow() const { return m_bkNow; }
    void setBkNow(int v) { m_bkNow = v; }
    int bkFull() const { return m_bkFull; }
    void setBkFull(int v) { m_bkFull = v; }
    int64_t giftVersion() const { return m_giftVersion; }
    void setGiftVersion(int64_t v) { m_giftVersion = v; }
    const std::vector<std::shared_ptr<GiftHead>>& giftHeads() const { return m_giftHeads; }
    void setGiftHeads(std::vector<std::shared_ptr<GiftHead>> v) { m_giftHeads = std::move(v); }
    int64_t faceVersion() const { return m_faceVersion; }
    void setFaceVersion(int64_t v) { m_faceVersion = v; }
    const std::vector<std::shared_ptr<PFace>>& faces() const { return m_faces; }
    void setFaces(std::vector<std::shared_ptr<PFace>> v) { m_faces = std::move(v); }
    const std::vector<std::shared_ptr<ColourBar>>& colourBars() const { return m_colourBars; }
    void setColourBars(std::vector<std::shared_ptr<ColourBar>> v) { m_colourBars = std::move(v); }

    UserStatus();
    UserStatus(const UserStatus&) = delete;
    UserStatus& operator=(const UserStatus&) = delete;

private:
    void replace(SharedValue& slot, platform::Value v) {
        auto fresh = std::make_shared<const platform::Value>(std::move(v));
        std::lock_guard l(m_mutex);
        slot.swap(fresh);
    }
    platform::Value& roomUserMapLocked(RoomUserMap map);
    const platform::Value& roomUserMapLocked(RoomUserMap map) const;

    mutable std::mutex m_mutex;
    Session m_shared;
    // Guarded by m_mutex too.
    int m_level = 0;
    std::optional<std::string> m_inRoomMasterId;
    int m_m_bBlockSysInfo = 0;
    int m_m_nVisitorPrivate = 0;
    std::shared_ptr<SensitiveCharacterXmlParser> m_sensitiveXmlParser;
    std::shared_ptr<BaseConfig> m_baseConfig;
    std::vector<std::shared_ptr<FaceSpecial>> m_facesname;
    SharedValue m_dicGiftsMap = std::make_shared<const platform::Value>();
    SharedValue m_dicFacesMap = std::make_shared<const platform::Value>();
    SharedValue m_dicFaceSpecialMap = std::make_shared<const platform::Value>();
    SharedValue m_dicNoImageFacesMap = std::make_shared<const platform::Value>();

    mutable std::mutex m_itemConfigMutex;
    int m_updateItemConfigXmlStatus = kItemConfigCurrent;
    std::weak_ptr<UserStatusDelegate> m_delegate;

    int m_gender = 0;
    std::optional<std::string> m_curIP;
    std::optional<std::string> m_lastIP;
    std::optional<std::string> m_loginTime;
    platform::Value m_dicConfigInfo;
    platform::Value m_dicRefroomInfo;
    std::string m_rechargeType = "0";
    std::optional<platform::WallTime> m_enterRoomDate;
    std::optional<platform::WallTime> m_enterHistoryDate;
    bool m_isGotoLastVistView = false;
    int m_bkLevel = 0;
    int m_bkAddNum = 0;
    int m_bkNow = 0;
    int m_bkFull = 0;
    int64_t m_giftVersion = 0;
    std::vector<std::shared_ptr<GiftHead>> m_giftHeads;
    int64_t m_faceVersion = 0;
    std::vector<std::shared_ptr<PFace>> m_faces;
    std::vector<std::shared_ptr<ColourBar>> m_colourBars;
    std::shared_ptr<UserStatusConfigLoader> m_configLoader;
};
