// The search container: its two pages (the room search made by name, the topic search), the
// page buttons with their colours and mark, the page after a swipe, the keyboards, the
// recent-visit button and going back.
#include "DebateSearchSupport.h"

#include "core/session/FileHelperAPI.h"
#include "debate/search/FNMyCollectionViewController.h"
#include "debate/search/SearchTitleViewController.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/PageControl.h"

using namespace platform::ui;

namespace {

Color hex(const char* text) { return FileHelperAPI::colorWithHexString1(text); }

struct SearchContainerTest : DebateSearchTest {
    std::shared_ptr<FNMyCollectionViewController> container;

    void open() {
        navigation = showInNavigation(std::make_shared<ViewController>());
        container = FNMyCollectionViewController::make();
        navigation->pushViewControllerAnimated(container, false);
        drain();
    }

    // The page buttons' looks: {title colour, background} of the room button, then the topic button.
    std::vector<Color> looks() const {
        return {container->couponButton()->titleColorForState(ControlStates::Normal),
                container->couponButton()->backgroundColor().value_or(Color()),
                container->groupbuyButton()->titleColorForState(ControlStates::Normal),
                container->groupbuyButton()->backgroundColor().value_or(Color())};
    }
    static std::vector<Color> roomPageLook() {
        return {hex("#47b0ed"), hex("#f4f5f7"), hex("#555454"), hex("#ecedef")};
    }
    static std::vector<Color> topicPageLook() {
        return {hex("#555454"), hex("#ecedef"), hex("#47b0ed"), hex("#f4f5f7")};
    }

    void swipeTo(double x) {
        auto scroll = container->nibScrollView();
        scroll->setContentOffset({x, 0});
        container->scrollViewDidEndDecelerating(*scroll);
        drain();
    }

    std::shared_ptr<Button> recentVisitButton() {
        for (const auto& item : container->navigationItem().rightBarButtonItems())
            if (auto b = std::dynamic_pointer_cast<Button>(item->customView()); b && b->currentTitle() == "最近访问")
                return b;
        return nullptr;
    }
};

TEST_F(SearchContainerTest, TwoPagesSideBySide) {
    open();
    EXPECT_EQ(container->navigationItem().title(), "搜索");
    ASSERT_NE(recentVisitButton(), nullptr);
    // Placed below the bar (504 points high), the paging view runs from 11 below the buttons'
    // mark down to the dots, and the dots end where the screen ends.
    auto scroll = container->nibScrollView();
    const auto bottom = [](const std::shared_ptr<View>& v) {
        return v->convertRectToView(v->bounds(), nullptr).maxY();
    };
    EXPECT_EQ(container->view()->bounds().size.height, 504);
    EXPECT_EQ(scroll->frame(), (Rect{0, 11, 320, 438}));
    EXPECT_EQ(bottom(scroll), bottom(container->pageControl()) - 20);
    EXPECT_EQ(bottom(container->pageControl()), bottom(container->view()));
    EXPECT_TRUE(scroll->isPagingEnabled());
    EXPECT_FALSE(scroll->scrollsToTop());
    EXPECT_EQ(scroll->contentSize().width, 640);
    EXPECT_EQ(container->pageControl()->numberOfPages(), 2);
    EXPECT_EQ(container->pageControl()->currentPage(), 0);
    EXPECT_EQ(looks(), roomPageLook());
    EXPECT_EQ(container->slidLabel()->frame(), (Rect{0, 34, 160, 1}));
    EXPECT_EQ(container->slidLabel()->backgroundColor(), hex("#47b0ed"));
    EXPECT_TRUE(container->couponButton()->showsTouchWhenHighlighted());

    // The room search is made by name; both pages are children, 320 wide, at x 0 and 320,
    // and appear with the container.
    ASSERT_EQ(roomPages.size(), 1u);
    EXPECT_EQ(container->searchRoomVC(), roomPages[0]);
    EXPECT_EQ(roomPages[0]->parentViewController(), container);
    EXPECT_EQ(container->searchTitleVC()->parentViewController(), container);
    EXPECT_EQ(roomPages[0]->view()->frame(), (Rect{0, 0, 320, 438}));
    EXPECT_EQ(container->searchTitleVC()->view()->frame(), (Rect{320, 0, 320, 438}));
    EXPECT_EQ(roomPages[0]->appeared, 1);
    EXPECT_TRUE(container->searchTitleVC()->canEnterRoom());

    // Before system 7.0 the paging view sits 20 points higher; other screens keep the layout's.
    Device::currentDevice().setSystemVersion("6.1");
    auto older = FNMyCollectionViewController::make();
    older->view();
    EXPECT_EQ(older->nibScrollView()->frame().origin.y, -9);
}

TEST_F(SearchContainerTest, TheSwipedPageAndThePageButtons) {
    open();
    struct Case {
        double x;
        int page;
    };
    for (const Case c : {Case{161, 1}, Case{159, 0}, Case{320, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.x);
        swipeTo(c.x);
        EXPECT_EQ(container->currentPage(), c.page);
        EXPECT_EQ(container->pageControl()->currentPage(), c.page);
        EXPECT_FALSE(container->pageControlUsed());
        EXPECT_EQ(looks(), c.page == 1 ? topicPageLook() : roomPageLook());
        EXPECT_EQ(container->slidLabel()->frame(), c.page == 1 ? (Rect{159, 34, 161, 1}) : (Rect{0, 34, 160, 1}));
        EXPECT_EQ(container->nibScrollView()->contentOffset().x, c.page == 1 ? 320 : 0);
    }

    // The buttons take the keyboard from both fields and show their page.
    container->searchTitleVC()->searchBar()->becomeFirstResponder();
    ASSERT_TRUE(container->searchTitleVC()->searchBar()->isFirstResponderInside());
    ASSERT_TRUE(UiTesting::tap(container->groupbuyButton()));
    drain();
    EXPECT_FALSE(container->searchTitleVC()->searchBar()->isFirstResponderInside());
    EXPECT_EQ(looks(), topicPageLook());
    EXPECT_EQ(container->nibScrollView()->contentOffset().x, 320);
    EXPECT_EQ(container->pageControl()->currentPage(), 1);
    roomPages[0]->bar->becomeFirstResponder();
    ASSERT_TRUE(UiTesting::tap(container->couponButton()));
    drain();
    EXPECT_FALSE(roomPages[0]->bar->isFirstResponderInside());
    EXPECT_EQ(looks(), roomPageLook());
    EXPECT_EQ(container->nibScrollView()->contentOffset().x, 0);
    EXPECT_EQ(container->pageControl()->currentPage(), 0);

    // A tap on the pages takes the keyboard too.
    roomPages[0]->bar->becomeFirstResponder();
    container->SingleTap();
    EXPECT_FALSE(roomPages[0]->bar->isFirstResponderInside());
}

TEST_F(SearchContainerTest, RecentVisitsNeedASignedInUser) {
    open();
    ASSERT_NE(recentVisitButton(), nullptr);
    recentVisitButton()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(toastTexts(), (std::vector<std::string>{"您未登录！"}));
    EXPECT_TRUE(recents.empty());
    EXPECT_FALSE(UserStatus::getGlobalUserStatus()->isGotoLastVistView());

    signIn();
    recentVisitButton()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    drain();
    ASSERT_EQ(recents.size(), 1u);
    EXPECT_EQ(navigation->topViewController(), recents[0]);
    EXPECT_EQ(recents[0]->calls, (std::vector<std::string>{"update"}));
    EXPECT_TRUE(UserStatus::getGlobalUserStatus()->isGotoLastVistView());
    // Its back button takes it away.
    auto back = std::dynamic_pointer_cast<Button>(recents[0]->navigationItem().leftBarButtonItem()->customView());
    ASSERT_NE(back, nullptr);
    back->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    drain();
    EXPECT_EQ(navigation->topViewController(), container);
    UserStatus::getGlobalUserStatus()->setIsGotoLastVistView(false);
}

TEST_F(SearchContainerTest, BackReturnsToTheFirstPageAndPops) {
    open();
    swipeTo(320);
    container->backAction();
    drain();
    EXPECT_EQ(container->nibScrollView()->contentOffset().x, 0);
    EXPECT_NE(navigation->topViewController(), container);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

}  // namespace
