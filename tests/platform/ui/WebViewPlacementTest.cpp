// Where a web view's remote page is shown: its frame on the screen cut by clipping ancestors
// and the screen, hidden with its window or an ancestor, covered by views drawn above it
// (later siblings of it or of an ancestor, later windows) but not by clear containers.
#include "UiTestSupport.h"

#include "platform/ui/app/Window.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/web/WebView.h"
#include "platform/ui/web/WebViewPlacement.h"

using namespace platform::ui;

namespace {

class WebViewPlacementTest : public UiTest {
protected:
    WebViewPlacementTest() {
        window->makeKeyAndVisible();
        window->addSubview(screen);
        screen->addSubview(box);
        box->addSubview(web);
    }
    std::shared_ptr<Window> window = Window::make(Screen::mainScreen().bounds());
    std::shared_ptr<View> screen = View::make(Screen::mainScreen().bounds());
    std::shared_ptr<View> box = View::make(Rect(0, 64, 320, 200));
    std::shared_ptr<WebView> web = WebView::make(Rect(10, 20, 300, 400));
};

}  // namespace

TEST_F(WebViewPlacementTest, FrameIsCutByClippingAncestorsAndTheScreen) {
    auto p = WebViewPlacement::of(*web);
    EXPECT_TRUE(p.shown);
    EXPECT_FALSE(p.covered);
    EXPECT_EQ(p.frame, Rect(10, 84, 300, 400));
    EXPECT_EQ(p.visible, p.frame);
    // A bar over the view's top: the page starts below it.
    EXPECT_EQ(WebViewPlacement::of(*web, 64).frame, Rect(10, 148, 300, 336));
    box->setClipsToBounds(true);
    EXPECT_EQ(WebViewPlacement::of(*web).visible, Rect(10, 84, 300, 180));
    web->setFrame(Rect(10, 300, 300, 400));  // wholly outside the clipping box
    EXPECT_FALSE(WebViewPlacement::of(*web).shown);
    box->setClipsToBounds(false);
    EXPECT_EQ(WebViewPlacement::of(*web).visible, Rect(10, 364, 300, Screen::mainScreen().bounds().height() - 364));
}

TEST_F(WebViewPlacementTest, HiddenWindowsAndAncestorsHideThePage) {
    const std::function<void(bool)> hide[] = {
        [&](bool on) { box->setHidden(on); },
        [&](bool on) { screen->setAlpha(on ? 0 : 1); },
        [&](bool on) { window->setHidden(on); },
        [&](bool on) {
            if (on)
                web->removeFromSuperview();
            else
                box->addSubview(web);
        },
    };
    for (size_t i = 0; i < std::size(hide); ++i) {
        SCOPED_TRACE(i);
        hide[i](true);
        EXPECT_FALSE(WebViewPlacement::of(*web).shown);
        hide[i](false);
        EXPECT_TRUE(WebViewPlacement::of(*web).shown);
    }
}

TEST_F(WebViewPlacementTest, ViewsDrawnAboveCoverItClearContainersDoNot) {
    // A clear container over the whole screen, later than the web view's box: nothing drawn.
    auto container = View::make(Screen::mainScreen().bounds());
    screen->addSubview(container);
    EXPECT_FALSE(WebViewPlacement::of(*web).covered);
    // A label in it, away from the page, then over it.
    auto label = Label::make(Rect(0, 0, 100, 20));
    container->addSubview(label);
    EXPECT_FALSE(WebViewPlacement::of(*web).covered);
    label->setFrame(Rect(0, 100, 100, 20));
    EXPECT_TRUE(WebViewPlacement::of(*web).covered);
    label->setHidden(true);
    EXPECT_FALSE(WebViewPlacement::of(*web).covered);
    // A view below the page in the drawing order covers nothing.
    auto below = View::make(Screen::mainScreen().bounds());
    below->setBackgroundColor(Color::blackColor());
    screen->insertSubviewAtIndex(below, 0);
    EXPECT_FALSE(WebViewPlacement::of(*web).covered);
    // A later window with an alert-like box over the page.
    auto alerts = Window::make(Screen::mainScreen().bounds());
    alerts->setHidden(false);
    alerts->makeKeyAndVisible();
    auto panel = View::make(Rect(40, 200, 240, 120));
    panel->setBackgroundColor(Color::whiteColor());
    alerts->addSubview(panel);
    EXPECT_TRUE(WebViewPlacement::of(*web).covered);
    panel->setBackgroundColor(Color::clearColor());
    EXPECT_FALSE(WebViewPlacement::of(*web).covered);
}
