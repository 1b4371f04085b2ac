// Making screens and views of other modules by name.
#include "shell/ScreenTestSupport.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/View.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace platform::ui;

namespace {

// Deliberately not derived from ViewController: a caller holding a screen made by name can get at
// this interface only through a cast across the class, which is what screenInterface() is tested
// for.
class IGreeting {
public:
    virtual ~IGreeting() = default;
    virtual std::string greeting() const = 0;
};

// Has both bases, so it can be returned as a screen and still be asked for its greeting.
class GreetingScreen : public ViewController, public IGreeting {
public:
    std::string greeting() const override { return "你好"; }
};

struct ScreenRegistryTest : ScreenTest {};

}  // namespace

TEST_F(ScreenRegistryTest, MakesRegisteredScreensAndViews) {
    ScreenRegistry::registerViewController("GreetingScreen", [] { return std::make_shared<GreetingScreen>(); });
    // A view maker is handed the frame of the request, whereas a screen maker takes no argument or
    // a table style.
    ScreenRegistry::registerView("EnterNewPwdView", [](const Rect& frame) { return View::make(frame); });
    auto screen = ScreenRegistry::makeViewController("GreetingScreen");
    ASSERT_TRUE(screen);
    auto greeting = screenInterface<IGreeting>(screen, "IGreeting");
    ASSERT_TRUE(greeting);
    EXPECT_EQ(greeting->greeting(), "你好");
    auto view = ScreenRegistry::makeView("EnterNewPwdView", {0, 0, 320, 568});
    ASSERT_TRUE(view);
    EXPECT_EQ(view->frame(), Rect(0, 0, 320, 568));
    EXPECT_TRUE(ScreenRegistry::hasViewController("GreetingScreen"));
    EXPECT_FALSE(ScreenRegistry::hasView("GreetingScreen"));  // the two kinds are apart

    // A later registration replaces the earlier one.
    ScreenRegistry::registerViewController("GreetingScreen", [] { return std::make_shared<ViewController>(); });
    // The second maker returns a bare ViewController, so the failing cast shows that the first one
    // is no longer used.
    EXPECT_FALSE(std::dynamic_pointer_cast<GreetingScreen>(ScreenRegistry::makeViewController("GreetingScreen")));
}

TEST_F(ScreenRegistryTest, StyledMakersGetTheAskedStyle) {
    // Collects the style handed to the maker on each call. A request without a style must arrive
    // as Plain.
    std::vector<TableViewStyle> asked;
    ScreenRegistry::registerViewController("SetView", [&asked](TableViewStyle style) {
        asked.push_back(style);
        return std::make_shared<ViewController>();
    });
    EXPECT_TRUE(ScreenRegistry::makeViewController("SetView", TableViewStyle::Grouped));
    EXPECT_TRUE(ScreenRegistry::makeViewController("SetView"));
    EXPECT_EQ(asked, (std::vector<TableViewStyle>{TableViewStyle::Grouped, TableViewStyle::Plain}));

    // A plain maker serves a styled request; the styled one it replaced is gone.
    ScreenRegistry::registerViewController("SetView", [] { return std::make_shared<GreetingScreen>(); });
    EXPECT_TRUE(std::dynamic_pointer_cast<GreetingScreen>(
        ScreenRegistry::makeViewController("SetView", TableViewStyle::Grouped)));
    // Still two entries: the replaced maker was not called for the last request.
    EXPECT_EQ(asked.size(), 2u);
    platform::LogCapture log;
    EXPECT_FALSE(ScreenRegistry::makeViewController("AccountManager", TableViewStyle::Grouped));
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(ScreenRegistryTest, UnknownNamesAndMissingInterfacesGiveNullAndOneLine) {
    // Captures the log from here on, and is cleared between the steps so that each failure is seen
    // to write exactly one line.
    platform::LogCapture log;
    EXPECT_FALSE(ScreenRegistry::makeViewController("RechargeView"));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("RechargeView"));
    log.clear();
    EXPECT_FALSE(ScreenRegistry::makeView("NewAccountChangePwdView", {}));
    EXPECT_EQ(log.lines().size(), 1u);
    log.clear();
    ScreenRegistry::registerViewController("Plain", [] { return std::make_shared<ViewController>(); });
    // The screen exists but lacks the interface, so the result is null and the logged line names
    // the interface.
    EXPECT_FALSE(screenInterface<IGreeting>(ScreenRegistry::makeViewController("Plain"), "IGreeting"));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("IGreeting"));
    // A null screen is accepted and gives null again, so the result of a failed make can be passed
    // straight on.
    EXPECT_FALSE(screenInterface<IGreeting>(std::shared_ptr<ViewController>(), "IGreeting"));

    ScreenRegistry::reset();
    EXPECT_FALSE(ScreenRegistry::hasViewController("Plain"));
}

// Screens are made on background queues too; registrations may go on meanwhile.
TEST_F(ScreenRegistryTest, MakingFromManyThreads) {
    ScreenRegistry::registerViewController("GreetingScreen", [] { return std::make_shared<GreetingScreen>(); });
    // Atomic because all four threads count into it.
    std::atomic<int> made{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // `t` is captured by value since the loop goes on changing it; the rest is shared by
        // reference and outlives the threads because they are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                if (ScreenRegistry::makeViewController("GreetingScreen")) ++made;
                // Each thread replaces its own name, V0 to V3, over and over, so the registry is
                // written to while the other threads look up screens.
                ScreenRegistry::registerView("V" + std::to_string(t), [](const Rect& f) { return View::make(f); });
            }
        });
    }
    for (auto& t : threads) t.join();
    // Four threads with 200 rounds each: a single failed lookup would leave the count below 800.
    EXPECT_EQ(made.load(), 800);
}
