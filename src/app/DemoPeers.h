#pragma once
// The loopback servers of `corvina --demo`: a login server that accepts one demo account, the
// service's web server (configuration files, user information, reports) and an
// offline-message server, all on 127.0.0.1. Accounts made through the web server's registration
// service can log in too. The web server also passes in-app purchases and credits them, and keeps the demo user's profile. Starting them points the program's configuration
// at them: the web addresses, the offline-message server and a local base configuration whose
// only login server is the loopback one.

#include "peers/base/TcpPeer.h"
#include "peers/web/ConfigRoutes.h"
#include "peers/web/PasswordRoutes.h"
#include "peers/web/PaymentPageRoutes.h"
#include "peers/web/PayRoutes.h"
#include "peers/web/ProfileRoutes.h"
#include "peers/web/RegisterRoutes.h"
#include "peers/web/ServiceWebPeer.h"
#include "peers/web/UserRoutes.h"

#include <string>

class DemoPeers {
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

    DemoPeers();
    ~DemoPeers();
    DemoPeers(const DemoPeers&) = delete;
    DemoPeers& operator=(const DemoPeers&) = delete;

    // Points the configuration at the peers; false (with the reason) when the local base
    // configuration could not be stored.
    bool install(std::string& error);

    const Account& account() const { return m_account; }
    // The user number the login server gives an account made through the registration service.
    static constexpr const char* kRegisteredNumber = "20001";
    const peers::ServiceWebPeer& web() const { return m_web; }
    // The web payment's result address (relative to the payment pages) and the password
    // change service, which knows the demo account.
    static constexpr const char* kPaymentResult = "PayResult.aspx?nStatus=1&uid=10086&amount=30&SuccTime=20240501100000";
    const peers::PasswordRoutes& passwords() const { return m_passwords; }

private:
    Account m_account;
    peers::TcpPeer m_login;
    peers::TcpPeer m_offline;
    peers::ServiceWebPeer m_web;
    peers::ConfigRoutes m_files{m_web};
    peers::UserRoutes m_users{m_web};
    peers::RegisterRoutes m_register{m_web};
    peers::PayRoutes m_pay{m_web};
    peers::PaymentPageRoutes m_paymentPages{m_web};
    peers::PasswordRoutes m_passwords{m_web};
    peers::ProfileRoutes m_profiles{m_web};
};
