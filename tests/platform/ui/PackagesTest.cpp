/*
 * Drives the widgets with simulated taps, drags and flings, moves time on with advance, and checks
 * both the widgets' state and the calls that reach small recording delegates. PackagesTest puts
 * the widgets in a plain 320 by 568 root view, while ImagePickerWindowTest presents the picker
 * from a screen in a key window over a temporary picture folder. Reading pictures finishes some
 * time after presentation or a tap, so those tests wait with waitRead or runUntil before they look
 * at the result. The picker's source types and library folders are static and outlive a test,
 * which is why they are reset afterwards.
 */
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
#include "platform/ui/controls/Button.h"
#include "platform/ui/desktop/DesktopBackAction.h"
#include "platform/ui/testing/UiTesting.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

using namespace platform::ui;

namespace {

// Plays both roles for a carousel of 13 items and records what the carousel reports. The item
// width of 65 points turns finger distances into item counts throughout the carousel tests: a drag
// of 130 points is 2 items.
class Slots : public CarouselDataSource, public CarouselDelegate {
public:
    // Handed out by carouselShouldWrap. A test that flips it calls reloadData afterwards so that
    // the carousel takes up the new answer.
    bool wrap = true;
    // Counts views created rather than items shown, so a low number after much scrolling proves
    // that views are being reused.
    int made = 0;
    std::vector<std::string> events;
    std::vector<int> selected;
    int numberOfItemsInCarousel(Carousel&) override { return 13; }
    // A null view means there is nothing to reuse and a new one is made; otherwise the view handed
    // in is returned for the new index.
    std::shared_ptr<View> carouselViewForItemAtIndexReusingView(Carousel&, int index,
                                                                std::shared_ptr<View> view) override {
        if (!view) {
            ++made;
            view = View::make(Rect(0, 0, 60, 45));
        }
        // Set for new and reused views alike, because a reused view still carries the tag of the
        // item it showed before.
        view->setTag(100 + index);
        return view;
    }
    int numberOfVisibleItemsInCarousel(Carousel&) override { return 4; }
    double carouselItemWidth(Carousel&) override { return 65; }
    bool carouselShouldWrap(Carousel&, bool) override { return wrap; }
    // Fades an item by its distance from the centre, counted in items: 1 at offset 0, 0.5 at half
    // an item to either side, and 0 from one whole item on. The min keeps the result from going
    // below zero.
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
    // Sets the data source and the delegate before reloadData, since the reload has to ask them
    // for the item count, the width and the views. The strip is 280 wide, so its centre, where the
    // current item sits, is at x 140.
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
    // Index and offset already hold the final values when the finger lifts; only isDecelerating
    // and the later endDecelerating event show that the movement is still running.
    EXPECT_EQ(carousel->currentItemIndex(), 9);
    EXPECT_DOUBLE_EQ(carousel->scrollOffset(), 9);
    EXPECT_TRUE(carousel->isDecelerating());
    // The centred item has offset 0, for which the delegate answers an alpha of 1, and its centre
    // is the middle of the 280-point strip.
    EXPECT_EQ(carousel->itemViewAtIndex(9)->alpha(), 1);
    EXPECT_EQ(carousel->itemViewAtIndex(9)->center().x, 140);
    advance(Carousel::kSettleSeconds);
    EXPECT_FALSE(carousel->isDecelerating());
    EXPECT_EQ(slots->events.back(), "endDecelerating");
    // Four items are visible at a time, so nine items of scrolling may create at most one view
    // more than that.
    EXPECT_LE(slots->made, 5);

    // A slow drag of 100 points (1.54 items) rounds to the nearest item.
    UiTesting::drag(carousel, {200, 25}, {100, 25});
    // The drag starts at item 9, and 9 + 100/65 is 10.54, which rounds to 11.
    EXPECT_EQ(carousel->currentItemIndex(), 11);
    // Past the end it wraps round.
    UiTesting::drag(carousel, {200, 25}, {70, 25});
    // 130 points are exactly 2 items, and 11 + 2 = 13 becomes 0 in a ring of 13.
    EXPECT_EQ(carousel->currentItemIndex(), 0);

    // Without wrap a fling stops at the last item.
    slots->wrap = false;
    carousel->reloadData();
    carousel->setCurrentItemIndex(0);
    // Without the limit this would run far past the end: 200 points are 3.08 items, and 4000
    // points/s add about 15 more over the quarter second of travel. The offset has to stop at
    // index 12.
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
    // Spans x 120 to 160 and y 5 to 45, so it covers the strip's centre at (140, 25), while the
    // drag below begins at x 200, clear of it.
    auto close = Button::make(Rect(120, 5, 40, 40));
    close->addAction([&](const std::shared_ptr<Control>&) { ++taps; }, ControlEvent::TouchUpInside);
    carousel->addSubview(close);
    // Round 0 checks the order as first laid out, round 1 after a drag and round 2 after a reload.
    // Both may bring in or reorder item views, which must not end up in front of the button.
    for (int round = 0; round < 3; ++round) {
        if (round == 1) UiTesting::drag(carousel, {200, 25}, {100, 25});
        if (round == 2) carousel->reloadData();
        // Settles any outstanding layout first, so that the order of the subviews is examined in
        // its final state.
        carousel->layoutIfNeeded();
        EXPECT_EQ(carousel->subviews().back(), close) << round;
        const auto& subs = carousel->subviews();
        // The last subview is the button, so the one just before it has to be the view of the
        // current item.
        EXPECT_EQ(subs[subs.size() - 2], carousel->itemViewAtIndex(carousel->currentItemIndex())) << round;
        UiTesting::tapAt(carousel, {140, 25});
        EXPECT_EQ(taps, round + 1);
    }
    // All three taps landed where the centre item lies beneath the button, so an empty list proves
    // that none of them reached the carousel as a selection.
    EXPECT_TRUE(slots->selected.empty());
}

namespace {
// Writes all four calls into one list, so that a comparison checks their order and that none came
// twice, not just that they happened.
class BarWatcher : public ExpandingButtonBarDelegate {
public:
    std::vector<std::string> events;
    void expandingBarWillAppear(ExpandingButtonBar&) override { events.push_back("willOpen"); }
    void expandingBarDidAppear(ExpandingButtonBar&) override { events.push_back("didOpen"); }
    void expandingBarWillDisappear(ExpandingButtonBar&) override { events.push_back("willClose"); }
    void expandingBarDidDisappear(ExpandingButtonBar&) override { events.push_back("didClose"); }
};
}  // namespace

// The tap delivers willOpen, the expanded state and the expanded image at once; didOpen follows
// only after the animation time has been advanced. Closing runs through the same two stages, and
// the buttons end up hidden as they began.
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
    // The tap's own result is checked along with the counter, since a button placed outside the
    // bar's frame could be drawn there and still get no touches.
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
    // Set before the buttons are shown, so that the direction already counts when they are placed.
    bar->setOpensUpwards(true);
    root->addSubview(bar);
    // Without animation the frames are final on return, so no time is advanced before they are
    // compared.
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
    // The menu takes the whole of the root's bounds and is added after the button below, so it
    // lies in front of that button and has to pass touches on while closed.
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
    // An intersection equal to the start button's own frame means that no part of it sticks out of
    // the menu.
    EXPECT_EQ(menu->bounds().intersection(start->frame()), start->frame());
    // Closed, the menu lets touches through to what lies below.
    EXPECT_TRUE(UiTesting::tap(below));
    EXPECT_EQ(belowTaps, 1);
    UiTesting::tap(menu->startButton());
    // An assertion that ends the test, because tapping an item says nothing unless the menu has
    // really opened.
    ASSERT_TRUE(menu->isOpen());
    EXPECT_TRUE(UiTesting::tap(items[3]));
    // Indexes count from zero in the order the items were given to make, so items[3] is the fourth
    // one. The exact list also shows that the earlier tap on the button below selected nothing.
    EXPECT_EQ(watcher->picked, (std::vector<int>{3}));
    EXPECT_FALSE(menu->isOpen());
    EXPECT_TRUE(items[3]->isHidden());
}

namespace {
// Keeps only the latest pick, so each check has to follow its own call to pick. It dismisses
// nothing, as the picker in its test is never presented.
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
    // Source types are shared by all pickers, so the test begins from the defaults, where only the
    // library is available, and restores them at its end.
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
    // A pick without a picture is turned down with false.
    EXPECT_FALSE(picker->pick(nullptr));
    ASSERT_TRUE(picker->pick(Image::imageWithColor(Color::redColor(), {640, 960})));
    EXPECT_EQ(watcher->info.editedImage->size(), (Size{640, 640}));
    // The crop is the centred square on the shorter side: 640 of 960 points in height leaves 320,
    // half of it above, which gives y 160.
    EXPECT_EQ(watcher->info.cropRect, Rect(0, 160, 640, 640));
    auto edited = Image::imageWithColor(Color::blueColor(), {300, 300});
    picker->pick(Image::imageWithColor(Color::redColor(), {300, 400}), edited);
    // An edited picture passed in by the caller is handed on as the very same object instead of a
    // computed crop.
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
    // An empty list shows that the background laid behind the pop-up has gone along with the
    // pop-up itself.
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
    // Progress above the range is held at its upper end, so 1.5 reads back as 1.
    EXPECT_EQ(hud->progress(), 1);
    EXPECT_EQ(UiTesting::findByTag(111110).size(), 1u);
    // The delay is counted on the time that advance moves, so the indicator stays until the full
    // second has passed and is then no longer found by its tag.
    hud->hideAfterDelay(true, 1);
    advance(1);
    EXPECT_TRUE(UiTesting::findByTag(111110).empty());
}

// The image picker as a person meets it in the desktop window: presented over a screen, it shows
// its bar (title, "取消") over the library folders' pictures, newest first, or says that there are
// none, or that there is no camera; Escape and its cancel button lead back; a tapped picture is
// read whole and picked; a delegate without answers of its own has the picker dismissed.

namespace {

// Collects every answer and then dismisses the picker itself, since overriding these calls
// replaces the default answers that would do so. The info is copied into the list before the
// dismissal.
class ChoiceWatcher : public ImagePickerControllerDelegate {
public:
    std::vector<ImagePickerMediaInfo> picks;
    int cancels = 0;
    void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                            const ImagePickerMediaInfo& info) override {
        picks.push_back(info);
        picker.dismissViewControllerAnimatedCompletion(true);
    }
    void imagePickerControllerDidCancel(ImagePickerController& picker) override {
        ++cancels;
        picker.dismissViewControllerAnimatedCompletion(true);
    }
};

// A delegate that leaves both answers to the defaults.
class DefaultAnswers : public ImagePickerControllerDelegate {};

// Gives each test a window, a screen to present from and a fresh picture folder that is the
// picker's only library folder, so that exact counts and orders can be expected whatever pictures
// the machine holds.
class ImagePickerWindowTest : public UiTest {
protected:
    ImagePickerWindowTest() {
        // mkdtemp overwrites the six X characters in place, which is why the pattern is a
        // changeable string passed by data(). The folder is set only if the directory was created.
        std::string pattern = (std::filesystem::temp_directory_path() / "corvina-picker-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) folder = pattern;
        window = Window::make(Screen::mainScreen().bounds());
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        ImagePickerController::setLibraryFolders({folder});
    }
    // The reset also drops the library folders set in the constructor. remove_all gets an
    // error_code because an exception leaving a destructor would end the whole test run.
    ~ImagePickerWindowTest() override {
        ImagePickerController::resetSourceTypes();
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    // A picture file of one colour, `age` minutes old.
    void write(const std::string& name, Size size, const Color& colour, int age) {
        const std::filesystem::path path = folder / name;
        // The unnamed stream is destroyed at the end of this statement, which writes out and
        // closes the file. That has to happen before the time is set below, as a later write would
        // move the modification time back to now.
        std::ofstream(path, std::ios::binary) << Image::imageWithColor(colour, size)->pngData();
        std::filesystem::last_write_time(path,
                                         std::filesystem::file_time_type::clock::now() - std::chrono::minutes(age));
    }

    // Editing is allowed and the delegate set before the picker is presented. The picker is
    // returned while its pictures may still be loading, so callers go through waitRead next.
    std::shared_ptr<ImagePickerController> present(const std::shared_ptr<ImagePickerControllerDelegate>& delegate) {
        auto picker = ImagePickerController::make();
        picker->setAllowsEditing(true);
        picker->setDelegate(delegate);
        screen->presentViewControllerAnimatedCompletion(picker, true);
        return picker;
    }

    // Passes on the result of runUntil so that the caller can end its test with ASSERT_TRUE if the
    // loading never finishes.
    bool waitRead(ImagePickerController& picker) {
        return runUntil([&] { return !picker.isLoadingPhotos(); });
    }

    // Finding a text is not enough, as the view that holds it or any view above it may be hidden.
    // This walks from each match up to the top and answers true as soon as one match has no hidden
    // view on its way.
    static bool shownText(const std::shared_ptr<View>& root, const std::string& text) {
        for (const auto& view : UiTesting::findByText(root, text)) {
            bool shown = true;
            for (auto v = view; v; v = v->superview()) shown = shown && !v->isHidden();
            if (shown) return true;
        }
        return false;
    }

    std::filesystem::path folder;
    std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
    std::shared_ptr<Window> window;
};

}  // namespace

TEST_F(ImagePickerWindowTest, ShowsTheFoldersPicturesNewestFirstAndPicksTheOneTapped) {
    write("old.png", {300, 400}, Color::redColor(), 30);
    write("new.PNG", {640, 960}, Color::blueColor(), 1);
    write("middle.jpg", {200, 100}, Color::greenColor(), 10);  // PNG bytes under a JPEG name
    // With an age of 0 this would come first if files beginning with a dot were not skipped.
    write(".hidden.png", {10, 10}, Color::redColor(), 0);
    // The text file is left out of the list, and so is broken.png, whose name fits but whose
    // content is no picture. The upper-case extension of new.PNG must not keep that file out.
    std::ofstream(folder / "notes.txt") << "no picture";
    std::ofstream(folder / "broken.png") << "no picture either";
    auto watcher = std::make_shared<ChoiceWatcher>();
    auto picker = present(watcher);
    ASSERT_EQ(screen->presentedViewController(), picker);
    ASSERT_TRUE(waitRead(*picker));

    EXPECT_EQ(picker->photoFiles(),
              (std::vector<std::filesystem::path>{folder / "new.PNG", folder / "middle.jpg", folder / "old.png"}));
    const auto buttons = picker->photoButtons();
    ASSERT_EQ(buttons.size(), 3u);
    for (const auto& button : buttons) EXPECT_TRUE(UiTesting::isHittable(button));
    // Four to a row below the bar, and their count below them.
    EXPECT_EQ(buttons[0]->frame().size, (Size{75, 75}));
    EXPECT_LT(buttons[0]->frame().origin.x, buttons[1]->frame().origin.x);
    // The same y for the first and third buttons puts them in one row.
    EXPECT_EQ(buttons[0]->frame().origin.y, buttons[2]->frame().origin.y);
    // Converting to a null view gives window coordinates, so that the position can be compared
    // with the bar's lower edge at 64.
    EXPECT_GE(buttons[0]->convertPointToView({0, 0}, nullptr).y, 64);
    EXPECT_TRUE(shownText(picker->view(), "3 张照片"));
    EXPECT_FALSE(shownText(picker->view(), ImagePickerController::kNoPhotos));
    // The bar: the title, and "取消" at its right.
    EXPECT_EQ(picker->topViewController()->title(), "照片");
    ASSERT_TRUE(picker->cancelButton());
    EXPECT_TRUE(UiTesting::isHittable(picker->cancelButton()));
    EXPECT_EQ(picker->cancelButton()->titleForState(ControlStates::Normal), ImagePickerController::kCancelTitle);
    EXPECT_GT(picker->cancelButton()->convertPointToView({0, 0}, nullptr).x, 240);
    // Dark status bar text on the light bar.
    EXPECT_EQ(Application::sharedApplication().statusBarStyle(), 0);

    ASSERT_TRUE(UiTesting::tap(buttons[0]));
    // The tap only starts the reading of the full picture; the delegate hears of it later, so the
    // test waits for the first entry in picks.
    ASSERT_TRUE(runUntil([&] { return !watcher->picks.empty(); }));
    const auto& info = watcher->picks.front();
    ASSERT_TRUE(info.originalImage);
    EXPECT_EQ(info.originalImage->size(), (Size{640, 960}));
    EXPECT_EQ(info.originalImage->scale(), 1);
    // Of the three listed pictures only new.PNG is blue, so the pixel proves that the first button
    // belongs to the first file. The size above shows that the whole picture is delivered and not
    // a thumbnail.
    EXPECT_EQ(info.originalImage->pixelAt(0, 0), (Rgba{0, 0, 255, 255}));
    ASSERT_TRUE(info.editedImage);
    EXPECT_EQ(info.editedImage->size(), (Size{640, 640}));
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_EQ(watcher->cancels, 0);
}

// Checks both the crop and its scaling down. The shorter side is 1200, so the square starts at x
// (1600 - 1200) / 2 = 200 and is then reduced from 1200 to 640 pixels a side.
TEST_F(ImagePickerWindowTest, ABigPicturesEditedPictureIsItsCentreSquareAtTheScreensSize) {
    // 1600 × 1200, red but for a blue middle 1000 points wide.
    Image::Pixels pixels;
    pixels.width = 1600;
    pixels.height = 1200;
    pixels.data.resize(1600u * 1200u, Rgba{255, 0, 0, 255});
    for (int y = 0; y < 1200; ++y)
        for (int x = 300; x < 1300; ++x)
            pixels.data[static_cast<size_t>(y) * 1600u + static_cast<size_t>(x)] = {0, 0, 255, 255};
    std::ofstream(folder / "wide.jpeg", std::ios::binary) << Image::imageWithPixels(std::move(pixels))->pngData();
    auto watcher = std::make_shared<ChoiceWatcher>();
    auto picker = present(watcher);
    ASSERT_TRUE(waitRead(*picker));
    ASSERT_EQ(picker->photoButtons().size(), 1u);
    ASSERT_TRUE(UiTesting::tap(picker->photoButtons().front()));
    ASSERT_TRUE(runUntil([&] { return !watcher->picks.empty(); }));
    const auto& info = watcher->picks.front();
    EXPECT_EQ(info.originalImage->size(), (Size{1600, 1200}));
    EXPECT_EQ(info.cropRect, Rect(200, 0, 1200, 1200));
    ASSERT_TRUE(info.editedImage);
    EXPECT_EQ(info.editedImage->size(), (Size{640, 640}));
    EXPECT_EQ(info.editedImage->scale(), 1);
    // The square from x 200 to 1400: red in its first and last 100 points, 53 pixels at 640.
    EXPECT_EQ(info.editedImage->pixelAt(20, 320), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(info.editedImage->pixelAt(320, 320), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(info.editedImage->pixelAt(620, 320), (Rgba{255, 0, 0, 255}));
}

TEST_F(ImagePickerWindowTest, EscapeAndTheCancelButtonLeadBack) {
    write("a.png", {100, 100}, Color::redColor(), 1);
    // A style other than the picker's own 0, so that the later check can tell a restored style
    // from one left behind by the picker.
    Application::sharedApplication().setStatusBarStyle(1);
    auto watcher = std::make_shared<ChoiceWatcher>();
    auto picker = present(watcher);
    ASSERT_TRUE(waitRead(*picker));
    // Going back has to reach the delegate as a cancel; it is the delegate's answer that then
    // dismisses the picker.
    EXPECT_TRUE(DesktopBackAction::perform());
    EXPECT_EQ(watcher->cancels, 1);
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_TRUE(screen->isAppeared());
    // The status bar as the screen under it had it.
    EXPECT_EQ(Application::sharedApplication().statusBarStyle(), 1);

    // The same picker again: its pictures read anew, and its cancel button tapped.
    write("b.png", {100, 100}, Color::blueColor(), 0);
    screen->presentViewControllerAnimatedCompletion(picker, true);
    ASSERT_TRUE(waitRead(*picker));
    // Two buttons instead of one show that the file written between the presentations was found,
    // so the list is not kept from the first time.
    EXPECT_EQ(picker->photoButtons().size(), 2u);
    ASSERT_TRUE(UiTesting::tap(picker->cancelButton()));
    EXPECT_EQ(watcher->cancels, 2);
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_TRUE(watcher->picks.empty());
}

TEST_F(ImagePickerWindowTest, NoPicturesOrNoCameraIsSaidAndTheDefaultAnswersDismiss) {
    auto bystander = std::make_shared<DefaultAnswers>();
    auto picker = present(bystander);
    ASSERT_TRUE(waitRead(*picker));
    EXPECT_TRUE(picker->photoButtons().empty());
    EXPECT_TRUE(shownText(picker->view(), ImagePickerController::kNoPhotos));
    EXPECT_TRUE(UiTesting::isHittable(picker->cancelButton()));
    EXPECT_TRUE(DesktopBackAction::perform());
    EXPECT_FALSE(screen->presentedViewController());

    // Without this the picker would refuse the camera as its source and stay with the library.
    ImagePickerController::setSourceTypeAvailable(ImagePickerSourceType::Camera, true);
    write("a.png", {100, 100}, Color::redColor(), 1);
    picker = ImagePickerController::make();
    picker->setSourceType(ImagePickerSourceType::Camera);
    picker->setDelegate(bystander);
    screen->presentViewControllerAnimatedCompletion(picker, true);
    EXPECT_EQ(picker->topViewController()->title(), "拍照");
    EXPECT_TRUE(shownText(picker->view(), ImagePickerController::kNoCamera));
    // The folder holds a picture by now, so the absence of buttons shows that the camera source
    // does not list the library.
    EXPECT_TRUE(picker->photoButtons().empty());
    // A pick through the program: the default answer dismisses.
    EXPECT_TRUE(picker->pick(Image::imageWithColor(Color::redColor(), {10, 10})));
    EXPECT_FALSE(screen->presentedViewController());
}

// Points XDG_CONFIG_HOME at the temporary folder and rewrites user-dirs.dirs there step by step.
// The environment belongs to the whole process, so the checks use EXPECT, which lets a failing
// test still run on to the restoring lines at the end.
TEST_F(ImagePickerWindowTest, TheUsersPicturesFolderIsTheDesktopsOwn) {
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv has
    // changed the variable. An empty optional records that it was not set at all.
    const std::optional<std::string> config = oldConfig ? std::optional<std::string>(oldConfig) : std::nullopt;
    const char* homeText = std::getenv("HOME");
    // An unset or empty HOME counts as the root directory here, so that the expected paths can be
    // built in that case too.
    const std::filesystem::path home = homeText != nullptr && *homeText != '\0' ? homeText : "/";
    std::filesystem::create_directories(folder / "config");
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    EXPECT_EQ(ImagePickerController::userPicturesFolder(), home / "Pictures");  // no user-dirs.dirs
    // The comment line and the download entry have to be passed over, and $HOME inside the quotes
    // has to be replaced by the home directory.
    std::ofstream(folder / "config" / "user-dirs.dirs")
        << "# xdg-user-dirs\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    EXPECT_EQ(ImagePickerController::userPicturesFolder(), home / "Bilder");
    // Opening the file again empties it, so only this entry remains. An absolute path is taken as
    // it stands, without the home directory in front.
    std::ofstream(folder / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"/srv/photos\"\n";
    EXPECT_EQ(ImagePickerController::userPicturesFolder(), std::filesystem::path("/srv/photos"));
    ImagePickerController::resetSourceTypes();
    // After the reset the user's own pictures folder is the only library folder, and it comes from
    // the file as it is now.
    EXPECT_EQ(ImagePickerController::libraryFolders(), (std::vector<std::filesystem::path>{"/srv/photos"}));
    ImagePickerController::addLibraryFolder(folder);
    // Adding the same folder a second time changes nothing: the list below holds it once, behind
    // the user's folder.
    ImagePickerController::addLibraryFolder(folder);
    EXPECT_EQ(ImagePickerController::libraryFolders(), (std::vector<std::filesystem::path>{"/srv/photos", folder}));
    // A variable that was unset before is removed again rather than set to an empty string, which
    // would leave the environment different from how it was found.
    if (config)
        ::setenv("XDG_CONFIG_HOME", config->c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}
