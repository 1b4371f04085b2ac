// Appearance order through push, pop, modal presentation, tab switches and the side menu.
#include "UiTestSupport.h"

#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/FullScreenLayout.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/ui/views/Screen.h"
#include "platform/ui/web/WebView.h"

using namespace platform::ui;

namespace {

using Log = std::vector<std::string>;

class Probe : public ViewController {
public:
    Probe(std::string name, Log& log) : m_name(std::move(name)), m_log(log) {}
    void viewDidLoad() override { m_log.push_back(m_name + " load"); }
    void viewWillAppear(bool) override { m_log.push_back(m_name + " will appear"); }
    void viewDidAppear(bool) override { m_log.push_back(m_name + " did appear"); }
    void viewWillDisappear(bool) override { m_log.push_back(m_name + " will disappear"); }
    void viewDidDisappear(bool) override { m_log.push_back(m_name + " did disappear"); }

private:
    std::string m_name;
    Log& m_log;
};

using ControllerTest = UiTest;

TEST_F(ControllerTest, PushPopAndModalFollowThePhonesOrder) {
    Log log;
    auto a = std::make_shared<Probe>("A", log);
    auto b = std::make_shared<Probe>("B", log);
    auto c = std::make_shared<Probe>("C", log);
    auto nav = NavigationController::initWithRootViewController(a);
    EXPECT_FALSE(a->isViewLoaded());  // lazily
    auto window = Window::make(Screen::mainScreen().bounds());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    EXPECT_EQ(log, (Log{"A load", "A will appear", "A did appear"}));

    log.clear();
    nav->pushViewControllerAnimated(b, true);
    EXPECT_EQ(log, (Log{"B load", "A will disappear", "B will appear", "A did disappear", "B did appear"}));
    EXPECT_EQ(b->navigationController(), nav);
    EXPECT_TRUE(b->view()->isDescendantOfView(window.get()));
    EXPECT_FALSE(a->view()->isDescendantOfView(window.get()));

    log.clear();
    nav->pushViewControllerAnimated(c, false);
    auto popped = nav->popToRootViewControllerAnimated(true);
    EXPECT_EQ(popped.size(), 2u);
    EXPECT_EQ(log, (Log{"C load", "B will disappear", "C will appear", "B did disappear", "C did appear",
                        "C will disappear", "A will appear", "C did disappear", "A did appear"}));
    EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr);  // the root stays

    // A modal screen: the whole navigation stack gives way, the completion waits for the loop.
    log.clear();
    auto m = std::make_shared<Probe>("M", log);
    bool presented = false;
    a->presentViewControllerAnimatedCompletion(m, true, [&] { presented = true; });
    EXPECT_EQ(log, (Log{"M load", "A will disappear", "M will appear", "A did disappear", "M did appear"}));
    EXPECT_FALSE(presented);
    platform::RunLoop::main().runOnce();
    EXPECT_TRUE(presented);
    EXPECT_EQ(nav->presentedViewController(), m);
    EXPECT_EQ(m->presentingViewController(), nav);

    // A second presentation from the same chain is refused.
    auto other = std::make_shared<Probe>("X", log);
    a->presentViewControllerAnimatedCompletion(other, false);
    EXPECT_EQ(other->presentingViewController(), nullptr);

    log.clear();
    m->dismissViewControllerAnimatedCompletion(true);
    EXPECT_EQ(log, (Log{"M will disappear", "A will appear", "M did disappear", "A did appear"}));
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_FALSE(m->view()->superview());
}

class VetoSecond : public TabBarControllerDelegate {
public:
    bool tabBarControllerShouldSelectViewController(TabBarController& tabs, ViewController& c) override {
        ++asked;
        return &c != tabs.viewControllers()[1].get();
    }
    void tabBarControllerDidSelectViewController(TabBarController&, ViewController&) override { ++selected; }
    int asked = 0;
    int selected = 0;
};

TEST_F(ControllerTest, TabSwitchesAndVetoedSelection) {
    Log log;
    auto one = std::make_shared<Probe>("1", log);
    auto two = std::make_shared<Probe>("2", log);
    auto three = std::make_shared<Probe>("3", log);
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllersAnimated({one, two, three});
    two->tabBarItem().setBadgeValue("3");
    auto veto = std::make_shared<VetoSecond>();
    tabs->setDelegate(veto);
    auto window = Window::make(Screen::mainScreen().bounds());
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    EXPECT_EQ(log, (Log{"1 load", "1 will appear", "1 did appear"}));

    // A tap on the second slot is vetoed: nothing changes, nothing is told.
    log.clear();
    const auto bar = tabs->tabBar();
    const std::string before = window->describe();
    EXPECT_TRUE(UiTesting::tapAt(bar, {160, 20}));
    EXPECT_EQ(veto->asked, 1);
    EXPECT_EQ(veto->selected, 0);
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(window->describe(), before);
    EXPECT_NE(before.find("[\"\" badge=3]"), std::string::npos);

    // The third is allowed.
    EXPECT_TRUE(UiTesting::tapAt(bar, {300, 20}));
    EXPECT_EQ(tabs->selectedIndex(), 2u);
    EXPECT_EQ(veto->selected, 1);
    EXPECT_EQ(log, (Log{"3 load", "1 will disappear", "3 will appear", "1 did disappear", "3 did appear"}));

    // From code the delegate is not asked.
    log.clear();
    tabs->setSelectedIndex(1);
    EXPECT_EQ(veto->asked, 2);
    EXPECT_EQ(log, (Log{"2 load", "3 will disappear", "2 will appear", "3 did disappear", "2 did appear"}));
}

TEST_F(ControllerTest, PushedScreenHidesTheBottomBar) {
    Log log;
    auto root = std::make_shared<Probe>("R", log);
    auto detail = std::make_shared<Probe>("D", log);
    detail->setHidesBottomBarWhenPushed(true);
    auto nav = NavigationController::initWithRootViewController(root);
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllersAnimated({nav});
    tabs->view();
    EXPECT_FALSE(tabs->tabBar()->isHidden());
    nav->pushViewControllerAnimated(detail, true);
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    nav->popViewControllerAnimated(true);
    EXPECT_FALSE(tabs->tabBar()->isHidden());
}

// A tab bar controller whose standard bar was taken away keeps its own bar over every chosen
// screen, and a navigation bar's buttons take touches under a title view as wide as the bar.
TEST_F(ControllerTest, OwnTabBarStaysOverChosenScreensAndBarButtonsOverTheTitleView) {
    Log log;
    auto one = std::make_shared<Probe>("1", log);
    auto two = std::make_shared<Probe>("2", log);
    auto nav = NavigationController::initWithRootViewController(two);
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllersAnimated({one});
    auto window = Window::make(Screen::mainScreen().bounds());
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    tabs->tabBar()->removeFromSuperview();
    auto ownBar = Button::make({0, Screen::mainScreen().bounds().height() - 49, 320, 49});
    tabs->view()->addSubview(ownBar);
    tabs->setViewControllersAnimated({one, nav});
    tabs->setSelectedIndex(1);
    EXPECT_EQ(tabs->view()->subviews().back(), ownBar);
    EXPECT_TRUE(UiTesting::tap(ownBar));
    tabs->setSelectedIndex(0);
    EXPECT_EQ(tabs->view()->subviews().back(), ownBar);

    tabs->setSelectedIndex(1);
    int backs = 0;
    auto back = Button::make({0, 0, 44, 44});
    back->addAction([&](const std::shared_ptr<Control>&) { ++backs; }, ControlEvent::TouchUpInside);
    two->navigationItem().setLeftBarButtonItem(BarButtonItem::initWithCustomView(back));
    two->navigationItem().setTitleView(View::make({0, 0, 320, 44}));
    auto detail = std::make_shared<Probe>("D", log);
    nav->pushViewControllerAnimated(detail, false);
    nav->popViewControllerAnimated(false);
    EXPECT_TRUE(UiTesting::tap(back));
    EXPECT_EQ(backs, 1);
}

TEST_F(ControllerTest, SideMenuShowsLeftAndReplacesTheCentre) {
    Log log;
    auto centre = std::make_shared<Probe>("C", log);
    auto menu = std::make_shared<Probe>("L", log);
    auto side = SideMenuController::initWithRootViewController(centre);
    side->setLeftViewController(menu);
    auto window = Window::make(Screen::mainScreen().bounds());
    window->setRootViewController(side);
    window->makeKeyAndVisible();
    log.clear();

    side->showLeftController(false);
    EXPECT_EQ(log, (Log{"L load", "L will appear", "L did appear"}));
    EXPECT_EQ(centre->view()->frame().x(), SideMenuController::kLeftRevealWidth);

    // A tap on the strip of the centre still showing brings it back.
    log.clear();
    EXPECT_TRUE(UiTesting::tapAt(window, {300, 300}));
    EXPECT_FALSE(side->isLeftShown());
    EXPECT_EQ(log, (Log{"L will disappear", "L did disappear"}));
    EXPECT_EQ(centre->view()->frame().x(), 0);

    side->showLeftController(true);
    log.clear();
    auto next = std::make_shared<Probe>("N", log);
    side->setRootControllerAnimated(next, true);
    EXPECT_EQ(log, (Log{"N load", "C will disappear", "N will appear", "C did disappear", "N did appear",
                        "L will disappear", "L did disappear"}));
    EXPECT_EQ(side->rootViewController(), next);
    EXPECT_EQ(next->view()->frame().x(), 0);
    EXPECT_EQ(centre->parentViewController(), nullptr);
}

// A bar button replaced while its controller is on top shows at once and takes the taps,
// also where a wide title view overlaps it; the old one leaves the bar.
TEST_F(ControllerTest, BarButtonsReplacedOnTopShowAndTakeTapsOverAWideTitleView) {
    Log log;
    auto top = std::make_shared<Probe>("A", log);
    auto nav = NavigationController::initWithRootViewController(top);
    auto window = Window::make(Screen::mainScreen().bounds());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    int oldTaps = 0, newTaps = 0;
    auto old = Button::make({0, 0, 44, 44});
    old->addAction([&](const auto&) { ++oldTaps; }, ControlEvent::TouchUpInside);
    top->navigationItem().setRightBarButtonItem(BarButtonItem::initWithCustomView(old));
    top->navigationItem().setTitleView(View::make({0, 0, 320, 44}));  // as wide as the bar
    auto replacement = Button::make({0, 0, 44, 44});
    replacement->addAction([&](const auto&) { ++newTaps; }, ControlEvent::TouchUpInside);
    top->navigationItem().setRightBarButtonItem(BarButtonItem::initWithCustomView(replacement));

    EXPECT_EQ(replacement->superview(), nav->navigationBar());
    EXPECT_EQ(old->superview(), nullptr);
    EXPECT_TRUE(UiTesting::isHittable(replacement));
    EXPECT_TRUE(UiTesting::tap(replacement));
    EXPECT_EQ(newTaps, 1);
    EXPECT_EQ(oldTaps, 0);
}

// A title view is centred on the bar where there is room, moved off a wide button, and narrowed
// when it is wider than the room between the buttons: about the middle while that leaves it at
// least half the room, else to the whole room.
TEST_F(ControllerTest, TheTitleViewKeepsBetweenTheBarButtons) {
    struct Case {
        double leftWidth, rightWidth, titleWidth;
        Rect expected;
    };
    // The bar is 320 wide with 5-point margins.
    const Case cases[] = {
        {44, 44, 120, {100, 0, 120, 44}},   // room: centred
        {150, 44, 100, {155, 0, 100, 44}},  // a wide left button pushes it right
        {44, 150, 100, {65, 0, 100, 44}},   // a wide right button pushes it left
        {44, 44, 320, {49, 0, 222, 44}},    // wider than the room: narrowed to it
        {44, 0, 320, {49, 0, 222, 44}},     // one button: narrowed about the middle
        {150, 0, 320, {155, 0, 160, 44}},   // about the middle would leave too little
    };
    for (const auto& c : cases) {
        auto top = std::make_shared<ViewController>();
        top->navigationItem().setLeftBarButtonItem(
            BarButtonItem::initWithCustomView(Button::make({0, 0, c.leftWidth, 44})));
        top->navigationItem().setRightBarButtonItem(
            BarButtonItem::initWithCustomView(Button::make({0, 0, c.rightWidth, 44})));
        auto title = View::make({0, 0, c.titleWidth, 44});
        top->navigationItem().setTitleView(title);
        auto nav = NavigationController::initWithRootViewController(top);
        auto window = Window::make(Screen::mainScreen().bounds());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        EXPECT_EQ(title->frame(), c.expected) << c.leftWidth << " | " << c.titleWidth << " | " << c.rightWidth;
        EXPECT_EQ(nav->navigationBar()->subviews().front(), title) << "below the buttons";
    }
}

TEST_F(ControllerTest, ScreensGoBelowAnOpaqueBarAndUnderATranslucentOne) {
    auto screen = std::make_shared<ViewController>();
    auto nav = NavigationController::initWithRootViewController(screen);
    auto window = Window::make(Screen::mainScreen().bounds());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    const Rect whole = Screen::mainScreen().bounds();
    EXPECT_EQ(screen->view()->frame(), whole) << "translucent at first";
    nav->navigationBar()->setTranslucent(false);
    EXPECT_EQ(screen->view()->frame(), Rect(0, 64, whole.width(), whole.height() - 64));
    nav->setNavigationBarHidden(true);
    EXPECT_EQ(screen->view()->frame(), whole) << "no bar shown";
    nav->setNavigationBarHidden(false);
    auto pushed = std::make_shared<ViewController>();
    nav->pushViewControllerAnimated(pushed, false);
    EXPECT_EQ(pushed->view()->frame().origin.y, 64) << "a pushed screen under the same opaque bar";
    nav->navigationBar()->setTranslucent(true);
    EXPECT_EQ(pushed->view()->frame(), whole);
    // A screen that wants the full screen has it under an opaque bar too.
    nav->navigationBar()->setTranslucent(false);
    auto full = std::make_shared<ViewController>();
    fullscreenlayout::add(full);
    nav->pushViewControllerAnimated(full, false);
    EXPECT_EQ(full->view()->frame(), whole);
    window->setHidden(true);
}

// A screen made of a list (a scroll view as its view) or holding one as its first subview.
class ListScreen : public ViewController {
public:
    explicit ListScreen(bool listIsTheView, double listTop = 0) : m_listIsTheView(listIsTheView), m_listTop(listTop) {}
    void loadView() override {
        const Rect whole = Screen::mainScreen().bounds();
        list = ScrollView::make({0, m_listTop, whole.width(), whole.height() - m_listTop});
        list->setContentSize({whole.width(), 2000});
        if (m_listIsTheView) {
            setView(list);
            return;
        }
        auto root = View::make(whole);
        root->addSubview(list);
        setView(root);
    }
    std::shared_ptr<ScrollView> list;

private:
    bool m_listIsTheView;
    double m_listTop;
};

// Under a translucent bar the first scroll view of a screen gets the part of the bar over it as
// its top inset, and rests below the bar; under an opaque or a hidden bar it gets none.
TEST_F(ControllerTest, AScrollViewUnderATranslucentBarStartsBelowIt) {
    struct Case {
        const char* what;
        bool listIsTheView;
        double listTop;
        bool adjusts;
        double inset;  // under the translucent bar
    };
    const Case cases[] = {
        {"the view is the list", true, 0, true, 64},
        {"the list is the first subview", false, 0, true, 64},
        {"the list starts lower, partly under the bar", false, 40, true, 24},
        {"the list starts below the bar", false, 64, true, 0},
        {"the screen does not ask for it", true, 0, false, 0},
    };
    for (const Case& c : cases) {
        auto screen = std::make_shared<ListScreen>(c.listIsTheView, c.listTop);
        screen->setAutomaticallyAdjustsScrollViewInsets(c.adjusts);
        auto nav = NavigationController::initWithRootViewController(screen);
        auto window = Window::make(Screen::mainScreen().bounds());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        auto& list = *screen->list;
        EXPECT_EQ(list.contentInset().top, c.inset) << c.what;
        EXPECT_EQ(list.contentOffset().y, -c.inset) << c.what << ": resting at the top";
        nav->navigationBar()->setTranslucent(false);
        EXPECT_EQ(list.contentInset().top, 0) << c.what << ": below an opaque bar";
        EXPECT_EQ(list.contentOffset().y, 0) << c.what;
        nav->navigationBar()->setTranslucent(true);
        list.setContentOffset({0, 300});
        nav->setNavigationBarHidden(true);
        EXPECT_EQ(list.contentInset().top, 0) << c.what << ": no bar shown";
        EXPECT_EQ(list.contentOffset().y, 300) << c.what << ": a scrolled list stays where it is";
        window->setHidden(true);
    }
}

// A web view first in a screen scrolls its page with a scroll view of its own: under a
// translucent bar that one gets the inset, so the page begins below the bar.
TEST_F(ControllerTest, AWebViewUnderATranslucentBarBeginsItsPageBelowIt) {
    auto screen = std::make_shared<ViewController>();
    auto web = WebView::make(Screen::mainScreen().bounds());
    screen->view()->addSubview(web);
    auto nav = NavigationController::initWithRootViewController(screen);
    auto window = Window::make(Screen::mainScreen().bounds());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    EXPECT_EQ(web->scrollView()->contentInset().top, 64);
    EXPECT_EQ(web->scrollView()->contentOffset().y, -64);
    nav->navigationBar()->setTranslucent(false);
    EXPECT_EQ(web->scrollView()->contentInset().top, 0);
    window->setHidden(true);
}

// A screen pushed under a translucent bar gets its inset too; one the screen set itself is kept.
TEST_F(ControllerTest, APushedListKeepsItsOwnInsetUnderTheBars) {
    auto nav = NavigationController::initWithRootViewController(std::make_shared<ViewController>());
    auto window = Window::make(Screen::mainScreen().bounds());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    auto screen = std::make_shared<ListScreen>(true);
    screen->view();
    screen->list->setContentInset({10, 0, 49, 0});
    screen->list->setContentOffset({0, -10});
    nav->pushViewControllerAnimated(screen, false);
    EXPECT_EQ(screen->list->contentInset().top, 74);
    EXPECT_EQ(screen->list->contentInset().bottom, 49);
    EXPECT_EQ(screen->list->contentOffset().y, -74);
    nav->navigationBar()->setTranslucent(false);
    EXPECT_EQ(screen->list->contentInset().top, 10);
    window->setHidden(true);
}

}  // namespace
