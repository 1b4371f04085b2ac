#pragma once
// The scripted service of `corvina --demo`, on 127.0.0.1: a login server that accepts one demo
// account (and the accounts made through the web server's registration service), an
// offline-message server that delivers two lines from the demo partner after the login and
// acknowledges every line sent, and the service's web server with its configuration files,
// user information, in-app and web payments, password changes and the demo user's profile.
// The base configuration it serves names its own login server.

#include "peers/base/TcpPeer.h"
#include "peers/web/ConfigRoutes.h"
#include "peers/web/PasswordRoutes.h"
#include "peers/web/PaymentPageRoutes.h"
#include "peers/web/PayRoutes.h"
#include "peers/web/ProfileRoutes.h"
#include "peers/web/RegisterRoutes.h"
#include "peers/web/RoomListRoutes.h"
#include "peers/web/ServiceWebPeer.h"
#include "peers/web/UserRoutes.h"

#include <cstdint>
#include <string>

namespace peers::demo {

class DemoService {
public:
    struct Account {
        std::string user = "demo";
        std::string password = "demo-pass";
        std::string number = "10086";
        std::string nickname = "演示用户";
        int level = 11;
    };

    // The partner whose lines the offline-message server delivers after the login.
    static constexpr int kPartnerNumber = 20005;
    static constexpr const char* kPartnerName = "小红";
    static constexpr const char* kOfflineLines[] = {"你好，在吗？", "晚上来房间看直播吧"};
    // The user number the login server gives an account made through the registration service.
    static constexpr const char* kRegisteredNumber = "20001";
    // The web payment's result address (relative to the payment pages).
    static constexpr const char* kPaymentResult = "PayResult.aspx?nStatus=1&uid=10086&amount=30&SuccTime=20240501100000";

    DemoService();
    DemoService(const DemoService&) = delete;
    DemoService& operator=(const DemoService&) = delete;

    const Account& account() const { return m_account; }
    const TcpPeer& login() const { return m_login; }
    const TcpPeer& offline() const { return m_offline; }
    const ServiceWebPeer& web() const { return m_web; }
    // The password change service, which knows the demo account.
    const PasswordRoutes& passwords() const { return m_passwords; }
    // The base configuration the web server serves (its only login server is ours).
    const std::string& baseConfig() const { return m_baseConfig; }
    // The demo user's favourite rooms, the demo room (its server at `roomHost`:`roomPort`)
    // first (DemoFavorites.cpp).
    static constexpr int64_t kFavoriteRooms[] = {50001, 50012, 50021};
    void listFavorites(const std::string& roomHost, uint16_t roomPort);

private:
    Account m_account;
    TcpPeer m_login;
    TcpPeer m_offline;
    ServiceWebPeer m_web;
    ConfigRoutes m_files{m_web};
    UserRoutes m_users{m_web};
    RegisterRoutes m_register{m_web};
    PayRoutes m_pay{m_web};
    PaymentPageRoutes m_paymentPages{m_web};
    PasswordRoutes m_passwords{m_web};
    ProfileRoutes m_profiles{m_web};
    RoomListRoutes m_rooms{m_web};
    std::string m_baseConfig;
};

}  // namespace peers::demo
