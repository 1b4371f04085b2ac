#include "personal/SignOut.h"

#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"

#include <charconv>
#include <string>

void forgetSignedInAccount() {
    auto status = UserStatus::getGlobalUserStatus();
    const std::string id = status->userid().value_or("");
    int64_t uid = 0;
    if (std::from_chars(id.data(), id.data() + id.size(), uid).ec == std::errc() && uid != 0) {
        PDataBase store;
        store.open();
        store.deleteLoginByUID(uid);
        store.close();
    }
    status->setIsLogin(false);
    status->setIsVIP(false);
    status->setUserid(std::nullopt);
    status->setPassword(std::nullopt);
    status->setSelRoom(nullptr);
    status->setEnterRoom(nullptr);
    status->setHangupAnchorView(nullptr);
    // The debate level is the account's: a guest signing in next (whose level no request
    // brings) does not speak with it.
    status->setBkLevel(0);
}
