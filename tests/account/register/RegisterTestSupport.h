/*
 * Points process-wide settings at servers owned by the fixture, then shows an empty root screen in
 * a navigation stack for tests to push on. A test scripts the next login with accept or refuse
 * before it drives a screen, then checks the outcome through toasts, the requests the web peer
 * recorded and the count of success notifications. Since the settings are shared by the whole
 * process, the destructor undoes some of them.
 */
#pragma once
// The registration screens' fixture: the screen fixture with the loopback web peer (the
// registration service and the user routes), a login server and an offline-message server,
// the accounts module's screens registered, and a navigation stack to push on.

#include "account/AccountScreens.h"
#include "account/register/RegisterService.h"
#include "core/login/OffChatSocketManager.h"
#include "core/session/DeviceIdentity.h"
#include "peers/base/TcpPeer.h"
#include "peers/chat/LoginPeer.h"
#include "peers/web/RegisterRoutes.h"
#include "peers/web/ServiceWebPeer.h"
#include "peers/web/UserRoutes.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/ProgressHUD.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/LoginServerPeer.h"
#include "shell/ScreenTestSupport.h"
#include "shell/common/ViewControllerCustom.h"
#include "support/Toasts.h"

#include <string>
#include <vector>

class RegisterTest : public ScreenTest, public LoginServerPeer {
protected:
    RegisterTest() {
        // Members are built before this body runs, so the peers already have their addresses here
        // and root already exists for the navigation stack below.
        ServiceRoots::setWebRoot(web.baseUrl());
        ServiceRoots::setSiteRoot(web.baseUrl());
        OffChatSocketManager::setServerAddress(offline.host(), offline.port());
        DeviceIdentity::setAdvertisingIdentifier("ADV-ID");
        platform::UserDefaults::standard().setObjectForKey(
            platform::Value(platform::formatDate(platform::Clock::current().wall(), "yyyy-MM-dd")), "BKLoginDate");
        UserStatus::getGlobalUserStatus()->setBaseConfig(loginServerConfig());
        AccountScreens::registerScreens();
        token = platform::NotificationCenter::defaultCenter().addObserver(
            "registeSuccess", this, [this](const platform::Notification&) { ++registeSuccesses; });
        navigation = showInNavigation(root);
    }
    ~RegisterTest() override {
        // The default center outlives the fixture and the observer captures this, so leaving it
        // registered would let a later notification write to a destroyed object.
        platform::NotificationCenter::defaultCenter().removeObserver(token);
        // Members are destroyed after this body, so the offline peer still exists while the client
        // disconnects.
        OffChatSocketManager::shareManager().disConnect();
        DeviceIdentity::setAdvertisingIdentifier(std::nullopt);
    }

    // The login server accepts the next login as user `number`.
    void accept(const std::string& number) {
        // The user route and the login reply get the same number and nickname, so both servers
        // describe one user.
        users.setUser({number, 1, 4, "img.corvina.cn/u/1.jpg", "新用户"});
        acceptLogin(number, "1", "新用户");
    }
    void refuse(int code) {
        // The code is cut to one byte: 255 passes unchanged, while 256 would be sent as 0.
        loginServer.reply(peers::login::kRequest, {peers::login::resultReply(static_cast<uint8_t>(code), "")});
    }

    // Waits until a toast shows `text`.
    bool toastShows(const std::string& text) {
        return runUntil([&] {
            const auto all = toastTexts();
            return std::find(all.begin(), all.end(), text) != all.end();
        });
    }
    static std::shared_ptr<platform::ui::View> indicator(platform::ui::ViewController& screen) {
        return screen.view()->viewWithTag(custom::kProgressViewTag);
    }
    // The registration requests of `action` the web peer received.
    std::vector<peers::WebRequest> requests(const std::string& action) const {
        // Returns copies in the order the peer lists them, or an empty vector when nothing matches
        // both path and action.
        std::vector<peers::WebRequest> out;
        for (const auto& r : web.requests()) {
            if (r.path == peers::RegisterRoutes::kPath && r.queryValue("action") == action) out.push_back(r);
        }
        return out;
    }
    size_t requestCount(const std::string& action) const { return requests(action).size(); }
    static std::string sign(const std::string& joined) {
        // The second MD5 runs over the uppercase hex text of the first, not its raw bytes, so
        // letter case changes the result.
        return platform::md5UpperHex(platform::md5UpperHex(joined + "4726xqzvtr_joinflow"));
    }

    peers::TcpPeer offline;
    // Must stay declared above users and service, which are constructed from it and destroyed
    // before it.
    peers::ServiceWebPeer web;
    peers::UserRoutes users{web};
    peers::RegisterRoutes service{web};
    std::shared_ptr<platform::ui::ViewController> root = std::make_shared<platform::ui::ViewController>();
    std::shared_ptr<platform::ui::NavigationController> navigation;
    platform::NotificationCenter::Token token = 0;
    int registeSuccesses = 0;
};
