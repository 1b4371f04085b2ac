// The desktop window host in a real X window (an Xvfb server of its own): the first frame, no redraw while
// idle, damage redrawn where a view changed, an animation drawn while it runs, and a person's
// input sent through the X server by xdotool: a click on a hall tile enters the room, the
// wheel scrolls, typed text (Chinese too, and through the input method's preedit) reaches the
// chat bar, Return sends, Escape leaves; clicks land while and after a toast shows, and around
// an alert only once it is gone. The screens are small stand-ins of the hall and the room.
#include "platform/foundation/BuildSlowdown.h"
#include "platform/foundation/HugePages.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/desktop/DesktopBackAction.h"
#include "platform/ui/desktop/DesktopTextInput.h"
#include "platform/ui/desktop/DesktopWindow.h"
#include "platform/ui/desktop/DisplayCatchUp.h"
#include "platform/ui/desktop/ScreenDamage.h"
#include "platform/ui/desktop/UploadRoom.h"
#include "platform/ui/render/PresentPixels.h"
#include "platform/ui/render/ViewRenderer.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/views/Animator.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "support/Wait.h"

#include "BoundCharacters.h"
#include "XRequests.h"
#include "XTools.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace platform::ui;
using desktoptest::runTool;
using desktoptest::runToolWhileBusy;
using testsupport::runUntil;

namespace {

constexpr int kTiles = 4;
const Color kTileColor(1, 0, 0, 1);

class RoomScreen : public ViewController, public TextFieldDelegate {
public:
    void viewDidLoad() override {
        view()->setBackgroundColor(Color::whiteColor());
        chatBar = TextField::make(Rect(10, 380, 300, 36));
        chatBar->setBackgroundColor(Color(0.95, 0.95, 0.95, 1));
        chatBar->setReturnKeyType(ReturnKeyType::Send);
        view()->addSubview(chatBar);
    }
    void viewDidAppear(bool) override {
        chatBar->setDelegate(std::dynamic_pointer_cast<TextFieldDelegate>(shared_from_this()));
    }
    bool textFieldShouldReturn(TextField& field) override {
        sent.push_back(field.text());
        field.setText("");
        return true;
    }
    std::shared_ptr<TextField> chatBar;
    std::vector<std::string> sent;
};

class HallScreen : public ViewController {
public:
    void viewDidLoad() override {
        view()->setBackgroundColor(Color::whiteColor());
        scroll = ScrollView::make(Rect(0, 64, 320, 400));
        scroll->setContentSize(Size{320, 1600});
        view()->addSubview(scroll);
        for (int i = 0; i < kTiles; ++i) {
            auto tile = Button::make(Rect(10 + (i % 2) * 155, 10 + (i / 2) * 110, 145, 100));
            tile->setBackgroundColor(kTileColor);
            tile->setTitleForState(fmt::format("房间 {}", i + 1), ControlStates::Normal);
            tile->addAction(
                [this](const std::shared_ptr<Control>&) {
                    room = std::make_shared<RoomScreen>();
                    navigationController()->pushViewControllerAnimated(room, true);
                },
                ControlEvent::TouchUpInside);
            scroll->addSubview(tile);
            tiles.push_back(tile);
        }
    }
    std::shared_ptr<ScrollView> scroll;
    std::vector<std::shared_ptr<Button>> tiles;
    std::shared_ptr<RoomScreen> room;
};

class DesktopWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application::sharedApplication().reset();
        Keyboard::reset();
        hall = std::make_shared<HallScreen>();
        nav = NavigationController::initWithRootViewController(hall);
        window = Window::make(Screen::mainScreen().bounds());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        std::string error;
        host = DesktopWindow::open("corvina desktop test", &error);
        ASSERT_TRUE(host) << error;
        ASSERT_TRUE(runUntil([&] { return host->framesShown() > 0 && host->isIdle(); }));
    }
    void TearDown() override {
        host.reset();
        window.reset();
        nav.reset();
        hall.reset();
        Application::sharedApplication().reset();
        Keyboard::reset();
    }

    std::string xid() const { return std::to_string(host->xid()); }
    // A click at the centre of `view`, through the X server.
    bool click(const std::shared_ptr<View>& view) {
        const Point p = host->windowPointOf(view->convertPointToView(view->bounds().center(), nullptr));
        return runTool({"xdotool", "mousemove", "--window", xid(), std::to_string(std::lround(p.x)),
                        std::to_string(std::lround(p.y)), "click", "1"});
    }
    bool keys(const std::vector<std::string>& names) {
        std::vector<std::string> args{"xdotool", "key", "--clearmodifiers"};
        args.insert(args.end(), names.begin(), names.end());
        return runTool(args);
    }
    std::shared_ptr<ViewController> top() const { return nav->topViewController(); }
    Rgba pixelAt(Point point) {
        const auto file = std::filesystem::temp_directory_path() / fmt::format("desktop-{}.png", ::getpid());
        EXPECT_TRUE(host->writePng(file));
        auto image = Image::imageWithContentsOfFile(file);
        std::filesystem::remove(file);
        return image ? image->pixelAt(static_cast<int>(point.x * 2), static_cast<int>(point.y * 2)) : Rgba{};
    }

    std::shared_ptr<HallScreen> hall;
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<Window> window;
    std::unique_ptr<DesktopWindow> host;
};

TEST_F(DesktopWindowTest, ShowsTheScreenThenRedrawsOnlyWhatChanges) {
    EXPECT_GT(host->firstFrameAfter().count(), 0);
    EXPECT_LT(host->firstFrameAfter(), std::chrono::seconds(5) * platform::kBuildSlowdown);
    const auto& tile = hall->tiles.front();
    const Point centre = tile->convertPointToView({10, 10}, nullptr);
    EXPECT_EQ(pixelAt(centre), (Rgba{255, 0, 0, 255}));

    // Idle: the frame clock stays stopped and nothing is redrawn while the loop runs.
    const uint64_t before = host->redraws();
    platform::RunLoop::main().runFor(std::chrono::milliseconds(300));
    EXPECT_EQ(host->redraws(), before);
    EXPECT_TRUE(host->isIdle());

    // A change made by a queued call is drawn in the next frames, then the host rests again.
    platform::RunLoop::main().perform([&] { tile->setBackgroundColor(Color(0, 0, 1, 1)); });
    ASSERT_TRUE(runUntil([&] { return host->redraws() > before && host->isIdle(); }));
    EXPECT_EQ(pixelAt(centre), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(host->redraws(), before + 1);
}

// A view whose picture changes on its own (the engine's) is a layer: the window keeps the screen under it apart. The
// first frame with one shows it over the screen without faulting in fresh pages for that screen (some 700 without:
// longer than a frame in a virtual machine).
TEST_F(DesktopWindowTest, TheFirstLayerIsDrawnOverTheScreenOnPagesAlreadyThere) {
    const auto minorFaults = [] {
        rusage use{};
        getrusage(RUSAGE_THREAD, &use);
        return use.ru_minflt;
    };
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 80, 80);
    cairo_t* cr = cairo_create(picture);
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    auto engine = View::make({100, 300, 40, 40});
    hall->view()->addSubview(engine);
    ASSERT_TRUE(runUntil([&] { return host->isIdle(); }));
    const uint64_t before = host->redraws();
    const long faults = minorFaults();
    platform::RunLoop::main().perform([&] {
        ViewRenderer::setLayer(*engine, [picture] { return picture; });
        ViewRenderer::layerChanged();
    });
    ASSERT_TRUE(runUntil([&] { return host->redraws() > before; }));
    EXPECT_LT(minorFaults() - faults, 200);
    EXPECT_EQ(pixelAt({120, 320}), (Rgba{0, 255, 0, 255}));
    ViewRenderer::setLayer(*engine, {});
    engine->removeFromSuperview();
    ASSERT_TRUE(runUntil([&] { return host->isIdle(); }));
    cairo_surface_destroy(picture);
}

// As the first layer comes, the screen under it is the window's picture as the last frame left it, with what changed
// in that same frame drawn into it: a half-transparent layer shows that change under it, in that frame and the next.
TEST_F(DesktopWindowTest, TheScreenUnderTheFirstLayerHoldsWhatChangedWithIt) {
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 80, 80);
    cairo_t* cr = cairo_create(picture);
    cairo_set_source_rgba(cr, 0, 1, 0, 0.5);
    cairo_paint(cr);
    cairo_destroy(cr);
    auto under = View::make({100, 300, 40, 40});
    under->setBackgroundColor(Color(1, 0, 0, 1));
    auto engine = View::make({100, 300, 40, 40});
    hall->view()->addSubview(under);
    hall->view()->addSubview(engine);
    ASSERT_TRUE(runUntil([&] { return host->isIdle(); }));
    const auto near = [](Rgba a, Rgba b) {
        return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
    };
    const Rgba blueUnderGreen{0, 128, 127, 255};
    uint64_t before = host->redraws();
    platform::RunLoop::main().perform([&] {
        ViewRenderer::setLayer(*engine, [picture] { return picture; });
        ViewRenderer::layerChanged();
        under->setBackgroundColor(Color(0, 0, 1, 1));
    });
    ASSERT_TRUE(runUntil([&] { return host->redraws() > before && host->isIdle(); }));
    Rgba shown = pixelAt({120, 320});
    EXPECT_TRUE(near(shown, blueUnderGreen)) << int(shown.r) << " " << int(shown.g) << " " << int(shown.b);
    before = host->redraws();
    platform::RunLoop::main().perform([] { ViewRenderer::layerChanged(); });
    ASSERT_TRUE(runUntil([&] { return host->redraws() > before && host->isIdle(); }));
    shown = pixelAt({120, 320});
    EXPECT_TRUE(near(shown, blueUnderGreen)) << int(shown.r) << " " << int(shown.g) << " " << int(shown.b);
    ViewRenderer::setLayer(*engine, {});
    engine->removeFromSuperview();
    under->removeFromSuperview();
    ASSERT_TRUE(runUntil([&] { return host->isIdle(); }));
    cairo_surface_destroy(picture);
}

// An alert's window lies above the window holding a layer (the world props' overlay over the screens): the alert is
// drawn over the layer, whether it came before the layer or after it, and the layer shows again where it goes.
TEST_F(DesktopWindowTest, AlertsAreDrawnOverTheLayers) {
    const Rect screen = Screen::mainScreen().bounds();
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(screen.width() * 2),
                                                          static_cast<int>(screen.height() * 2));
    cairo_t* cr = cairo_create(picture);
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    const Point centre = screen.center();
    const auto green = [&] {
        const Rgba shown = pixelAt(centre);
        return shown.r < 50 && shown.g > 200 && shown.b < 50;
    };
    for (const bool alertFirst : {false, true}) {
        SCOPED_TRACE(alertFirst ? "the alert first" : "the layer first");
        auto engine = View::make(screen);
        std::shared_ptr<AlertView> alert;
        const std::function<void()> showAlert = [&] {
            alert = AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles("标题", "看得见的文字",
                                                                                              nullptr, "确定");
            alert->show();
        };
        const std::function<void()> showLayer = [&] {
            hall->view()->addSubview(engine);
            ViewRenderer::setLayer(*engine, [picture] { return picture; });
            ViewRenderer::layerChanged();
        };
        uint64_t before = host->redraws();
        platform::RunLoop::main().perform(alertFirst ? showAlert : showLayer);
        ASSERT_TRUE(runUntil([&] { return host->redraws() > before && host->isIdle(); }));
        before = host->redraws();
        platform::RunLoop::main().perform(alertFirst ? showLayer : showAlert);
        ASSERT_TRUE(runUntil([&] { return host->redraws() > before && host->isIdle(); }));
        EXPECT_FALSE(green()) << "the layer over the alert";
        // A new picture of the layer leaves the alert over it.
        before = host->redraws();
        platform::RunLoop::main().perform([] { ViewRenderer::layerChanged(); });
        ASSERT_TRUE(runUntil([&] { return host->redraws() > before && host->isIdle(); }));
        EXPECT_FALSE(green()) << "the layer's new picture over the alert";
        before = host->redraws();
        platform::RunLoop::main().perform([&] { alert->dismissWithClickedButtonIndexAnimated(0, false); });
        ASSERT_TRUE(runUntil([&] { return host->redraws() > before && host->isIdle(); }));
        EXPECT_TRUE(green()) << "the layer where the alert was";
        ViewRenderer::setLayer(*engine, {});
        engine->removeFromSuperview();
        ASSERT_TRUE(runUntil([&] { return host->isIdle(); }));
    }
    cairo_surface_destroy(picture);
}

// The test's X server runs no window manager, so no compositor tells when a frame is drawn: the frames are left to the
// frame clock (GDK would otherwise ask the X server for a window manager at every frame and wait for its answer).
TEST_F(DesktopWindowTest, FramesAreNotPacedByACompositorThatIsNotThere) {
    EXPECT_FALSE(host->syncsFramesWithCompositor());
}

// GDK looks an atom's name up with the server, waiting for its answer, the first time it needs it. The names a remote
// page's view (a drop target) and the window manager's frame timing need are known once the window is open: asked
// afterwards, they send the server nothing.
TEST_F(DesktopWindowTest, TheNamesAPageViewLooksUpAreKnownOnceTheWindowIsOpen) {
    for (const char* name : {"_NET_WM_FRAME_DRAWN", "_NET_WM_FRAME_TIMINGS", "XdndEnter", "XdndLeave", "XdndPosition",
                             "XdndStatus", "XdndFinished", "XdndDrop"}) {
        const unsigned long first = xrequests::next();
        xrequests::atom(name);
        EXPECT_EQ(xrequests::next(), first) << name << " was asked of the server";
    }
}

// The X server's word that it has caught up with what was sent it comes in a later turn of GLib's loop, once; a
// question given up is never answered (the next one's answer comes after where its would have); a widget not on a
// realized window has nothing to ask through.
TEST_F(DesktopWindowTest, TheDisplayServerTellsWhenItCaughtUpWithoutBeingWaitedFor) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* child = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window), child);
    EXPECT_EQ(DisplayCatchUp::ask(child, [] {}), nullptr);
    gtk_widget_show_all(window);
    DisplayCatchUp::prepare(child);

    int first = 0;
    int second = 0;
    auto givenUp = DisplayCatchUp::ask(child, [&] { ++first; });
    auto asked = DisplayCatchUp::ask(child, [&] { ++second; });
    ASSERT_TRUE(givenUp && asked);
    givenUp.reset();
    EXPECT_EQ(second, 0);
    ASSERT_TRUE(runUntil([&] { return second > 0; }));
    int third = 0;
    auto again = DisplayCatchUp::ask(child, [&] { ++third; });  // the same property changes: told to all watching
    ASSERT_TRUE(runUntil([&] { return third > 0; }));
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 0);
    again.reset();
    asked.reset();
    gtk_widget_destroy(window);
}

// The picture copied for later is the one shown when it was copied, made into an image on another
// thread while the window goes on drawing.
TEST_F(DesktopWindowTest, APictureCopiedForLaterIsMadeElsewhereAsItWasShown) {
    const auto& tile = hall->tiles.front();
    const Point centre = tile->convertPointToView({10, 10}, nullptr);
    const auto later = host->pictureForLater();
    const uint64_t before = host->redraws();
    platform::RunLoop::main().perform([&] { tile->setBackgroundColor(Color(0, 0, 1, 1)); });
    ASSERT_TRUE(runUntil([&] { return host->redraws() > before && host->isIdle(); }));
    std::shared_ptr<Image> picture;
    std::thread([&] { picture = later(); }).join();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelAt(static_cast<int>(centre.x * 2), static_cast<int>(centre.y * 2)), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(centre), (Rgba{0, 0, 255, 255}));
}

// A block animation plays in the window: its frames show the view at places in between its
// ends, at the display's rate on the program's clock, and once it has ended the window rests.
TEST_F(DesktopWindowTest, AnAnimationIsDrawnWhileItRunsThenTheWindowRests) {
    auto mover = View::make(Rect(0, 300, 20, 20));
    mover->setBackgroundColor(Color(0, 0, 1, 1));
    const uint64_t before = host->redraws();
    platform::RunLoop::main().perform([&] { window->addSubview(mover); });
    ASSERT_TRUE(runUntil([&] { return host->redraws() > before && host->isIdle(); }));
    // The left edge of the blue square on its row in the window's picture (-1: none).
    const auto blueLeft = [&] {
        const auto file = std::filesystem::temp_directory_path() / fmt::format("desktop-{}.png", ::getpid());
        EXPECT_TRUE(host->writePng(file));
        auto image = Image::imageWithContentsOfFile(file);
        std::filesystem::remove(file);
        for (int x = 0; image && x < 640; ++x)
            if (image->pixelAt(x, 620) == (Rgba{0, 0, 255, 255})) return x / 2;
        return -1;
    };
    ASSERT_EQ(blueLeft(), 0);
    // Started outside the run loop's work, as from a window's own event, after a delay in which
    // nothing moves: the frames start once it moves.
    bool done = false;
    View::animateWithDurationDelayOptionsAnimationsCompletion(
        2.0, 0.3, 3u << Animator::kCurveShift, [&] { mover->setFrame(Rect(300, 300, 20, 20)); },
        [&](bool) { done = true; });
    EXPECT_EQ(mover->frame().origin.x, 300);  // the model holds the end at once
    std::set<int> between;
    uint64_t seen = host->redraws();
    while (!done) {
        ASSERT_TRUE(runUntil([&] { return host->redraws() > seen || done; }));
        seen = host->redraws();
        const int x = blueLeft();
        if (x > 0 && x < 300) between.insert(x);
    }
    EXPECT_GE(between.size(), 3u) << "frames drawn while it moved: " << between.size();
    ASSERT_TRUE(runUntil([&] { return host->isIdle(); }));
    EXPECT_EQ(blueLeft(), 300);
    const uint64_t rested = host->redraws();
    platform::RunLoop::main().runFor(std::chrono::milliseconds(300));
    EXPECT_EQ(host->redraws(), rested);
}

// A picture turning in an animation may be drawn roughly while it moves (a frame of a turn costs less so), but once
// the motion ends the window shows it as the renderer draws it at rest: filtered, nothing left of a rough frame.
TEST_F(DesktopWindowTest, APictureTurnedByAnAnimationRestsAsTheRendererDrawsIt) {
    Image::Pixels pixels;
    pixels.width = pixels.height = 48;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            pixels.data.push_back(Rgba{static_cast<uint8_t>(x * 5), static_cast<uint8_t>(y * 5),
                                       static_cast<uint8_t>((x + y) % 2 == 0 ? 255 : 0), 255});
    auto picture = ImageView::make(Rect(100, 300, 120, 90));
    picture->setImage(Image::imageWithPixels(std::move(pixels)));
    const uint64_t before = host->redraws();
    platform::RunLoop::main().perform([&] { window->addSubview(picture); });
    ASSERT_TRUE(runUntil([&] { return host->redraws() > before && host->isIdle(); }));
    bool done = false;
    View::animateWithDurationDelayOptionsAnimationsCompletion(
        0.4, 0, 0, [&] { picture->setTransform(AffineTransform::makeRotation(0.6).scale(1.3, 1.3)); },
        [&](bool) { done = true; });
    const uint64_t started = host->redraws();
    ASSERT_TRUE(runUntil([&] { return done && host->isIdle(); }));
    EXPECT_GT(host->redraws(), started + 2);  // drawn while it turned

    const auto file = std::filesystem::temp_directory_path() / fmt::format("desktop-{}.png", ::getpid());
    ASSERT_TRUE(host->writePng(file));
    auto shown = Image::imageWithContentsOfFile(file);
    std::filesystem::remove(file);
    auto rendered = ViewRenderer::renderScreen();
    ASSERT_TRUE(shown && rendered);
    // Around the turned picture (its box on the screen, in pixels).
    const Rect box = picture->convertRectToView(picture->bounds(), nullptr).insetBy(-4, -4);
    int differing = 0;
    for (int y = static_cast<int>(box.minY() * 2); y < static_cast<int>(box.maxY() * 2); ++y)
        for (int x = static_cast<int>(box.minX() * 2); x < static_cast<int>(box.maxX() * 2); ++x) {
            const Rgba a = shown->pixelAt(x, y), b = rendered->pixelAt(x, y);
            if (std::abs(a.r - b.r) > 2 || std::abs(a.g - b.g) > 2 || std::abs(a.b - b.b) > 2) ++differing;
        }
    EXPECT_EQ(differing, 0);
}

TEST_F(DesktopWindowTest, ClickEntersTheRoomTypingReachesTheChatBarEscapeLeaves) {
    ASSERT_TRUE(click(hall->tiles[1]));
    ASSERT_TRUE(runUntil([&] { return top() == hall->room; }));
    auto room = hall->room;
    ASSERT_TRUE(click(room->chatBar));
    ASSERT_TRUE(runUntil([&] { return room->chatBar->isFirstResponder(); }));
    EXPECT_EQ(Keyboard::frame().height(), 0);  // no keyboard reserve in a window

    // The Chinese characters get keys of their own first (BoundCharacters); then the
    // typing arrives whole even when the window reads it only after xdotool has ended.
    const std::vector<char32_t> chinese{U'你', U'好'};
    BoundCharacters bound(chinese);
    ASSERT_TRUE(runUntil([&] { return BoundCharacters::known(chinese); }));
    ASSERT_TRUE(runToolWhileBusy({"xdotool", "type", "--delay", "20", "hello 你好"}));
    ASSERT_TRUE(runUntil([&] { return room->chatBar->text() == "hello 你好"; })) << room->chatBar->text();
    ASSERT_TRUE(keys({"BackSpace", "Return"}));
    ASSERT_TRUE(runUntil([&] { return room->sent.size() == 1; }));
    EXPECT_EQ(room->sent.front(), "hello 你");

    ASSERT_TRUE(keys({"Escape"}));
    ASSERT_TRUE(runUntil([&] { return top() == hall; }));
}

TEST_F(DesktopWindowTest, InputMethodPreeditIsShownThenCommitted) {
    ASSERT_TRUE(click(hall->tiles[0]));
    ASSERT_TRUE(runUntil([&] { return top() == hall->room; }));
    auto room = hall->room;
    ASSERT_TRUE(click(room->chatBar));
    // GTK's own input method composes a character from its code: the code is the preedit
    // until the space commits it.
    ASSERT_TRUE(keys({"ctrl+shift+u", "4", "f", "6", "0"}));
    ASSERT_TRUE(runUntil([&] { return host->preedit().find("4f60") != std::string::npos; })) << host->preedit();
    EXPECT_TRUE(room->chatBar->text().empty());
    ASSERT_TRUE(keys({"space"}));
    ASSERT_TRUE(runUntil([&] { return room->chatBar->text() == "你" && host->preedit().empty(); }));
}

// A password goes in as it is typed: the input method neither composes it nor shows it in a preedit.
TEST_F(DesktopWindowTest, APasswordFieldTakesTheKeysPastTheInputMethod) {
    ASSERT_TRUE(click(hall->tiles[0]));
    ASSERT_TRUE(runUntil([&] { return top() == hall->room; }));
    auto room = hall->room;
    room->chatBar->setSecureTextEntry(true);
    ASSERT_TRUE(click(room->chatBar));
    ASSERT_TRUE(runUntil([&] { return room->chatBar->isFirstResponder(); }));
    ASSERT_TRUE(keys({"ctrl+shift+u", "4", "f", "6", "0", "space", "BackSpace", "A"}));
    ASSERT_TRUE(runUntil([&] { return room->chatBar->text() == "4f60A"; })) << room->chatBar->text();
    EXPECT_TRUE(host->preedit().empty());
    EXPECT_TRUE(room->chatBar->markedText().empty());
    ASSERT_TRUE(keys({"Return"}));
    ASSERT_TRUE(runUntil([&] { return room->sent.size() == 1; }));
    EXPECT_EQ(room->sent.front(), "4f60A");
}

// The input method knows where the caret is as soon as a field takes the keyboard (its candidate window
// opens beside the field from the first key on) and as the caret moves; while it composes, the field's
// placeholder gives way to the preedit.
TEST_F(DesktopWindowTest, TheInputMethodHasTheCaretFromTheFocusOnAndThePreeditHidesThePlaceholder) {
    ASSERT_TRUE(click(hall->tiles[0]));
    ASSERT_TRUE(runUntil([&] { return top() == hall->room; }));
    auto room = hall->room;
    room->chatBar->setPlaceholder("说点什么吧，按回车发送给大家看");
    EXPECT_TRUE(host->caretForInputMethod().isEmpty());
    // The caret's place in the window's pixels, as the input method is told it.
    const auto caretInWindow = [&] {
        const Rect caret = DesktopTextInput::caretRect(*room->chatBar);
        const Point origin = host->windowPointOf(caret.origin);
        return Rect(static_cast<int>(origin.x), static_cast<int>(origin.y), 1,
                    static_cast<int>(caret.height() * 2 * host->displayScale()));
    };
    ASSERT_TRUE(click(room->chatBar));
    ASSERT_TRUE(runUntil([&] { return room->chatBar->isFirstResponder(); }));
    EXPECT_EQ(host->caretForInputMethod(), caretInWindow());
    EXPECT_FALSE(host->caretForInputMethod().isEmpty());

    // The field's right part, past where the preedit is drawn: the placeholder's ink, then the field's own
    // colour alone while the input method composes.
    const auto placeholderShown = [&] {
        const auto file = std::filesystem::temp_directory_path() / fmt::format("desktop-ime-{}.png", ::getpid());
        EXPECT_TRUE(host->writePng(file));
        auto image = Image::imageWithContentsOfFile(file);
        std::filesystem::remove(file);
        const Rect box = room->chatBar->convertRectToView(room->chatBar->bounds(), nullptr);
        const Rgba field =
            image ? image->pixelAt(static_cast<int>(box.maxX() * 2) - 4, static_cast<int>(box.y() * 2) + 4) : Rgba{};
        for (int y = static_cast<int>(box.y() * 2); image && y < static_cast<int>(box.maxY() * 2); ++y)
            for (int x = static_cast<int>((box.x() + 120) * 2); x < static_cast<int>(box.maxX() * 2) - 4; ++x)
                if (image->pixelAt(x, y) != field) return true;
        return false;
    };
    ASSERT_TRUE(runUntil([&] { return host->isIdle(); }));
    EXPECT_TRUE(placeholderShown());
    ASSERT_TRUE(keys({"ctrl+shift+u", "4", "f", "6", "0"}));
    ASSERT_TRUE(runUntil([&] { return room->chatBar->markedText().find("4f60") != std::string::npos; }))
        << room->chatBar->markedText();
    EXPECT_FALSE(room->chatBar->isPlaceholderShown());
    ASSERT_TRUE(runUntil([&] { return host->isIdle(); }));
    EXPECT_FALSE(placeholderShown());

    // Committed: the caret moved past the character, and the input method was told.
    const Rect empty = host->caretForInputMethod();
    ASSERT_TRUE(keys({"space"}));
    ASSERT_TRUE(runUntil([&] { return room->chatBar->text() == "你" && room->chatBar->markedText().empty(); }));
    EXPECT_EQ(host->caretForInputMethod(), caretInWindow());
    EXPECT_GT(host->caretForInputMethod().x(), empty.x());

    // Composing again, then the field gives the keyboard up: what was composed is dropped.
    ASSERT_TRUE(keys({"ctrl+shift+u", "5", "9", "7", "d"}));
    ASSERT_TRUE(runUntil([&] { return !host->preedit().empty(); }));
    ASSERT_TRUE(room->chatBar->resignFirstResponder());
    EXPECT_TRUE(host->preedit().empty());
    EXPECT_TRUE(room->chatBar->markedText().empty());
    EXPECT_EQ(room->chatBar->text(), "你");
}

TEST_F(DesktopWindowTest, WheelAndDragScroll) {
    const auto& tile = hall->tiles.front();
    const Point p = host->windowPointOf(tile->convertPointToView(tile->bounds().center(), nullptr));
    ASSERT_TRUE(runTool({"xdotool", "mousemove", "--window", xid(), std::to_string(std::lround(p.x)),
                         std::to_string(std::lround(p.y)), "click", "5", "click", "5"}));
    ASSERT_TRUE(runUntil([&] { return hall->scroll->contentOffset().y >= 80; }));
    const double wheeled = hall->scroll->contentOffset().y;
    ASSERT_TRUE(runTool({"xdotool", "mousedown", "1", "mousemove_relative", "--sync", "0", "-60", "mousemove_relative",
                         "--sync", "0", "-60", "mousemove_relative", "--sync", "0", "-60", "mouseup", "1"}));
    ASSERT_TRUE(runUntil([&] { return hall->scroll->contentOffset().y > wheeled + 40; }));
    EXPECT_EQ(top(), hall);  // a drag is no tap
}

// The toast's window lies over the whole screen: a click lands on the hall's tile below it while
// the toast shows and after it has gone; an alert takes the clicks around it until Escape
// cancels it.
TEST_F(DesktopWindowTest, ClicksLandThroughTheAlertWindowOnceNothingInItTakesThem) {
    auto alerts = Application::sharedApplication().alertWindow();
    const auto enterAndLeave = [&](int tile) {
        if (!click(hall->tiles[tile])) return false;
        if (!runUntil([&] { return top() == hall->room; })) return false;
        return keys({"Escape"}) && runUntil([&] { return top() == hall; });
    };

    Toast::showText("初始化数据失败...", 0.3);
    ASSERT_TRUE(runUntil([&] { return alerts->subviews().empty(); }));
    EXPECT_TRUE(enterAndLeave(1));

    auto toast = Toast::showText("暂无可用帐号", 600);
    ASSERT_TRUE(runUntil([&] { return host->isIdle(); }));
    EXPECT_TRUE(enterAndLeave(2));
    toast->dismiss();

    auto alert = AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles("提示", "网络不给力",
                                                                                           nullptr, "确定");
    alert->show();
    // The X server delivers the click before the key: once Escape has cancelled the alert,
    // the click has been handled, and it went to the alert's window.
    ASSERT_TRUE(click(hall->tiles[0]));
    ASSERT_TRUE(keys({"Escape"}));
    ASSERT_TRUE(runUntil([&] { return !alert->isVisible(); }));
    EXPECT_EQ(top(), hall);
    EXPECT_FALSE(alerts->isVisible());
    EXPECT_TRUE(enterAndLeave(3));
}

// An alert that comes between a person's press and release (a push) leaves the click to the view the press began on,
// which it was meant for: the tile's room opens, and the alert stays up over it.
TEST_F(DesktopWindowTest, AnAlertThatComesMidClickLeavesTheClickToTheScreen) {
    const auto& tile = hall->tiles.front();
    const Point p = host->windowPointOf(tile->convertPointToView(tile->bounds().center(), nullptr));
    ASSERT_TRUE(runTool({"xdotool", "mousemove", "--window", xid(), std::to_string(std::lround(p.x)),
                         std::to_string(std::lround(p.y)), "mousedown", "1"}));
    ASSERT_TRUE(runUntil([&] { return tile->isHighlighted(); }));
    auto alert = AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        "Vemora", "演示房间的辩论开始了，快来投票", nullptr, "关闭", {"启动"});
    alert->show();
    ASSERT_TRUE(runUntil([&] { return host->isIdle(); }));
    ASSERT_TRUE(runTool({"xdotool", "mouseup", "1"}));
    ASSERT_TRUE(runUntil([&] { return top() == hall->room; }));
    EXPECT_TRUE(alert->isVisible());
    alert->dismissWithClickedButtonIndexAnimated(0, false);
}

// An alert dims the whole screen under it, also where another alert is up already: its dimming
// is redrawn everywhere when it comes and when it goes, not only where its box is.
TEST_F(DesktopWindowTest, AnAlertDimsTheWholeScreenWhenAnotherIsUp) {
    const Point corner = hall->tiles.front()->convertPointToView({10, 10}, nullptr);
    const Rgba bare = pixelAt(corner);
    const auto showAndDraw = [&](const std::shared_ptr<AlertView>& alert, bool shown) {
        const uint64_t before = host->redraws();
        platform::RunLoop::main().perform([alert, shown] {
            if (shown)
                alert->show();
            else
                alert->dismissWithClickedButtonIndexAnimated(0, false);
        });
        return runUntil([&] { return host->redraws() > before && host->isIdle(); });
    };
    auto first =
        AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles("提示", "第一条", nullptr, "确定");
    auto second =
        AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles("提示", "第二条", nullptr, "确定");
    ASSERT_TRUE(showAndDraw(first, true));
    const Rgba once = pixelAt(corner);
    EXPECT_LT(once.r, bare.r);
    ASSERT_TRUE(showAndDraw(second, true));
    EXPECT_LT(pixelAt(corner).r, once.r) << "the second alert dims the corner too";
    ASSERT_TRUE(showAndDraw(second, false));
    EXPECT_EQ(pixelAt(corner), once);
    ASSERT_TRUE(showAndDraw(first, false));
    EXPECT_EQ(pixelAt(corner), bare);
}

// Damage past the most rectangles a frame clips to: what lies inside another goes, then the
// neighbours whose box adds least are merged; every damaged point stays covered, and two far
// apart parts of the screen never become one box over everything between them.
TEST(ScreenDamageTest, FewestRectanglesMergeNeighboursFirst) {
    struct Case {
        const char* name;
        std::vector<Rect> damage;
        size_t most;
        double areaAtMost;  // of the rectangles returned together
    };
    std::vector<Rect> rows;  // a carousel's items at the top, a chat line's pieces at the bottom
    for (int i = 0; i < 30; ++i) rows.emplace_back(10 + 9 * i, 180, 8, 40);
    for (int i = 0; i < 30; ++i) rows.emplace_back(10 + 9 * i, 500, 8, 20);
    const std::vector<Case> cases{
        {"inside another", {Rect(0, 0, 100, 100), Rect(10, 10, 20, 20), Rect(0, 0, 100, 100)}, 16, 100 * 100},
        {"two near, one far", {Rect(0, 0, 10, 10), Rect(12, 0, 10, 10), Rect(0, 500, 10, 10)}, 2, 22 * 10 + 100},
        {"two rows of pieces", rows, 16, 280 * 40 + 280 * 20},
        {"to one", {Rect(0, 0, 10, 10), Rect(100, 100, 10, 10)}, 1, 110 * 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Rect> merged = ScreenDamage::fewest(c.damage, c.most);
        EXPECT_LE(merged.size(), c.most);
        double area = 0;
        for (const Rect& r : merged) area += r.width() * r.height();
        EXPECT_LE(area, c.areaAtMost);
        for (const Rect& d : c.damage)
            EXPECT_TRUE(
                std::any_of(merged.begin(), merged.end(), [&](const Rect& r) { return r.intersection(d) == d; }))
                << toString(d) << " is left uncovered";
    }
}

// A view that draws a new picture of the same size as its last one damages the screen, though the
// new picture may be made where the last one was freed.
TEST(ScreenDamageTest, ANewPictureOfAViewIsDamageWhereverItIsMade) {
    struct Drawn : View {
        using View::View;
        std::shared_ptr<Image> drawnContent() const override { return picture; }
        std::shared_ptr<Image> picture;
    };
    const auto picture = [](uint8_t red) {
        Image::Pixels pixels;
        pixels.width = pixels.height = 8;
        pixels.data.assign(64, Rgba{red, 0, 0, 255});
        return Image::imageWithPixels(std::move(pixels));
    };
    Application::sharedApplication().reset();
    auto window = Window::make(Screen::mainScreen().bounds());
    auto view = std::make_shared<Drawn>(Rect(10, 10, 40, 40));
    window->addSubview(view);
    window->makeKeyAndVisible();
    ScreenDamage damage;
    damage.collect();  // the first look: everything
    for (uint8_t red = 1; red <= 20; ++red) {
        view->picture.reset();
        view->picture = picture(red);
        EXPECT_FALSE(damage.collect().empty()) << "picture " << int(red);
    }
    EXPECT_TRUE(damage.collect().empty());
    window.reset();
    Application::sharedApplication().reset();
}

// Each thing a view draws by changes the screen where it is, once: its own look, its class's (a label's text), its
// place; setting a value it already has changes nothing.
TEST(ScreenDamageTest, EveryChangeToWhatAViewDrawsIsDamageOnce) {
    struct Case {
        const char* name;
        std::function<void(Label&)> change;
    };
    const auto tile = Image::imageWithColor(Color::blueColor(), {2, 2});
    const std::vector<Case> cases{
        {"background", [](Label& v) { v.setBackgroundColor(Color::redColor()); }},
        {"pattern", [tile](Label& v) { v.setBackgroundColor(Color::colorWithPatternImage(tile)); }},
        {"alpha", [](Label& v) { v.setAlpha(0.5); }},
        {"corner", [](Label& v) { v.setCornerRadius(4); }},
        {"border width", [](Label& v) { v.setBorderWidth(2); }},
        {"border colour", [](Label& v) { v.setBorderColor(Color::greenColor()); }},
        {"shadow", [](Label& v) { v.setShadowOpacity(0.5); }},
        {"shadow colour", [](Label& v) { v.setShadowColor(Color::blueColor()); }},
        {"shadow offset",
         [](Label& v) {
             v.setShadowOffset({2, 2});
         }},
        {"shadow radius", [](Label& v) { v.setShadowRadius(6); }},
        {"clips", [](Label& v) { v.setClipsToBounds(true); }},
        {"bounds' origin", [](Label& v) { v.setBounds(Rect(3, 0, 40, 20)); }},
        {"frame", [](Label& v) { v.setFrame(Rect(12, 10, 40, 20)); }},
        {"text", [](Label& v) { v.setText("二"); }},
        {"text colour", [](Label& v) { v.setTextColor(Color::redColor()); }},
    };
    Application::sharedApplication().reset();
    auto window = Window::make(Screen::mainScreen().bounds());
    window->makeKeyAndVisible();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = std::make_shared<Label>(Rect(10, 10, 40, 20));
        view->setText("一");
        window->addSubview(view);
        ScreenDamage damage;
        damage.collect();  // the first look: everything
        ASSERT_TRUE(damage.collect().empty());
        c.change(*view);
        EXPECT_FALSE(damage.collect().empty());
        EXPECT_TRUE(damage.collect().empty());
        c.change(*view);
        EXPECT_TRUE(damage.collect().empty()) << "the same value again";
        view->removeFromSuperview();
    }
    window.reset();
    Application::sharedApplication().reset();
}

// The window picture's room: zeroed, as large as asked, at a huge page's edge; the worker that makes it present leaves
// what was drawn into it meanwhile as it is.
TEST(PresentPixelsTest, ZeroedRoomKeepsWhatIsDrawnWhileItIsMadePresent) {
    std::mutex mutex;
    std::condition_variable done;
    bool present = false;
    PresentPixels pixels(640 * 1136 * 4);
    pixels.whenPresent([&] {
        std::lock_guard lock(mutex);
        present = true;
        done.notify_all();
    });
    ASSERT_NE(pixels.data(), nullptr);
    unsigned char* end = pixels.data() + pixels.size();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pixels.data()) % (size_t{2} << 20), 0u);
    EXPECT_TRUE(std::all_of(pixels.data(), end, [](unsigned char b) { return b == 0; }));
    std::memset(pixels.data(), 0x5a, pixels.size());
    std::unique_lock lock(mutex);
    ASSERT_TRUE(testsupport::waitFor(done, lock, [&] { return present; }));
    EXPECT_TRUE(std::all_of(pixels.data(), end, [](unsigned char b) { return b == 0x5a; }));
}

// Whether the system makes pages present without writing them.
static bool populatesPages() {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    void* place = ::mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (place == MAP_FAILED) return false;
    const bool populates = platform::makePagesPresent(place, page);
    ::munmap(place, page);
    return populates;
}

// The room for the window's pictures: once it is ready, a picture the size of the window goes onto a surface of the
// window (as GDK's paint buffer is) without the main thread faulting in fresh pages for it (some 700 without), and so
// do a second and a third one sent before the server was heard from (the first ones' room still taken: frames in a
// row, an expose) and parts of the window drawn again meanwhile.
TEST(UploadRoomTest, WindowSizedPicturesGoToTheDisplayInPagesAlreadyThere) {
    ASSERT_TRUE(DesktopWindow::displayAvailable());
    constexpr int kWidth = 640;
    constexpr int kHeight = 1136;
    const auto minorFaults = [] {
        rusage use{};
        getrusage(RUSAGE_THREAD, &use);
        return use.ru_minflt;
    };
    GtkWidget* toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_realize(toplevel);
    GdkWindow* window = gtk_widget_get_window(toplevel);
    bool ready = false;
    {
        UploadRoom room(window, kWidth, kHeight, [&] { ready = true; });
        ASSERT_TRUE(runUntil([&] { return ready; }));
        EXPECT_TRUE(room.isReady());
        cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
        cairo_t* cr = cairo_create(picture);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        // Beyond the first two, only where the system makes pages present without writing them (Linux 5.14 on).
        std::vector<std::pair<int, int>> sizes{{kWidth, kHeight}, {kWidth, kHeight}};
        if (populatesPages()) sizes.insert(sizes.end(), {{kWidth, kHeight}, {kWidth, 300}, {200, 120}, {kWidth, 700}});
        std::vector<cairo_surface_t*> targets;
        for (const auto& [width, height] : sizes) {
            targets.push_back(gdk_window_create_similar_surface(window, CAIRO_CONTENT_COLOR, width, height));
            const long before = minorFaults();
            cr = cairo_create(targets.back());
            cairo_set_source_surface(cr, picture, 0, 0);
            cairo_paint(cr);
            cairo_destroy(cr);
            cairo_surface_flush(targets.back());
            EXPECT_LT(minorFaults() - before, 100) << "picture " << targets.size() << ", " << width << " × " << height;
        }
        for (cairo_surface_t* target : targets) cairo_surface_destroy(target);
        cairo_surface_destroy(picture);
    }
    gtk_widget_destroy(toplevel);
}

// A server falling behind holds the window's frames back: with as many pictures as the room holds not yet taken in,
// the room is busy, and the server's word that it took them in frees it.
TEST(UploadRoomTest, BusyWhileThePicturesItHoldsAreOnTheirWayIn) {
    ASSERT_TRUE(DesktopWindow::displayAvailable());
    GtkWidget* toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_realize(toplevel);
    bool ready = false;
    {
        UploadRoom room(gtk_widget_get_window(toplevel), 64, 64, [&] { ready = true; });
        ASSERT_TRUE(runUntil([&] { return ready; }));
        EXPECT_FALSE(room.busy());
        room.sent();
        EXPECT_FALSE(room.busy());  // one on its way: the room holds two
        room.sent();
        EXPECT_TRUE(room.busy());
        // GLib's loop sends the word and hears it back (no window's loop runs it here), within the tests' bound.
        bool late = false;
        const guint bound = g_timeout_add(
            static_cast<guint>(std::chrono::duration_cast<std::chrono::milliseconds>(testsupport::kWaitBound).count()),
            [](gpointer flag) {
                *static_cast<bool*>(flag) = true;
                return G_SOURCE_REMOVE;
            },
            &late);
        while (room.picturesOnTheirWay() > 0 && !late) g_main_context_iteration(nullptr, TRUE);
        if (!late) g_source_remove(bound);
        ASSERT_EQ(room.picturesOnTheirWay(), 0u);
        EXPECT_FALSE(room.busy());
        room.sent();
        EXPECT_FALSE(room.busy());
    }
    gtk_widget_destroy(toplevel);
}

// What the input method commits goes into the focused field one character at a time; the count
// returned is of the characters the field took, not of those its delegate refused.
TEST(DesktopTextInputTest, InsertCountsOnlyTheCharactersTheFieldTook) {
    struct NoDigits : TextFieldDelegate {
        bool textFieldShouldChangeCharactersInRangeReplacementString(TextField&, Range,
                                                                     const std::string& text) override {
            return text.find_first_of("0123456789") == std::string::npos;
        }
    };
    Application::sharedApplication().reset();
    auto window = Window::make(Screen::mainScreen().bounds());
    auto field = TextField::make(Rect(10, 10, 300, 36));
    auto delegate = std::make_shared<NoDigits>();
    field->setDelegate(delegate);
    window->addSubview(field);
    window->makeKeyAndVisible();
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(DesktopTextInput::insert("a1你2b"), 3u);
    EXPECT_EQ(field->text(), "a你b");
    EXPECT_EQ(DesktopTextInput::insert("42"), 0u);
    EXPECT_EQ(field->text(), "a你b");
    field->resignFirstResponder();
    window.reset();
    Application::sharedApplication().reset();
}

// Escape goes back the way the screens give (no window needed): a pushed screen pops; at a tab's
// root the menu button is no way back; a presented root's close button is pressed, past the
// space that keeps it off the edge; a screen's own cancel button is pressed unless hidden, moved
// off the screen (a panel lowered below its bottom edge) or under a layer covering the window; a
// centre the side menu put in place leaves for the menu, and the strip beside the shown menu
// then leads home; over the home it closes the menu.
TEST(DesktopBackAction, GoesBackTheWayTheScreensGive) {
    struct Counter {
        int presses = 0;
        std::shared_ptr<Button> button(bool wayBack = false) {
            auto b = Button::make(Rect(10, 100, 60, 30));
            b->addAction([this](const std::shared_ptr<Control>&) { ++presses; }, ControlEvent::TouchUpInside);
            if (wayBack) b->beWayBack();
            return b;
        }
    };
    const auto show = [](const std::shared_ptr<ViewController>& root) {
        auto window = Window::make(Screen::mainScreen().bounds());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        return window;
    };
    const auto fresh = [] {
        Application::sharedApplication().reset();
        Keyboard::reset();
    };
    const auto screen = [] {
        auto s = std::make_shared<ViewController>();
        s->view()->setBackgroundColor(Color::whiteColor());
        return s;
    };

    {
        SCOPED_TRACE("a pushed screen pops");
        fresh();
        auto a = screen(), b = screen();
        auto nav = NavigationController::initWithRootViewController(a);
        auto window = show(nav);
        nav->pushViewControllerAnimated(b, false);
        EXPECT_TRUE(DesktopBackAction::perform());
        EXPECT_EQ(nav->topViewController(), a);
    }
    {
        SCOPED_TRACE("at a tab's root the menu button is no way back");
        fresh();
        Counter menu;
        auto a = screen();
        a->navigationItem().setLeftBarButtonItem(BarButtonItem::initWithCustomView(menu.button()));
        auto window = show(NavigationController::initWithRootViewController(a));
        EXPECT_FALSE(DesktopBackAction::perform());
        EXPECT_EQ(menu.presses, 0);
    }
    {
        SCOPED_TRACE("a presented root's close button, past the space before it");
        fresh();
        Counter close;
        auto below = screen(), c = screen();
        auto space = BarButtonItem::initWithBarButtonSystemItemTargetAction(BarButtonItem::SystemItem::FixedSpace,
                                                                            nullptr, nullptr);
        c->navigationItem().setLeftBarButtonItems({space, BarButtonItem::initWithCustomView(close.button())});
        auto window = show(below);
        below->presentViewControllerAnimatedCompletion(NavigationController::initWithRootViewController(c), false);
        window->layoutIfNeeded();
        EXPECT_TRUE(DesktopBackAction::perform());
        EXPECT_EQ(close.presses, 1);
    }
    {
        SCOPED_TRACE(
            "a screen's own cancel button, not a hidden one, not one off the screen, not one under a "
            "covering layer");
        fresh();
        Counter cancel, hidden, lowered;
        auto a = screen();
        a->view()->addSubview(cancel.button(true));
        auto gone = hidden.button(true);
        gone->setHidden(true);
        a->view()->addSubview(gone);
        // A panel put below the screen's bottom edge, its close button with it.
        auto panel = View::make(Rect(0, Screen::mainScreen().bounds().height(), 320, 200));
        panel->addSubview(lowered.button(true));
        a->view()->addSubview(panel);
        auto window = show(a);
        EXPECT_TRUE(DesktopBackAction::perform());
        EXPECT_EQ(cancel.presses, 1);
        EXPECT_EQ(hidden.presses, 0);
        EXPECT_EQ(lowered.presses, 0);
        window->addSubview(View::make(window->bounds()));
        EXPECT_FALSE(DesktopBackAction::perform());
        EXPECT_EQ(cancel.presses, 1);
    }
    {
        SCOPED_TRACE("a centre the side menu put in place leaves for the menu, whose strip leads home");
        fresh();
        auto home = NavigationController::initWithRootViewController(screen());
        auto menu = SideMenuController::initWithRootViewController(home);
        menu->setLeftViewController(screen());
        auto window = show(menu);
        EXPECT_FALSE(DesktopBackAction::perform());  // home: nothing to go back to
        menu->setRootControllerAnimated(NavigationController::initWithRootViewController(screen()), false);
        EXPECT_TRUE(DesktopBackAction::perform());
        EXPECT_TRUE(menu->isLeftShown());
        window->layoutIfNeeded();
        EXPECT_TRUE(DesktopBackAction::perform());
        EXPECT_FALSE(menu->isLeftShown());
        EXPECT_TRUE(menu->isHomeShown());
        // Over the home, the strip only closes the menu.
        menu->showLeftController(false);
        window->layoutIfNeeded();
        EXPECT_TRUE(DesktopBackAction::perform());
        EXPECT_FALSE(menu->isLeftShown());
        EXPECT_TRUE(menu->isHomeShown());
        EXPECT_FALSE(DesktopBackAction::perform());
    }
    fresh();
}

}  // namespace
