#include "UiTestSupport.h"

#include "platform/ui/alerts/ProgressHUD.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/composites/BlurModalView.h"
#include "platform/ui/composites/Carousel.h"
#include "platform/ui/composites/ExpandingButtonBar.h"
#include "platform/ui/composites/PopoutMenu.h"
#include "platform/ui/controllers/ImagePickerController.h"
#include "platform/ui/controllers/PhotoBrowser.h"
#include "platform/ui/controllers/PopupPresenter.h"
#include "platform/ui/testing/UiTesting.h"

using namespace platform::ui;

namespace {

class Slots : public CarouselDataSource, public CarouselDelegate {
public:
    bool wrap = true;
    int made = 0;
    std::vector<std::string> events;
    std::vector<int> selected;
    int numberOfItemsInCarousel(Carousel&) override { return 13; }
    std::shared_ptr<View> carouselViewForItemAtIndexReusingView(Carousel&, int index,
                                                                std::shared_ptr<View> view) override {
        if (!view) {
            ++made;
            view = View::make(Rect(0, 0, 60, 45));
        }
        view->setTag(100 + index);
        return view;
    }
    int numberOfVisibleItemsInCarousel(Carousel&) override { return 4; }
    double carouselItemWidth(Carousel&) override { return 65; }
    bool carouselShouldWrap(Carousel&, bool) override { return wrap; }
    double carouselItemAlphaForOffset(Carousel&, double offset) override {
        return 1 - std::min(1.0, std::fabs(offset));
    }
    void carouselCurrentItemIndexDidChange(Carousel& c) override {
        events.push_back("index " + std::to_string(c.currentItemIndex()));
    }
    void carouselDidEndDecelerating(Carousel&) override { events.push_back("endDecelerating"); }
    void carouselDidSelectItemAtIndex(Carousel&, int index) override { selected.push_back(index); }
};

class PackagesTest : public UiTest {
protected:
    std::shared_ptr<Carousel> makeCarousel(const std::shared_ptr<Slots>& slots) {
        auto c = Carousel::make(Rect(0, 0, 280, 50));
        c->setDataSource(slots);
        c->setDelegate(slots);
        c->reloadData();
        root->addSubview(c);
        return c;
    }
    std::shared_ptr<View> root = View::make(Rect(0, 0, 320, 568));
};

}  // namespace

TEST_F(PackagesTest, CarouselIndexAfterAFlingAndAfterASlowDrag) {
    auto slots = std::make_shared<Slots>();
    auto carousel = makeCarousel(slots);
    EXPECT_EQ(carousel->currentItemIndex(), 0);
    EXPECT_EQ(carousel->visibleItemViews().size(), 4u);
    // Wrapping shows the last item left of the first.
    EXPECT_TRUE(carousel->itemViewAtIndex(12));

    // 100 points left in 0.05 s: the finger's last 40 ms ran at 2000 points/s, 30.8 items/s;
    // the lift at offset 100/65 travels 0.25 s further and settles on item round(9.23) = 9.
    UiTesting::fling(carousel, {200, 25}, {100, 25}, 0.05, 5);
    EXPECT_EQ(carousel->currentItemIndex(), 9);
    EXPECT_DOUBLE_EQ(carousel->scrollOffset(), 9);
    EXPECT_TRUE(carousel->isDecelerating());
    EXPECT_EQ(carousel->itemViewAtIndex(9)->alpha(), 1);
    EXPECT_EQ(carousel->itemViewAtIndex(9)->center().x, 140);
    advance(Carousel::kSettleSeconds);
    EXPECT_FALSE(carousel->isDecelerating());
    EXPECT_EQ(slots->events.back(), "endDecelerating");
    EXPECT_LE(slots->made, 5);

    // A slow drag of 100 points (1.54 items) rounds to the nearest item.
    UiTesting::drag(carousel, {200, 25}, {100, 25});
    EXPECT_EQ(carousel->currentItemIndex(), 11);
    // Past the end it wraps round.
    UiTesting::drag(carousel, {200, 25}, {70, 25});
    EXPECT_EQ(carousel->currentItemIndex(), 0);

    // Without wrap a fling stops at the last item.
    slots->wrap = false;
    carousel->reloadData();
    carousel->setCurrentItemIndex(0);
    UiTesting::fling(carousel, {200, 25}, {0, 25}, 0.05, 5);
    EXPECT_EQ(carousel->currentItemIndex(), 12);
}

TEST_F(PackagesTest, CarouselTapSelectsAndCentresTheItem) {
    auto slots = std::make_shared<Slots>();
    auto carousel = makeCarousel(slots);
    // Item 1 sits 65 points right of the centre.
    UiTesting::tapAt(carousel, {140 + 65, 25});
    EXPECT_EQ(slots->selected, (std::vector<int>{1}));
    EXPECT_EQ(carousel->currentItemIndex(), 1);
}

// A button laid over the strip (a banner's close button) stays in front of the items, the
// centre item in front of the others, through reloads and scrolls.
TEST_F(PackagesTest, CarouselKeepsAButtonOverItsItemsInFront) {
    auto slots = std::make_shared<Slots>();
    auto carousel = makeCarousel(slots);
    int taps = 0;
    auto close = Button::make(Rect(120, 5, 40, 40));
    close->addAction([&](const std::shared_ptr<Control>&) { ++taps; }, ControlEvent::TouchUpInside);
    carousel->addSubview(close);
    for (int round = 0; round < 3; ++round) {
        if (round == 1) UiTesting::drag(carousel, {200, 25}, {100, 25});
        if (round == 2) carousel->reloadData();
        carousel->layoutIfNeeded();
        EXPECT_EQ(carousel->subviews().back(), close) << round;
        const auto& subs = carousel->subviews();
        EXPECT_EQ(subs[subs.size() - 2], carousel->itemViewAtIndex(carousel->currentItemIndex())) << round;
        UiTesting::tapAt(carousel, {140, 25});
        EXPECT_EQ(taps, round + 1);
    }
    EXPECT_TRUE(slots->selected.empty());
}

namespace {
class BarWatcher : public ExpandingButtonBarDelegate {
public:
    std::vector<std::string> events;
    void expandingBarWillAppear(ExpandingButtonBar&) override { events.push_back("willOpen"); }
    void expandingBarDidAppear(ExpandingButtonBar&) override { events.push_back("didOpen"); }
    void expandingBarWillDisappear(ExpandingButtonBar&) override { events.push_back("willClose"); }
    void expandingBarDidDisappear(ExpandingButtonBar&) override { events.push_back("didClose"); }
};
}  // namespace

TEST_F(PackagesTest, ExpandingBarOpensAndClosesWithWillAndDid) {
    std::vector<std::shared_ptr<Button>> buttons;
    int videoTaps = 0;
    for (int i = 0; i < 3; ++i) buttons.push_back(Button::make(Rect(0, 0, 39, 39)));
    buttons[0]->addAction([&](const std::shared_ptr<Control>&) { ++videoTaps; }, ControlEvent::TouchUpInside);
    auto bar = ExpandingButtonBar::make(Image::make("RN_Setting.png", {40, 40}), nullptr,
                                        Image::make("RN_Setting_EX.png", {40, 40}), nullptr, buttons, {298, 90});
    auto watcher = std::make_shared<BarWatcher>();
    bar->setDelegate(watcher);
    root->addSubview(bar);
    EXPECT_TRUE(buttons[0]->isHidden());
    UiTesting::tap(bar->button());
    EXPECT_EQ(watcher->events, (std::vector<std::string>{"willOpen"}));
    EXPECT_TRUE(bar->isExpanded());
    EXPECT_EQ(bar->button()->currentBackgroundImage()->name(), "RN_Setting_EX.png");
    advance(ExpandingButtonBar::kAnimationSeconds);
    EXPECT_EQ(watcher->events.back(), "didOpen");
    // The buttons hang below the bar and take taps there.
    EXPECT_GT(buttons[2]->frame().y(), bar->frame().maxY());
    EXPECT_TRUE(UiTesting::tap(buttons[0]));
    EXPECT_EQ(videoTaps, 1);
    bar->hideButtonsAnimated(true);
    advance(ExpandingButtonBar::kAnimationSeconds);
    EXPECT_EQ(watcher->events, (std::vector<std::string>{"willOpen", "didOpen", "willClose", "didClose"}));
    EXPECT_TRUE(buttons[0]->isHidden());
}

TEST_F(PackagesTest, ExpandingBarOpensUpwardsWhenSet) {
    std::vector<std::shared_ptr<Button>> buttons;
    int taps = 0;
    for (int i = 0; i < 3; ++i) buttons.push_back(Button::make(Rect(0, 0, 36, 36)));
    buttons[2]->addAction([&](const std::shared_ptr<Control>&) { ++taps; }, ControlEvent::TouchUpInside);
    auto bar =
        ExpandingButtonBar::make(Image::make("add.png", {40, 40}), nullptr, nullptr, nullptr, buttons, {282, 330});
    bar->setOpensUpwards(true);
    root->addSubview(bar);
    bar->showButtonsAnimated(false);
    // Stacked upwards from the bar, the first nearest, and still taking taps there.
    EXPECT_LT(buttons[0]->frame().maxY(), 0);
    EXPECT_LT(buttons[1]->frame().maxY(), buttons[0]->frame().y());
    EXPECT_LT(buttons[2]->frame().maxY(), buttons[1]->frame().y());
    EXPECT_TRUE(UiTesting::tap(buttons[2]));
    EXPECT_EQ(taps, 1);
}

namespace {
class MenuWatcher : public PopoutMenuDelegate {
public:
    std::vector<int> picked;
    void popoutMenuDidSelectIndex(PopoutMenu&, int index) override { picked.push_back(index); }
};
}  // namespace

TEST_F(PackagesTest, PopoutMenuSelectsItemsByIndexAndCloses) {
    std::vector<std::shared_ptr<PopoutMenuItem>> items;
    for (const char* name : {"公告", "喇叭", "聊天", "礼物", "充值"})
        items.push_back(PopoutMenuItem::make(Image::make("bg_menuitem.png", {40, 40}),
                                             Image::make("bg_menuitem.png", {40, 40}),
                                             Image::make("icon.png", {20, 20}), nullptr, name));
    auto menu = PopoutMenu::make(root->bounds(), items);
    auto watcher = std::make_shared<MenuWatcher>();
    menu->setDelegate(watcher);
    auto below = Button::make(Rect(100, 100, 50, 50));
    int belowTaps = 0;
    below->addAction([&](const std::shared_ptr<Control>&) { ++belowTaps; }, ControlEvent::TouchUpInside);
    root->addSubview(below);
    root->addSubview(menu);
    // The start button is seen: a filled button with its sign, inside the menu's area.
    const auto& start = menu->startButton();
    ASSERT_TRUE(start->backgroundColor().has_value());
    EXPECT_GT(start->backgroundColor()->alpha(), 0.5);
    EXPECT_EQ(start->currentTitle(), "+");
    EXPECT_EQ(menu->bounds().intersection(start->frame()), start->frame());
    // Closed, the menu lets touches through to what lies below.
    EXPECT_TRUE(UiTesting::tap(below));
    EXPECT_EQ(belowTaps, 1);
    UiTesting::tap(menu->startButton());
    ASSERT_TRUE(menu->isOpen());
    EXPECT_TRUE(UiTesting::tap(items[3]));
    EXPECT_EQ(watcher->picked, (std::vector<int>{3}));
    EXPECT_FALSE(menu->isOpen());
    EXPECT_TRUE(items[3]->isHidden());
}

namespace {
class PickerWatcher : public ImagePickerControllerDelegate {
public:
    ImagePickerMediaInfo info;
    int cancelled = 0;
    void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController&,
                                                            const ImagePickerMediaInfo& i) override {
        info = i;
    }
    void imagePickerControllerDidCancel(ImagePickerController&) override { ++cancelled; }
};
}  // namespace

TEST_F(PackagesTest, ImagePickerSourcesAndTheEditedPicture) {
    ImagePickerController::resetSourceTypes();
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));
    EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
    auto picker = ImagePickerController::make();
    picker->setSourceType(ImagePickerSourceType::Camera);  // refused
    EXPECT_EQ(picker->sourceType(), ImagePickerSourceType::PhotoLibrary);
    ImagePickerController::setSourceTypeAvailable(ImagePickerSourceType::Camera, true);
    picker->setSourceType(ImagePickerSourceType::Camera);
    EXPECT_EQ(picker->sourceType(), ImagePickerSourceType::Camera);

    auto watcher = std::make_shared<PickerWatcher>();
    picker->setDelegate(watcher);
    picker->setAllowsEditing(true);
    EXPECT_FALSE(picker->pick(nullptr));
    ASSERT_TRUE(picker->pick(Image::imageWithColor(Color::redColor(), {640, 960})));
    EXPECT_EQ(watcher->info.editedImage->size(), (Size{640, 640}));
    EXPECT_EQ(watcher->info.cropRect, Rect(0, 160, 640, 640));
    auto edited = Image::imageWithColor(Color::blueColor(), {300, 300});
    picker->pick(Image::imageWithColor(Color::redColor(), {300, 400}), edited);
    EXPECT_EQ(watcher->info.editedImage, edited);
    picker->cancel();
    EXPECT_EQ(watcher->cancelled, 1);
    ImagePickerController::resetSourceTypes();
}

TEST_F(PackagesTest, PopupBlurModalPhotoBrowserAndProgressIndicator) {
    auto window = Window::make(Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();

    // A pop-up stays when its background is touched; the presenter closes it.
    auto screen = std::make_shared<ViewController>();
    window->addSubview(screen->view());
    auto popup = std::make_shared<ViewController>();
    popup->setView(View::make(Rect(0, 0, 280, 200)));
    PopupPresenter::presentPopupViewControllerAnimationType(screen, popup, PopupAnimationType::Fade);
    EXPECT_EQ(popup->view()->center(), screen->view()->bounds().center());
    UiTesting::tapAt(screen->view(), {5, 5});
    EXPECT_EQ(PopupPresenter::popupViewController(screen), popup);
    PopupPresenter::dismissPopupViewControllerWithAnimationType(screen, PopupAnimationType::Fade);
    EXPECT_FALSE(popup->view()->superview());
    EXPECT_EQ(screen->view()->subviews().size(), 0u);

    // The blurred modal with a long text closes by its button only.
    auto modal = BlurModalView::makeWithTitleMessage("规则", std::string(300, 'x'));
    modal->show();
    EXPECT_FALSE(UiTesting::findByText("规则").empty());
    UiTesting::tapAt(modal, {5, 300});
    EXPECT_TRUE(modal->isVisible());
    UiTesting::tap(modal->dismissButton());
    EXPECT_FALSE(modal->isVisible());

    // A one-picture browser closes with a tap.
    auto browser = PhotoBrowser::make({Photo{Image::imageWithColor(Color::redColor(), {10, 10}), "", "大图"}});
    bool closed = false;
    browser->setDidDismiss([&] { closed = true; });
    browser->show();
    EXPECT_FALSE(UiTesting::findByText("大图").empty());
    UiTesting::tap(browser);
    EXPECT_TRUE(closed);

    // The progress indicator with a text, tagged and found by the screens.
    auto hud = ProgressHUD::showHUDAddedTo(screen->view(), true);
    hud->setTag(111110);
    hud->setMode(ProgressHUD::Mode::Determinate);
    hud->setProgress(1.5);
    hud->setLabelText("正在上传...");
    EXPECT_EQ(hud->progress(), 1);
    EXPECT_EQ(UiTesting::findByTag(111110).size(), 1u);
    hud->hideAfterDelay(true, 1);
    advance(1);
    EXPECT_TRUE(UiTesting::findByTag(111110).empty());
}
