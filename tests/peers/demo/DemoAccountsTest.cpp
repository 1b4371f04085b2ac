// The accounts of the loopback service: passwords a person can type where the program asks for
// one (the password fields take letters and digits alone, 6 to 15 of them), and the login server
// taking the password a change left.
#include "peers/demo/DemoService.h"
#include "protocol/login/LoginSocket.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

using peers::demo::DemoService;

TEST(DemoAccountsTest, EveryPasswordCanBeTypedIntoThePasswordFields) {
    const DemoService::Account account;
    const std::vector<std::string> passwords{account.password, DemoService::kPaidPassword, DemoService::kTrialPassword,
                                             DemoService::kGuestPassword};
    for (const std::string& password : passwords) {
        EXPECT_GE(password.size(), 6u) << password;
        EXPECT_LE(password.size(), 15u) << password;
        EXPECT_TRUE(std::all_of(password.begin(), password.end(), [](unsigned char c) {
            return std::isalnum(c) != 0 && c < 0x80;
        })) << password;
    }
}

namespace {

// What the login client reported last (its message, 0 before any), told from its thread.
std::mutex g_reportMutex;
std::condition_variable g_reported;
int g_lastLoginReport = 0;
void recordLoginReport(int message, int, int, void*) {
    if (message != WM_LOGIN_SUCCESS && message != WM_LOGIN_FAILED) return;
    std::lock_guard lock(g_reportMutex);
    g_lastLoginReport = message;
    g_reported.notify_all();
}

// Signs in at the service's login server; the login client's report.
int signIn(const DemoService& service, const std::string& user, const std::string& password) {
    {
        std::lock_guard lock(g_reportMutex);
        g_lastLoginReport = 0;
    }
    EXPECT_EQ(LoginSocket_Init(), 0);
    EXPECT_EQ(LoginSocket_SetCallback(recordLoginReport), 0);
    EXPECT_EQ(LoginSocket_ConnectServer(service.login().host(), service.login().port()), 0);
    LoginSocket_SetLoginInfo("0", user.c_str(), password.c_str(), 1, "dev", "ref");
    LoginSocket_Login();
    int report = 0;
    {
        std::unique_lock lock(g_reportMutex);
        EXPECT_TRUE(testsupport::waitFor(g_reported, lock, [] { return g_lastLoginReport != 0; }));
        report = g_lastLoginReport;
    }
    LoginSocket_Uninit();
    return report;
}

}  // namespace

// After a password change at the web server, the login server takes the new password and no
// longer the old one.
TEST(DemoAccountsTest, TheLoginServerTakesThePasswordTheChangeLeft) {
    DemoService service;
    const DemoService::Account account;
    EXPECT_EQ(signIn(service, account.user, account.password), WM_LOGIN_SUCCESS);
    // What a password change leaves at the web server (its routes share their accounts).
    peers::PasswordRoutes changes = service.passwords();
    changes.addAccount(account.user, "newpass1");
    EXPECT_EQ(signIn(service, account.user, account.password), WM_LOGIN_FAILED);
    EXPECT_EQ(signIn(service, account.user, "newpass1"), WM_LOGIN_SUCCESS);
}
