// `corvina --try` used as a person uses it, through its real window in an X server of its own
// (run-in-xvfb.sh): input only through the X server, with xdotool at the positions the program's
// view dump gives (tests/support/ProgramWindow.h). Once the hall has signed the returning user in
// and no toast or alert shows, each of the five tabs is clicked and shows its screen; the demo
// room is entered from the hall, its host seen; a chat line typed (Chinese through the input
// method) shows in the public panel and the host answers it; a gift goes to the host through
// the gift picker; Escape leads back to the hall; back in the room, a vote for a side of the
// debate counts; 小红 answers a line sent to her; closing the window ends the program with
// status 0 within 2 s. Then the service alone (`corvina --try --headless`) and another corvina
// pointed at it by the arguments it prints: a fresh device is offered the trial account, which
// signs in through the service's login server.
#include "TryWindow.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using apptest::clear;
using apptest::ProgramWindow;
using apptest::ShownView;
using apptest::WindowDump;
using apptest::within;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

class TryJourney : public apptest::TryWindow {
protected:
    void SetUp() override { start("try-journey"); }
};

TEST_F(TryJourney, APersonUsesTheProgramThroughItsWindow) {
    // The hall has signed the returning user in (the title shows the name); whatever toast the
    // start-up showed has gone.
    ASSERT_TRUE(signedInHall());

    // The five tabs, each showing its screen; the hall's last.
    const std::pair<const char*, const char*> tabs[] = {{"辩论", "BriskoViewController"},
                                                        {"离线消息", "OffMsgViewController"},
                                                        {"我的", "PerInformationControl"},
                                                        {"设置", "MoreControl"},
                                                        {"直播大厅", "HallViewControl"}};
    for (const auto& [tab, screen] : tabs) {
        SCOPED_TRACE(tab);
        ASSERT_TRUE(clickTab(tab));
        ASSERT_TRUE(waitFor(screen, [screen = screen](const WindowDump& d) { return d.front == screen; }));
    }

    // The demo room from the hall's grid (its category first): the host is seen.
    ASSERT_TRUE(clickOn("Button", "演艺"));
    ASSERT_TRUE(clickOn("Label", "演示房间"));
    ASSERT_TRUE(waitFor(
        "the host on video", [](const WindowDump& d) { return d.front == "AnchorView" && d.frames > 0; }, seconds(30)));
    // The room's debate begins a few seconds after the entry, and the room turns to its tab.
    ASSERT_TRUE(waitFor("the debate's tab", [](const WindowDump& d) { return d.shows("BriskoSupportBtnView"); }));

    // The host chosen in the room's user list (through the gift picker's person sheet: "查看其TA")
    // becomes the one the chat bar talks to.
    const auto quickMenu = [this](const char* item) {
        if (!clickOn("Button", "消息")) return false;
        // The chat bar, when it shows, is closed first (its close button: the rightmost of its
        // first row).
        const auto closeButton = [](const WindowDump& d) -> const ShownView* {
            const ShownView* bar = d.find("ChatToolView");
            if (bar == nullptr) return nullptr;
            const ShownView* best = nullptr;
            for (const ShownView* v = bar + 1; v < d.views.data() + d.views.size() && v->depth > bar->depth; ++v)
                if (v->cls == "Button" && v->depth == bar->depth + 1 && v->y < bar->y + 60 &&
                    (best == nullptr || v->x > best->x))
                    best = v;
            return best;
        };
        if (const auto now = program.dump(); now && closeButton(*now) && !program.click(*closeButton(*now)))
            return false;
        const auto start = [](const WindowDump& d) -> const ShownView* {
            const ShownView* menu = d.find("PopoutMenu");
            if (menu == nullptr) return nullptr;
            const size_t at = static_cast<size_t>(menu - d.views.data());
            for (size_t k = at + 1; k < d.views.size() && d.views[k].depth > menu->depth; ++k)
                if (d.views[k].cls == "Button" && d.views[k].depth == menu->depth + 1) return &d.views[k];
            return nullptr;
        };
        // A tap while something still moves over the room may not open the menu: a person taps again.
        for (int taps = 0; taps < 3; ++taps) {
            if (!clickOn("the quick menu", start)) return false;
            if (program.until([item](const WindowDump& d) { return d.find("PopoutMenuItem", item) != nullptr; },
                              within(seconds(3))))
                return clickOn("PopoutMenuItem", item);
        }
        ADD_FAILURE() << "the quick menu did not open";
        return false;
    };
    ASSERT_TRUE(quickMenu("礼物"));
    ASSERT_TRUE(clickOn("the gift picker's person",
                        [](const WindowDump& d) { return d.inside("GiftView", "Button", "所有人"); }));
    ASSERT_TRUE(clickOn("PickerRow", "查看其TA"));
    ASSERT_TRUE(clickOn("SegmentedControl", "完成"));
    ASSERT_TRUE(clickOn("Label", "主播小美"));

    // A line typed into the chat bar shows in the public panel; the host answers it.
    ASSERT_TRUE(clickOn("the chat field", [](const WindowDump& d) { return d.inside("ChatToolView", "TextField"); }));
    const std::string line = "大家好，我来了";
    ASSERT_TRUE(program.type(line));
    ASSERT_TRUE(waitFor("the typed line in the chat field", [&](const WindowDump& d) {
        const ShownView* field = d.inside("ChatToolView", "TextField");
        return field && field->holds(line);
    }));
    ASSERT_TRUE(program.keys({"Return"}));
    ASSERT_TRUE(waitFor("the line in the public panel", [&](const WindowDump& d) { return d.saidInPublic(line); }));
    ASSERT_TRUE(waitFor("the host's answer", [](const WindowDump& d) { return d.saidInPublic("你好呀"); }));

    // A flower for the host through the gift picker, which now offers the host.
    ASSERT_TRUE(quickMenu("礼物"));
    ASSERT_TRUE(waitFor("the host as the gift's receiver",
                        [](const WindowDump& d) { return d.inside("GiftView", "Button", "主播小美") != nullptr; }));
    ASSERT_TRUE(clickOn("the flower", [](const WindowDump& d) -> const ShownView* {
        const ShownView* name = d.inside("GiftView", "Label", "鲜花");
        if (name == nullptr) return nullptr;
        for (auto* v = name; v >= d.views.data(); --v)
            if (v->cls == "GiftItem") return v;
        return nullptr;
    }));
    ASSERT_TRUE(waitFor("the gift in the public panel",
                        [](const WindowDump& d) { return d.saidInPublic("送给 主播小美 鲜花"); }));

    // Escape leads back to the hall (the gift picker closes first).
    ASSERT_TRUE(waitFor(
        "the hall again",
        [this](const WindowDump& d) {
            if (d.front == "HallViewControl") return true;
            program.keys({"Escape"});
            return false;
        },
        seconds(30)));

    // Back in the room (kept in the background), a vote for the blue side of its debate.
    ASSERT_TRUE(clickOn("Label", "演示房间"));
    ASSERT_TRUE(waitFor("the room again", [](const WindowDump& d) { return d.front == "AnchorView"; }));
    ASSERT_TRUE(clickOn("Button", "辩论"));
    ASSERT_TRUE(clickOn("Button", "点击选择支持的观点"));
    int before = -1;
    ASSERT_TRUE(clickOn("the blue side's vote", [&](const WindowDump& d) -> const ShownView* {
        const ShownView* blue = d.inside("BriskoSupportView", "Label", "蓝方");
        const ShownView* count = d.inside("BriskoSupportBtnView", "Label");
        if (blue == nullptr || count == nullptr) return nullptr;
        // The bar's first label is the blue count.
        for (size_t i = 0; i < d.views.size(); ++i)
            if (d.views[i].cls == "BriskoSupportBtnView") {
                for (size_t k = i + 1; k < d.views.size() && d.views[k].depth > d.views[i].depth; ++k)
                    if (d.views[k].cls == "Label" && !d.views[k].texts.empty()) {
                        before = std::atoi(d.views[k].texts.front().c_str());
                        break;
                    }
                break;
            }
        // The first button under the sides' titles.
        const ShownView* vote = nullptr;
        for (const ShownView* v = blue; v < d.views.data() + d.views.size() && v->depth >= blue->depth; ++v)
            if (v->cls == "Button" && v->x < blue->x + blue->width) {
                vote = v;
                break;
            }
        return vote;
    }));
    ASSERT_TRUE(waitFor("the blue side's new count", [&](const WindowDump& d) {
        for (size_t i = 0; i < d.views.size(); ++i)
            if (d.views[i].cls == "BriskoSupportBtnView")
                for (size_t k = i + 1; k < d.views.size() && d.views[k].depth > d.views[i].depth; ++k)
                    if (d.views[k].cls == "Label" && !d.views[k].texts.empty())
                        return std::atoi(d.views[k].texts.front().c_str()) == before + 1;
        return false;
    }));
    ASSERT_TRUE(waitFor(
        "the hall once more",
        [this](const WindowDump& d) {
            if (d.front == "HallViewControl") return true;
            program.keys({"Escape"});
            return false;
        },
        seconds(30)));

    // 小红's conversation: a line to her, and her answer.
    ASSERT_TRUE(clickTab("离线消息"));
    ASSERT_TRUE(clickOn("Label", "小红"));
    ASSERT_TRUE(waitFor("小红 online", [](const WindowDump& d) {
        return d.front == "OffChatViewController" && d.inside("NavigationBar", "Label", "在线");
    }));
    ASSERT_TRUE(clickOn("the message field", [](const WindowDump& d) { return d.find("TextView"); }));
    ASSERT_TRUE(program.type("你好"));
    ASSERT_TRUE(waitFor("the typed line", [](const WindowDump& d) {
        const ShownView* field = d.find("TextView");
        return field && field->holds("你好");
    }));
    ASSERT_TRUE(clickOn("Button", "发送"));
    ASSERT_TRUE(waitFor("小红's answer", [](const WindowDump& d) {
        for (const auto& v : d.views)
            if (v.cls == "OffChatMessageCell" && d.textWithin(v).find("你好呀！") != std::string::npos) return true;
        return false;
    }));

    // Closing the window ends the program, at once and cleanly.
    ASSERT_TRUE(program.closeWindow());
    const auto status = program.waitExit(within(seconds(2)) + apptest::kExitScan);
    ASSERT_TRUE(status.has_value()) << "still running 2 s after the window was closed";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(program.console().find("threads still running"), std::string::npos);
}

// The offline tab's badge: the count of the signed-in account, none once it signed out. A
// person signs the returning user (2 unread) out in 设置: the tab shows no count (it kept the
// returning user's 2); then registers a new account from the login screen, and back in 设置,
// signed in as the new account, the tab shows none either.
TEST_F(TryJourney, AnAccountRegisteredAfterASignOutShowsNoneOfTheOldUnreadCount) {
    const auto badge = [](const WindowDump& d) -> std::string {
        const ShownView* mark = d.inside("SSCustomTabBarView", "ImageView", "offUnReadImage");
        if (mark == nullptr) return "";
        const ShownView* count = mark + 1;
        return count < d.views.data() + d.views.size() && count->cls == "Label" && !count->texts.empty()
                   ? count->texts.front()
                   : "?";
    };
    ASSERT_TRUE(waitFor(
        "the signed-in hall with its unread count",
        [&](const WindowDump& d) { return d.front == "HallViewControl" && badge(d) == "2" && clear(d); }, seconds(60)));
    ASSERT_TRUE(clickTab("设置"));
    ASSERT_TRUE(clickOn("Button", "退出登录"));
    ASSERT_TRUE(clickOn("AlertButton", "确定"));
    ASSERT_TRUE(waitFor("the login screen", [](const WindowDump& d) { return d.front == "LoginViewController"; }));
    // Back in 设置 signed out, without a count; then the login screen again.
    ASSERT_TRUE(clickOn("Button", "取消"));
    const auto signedOut = waitFor("the settings, signed out", [](const WindowDump& d) {
        return d.front == "MoreControl" && d.find("SSCustomTabBarView") && !d.find("Button", "退出登录");
    });
    ASSERT_TRUE(signedOut);
    EXPECT_EQ(badge(*signedOut), "");
    ASSERT_TRUE(clickOn("the login button", [](const WindowDump& d) {
        const ShownView* button = d.front == "MoreControl" ? d.find("Button", "登录") : nullptr;
        return button && button->texts.front() == "登录" ? button : nullptr;
    }));
    ASSERT_TRUE(waitFor("the login screen", [](const WindowDump& d) { return d.front == "LoginViewController"; }));
    ASSERT_TRUE(clickOn("the registration", [](const WindowDump& d) {
        const ShownView* button = d.find("Button", "注册");
        return button && button->texts.front() == "注册" ? button : nullptr;
    }));
    ASSERT_TRUE(clickOn("Button", "普通注册"));
    ASSERT_TRUE(clickOn("TextField", "请输入用户名"));
    ASSERT_TRUE(program.type("newcomer8"));
    ASSERT_TRUE(clickOn("TextField", "请输入密码"));
    ASSERT_TRUE(program.type("abc12345"));
    ASSERT_TRUE(clickOn("Button", "男"));
    ASSERT_TRUE(clickOn("the registration's button", [](const WindowDump& d) {
        const ShownView* button = d.front == "NormalRegisterViewController" ? d.find("Button", "注册") : nullptr;
        return button && button->texts.front() == "注册" ? button : nullptr;
    }));
    const auto settled = waitFor("the settings, signed in as the new account", [](const WindowDump& d) {
        return d.front == "MoreControl" && d.find("Button", "退出登录") && d.find("SSCustomTabBarView");
    });
    ASSERT_TRUE(settled);
    EXPECT_EQ(badge(*settled), "");
}

// A recharge from the room's gift picker, paid on the coins page: 返回大厅 leads to the hall
// (the room hung up, its bar there), the offline tab's banner names the hung-up room, and back in
// the room through the bar the picker shows the coins the payment added.
TEST_F(TryJourney, ARechargeFromTheRoomLeadsToTheHallAndItsCoinsShowInThePicker) {
    ASSERT_TRUE(signedInHall());
    ASSERT_TRUE(clickOn("Button", "演艺"));
    ASSERT_TRUE(clickOn("Label", "演示房间"));
    ASSERT_TRUE(waitFor(
        "the room", [](const WindowDump& d) { return d.front == "AnchorView" && d.frames > 0; }, seconds(30)));
    // The picker's coins: the first label of the picker.
    const auto coins = [](const WindowDump& d) -> int64_t {
        const ShownView* label = d.inside("GiftView", "Label");
        for (const ShownView* v = d.find("GiftView"); v && v < d.views.data() + d.views.size(); ++v)
            if (v != d.find("GiftView") && v->cls == "Label") {
                label = v;
                break;
            }
        return label && !label->texts.empty() ? std::atoll(label->texts.front().c_str()) : -1;
    };
    const auto openPicker = [this] {
        if (!clickOn("Button", "消息")) return false;
        for (int taps = 0; taps < 3; ++taps) {
            if (!clickOn("the quick menu", [](const WindowDump& d) { return d.find("Button", "+"); })) return false;
            if (program.until([](const WindowDump& d) { return d.find("PopoutMenuItem", "礼物") != nullptr; },
                              within(seconds(3))))
                return clickOn("PopoutMenuItem", "礼物");
        }
        return false;
    };
    ASSERT_TRUE(openPicker());
    const auto before = waitFor("the picker's coins", [&](const WindowDump& d) { return coins(d) > 0; });
    ASSERT_TRUE(before);
    const int64_t had = coins(*before);
    // The picker's 充值 (the button right of its score), then the coins page's 支付 (the page's
    // own layout puts it 310 points down, for 30 yuan: 3000 coins).
    ASSERT_TRUE(clickOn("the picker's recharge", [](const WindowDump& d) -> const ShownView* {
        const ShownView* picker = d.find("GiftView");
        if (picker == nullptr) return nullptr;
        for (const ShownView* v = picker + 1; v < d.views.data() + d.views.size() && v->depth > picker->depth; ++v)
            if (v->cls == "Button" && v->texts.empty() && v->x > picker->x + picker->width * 3 / 4 &&
                v->y > picker->y + picker->height * 3 / 4)
                return v;
        return nullptr;
    }));
    const auto page = waitFor("the coins page", [](const WindowDump& d) {
        return d.front == "RechargeView" && d.find("WebView") && !d.find("ProgressHUD");
    });
    ASSERT_TRUE(page);
    ShownView pay = *page->find("WebView");
    const double points = pay.width / 320.0;
    pay.y += static_cast<int>(310 * points) - pay.height / 2;
    // A tap before the page shows does nothing: a person taps again.
    bool paid = false;
    for (int taps = 0; taps < 10 && !paid; ++taps) {
        ASSERT_TRUE(program.click(pay));
        paid =
            program
                .until([](const WindowDump& d) { return d.find("Button", "返回大厅") != nullptr; }, within(seconds(2)))
                .has_value();
    }
    ASSERT_TRUE(paid) << "the payment's result did not show";
    ASSERT_TRUE(clickOn("Button", "返回大厅"));
    ASSERT_TRUE(waitFor("the hall with the hung-up room's bar", [](const WindowDump& d) {
        const ShownView* bar = d.find("HangupBar");
        return d.front == "HallViewControl" && bar && d.textWithin(*bar).find("50001") != std::string::npos;
    }));
    // The offline tab's banner names the hung-up room.
    ASSERT_TRUE(clickTab("离线消息"));
    const auto banner = waitFor("the hang-up banner", [](const WindowDump& d) {
        return d.front == "OffMsgViewController" && d.find("TopCustomView") && d.find("Label", "挂机");
    });
    ASSERT_TRUE(banner);
    EXPECT_TRUE(banner->find("Label", "您挂机于:50001房间")) << banner->text;
    // Back in the room through the hall's bar: the picker shows the coins the payment added.
    ASSERT_TRUE(clickTab("直播大厅"));
    ASSERT_TRUE(clickOn("the hang-up bar", [](const WindowDump& d) {
        return d.front == "HallViewControl" ? d.find("HangupBar") : nullptr;
    }));
    ASSERT_TRUE(waitFor("the room again", [](const WindowDump& d) { return d.front == "AnchorView"; }));
    ASSERT_TRUE(openPicker());
    const auto after = waitFor("the picker's coins", [&](const WindowDump& d) { return coins(d) > 0; });
    ASSERT_TRUE(after);
    EXPECT_EQ(coins(*after), had + 3000);
}

// A profile and its follows or fans lists come back instead of piling up: from the user's own
// profile (设置 → 个人资料) to its follows, the host's profile, her fans and the user again, the
// user's profile is the one below, and one Escape leads back to 设置.
TEST_F(TryJourney, AProfileOpenedAgainFromAListIsTheOneBelow) {
    ASSERT_TRUE(signedInHall());
    ASSERT_TRUE(clickTab("设置"));
    ASSERT_TRUE(clickOn("Label", "个人资料"));
    ASSERT_TRUE(clickOn("the user's follows", [](const WindowDump& d) {
        return d.front == "PersonalInfo" ? d.find("Label", "关注:") : nullptr;
    }));
    ASSERT_TRUE(clickOn("the host in the follows", [](const WindowDump& d) {
        return d.front == "showFellowOrFansViewController" ? d.find("Label", "主播小美") : nullptr;
    }));
    ASSERT_TRUE(clickOn("the host's fans", [](const WindowDump& d) {
        return d.front == "PersonalInfo" && d.find("Label", "粉丝:128") ? d.find("Label", "粉丝:") : nullptr;
    }));
    ASSERT_TRUE(clickOn("the user in the host's fans", [](const WindowDump& d) {
        return d.front == "showFellowOrFansViewController" ? d.find("Label", "演示用户") : nullptr;
    }));
    ASSERT_TRUE(waitFor("the user's profile", [](const WindowDump& d) {
        return d.front == "PersonalInfo" && d.find("Label", "demo") && !d.find("Label", "粉丝:128");
    }));
    ASSERT_TRUE(program.keys({"Escape"}));
    ASSERT_TRUE(waitFor(
        "设置", [](const WindowDump& d) { return d.front == "MoreControl"; }, seconds(5)));
}

// A port another program holds: it takes each connection and closes it at once, as a program
// of another protocol turns one away (none for port 0, or when another holds it already).
class HeldPort {
public:
    explicit HeldPort(uint16_t port) {
        if (port == 0) return;
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(m_fd, 16) != 0) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        m_thread = std::thread([fd = m_fd] {
            for (int client; (client = ::accept(fd, nullptr, nullptr)) >= 0;) ::close(client);
        });
    }
    ~HeldPort() {
        if (m_fd < 0) return;
        ::shutdown(m_fd, SHUT_RDWR);  // ends the wait in accept
        m_thread.join();
        ::close(m_fd);
    }
    bool holds() const { return m_fd >= 0; }
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;

private:
    int m_fd = -1;
    std::thread m_thread;
};

// Whether another program holds the login port the bundled configuration names first.
class AnotherCorvina : public ::testing::TestWithParam<bool> {};

// The service without a window, and a fresh corvina pointed at it. With the bundled
// configuration's first login port taken, the service takes its next one and says so, and the
// fresh corvina still signs in at its first launch.
TEST_P(AnotherCorvina, SignsInThroughTheArgumentsTheServicePrints) {
    const bool firstPortHeld = GetParam();
    const HeldPort held(firstPortHeld ? 9100 : 0);
    const fs::path folder = fs::path(std::getenv("CORVINA_HOME")) / "try-service";
    fs::remove_all(folder);
    fs::create_directories(folder / "user");
    const std::map<std::string, std::string> env{{"CORVINA_HOME", ""}, {"HOME", (folder / "user").string()}};
    ProgramWindow service;
    std::string error;
    ASSERT_TRUE(service.start(apptest::program(), {"--try", "--headless"}, env, folder / "service", error)) << error;
    // One line of the two arguments.
    std::string arguments;
    const auto deadline = std::chrono::steady_clock::now() + within(seconds(30));
    while (arguments.empty() && std::chrono::steady_clock::now() < deadline) {
        std::istringstream console(service.console());
        for (std::string line; std::getline(console, line);)
            if (line.rfind("--web http://127.0.0.1:", 0) == 0 && line.find(" --offmsg 127.0.0.1:") != std::string::npos)
                arguments = line;
        std::this_thread::sleep_for(milliseconds(100));
    }
    ASSERT_FALSE(arguments.empty()) << service.console();
    std::vector<std::string> words;
    std::istringstream split(arguments);
    for (std::string word; split >> word;) words.push_back(word);
    ASSERT_EQ(words.size(), 4u) << arguments;
    // The first launch signs in at the service when its login server has the bundled
    // configuration's first port, or its next one while what holds the first turns it away (the
    // test's own, not another try-out's login server, which would sign it in there).
    const std::string told = service.console();
    const bool atFirst = told.find("login server 127.0.0.1:9100,") != std::string::npos;
    const bool atNext = told.find("login server 127.0.0.1:9101,") != std::string::npos;
    const bool loginAtBundledPort = atFirst || (atNext && held.holds());
    // Its temporary data root is named for the try-out.
    EXPECT_NE(told.find("/corvina-try-"), std::string::npos) << told;
    EXPECT_EQ(told.find("/corvina-demo-"), std::string::npos) << told;
    if (!atFirst) {
        // The console says which port the login server took, and what another corvina needs.
        EXPECT_NE(told.find("\nlogin server: port 9100 is taken, so it listens at 127.0.0.1:"), std::string::npos)
            << told;
        if (atNext) {
            EXPECT_NE(told.find("listens at 127.0.0.1:9101, the bundled configuration's next login port. A corvina "
                                "started with the arguments below signs in through 9100 first at its first launch"),
                      std::string::npos)
                << told;
        }
    } else {
        EXPECT_EQ(told.find("login server: port"), std::string::npos) << told;
    }
    if (firstPortHeld) {
        EXPECT_FALSE(atFirst) << told;
    }

    // A first launch signs in through the login servers of the configuration it has: the
    // bundled one, whose servers --web points at the service's host (the service listens at
    // their port when it is free); a second launch has the service's own configuration.
    const fs::path home = folder / "client";
    words.insert(words.end(), {"--home", home.string()});
    for (int launch = loginAtBundledPort ? 1 : 0; launch < 2; ++launch) {
        ProgramWindow client;
        ASSERT_TRUE(client.start(apptest::program(), words, env, folder / ("client-" + std::to_string(launch)), error))
            << error;
        if (launch == 0) {
            // Only to fetch the service's configuration for the next launch.
            ASSERT_TRUE(
                client.until([](const WindowDump& d) { return d.front == "HallViewControl"; }, within(seconds(60))));
            ASSERT_TRUE(client.closeWindow());
            ASSERT_TRUE(client.waitExit(within(seconds(10))));
            continue;
        }
        // The service offers the trial account; taken (the offer's first button), it signs in.
        const auto offer = client.until(
            [](const WindowDump& d) {
                return d.find("NewAccountView") != nullptr && d.inside("NewAccountView", "Button") != nullptr;
            },
            within(seconds(60)));
        ASSERT_TRUE(offer) << client.console();
        // Both consoles say that the sign-in waits on the person, and what answers it.
        const auto said = [&] {
            return client.console().find(
                       "sign-in: waits on you: the service handed out the trial account 20008888 "
                       "(体验用户); in the window, 使用新帐号 signs in with it") != std::string::npos &&
                   service.console().find(
                       "sign-in offered: the trial account \"20008888\" (体验用户) to a corvina "
                       "without a saved sign-in, which waits for a tap on its offer there") != std::string::npos;
        };
        EXPECT_TRUE(client.until([&](const WindowDump&) { return said(); }, within(seconds(10))))
            << service.console() << client.console();
        const ShownView* take = nullptr;
        for (const ShownView* v = offer->find("NewAccountView"); v < offer->views.data() + offer->views.size(); ++v)
            if (v->cls == "Button") {
                take = v;
                break;
            }
        ASSERT_NE(take, nullptr);
        ASSERT_TRUE(client.click(*take));
        // The service's console tells the sign-in.
        const auto signedIn = [&] {
            return service.console().find("sign-in \"20008888\": accepted") != std::string::npos;
        };
        EXPECT_TRUE(client.until([&](const WindowDump&) { return signedIn(); }, within(seconds(30))))
            << service.console() << client.console();
        EXPECT_TRUE(client.closeWindow());
        EXPECT_EQ(client.waitExit(within(seconds(10))), 0) << client.console();
    }
    // SIGINT ends the service, with status 0.
    ::kill(service.pid(), SIGINT);
    EXPECT_EQ(service.waitExit(within(seconds(15))), 0);
}

INSTANTIATE_TEST_SUITE_P(TryService, AnotherCorvina, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "WithTheFirstLoginPortTaken" : "WithTheLoginPortFree";
});

// One number out of the store of the data root `home` (-1 when it cannot be read).
int64_t storeCount(const fs::path& home, const char* sql) {
    sqlite3* db = nullptr;
    int64_t n = -1;
    const fs::path file = home / "Library" / "Caches" / "Corvina" / "corvina.db";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
            const int step = sqlite3_step(statement);
            n = step == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : step == SQLITE_DONE ? 0 : -1;
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return n;
}

// A kept data root whose user signed out (which deletes the account's saved sign-in) stays
// signed out at the next try-out, and 小红's opening lines, delivered at the first, do not come
// again: the root remembers the try-out that used it.
TEST(TryService, ARootWhoseUserSignedOutStaysSignedOutAndHearsTheOpeningLinesOnce) {
    const fs::path folder = fs::path(std::getenv("CORVINA_HOME")) / "try-signed-out";
    fs::remove_all(folder);
    fs::create_directories(folder / "user");
    const fs::path home = folder / "home";
    const std::map<std::string, std::string> env{{"CORVINA_HOME", ""}, {"HOME", (folder / "user").string()}};
    const std::vector<std::string> arguments{"--try", "--home", home.string()};
    const char* kLines = "select count(*) from chatmessage where fromnickname = '小红'";
    std::string error;
    {
        ProgramWindow first;
        ASSERT_TRUE(first.start(apptest::program(), arguments, env, folder / "first", error)) << error;
        // (Its window dumps read what it writes, so that it never waits on a full pipe.)
        first.until([&](const WindowDump&) { return storeCount(home, kLines) >= 2; }, within(seconds(60)));
        ASSERT_EQ(storeCount(home, kLines), 2) << first.console();
        EXPECT_NE(first.console().find("sign-in: the returning user"), std::string::npos) << first.console();
        ASSERT_TRUE(first.closeWindow());
        ASSERT_TRUE(first.waitExit(within(seconds(10)) + apptest::kExitScan));
    }
    ASSERT_EQ(storeCount(home, "delete from login"), 0);
    ProgramWindow second;
    ASSERT_TRUE(second.start(apptest::program(), arguments, env, folder / "second", error)) << error;
    ASSERT_TRUE(second.until([](const WindowDump& d) { return d.front == "HallViewControl"; }, within(seconds(60))));
    EXPECT_NE(second.console().find("sign-in: none"), std::string::npos) << second.console();
    EXPECT_EQ(second.console().find("sign-in: the returning user"), std::string::npos);
    ASSERT_TRUE(second.closeWindow());
    ASSERT_TRUE(second.waitExit(within(seconds(10)) + apptest::kExitScan));
    EXPECT_EQ(storeCount(home, kLines), 2);
    EXPECT_EQ(storeCount(home, "select count(*) from login"), 0);
}

}  // namespace
