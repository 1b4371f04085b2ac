// The recharge bar and the placeholder text view.
#include "shell/ScreenTestSupport.h"

#include "platform/ui/testing/UiTesting.h"
#include "shell/views/LGUIPlaceHolderTextView.h"
#include "shell/views/RechargeBarView.h"

using namespace platform::ui;

namespace {

// Checks the recharge bar and the text view with a placeholder, both placed on a shown screen so
// that taps and typing reach them. The bar is checked by counting how often its block runs. For
// the text view the drawn placeholder is an optional value, present only while the text is empty,
// and the tests change the text by several routes to see it come and go.
struct SmallViewsTest : ScreenTest {
    std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
    SmallViewsTest() { show(screen); }
};

TEST_F(SmallViewsTest, RechargeBarRunsItsBlockPerTapAndCloseRunsNone) {
    int runs = 0;
    auto bar = RechargeBarView::initWithFrame({0, 0, 320, 27});
    bar->setRechargeBlock([&] { ++runs; });
    screen->view()->addSubview(bar);
    EXPECT_EQ(bar->rechargeButton()->frame(), (Rect{0, 0, 320, 27}));
    EXPECT_EQ(bar->rechargeButton()->currentTitle(), "办理VIP和充值，请点击这里");
    // A square as high as the bar at its right end, 320 - 27 = 293. It overlaps the recharge
    // button, so its tap must not run the block as well.
    EXPECT_EQ(bar->closeButton()->frame(), (Rect{293, 0, 27, 27}));
    EXPECT_EQ(bar->lineView()->frame(), (Rect{0, 26.5, 320, 0.5}));

    ASSERT_TRUE(UiTesting::tapAt(bar, {100, 13}));
    EXPECT_EQ(runs, 1);
    ASSERT_TRUE(UiTesting::tapAt(bar, {50, 13}));
    EXPECT_EQ(runs, 2);
    ASSERT_TRUE(UiTesting::tap(bar->closeButton()));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(bar->superview(), nullptr);
}

TEST_F(SmallViewsTest, PlaceholderShowsOnlyWhileTheTextIsEmpty) {
    auto view = LGUIPlaceHolderTextView::initWithFrame({0, 0, 200, 100});
    screen->view()->addSubview(view);
    EXPECT_FALSE(view->drawnPlaceholder());
    view->setPlaceholder("说点什么");
    ASSERT_TRUE(view->drawnPlaceholder());
    // With no inset the text starts 8 points in from the left and the top, while the size stays
    // that of the view.
    EXPECT_EQ(view->drawnPlaceholder()->rect, (Rect{8, 8, 200, 100}));
    EXPECT_EQ(view->drawnPlaceholder()->color, Color::colorWithWhiteAlpha(0.702, 1));
    EXPECT_NE(view->describeSelf().find("说点什么"), std::string::npos);

    // Typed through the plain text view: the change notification redraws it.
    TextView& plain = *view;
    ASSERT_TRUE(plain.becomeFirstResponder());
    ASSERT_TRUE(plain.insertText("你"));
    EXPECT_FALSE(view->drawnPlaceholder());
    EXPECT_EQ(view->describeSelf().find("说点什么"), std::string::npos);
    ASSERT_TRUE(plain.deleteBackward());
    EXPECT_TRUE(view->drawnPlaceholder());

    struct Case {
        const char* name;
        std::function<void()> change;
        bool shown;
        Rect rect;
    };
    // The rows run in order on one view and build on each other: the inset row, for example,
    // relies on the text having been cleared just before.
    const Case cases[] = {
        {"setText", [&] { view->setText("有字"); }, false, {}},
        {"cleared", [&] { view->setText(""); }, true, {8, 8, 200, 100}},
        {"inset",
         [&] {
             // The insets are top, left, bottom, right. The size shrinks to 200 - 6 - 10 = 184 by
             // 100 - 4 - 2 = 94, and y becomes 8 + 4 = 12, but x is the left inset itself, 6,
             // without the 8 added.
             view->setContentInset({4, 6, 2, 10});
         },
         true,
         {6, 12, 184, 94}},
        {"insert", [&] { view->insertText("a"); }, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        ASSERT_EQ(view->drawnPlaceholder().has_value(), c.shown);
        if (c.shown) {
            EXPECT_EQ(view->drawnPlaceholder()->rect, c.rect);
        }
    }
}

TEST_F(SmallViewsTest, PlaceholderStopsObservingWhenDestroyed) {
    auto view = LGUIPlaceHolderTextView::initWithFrame({0, 0, 100, 40});
    // Only the address is kept, to name the sender later; it is not followed after the view is
    // gone.
    const void* sender = view.get();
    view.reset();
    // A late notification for the same address finds no observer.
    platform::NotificationCenter::defaultCenter().post(TextView::TextDidChangeNotification, sender, platform::Value());
}

}  // namespace
