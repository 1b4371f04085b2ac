// The accounts of the loopback service: passwords a person can type where the program asks for
// one (the password fields take letters and digits alone, 6 to 15 of them), the login server
// taking the password a change left, the profile pages giving each account that signs in
// its profile, with the password it signs in with now, and a later life of the service taking
// what a data root kept of an earlier one (its sign-ins, the opening lines delivered).
#include "peers/chat/OffChatPeer.h"
#include "peers/demo/DemoService.h"
#include "peers/web/UserRoutes.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Value.h"
#include "platform/http/Http.h"
#include "protocol/login/LoginSocket.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

namespace {

// The profile pages' reply to a load of `number`'s profile with `password` (null when not JSON).
platform::Value profileReply(const DemoService& service, const std::string& number, const std::string& password) {
    const auto result =
        platform::http::send(platform::http::formPost(service.web().url(peers::ProfileRoutes::kLoadPath),
                                                      {{"uid", number}, {"pwd", platform::base64Encode(password)}}));
    EXPECT_TRUE(result.ok) << result.error;
    const auto reply = platform::Value::fromJson(result.body);
    EXPECT_TRUE(reply && reply->isDictionary()) << result.body;
    return reply.value_or(platform::Value());
}

// The same answer as its "id", or the refusal's message.
std::string profileFor(const DemoService& service, const std::string& number, const std::string& password) {
    const platform::Value reply = profileReply(service, number, password);
    if (reply["data"]["id"].isNull()) return reply["msg"].stringValue();
    return std::to_string(reply["data"]["id"].intValue());
}

}  // namespace

// Whoever signs in gets the profile of the account signed in as (the account screens load it
// with the password of the sign-in); a password that does not sign in gets none.
TEST(DemoAccountsTest, EveryAccountThatSignsInGetsItsProfile) {
    DemoService service;
    const DemoService::Account demo;
    // A person's own account, made through the registration.
    const std::string made = "sweeper01", madePassword = "made2024";
    ASSERT_EQ(
        platform::http::send(platform::http::get(service.web().url(peers::RegisterRoutes::kPath),
                                                 {{"action", "reg"},
                                                  {"userid", made},
                                                  {"pwd", madePassword},
                                                  {"sex", "1"},
                                                  {"sign", peers::RegisterRoutes::sign(made + madePassword + "1")}}))
            .body,
        R"({"nStatus":"0"})");
    struct Case {
        std::string user, password, number;
    };
    const std::vector<Case> cases{{demo.user, demo.password, demo.number},
                                  {DemoService::kPaidNumber, DemoService::kPaidPassword, DemoService::kPaidNumber},
                                  {DemoService::kTrialNumber, DemoService::kTrialPassword, DemoService::kTrialNumber},
                                  {DemoService::kGuestNumber, DemoService::kGuestPassword, DemoService::kGuestNumber},
                                  {made, madePassword, std::to_string(DemoService::kFirstRegisteredNumber)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        EXPECT_EQ(signIn(service, c.user, c.password), WM_LOGIN_SUCCESS);
        EXPECT_EQ(profileFor(service, c.number, c.password), c.number);
        EXPECT_EQ(profileFor(service, c.number, c.password + "x"), "用户名或密码错误");
    }
    // After a password change, the new password gets the profile and the old one no longer.
    peers::PasswordRoutes changes = service.passwords();
    changes.addAccount(demo.user, "newpass1");
    EXPECT_EQ(profileFor(service, demo.number, "newpass1"), demo.number);
    EXPECT_EQ(profileFor(service, demo.number, demo.password), "用户名或密码错误");
}

namespace {

// The registration service's answer to making account `name` with `password` and `sex`.
std::string registerAccount(const DemoService& service, const std::string& name, const std::string& password,
                            const std::string& sex) {
    return platform::http::send(platform::http::get(service.web().url(peers::RegisterRoutes::kPath),
                                                    {{"action", "reg"},
                                                     {"userid", name},
                                                     {"pwd", password},
                                                     {"sex", sex},
                                                     {"sign", peers::RegisterRoutes::sign(name + password + sex)}}))
        .body;
}

// The number the login server gave `user` at the latest sign-in it answered ("" when none).
std::string numberSignedIn(const DemoService& service, const std::string& user) {
    const auto lines = service.signIns();
    if (lines.empty()) return "";
    const std::string& line = lines.back().second;
    const std::string head = "\"" + user + "\": accepted as ";
    if (line.rfind(head, 0) != 0) return "";
    return line.substr(head.size(), line.find(' ', head.size()) - head.size());
}

}  // namespace

// Two accounts registered one after the other are two users: each signs in under a number of
// its own, and its profile and user information give that number, its name (the account
// screen's 帐号) and the sex it was registered with (1 male, 2 female); one account's password
// does not open the other's profile.
TEST(DemoAccountsTest, EachRegisteredAccountIsAUserOfItsOwn) {
    DemoService service;
    struct Case {
        std::string name, password, sex;
        int gender;
    };
    const Case cases[] = {{"sweeper01", "made2024", "0", 2}, {"sweeper02", "made2025", "1", 1}};
    std::vector<std::string> numbers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(registerAccount(service, c.name, c.password, c.sex), R"({"nStatus":"0"})");
        ASSERT_EQ(signIn(service, c.name, c.password), WM_LOGIN_SUCCESS);
        numbers.push_back(numberSignedIn(service, c.name));
        const platform::Value profile = profileReply(service, numbers.back(), c.password)["data"];
        EXPECT_EQ(std::to_string(profile["id"].intValue()), numbers.back());
        EXPECT_EQ(profile["login_name"].stringValue(), c.name);
        EXPECT_EQ(profile["gender"].intValue(), c.gender);
        const auto result = platform::http::send(platform::http::get(
            service.web().url(peers::UserRoutes::kUserInfoPath), {{"uid", numbers.back()}, {"tid", numbers.back()}}));
        const auto info = platform::Value::fromJson(result.body).value_or(platform::Value());
        EXPECT_EQ(info["data"]["gender"].intValue(), c.gender) << result.body;
    }
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(numbers[0], std::to_string(DemoService::kFirstRegisteredNumber));
    EXPECT_EQ(numbers[1], std::to_string(DemoService::kFirstRegisteredNumber + 1));
    EXPECT_EQ(profileFor(service, numbers[1], cases[0].password), "用户名或密码错误");
}

// The service holds as many registered accounts as it takes and refuses the next registration
// as it refuses one ("2", which the registration screens show as 注册失败); the accounts it
// holds still sign in.
TEST(DemoAccountsTest, RegistrationsStopAtTheAccountsTheServiceTakes) {
    DemoService service;
    // What earlier lives made, up to one short of the most.
    for (size_t i = 0; i + 1 < DemoService::kMostRegistered; ++i)
        service.rememberSignIn("earlier" + std::to_string(i), "made2024");
    EXPECT_EQ(registerAccount(service, "lastone1", "made2024", "1"), R"({"nStatus":"0"})");
    EXPECT_EQ(registerAccount(service, "oneover1", "made2024", "1"), R"({"nStatus":"2"})");
    EXPECT_EQ(signIn(service, "oneover1", "made2024"), WM_LOGIN_FAILED);
    EXPECT_EQ(signIn(service, "lastone1", "made2024"), WM_LOGIN_SUCCESS);
    EXPECT_EQ(
        numberSignedIn(service, "lastone1"),
        std::to_string(DemoService::kFirstRegisteredNumber + static_cast<int64_t>(DemoService::kMostRegistered) - 1));
}

// The account a VIP payment makes and the trial account are VIP1 (level 11) wherever the
// service tells of them, as the payment's message and the trial's card say, and the trial has
// the 400 coins of its card; the profile showed both as ordinary users without coins.
TEST(DemoAccountsTest, TheVipAccountsAreVipWhereverTheyAreShown) {
    DemoService service;
    struct Case {
        std::string number, password;
        int64_t coins;
    };
    for (const Case& c : {Case{DemoService::kPaidNumber, DemoService::kPaidPassword, 0},
                          Case{DemoService::kTrialNumber, DemoService::kTrialPassword, DemoService::kTrialCoins}}) {
        SCOPED_TRACE(c.number);
        const platform::Value profile = profileReply(service, c.number, c.password)["data"];
        EXPECT_EQ(profile["level"].intValue(), DemoService::kVipLevel);
        EXPECT_EQ(profile["point"].intValue(), c.coins);
        const auto result = platform::http::send(platform::http::get(
            service.web().url(peers::UserRoutes::kUserInfoPath), {{"uid", c.number}, {"tid", c.number}}));
        const auto info = platform::Value::fromJson(result.body).value_or(platform::Value());
        EXPECT_EQ(info["data"]["level"].intValue(), DemoService::kVipLevel) << result.body;
    }
}

namespace {

// The commands of the frames the offline-message server sends one login (the stored lines come
// as chat lines), up to the receipt of a chat line sent after it (the server answers a
// connection's frames in order).
std::vector<uint32_t> offlineLoginArrivals(const DemoService& service) {
    std::vector<uint32_t> commands;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(service.offline().port());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval bound{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ADD_FAILURE() << "cannot connect to the offline-message server";
        ::close(fd);
        return commands;
    }
    const std::string out = peers::makeFrame(peers::offchat::kLogin) + peers::makeFrame(peers::offchat::kChat);
    EXPECT_EQ(::send(fd, out.data(), out.size(), MSG_NOSIGNAL), static_cast<ssize_t>(out.size()));
    std::string in;
    char buffer[4096];
    for (;;) {
        while (in.size() >= peers::kHeaderSize && in.size() >= peers::readU32(in, 0)) {
            const uint32_t length = peers::readU32(in, 0);
            commands.push_back(peers::readU32(in, 4));
            if (commands.back() == peers::offchat::kReceipt || length < peers::kHeaderSize) {
                ::close(fd);
                return commands;  // the receipt (or a frame that cannot be cut)
            }
            in.erase(0, length);
        }
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        in.append(buffer, static_cast<size_t>(got));
    }
    ADD_FAILURE() << "no receipt from the offline-message server";
    ::close(fd);
    return commands;
}

}  // namespace

// A data root used before keeps what the service's earlier life gave it: the service takes the
// sign-ins it keeps (a changed password, a registered account) and does not deliver the
// partner's opening lines again.
TEST(DemoAccountsTest, ALaterLifeTakesWhatTheDataRootKept) {
    {
        DemoService first;
        const auto arrivals = offlineLoginArrivals(first);
        EXPECT_EQ(std::count(arrivals.begin(), arrivals.end(), peers::offchat::kChat),
                  static_cast<long>(std::size(DemoService::kOfflineLines)));
    }
    DemoService later;
    const DemoService::Account demo;
    later.rememberSignIn(demo.user, "newpass1");
    later.rememberSignIn("sweeper01", "made2024");
    later.markOpeningLinesDelivered();
    EXPECT_EQ(signIn(later, demo.user, "newpass1"), WM_LOGIN_SUCCESS);
    EXPECT_EQ(signIn(later, demo.user, demo.password), WM_LOGIN_FAILED);
    EXPECT_EQ(signIn(later, "sweeper01", "made2024"), WM_LOGIN_SUCCESS);
    const auto arrivals = offlineLoginArrivals(later);
    EXPECT_EQ(std::count(arrivals.begin(), arrivals.end(), peers::offchat::kChat), 0);
}
