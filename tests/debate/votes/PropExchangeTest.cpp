// The vote-prop exchange screen and its dialog: the count and cost, the checks before a
// purchase goes out, the owner's answer and the purchase replies.

#include "core/session/UserStatus.h"
#include "debate/DebateScreens.h"
#include "debate/chats/BriskoPropController.h"
#include "debate/views/BriskoSupportView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/ui/views/Screen.h"
#include "shell/IBriskoPropController.h"
#include "shell/ScreenTestSupport.h"
#include "shell/ShellNotifications.h"

using namespace platform::ui;

namespace {

// Counts the Toast views found right now whose text matches exactly. Toasts from earlier steps may
// still be among them, so a repeated check has to compare against a count taken beforehand.
size_t toasts(const std::string& text) {
    size_t n = 0;
    for (const auto& v : UiTesting::findByClass("Toast"))
        if (std::static_pointer_cast<Toast>(v)->text() == text) ++n;
    return n;
}

}  // namespace

struct PropExchangeTest : ScreenTest {
    std::vector<std::pair<int, int>> sent;
    // What the select handler returns for every tag. After a purchase, 0 lets the screen be
    // dismissed, while -1 leaves it presented for another try.
    int answer = 0;
    std::shared_ptr<ViewController> host = std::make_shared<ViewController>();
    std::shared_ptr<BriskoPropController> screen;

    // The cash is far above any count tried here, so the balance refusal appears only where a test
    // lowers it. Registration has to come first, because present() makes the screen by name.
    PropExchangeTest() {
        UserStatus::getGlobalUserStatus()->setUserCash(1000000);
        DebateScreens::registerScreens();
        show(host);
    }

    // Made by name as the room makes it, given its handler and presented.
    void present() {
        auto made = ScreenRegistry::makeViewController("BriskoPropController");
        auto exchange = std::dynamic_pointer_cast<IBriskoPropController>(made);
        ASSERT_TRUE(exchange);
        // The call is recorded before the answer is given, so a purchase the owner turns down
        // still shows up in sent.
        exchange->setSelectHandler([this](int tag, int count) {
            sent.emplace_back(tag, count);
            return answer;
        });
        screen = std::dynamic_pointer_cast<BriskoPropController>(made);
        // The screen goes in as the root of a navigation controller, so the host's presented
        // controller is that wrapper. The tests therefore only ask whether there is one.
        host->presentViewControllerAnimatedCompletion(NavigationController::initWithRootViewController(screen), false);
        drain();
        ASSERT_TRUE(host->presentedViewController());
        // This tap puts the dialog up, so every test that calls present() starts with it already
        // open.
        screen->exchangeButton()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
        ASSERT_TRUE(screen->tpView() && screen->tpView()->superview());
    }

    // Reopens the dialog if an earlier purchase or cancel took it down. The text is set directly,
    // which skips the check made while typing, so the sure button's own check is what gets tested.
    void confirm(const std::string& text) {
        if (!screen->tpView()->superview()) screen->btnAction();
        screen->tpView()->textField()->setText(text);
        screen->tpView()->sureButton()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    }
};

TEST_F(PropExchangeTest, CountsTable) {
    present();
    answer = -1;  // keeps the screen open between rows
    const struct {
        const char* text;
        bool sent;
        const char* toast;
    } cases[] = {
        {"10000", true, nullptr}, {"10001", false, "您一次性最多只能兑换一万个亲亲"},
        {"0", false, nullptr},    {"", false, nullptr},
        {"-5", false, nullptr},   {"abc", false, nullptr},
    };
    for (const auto& c : cases) {
        sent.clear();
        // Only the row over the limit names a toast. The other refused rows check just that
        // nothing was sent and the dialog stayed.
        const size_t before = c.toast ? toasts(c.toast) : 0;
        confirm(c.text);
        EXPECT_EQ(!sent.empty(), c.sent) << c.text;
        if (c.sent) {
            EXPECT_EQ(sent[0], std::make_pair(1, 10000));
        }
        if (c.toast) {
            EXPECT_EQ(toasts(c.toast), before + 1) << c.text;
        }
        EXPECT_EQ(screen->tpView()->superview() != nullptr, !c.sent) << c.text;  // refused: the dialog stays
    }
    EXPECT_TRUE(host->presentedViewController());  // the owner answered −1
}

TEST_F(PropExchangeTest, BalanceIsComparedWithTheCountNotTheCost) {
    // One prop costs 10, so 10 props cost 100, twice this balance, and the purchase still goes
    // out. 51 is refused because the count itself exceeds 50.
    UserStatus::getGlobalUserStatus()->setUserCash(50);
    present();
    answer = -1;
    confirm("51");
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(toasts("兑换失败,币不足"), 1u);
    confirm("10");
    EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{1, 10}}));
}

TEST_F(PropExchangeTest, SentPurchaseClosesTheScreenAndCancelOnlyTheDialog) {
    present();
    answer = -1;  // as the room answers a cancel
    screen->tpView()->cancelButton()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    // Cancel also goes through the select handler, with tag 2 and count 1, where a purchase uses
    // tag 1.
    EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{2, 1}}));
    EXPECT_FALSE(screen->tpView()->superview());
    EXPECT_FALSE(screen->bgView());
    EXPECT_TRUE(host->presentedViewController());
    answer = 0;
    // The cancel removed the dialog, so confirm() first brings it back through btnAction(). With
    // the answer now 0, the whole screen goes.
    confirm("3");
    drain();
    EXPECT_FALSE(host->presentedViewController());
}

TEST_F(PropExchangeTest, TypingShowsTheCostOrTheLimit) {
    present();
    auto dialog = screen->tpView();
    EXPECT_EQ(dialog->textField()->text(), "1");
    EXPECT_EQ(dialog->countLabel()->text(), "10");
    // The field starts with "1", so it is emptied first to make the typed text exactly 25, which
    // costs 250.
    dialog->textField()->setText("");
    UiTesting::typeText(dialog->textField(), "25");
    EXPECT_EQ(dialog->countLabel()->text(), "250");
    // Typing one more digit would give 10001, over the limit. The label still reads 250
    // afterwards, which also shows that setText() alone does not recompute the cost.
    dialog->textField()->setText("1000");
    UiTesting::typeText(dialog->textField(), "1");
    EXPECT_EQ(toasts("您一次性最多只能兑换一万个亲亲"), 1u);
    EXPECT_EQ(dialog->countLabel()->text(), "250");
    // The replacement is empty both times, so the answer turns on the range: length 6 is refused,
    // length 5 accepted.
    EXPECT_FALSE(dialog->textFieldShouldChangeCharactersInRangeReplacementString(*dialog->textField(), {0, 6}, ""));
    EXPECT_TRUE(dialog->textFieldShouldChangeCharactersInRangeReplacementString(*dialog->textField(), {0, 5}, ""));
}

TEST_F(PropExchangeTest, PurchaseRepliesToast) {
    present();
    auto& center = platform::NotificationCenter::defaultCenter();
    center.post(notification::kBriskoCoinBag, std::any(), platform::Value::dictionary({{"pVoteResult", -1}}));
    center.post(notification::kBriskoCoinBag, std::any(), platform::Value::dictionary({{"pVoteResult", 1}}));
    // Result 0 raises no toast, which the total of two at the end confirms.
    center.post(notification::kBriskoCoinBag, std::any(), platform::Value::dictionary({{"pVoteResult", 0}}));
    EXPECT_EQ(toasts("购买失败,币不足"), 1u);
    EXPECT_EQ(toasts("购买成功"), 1u);
    EXPECT_EQ(UiTesting::findByClass("Toast").size(), 2u);
}

TEST_F(PropExchangeTest, DialogSitsHigherOnAShorterScreen) {
    const struct { double height, y; } cases[] = {{568, 130}, {480, 90}};
    for (const auto& c : cases) {
        // The size is set before present(), since the dialog is placed while the screen opens.
        // Each row dismisses its screen so that the host is free to present the next.
        Screen::mainScreen().setSize({320, c.height});
        present();
        EXPECT_EQ(screen->tpView()->frame(), (Rect{10, c.y, 300, 184})) << c.height;
        host->dismissViewControllerAnimatedCompletion(false);
        drain();
    }
}
