// The custom alert: its layout, its entry and exit, and the order of its blocks.
#include "shell/ScreenTestSupport.h"

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/views/MAlertView.h"

#include <cmath>
#include <string>
#include <vector>

using namespace platform::ui;

namespace {

// Checks the custom alert from building through showing to leaving. Its blocks append their names
// to one list in the fixture, so a test can compare both which blocks ran and in what order.
// Showing adds a dimming view and the card to the key window; a button or dismissAlert starts the
// exit, and the card leaves the window only once that animation is over. Tests therefore move the
// clock with advance and then drain the queued work before they look at the superview.
struct MAlertViewTest : ScreenTest {
    MAlertViewTest() { show(std::make_shared<ViewController>()); }

    std::vector<std::string> calls;

    // The blocks capture the fixture, so an alert made here must not run them after the test has
    // ended. Without withLeft no left title is passed and the alert has no left button.
    std::shared_ptr<MAlertView> makeAlert(bool withLeft, std::shared_ptr<TextField> field = nullptr) {
        auto alert = MAlertView::initWithTitleContentTextLeftButtonTitleRightButtonTitleTextField(
            "请输入密码", std::nullopt, withLeft ? std::optional<std::string>("确定") : std::nullopt, "取消", field);
        alert->setLeftBlock([this] { calls.push_back("left"); });
        alert->setRightBlock([this] { calls.push_back("right"); });
        alert->setDismissBlock([this] { calls.push_back("dismiss"); });
        return alert;
    }

    // For a pure rotation a is the cosine and b the sine, so atan2 gives back the signed angle in
    // radians.
    static double rotationOf(const View& view) { return std::atan2(view.transform().b, view.transform().a); }
};

TEST_F(MAlertViewTest, LayoutWithAndWithoutLeftButton) {
    auto single = makeAlert(false);
    EXPECT_EQ(single->leftBtn(), nullptr);
    ASSERT_NE(single->rightBtn(), nullptr);
    // A single button is centred: (245 - 160) / 2 = 42.5.
    EXPECT_EQ(single->rightBtn()->frame(), (Rect{42.5, 110, 160, 40}));
    EXPECT_EQ(single->rightBtn()->currentTitle(), "取消");

    auto field = TextField::make();
    auto pair = makeAlert(true, field);
    ASSERT_NE(pair->leftBtn(), nullptr);
    // Two buttons of 107 with a gap of 10 take 224 of the 245 points, which leaves 10.5 at each
    // side; the right one starts at 10.5 + 107 + 10 = 127.5.
    EXPECT_EQ(pair->leftBtn()->frame(), (Rect{10.5, 110, 107, 40}));
    EXPECT_EQ(pair->rightBtn()->frame(), (Rect{127.5, 110, 107, 40}));
    EXPECT_EQ(field->frame(), (Rect{8, 60, 229, 32}));
    EXPECT_EQ(field->superview(), pair);
    EXPECT_EQ(pair->alertTitleLabel()->frame(), (Rect{0, 15, 245, 25}));
    EXPECT_EQ(pair->alertTitleLabel()->text(), "请输入密码");
    EXPECT_EQ(MAlertView::alertWidth(), 245.0);
    EXPECT_EQ(MAlertView::alertHeight(), 160.0);
}

TEST_F(MAlertViewTest, ShowsAboveTheMiddleOverADimmingView) {
    auto alert = makeAlert(true);
    alert->show();
    ASSERT_EQ(alert->superview(), window);
    ASSERT_NE(alert->backImageView(), nullptr);
    EXPECT_EQ(alert->backImageView()->superview(), window);
    EXPECT_DOUBLE_EQ(alert->backImageView()->alpha(), 0.6);
    EXPECT_EQ(alert->backImageView()->frame(), window->bounds());
    const auto& subs = window->subviews();
    EXPECT_EQ(subs.back(), alert);  // the dimming view lies under the card
    EXPECT_EQ(subs[subs.size() - 2], alert->backImageView());
    // Centred across, (320 - 245) / 2 = 37.5, and 50 above the middle, 204 - 50 = 154. The clock
    // has not moved since show, so these end values must be set at once.
    EXPECT_EQ(alert->frame(), (Rect{37.5, (568 - 160) / 2.0 - 50, 245, 160}));
    EXPECT_DOUBLE_EQ(rotationOf(*alert), 0);
}

TEST_F(MAlertViewTest, BlocksRunAfterTheDismissBlockOncePerButton) {
    struct Case {
        const char* name;
        bool left;
        std::vector<std::string> expected;
        double sign;
    };
    for (const Case& c :
         {Case{"left", true, {"dismiss", "left"}, -1}, Case{"right", false, {"dismiss", "right"}, +1}}) {
        SCOPED_TRACE(c.name);
        calls.clear();
        auto alert = makeAlert(true);
        alert->show();
        advance(0.35);
        drain();
        auto button = c.left ? alert->leftBtn() : alert->rightBtn();
        ASSERT_TRUE(UiTesting::tap(button));
        // Both blocks have run by the time the tap returns, the dismiss block first; they do not
        // wait for the card to leave.
        EXPECT_EQ(calls, c.expected);
        EXPECT_EQ(alert->leftLeave(), c.left);
        EXPECT_EQ(alert->backImageView(), nullptr);
        // The card tilts by 2 / (3 * pi), about 0.212 radians, to the negative side for the left
        // button and to the positive side for the right.
        EXPECT_NEAR(rotationOf(*alert), c.sign * 2 / (3 * M_PI), 1e-9);
        EXPECT_EQ(alert->center(), (Point{160, 568 + 80}));  // just below the screen
        // Still leaving: a second tap runs nothing.
        ASSERT_EQ(alert->superview(), window);
        UiTesting::tap(button);
        // The card now lies outside the screen, where a tap may miss the button, so the handlers
        // are also called directly.
        alert->leftBtnClicked();
        alert->rightBtnClicked();
        EXPECT_EQ(calls, c.expected);
        // The two steps bracket the exit time: at 0.34 the card is still in the window, at 0.36 it
        // is gone.
        advance(0.34);
        drain();
        EXPECT_EQ(alert->superview(), window);
        advance(0.02);
        drain();
        EXPECT_EQ(alert->superview(), nullptr);
        EXPECT_EQ(calls, c.expected);
    }
}

TEST_F(MAlertViewTest, DismissAloneRunsOnlyTheDismissBlock) {
    auto alert = makeAlert(true);
    alert->show();
    alert->dismissAlert();
    EXPECT_EQ(calls, std::vector<std::string>{"dismiss"});
    advance(0.36);
    drain();
    EXPECT_EQ(alert->superview(), nullptr);
}

TEST_F(MAlertViewTest, ShowingAgainMakesANewDimmingView) {
    auto alert = makeAlert(false);
    alert->show();
    // Kept here because the alert lets go of its dimming view when it is dismissed.
    auto first = alert->backImageView();
    alert->dismissAlert();
    advance(0.36);
    drain();
    EXPECT_EQ(first->superview(), nullptr);
    alert->show();
    ASSERT_NE(alert->backImageView(), nullptr);
    EXPECT_NE(alert->backImageView(), first);
    EXPECT_EQ(alert->backImageView()->superview(), window);
    EXPECT_EQ(alert->superview(), window);
}

TEST_F(MAlertViewTest, ShowingAgainWhileLeavingKeepsTheCard) {
    auto alert = makeAlert(false);
    alert->show();
    alert->dismissAlert();
    alert->show();
    ASSERT_NE(alert->backImageView(), nullptr);
    // Long enough for the first exit to have ended. Its completion must not remove the card that
    // has been shown again in the meantime.
    advance(0.5);
    drain();
    EXPECT_EQ(alert->superview(), window);
    EXPECT_EQ(alert->backImageView()->superview(), window);
    EXPECT_EQ(alert->frame(), (Rect{37.5, 154, 245, 160}));
    ASSERT_TRUE(UiTesting::tap(alert->rightBtn()));
    // The first "dismiss" comes from dismissAlert, the other two entries from the tap, so showing
    // again has made the buttons work once more.
    EXPECT_EQ(calls, (std::vector<std::string>{"dismiss", "dismiss", "right"}));
}

TEST_F(MAlertViewTest, WithoutAKeyWindowShowDoesNothing) {
    // Drops both the window and the application object, so that show finds no key window to add
    // itself to.
    window.reset();
    Application::sharedApplication().reset();
    auto alert = makeAlert(false);
    alert->show();
    EXPECT_EQ(alert->superview(), nullptr);
    alert->dismissAlert();
    EXPECT_EQ(calls, std::vector<std::string>{"dismiss"});
}

TEST_F(MAlertViewTest, AddTextFieldSetsPlaceholderAndBorder) {
    auto alert = makeAlert(false);
    auto field = TextField::make({1, 2, 3, 4});
    alert->addTextFieldPlaceHolder(field, "密码");
    EXPECT_EQ(field->superview(), alert);
    // The field starts with a frame that is not zero so that the reset to an empty one can be
    // seen.
    EXPECT_EQ(field->frame(), Rect{});
    EXPECT_EQ(field->placeholder(), "密码");
    EXPECT_EQ(field->borderStyle(), TextField::BorderStyle::RoundedRect);
}

}  // namespace
