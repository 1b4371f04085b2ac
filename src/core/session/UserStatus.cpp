#include "core/session/UserStatus.h"

#include "platform/foundation/Log.h"

UserStatus::UserStatus() = default;

std::shared_ptr<UserStatus> UserStatus::getGlobalUserStatus() {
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

bool UserStatus::testAndSetUpdateItemConfigXmlStatus(int expected, int desired) {
    std::lock_guard lock(m_itemConfigMutex);
    if (m_updateItemConfigXmlStatus != expected) return false;
    m_updateItemConfigXmlStatus = desired;
    return true;
}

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
