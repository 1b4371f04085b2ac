// The accounts the loopback service accepts have passwords a person can type where the program
// asks for one: the password fields take letters and digits alone, 6 to 15 of them.
#include "peers/demo/DemoService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

using peers::demo::DemoService;

TEST(DemoAccountsTest, EveryPasswordCanBeTypedIntoThePasswordFields) {
    const DemoService::Account account;
    const std::vector<std::string> passwords{account.password, DemoService::kPaidPassword,
                                             DemoService::kTrialPassword, DemoService::kGuestPassword};
    for (const std::string& password : passwords) {
        EXPECT_GE(password.size(), 6u) << password;
        EXPECT_LE(password.size(), 15u) << password;
        EXPECT_TRUE(std::all_of(password.begin(), password.end(),
                                [](unsigned char c) { return std::isalnum(c) != 0 && c < 0x80; }))
            << password;
    }
}
