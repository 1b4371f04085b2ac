// The world-props overlay on Mesa: the key window at 320 × 568 points and scale 2, the manual
// clock driving the display-link driver on the run loop, the props written by the generator
// into a resource root of the test's own (and, once, the shipped ones).
#include "engine/GXDirector.h"
#include "engine/platform/GXAudioEngine.h"
#include "engine/platform/GXDirectorCaller.h"
#include "engine/platform/GXEGLSurface.h"
#include "engine/platform/GXEGLView.h"
#include "engine/platform/GXFileUtils.h"
#include "fixtures/studio/ArmatureFixtures.h"
#include "platform/foundation/BackgroundFiles.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/render/ViewRenderer.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "studio/armature/GXArmature.h"
#include "studio/armature/animation/GXArmatureAnimation.h"
#include "studio/armature/utils/GXArmatureDataManager.h"
#include "worldprops/BKAppDelegate.h"
#include "worldprops/BKWorldPropsManage.h"
#include "worldprops/GXSurfaceView.h"
#include "worldprops/PropFrameCheck.h"
#include "worldprops/WorldPropsScene.h"

#include <cairo.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using platform::ui::Application;
using platform::ui::View;

// A view under the overlay that records the touches it gets.
class TouchRecorder : public View {
public:
    using View::View;
    void touchesBegan(const platform::ui::Touches& touches) override { began += touches.size(); }
    size_t began = 0;
};

class WorldPropsTest : public ::testing::Test {
public:
    void SetUp() override {
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        m_root = fs::path(std::getenv("CORVINA_HOME")) / "worldprops" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        writeProps(false);
        useBundle(m_root);
        start();
    }
    void TearDown() override {
        stop();
        ::unsetenv("CORVINA_BUNDLE");
        gx::GXFileUtils::purgeFileUtils();
    }

    void writeProps(bool loop) {
        fs::remove_all(m_root);
        studiofixtures::writeWorldProps(m_root, loop);
    }
    static void useBundle(const fs::path& root) {
        ::setenv("CORVINA_BUNDLE", root.c_str(), 1);
        gx::GXFileUtils::purgeFileUtils();
    }

    // A fresh process as far as the overlay goes: a key window, the engine application, no
    // engine running.
    void start() {
        Application::sharedApplication().reset();
        platform::ui::Screen::mainScreen().reset();
        window = platform::ui::Window::make(platform::ui::Screen::mainScreen().bounds());
        under = std::make_shared<TouchRecorder>(window->bounds());
        window->addSubview(under);
        window->makeKeyAndVisible();
        app.emplace();
    }
    void stop() {
        // A play requested less than a second before the case ended must not start in the next.
        platform::RunLoop::main().cancelPerforms(nullptr, BKWorldPropsManage::kDelayedPlay);
        gx::GXDirectorCaller::destroy();
        if (gx::GXDirector* director = gx::GXDirector::sharedDirector()) director->purgeDirector();
        if (gx::GXEGLSurface* surface = gx::GXEGLSurface::current()) surface->removeFromSuperview();
        for (const char* config : {"Spacecraft.ArmJson", "导弹2.ArmJson"}) {
            gx::extension::GXArmatureDataManager::sharedInstance()->removeConfigFileData(config);
        }
        app.reset();
        under.reset();
        window.reset();
        Application::sharedApplication().reset();
    }
    void restart() {
        stop();
        start();
    }

    static void advance(double seconds) {
        platform::RunLoop::main().advance(
            std::chrono::duration_cast<platform::Nanos>(std::chrono::duration<double>(seconds)));
    }

    static std::shared_ptr<View> overlay() { return BKWorldPropsManage::overlayView(); }
    static std::shared_ptr<gx::GXSurfaceView> glView() {
        auto o = overlay();
        if (o == nullptr || o->subviews().empty()) return nullptr;
        return std::dynamic_pointer_cast<gx::GXSurfaceView>(o->subviews().front());
    }
    static WorldPropsScene* layer() {
        gx::GXScene* scene = gx::GXDirector::sharedDirector()->getRunningScene();
        return scene != nullptr ? dynamic_cast<WorldPropsScene*>(scene->getChildByTag(kWorldPropsLayerTag)) : nullptr;
    }
    static bool veilOnScreen() {
        auto o = overlay();
        return o != nullptr && !o->isHidden();
    }
    // Armatures among the layer's children.
    static int armatures() {
        int n = 0;
        if (WorldPropsScene* l = layer(); l != nullptr && l->getChildren() != nullptr) {
            for (gx::GXObject* child : *l->getChildren())
                n += dynamic_cast<gx::extension::GXArmature*>(child) != nullptr;
        }
        return n;
    }

    platform::ScopedManualClock clock;
    fs::path m_root;
    std::shared_ptr<platform::ui::Window> window;
    std::shared_ptr<TouchRecorder> under;
    std::optional<BKAppDelegate> app;
};

TEST_F(WorldPropsTest, FirstRequestShowsTheVeilAtOnceAndPlaysTheSpacecraftASecondLater) {
    BKWorldPropsManage::worldPropsAnimationShow(0);
    ASSERT_EQ(platform::ui::UiTesting::findByTag(kWorldPropsOverlayViewTag).size(), 1u);
    ASSERT_TRUE(veilOnScreen());
    auto gl = glView();
    ASSERT_NE(gl, nullptr);
    ASSERT_NE(gl->surface(), nullptr);
    EXPECT_EQ(gl->surface()->pixelWidth(), 640);
    EXPECT_EQ(gl->surface()->pixelHeight(), 1136);
    EXPECT_EQ(gl->settings().depthFormat, 0x81A5u);

    std::vector<gx::GXSurfaceView::Frame> frames;
    gl->setFrameCallback([&](const gx::GXSurfaceView::Frame& f) {
        if (frames.empty()) frames.push_back(f);
    });
    advance(0.05);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].width, 640);
    EXPECT_EQ(frames[0].height, 1136);
    EXPECT_NEAR(frames[0].alphaAt(320, 20), 77, 1);
    EXPECT_NEAR(frames[0].alphaAt(600, 1100), 77, 1);
    EXPECT_FALSE(BKAppDelegate::isWorldPropsAnimationPlaying());

    advance(1.0);
    ASSERT_TRUE(BKAppDelegate::isWorldPropsAnimationPlaying());
    gx::extension::GXArmature* armature = WorldPropsScene::currentArmature();
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->armatureName(), "Spacecraft");
    EXPECT_EQ(armature->getParent(), layer());
    EXPECT_EQ(armature->getZOrder(), 2);
    EXPECT_FLOAT_EQ(armature->getAnchorPoint().x, 0.0f);
    EXPECT_FLOAT_EQ(armature->getAnchorPoint().y, 0.0f);
    EXPECT_FLOAT_EQ(armature->getPositionX(), 0.0f);
    EXPECT_FLOAT_EQ(armature->getPositionY(), 0.0f);
    EXPECT_FLOAT_EQ(gx::GXDirector::sharedDirector()->getVisibleSize().width, 640.0f);
    EXPECT_GT(armature->getContentSize().width, 0.0f);
    EXPECT_FLOAT_EQ(armature->getScale(), armature->getContentSize().width / (2.0f * 640.0f));

    // Later requests reuse the overlay.
    advance(3.0);
    EXPECT_FALSE(BKAppDelegate::isWorldPropsAnimationPlaying());
    BKWorldPropsManage::worldPropsAnimationShow(0);
    advance(1.1);
    EXPECT_TRUE(BKAppDelegate::isWorldPropsAnimationPlaying());
    EXPECT_EQ(platform::ui::UiTesting::findByTag(kWorldPropsOverlayViewTag).size(), 1u);
}

TEST_F(WorldPropsTest, TheMissilePlaysAtItsComputedAnchorAndTwoPlaysLeaveOneArmature) {
    BKWorldPropsManage::worldPropsAnimationShow(1);
    advance(1.05);
    gx::extension::GXArmature* first = WorldPropsScene::currentArmature();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->armatureName(), "导弹2");
    EXPECT_FLOAT_EQ(first->getScale(), 0.8f);
    gx::extension::GXArmature* fresh = gx::extension::GXArmature::create("导弹2");
    ASSERT_NE(fresh, nullptr);
    EXPECT_FLOAT_EQ(first->getAnchorPoint().x, fresh->getAnchorPoint().x);
    EXPECT_FLOAT_EQ(first->getAnchorPoint().y, fresh->getAnchorPoint().y);
    EXPECT_EQ(armatures(), 1);

    advance(3.0);
    ASSERT_FALSE(BKAppDelegate::isWorldPropsAnimationPlaying());
    BKWorldPropsManage::worldPropsAnimationShow(1);
    advance(1.05);
    EXPECT_TRUE(BKAppDelegate::isWorldPropsAnimationPlaying());
    EXPECT_EQ(armatures(), 1);
    EXPECT_NE(WorldPropsScene::currentArmature(), nullptr);
}

TEST_F(WorldPropsTest, RequestsDuringAPlayAreDroppedAndLaterOnesPlay) {
    BKWorldPropsManage::worldPropsAnimationShow(0);
    advance(0.2);
    BKWorldPropsManage::worldPropsAnimationShow(1);
    advance(0.85);
    gx::extension::GXArmature* spacecraft = WorldPropsScene::currentArmature();
    ASSERT_NE(spacecraft, nullptr);
    EXPECT_EQ(spacecraft->armatureName(), "Spacecraft");
    advance(0.3);
    // The second request's block found the flag set.
    EXPECT_EQ(WorldPropsScene::currentArmature(), spacecraft);
    EXPECT_TRUE(BKAppDelegate::isWorldPropsAnimationPlaying());
    advance(3.0);
    EXPECT_FALSE(BKAppDelegate::isWorldPropsAnimationPlaying());
    EXPECT_FALSE(veilOnScreen());
    EXPECT_EQ(WorldPropsScene::currentArmature()->armatureName(), "Spacecraft");

    // Idle: the hidden overlay shows again a second later and the new prop plays.
    BKWorldPropsManage::worldPropsAnimationShow(1);
    advance(0.5);
    EXPECT_FALSE(veilOnScreen());
    advance(0.55);
    EXPECT_TRUE(veilOnScreen());
    EXPECT_TRUE(BKAppDelegate::isWorldPropsAnimationPlaying());
    EXPECT_EQ(WorldPropsScene::currentArmature()->armatureName(), "导弹2");
}

TEST_F(WorldPropsTest, CompletionHidesTheVeilPausesTheDirectorAndCancelsHeldTouches) {
    BKWorldPropsManage::worldPropsAnimationShow(0);
    advance(1.05);
    ASSERT_TRUE(BKAppDelegate::isWorldPropsAnimationPlaying());
    auto gl = glView();
    ASSERT_NE(gl, nullptr);

    // The overlay takes every touch while shown.
    const int touch = platform::ui::UiTesting::touchDown(gl, {100, 200});
    EXPECT_EQ(under->began, 0u);
    EXPECT_EQ(gl->heldTouches(), 1u);
    EXPECT_EQ(gx::GXEGLView::usedTouchSlots(), 1);

    unsigned long delivered = 0;
    gl->setFrameCallback([&](const gx::GXSurfaceView::Frame&) { ++delivered; });
    advance(3.0);
    EXPECT_FALSE(BKAppDelegate::isWorldPropsAnimationPlaying());
    EXPECT_EQ(layer()->isPlaying(), 0);
    EXPECT_FALSE(veilOnScreen());
    EXPECT_TRUE(gx::GXDirector::sharedDirector()->isPaused());
    EXPECT_EQ(gx::GXDirectorCaller::sharedDirectorCaller()->frameInterval(), 15);
    EXPECT_EQ(gx::GXEGLView::usedTouchSlots(), 0);
    EXPECT_EQ(gl->heldTouches(), 0u);
    platform::ui::UiTesting::touchUp(gl, touch, {100, 200});
    EXPECT_EQ(gx::GXEGLView::usedTouchSlots(), 0);
    EXPECT_GT(delivered, 0u);

    // Idle: no frame into the hidden overlay, the armature still.
    gx::extension::GXArmature* armature = WorldPropsScene::currentArmature();
    ASSERT_NE(armature, nullptr);
    const float percent = armature->armatureAnimation()->currentPercent();
    const unsigned long framesBefore = gx::GXDirectorCaller::sharedDirectorCaller()->frames();
    const unsigned long deliveredBefore = gl->framesDelivered();
    advance(2.0);
    EXPECT_EQ(gx::GXDirectorCaller::sharedDirectorCaller()->frames(), framesBefore);
    EXPECT_EQ(gl->framesDelivered(), deliveredBefore);
    EXPECT_FLOAT_EQ(armature->armatureAnimation()->currentPercent(), percent);
    // The screens under the hidden overlay get touches again.
    platform::ui::UiTesting::tap(under);
    EXPECT_EQ(under->began, 1u);
}

TEST_F(WorldPropsTest, TheHiddenOverlayDrawsNoFrameUntilTheNextPlay) {
    gx::GXDirectorCaller* caller = gx::GXDirectorCaller::sharedDirectorCaller();
    BKWorldPropsManage::worldPropsAnimationShow(0);
    advance(4.1);
    ASSERT_FALSE(BKAppDelegate::isWorldPropsAnimationPlaying());
    ASSERT_FALSE(veilOnScreen());
    struct Idle {
        const char* what;
        bool backgroundCycle;
    };
    for (const Idle& idle : {Idle{"idle", false}, Idle{"after a background/foreground cycle", true}}) {
        const unsigned long before = caller->frames();
        if (idle.backgroundCycle) {
            app->pauseEngine();
            advance(1.0);
            app->resumeEngine();
        }
        advance(5.0);
        EXPECT_EQ(caller->frames(), before) << idle.what;
        EXPECT_FALSE(caller->isRunning()) << idle.what;
    }
    // The next play draws again, and a background/foreground cycle during it keeps it going.
    const unsigned long before = caller->frames();
    BKWorldPropsManage::worldPropsAnimationShow(1);
    advance(1.1);
    ASSERT_TRUE(BKAppDelegate::isWorldPropsAnimationPlaying());
    EXPECT_GT(caller->frames(), before);
    app->pauseEngine();
    app->resumeEngine();
    EXPECT_TRUE(caller->isRunning());
    advance(3.0);
    EXPECT_FALSE(BKAppDelegate::isWorldPropsAnimationPlaying());
    EXPECT_FALSE(caller->isRunning());
}

TEST_F(WorldPropsTest, APreparedOverlayWaitsHiddenAndPlaysItsFirstPropASecondAfterTheRequest) {
    gx::GXDirectorCaller* caller = gx::GXDirectorCaller::sharedDirectorCaller();
    BKWorldPropsManage::prepareWorldProps();
    // The engine starts off the main thread, which takes it over once it is there.
    EXPECT_TRUE(BKWorldPropsManage::isStarting());
    EXPECT_EQ(overlay(), nullptr);
    ASSERT_TRUE(platform::RunLoop::main().runUntil([] { return overlay() != nullptr; }, std::chrono::seconds(60)));
    EXPECT_FALSE(BKWorldPropsManage::isStarting());
    ASSERT_NE(gx::GXEGLSurface::current(), nullptr);
    EXPECT_NE(gx::GXEGLSurface::current()->createdOn(), std::this_thread::get_id());
    ASSERT_NE(glView(), nullptr);
    EXPECT_EQ(glView()->surface(), gx::GXEGLSurface::current());
    EXPECT_FALSE(veilOnScreen());
    EXPECT_TRUE(gx::GXDirector::sharedDirector()->isPaused());
    EXPECT_FALSE(caller->isRunning());
    ASSERT_NE(layer(), nullptr);
    // A second preparation changes nothing.
    const auto prepared = overlay();
    BKWorldPropsManage::prepareWorldProps();
    EXPECT_EQ(overlay(), prepared);
    EXPECT_EQ(platform::ui::UiTesting::findByTag(kWorldPropsOverlayViewTag).size(), 1u);

    const unsigned long before = caller->frames();
    advance(5.0);
    EXPECT_EQ(caller->frames(), before);

    BKWorldPropsManage::worldPropsAnimationShow(1);
    advance(0.5);
    EXPECT_FALSE(veilOnScreen());
    advance(0.55);
    EXPECT_TRUE(veilOnScreen());
    ASSERT_TRUE(BKAppDelegate::isWorldPropsAnimationPlaying());
    EXPECT_EQ(WorldPropsScene::currentArmature()->armatureName(), "导弹2");
    EXPECT_GT(caller->frames(), before);
    advance(3.0);
    EXPECT_FALSE(BKAppDelegate::isWorldPropsAnimationPlaying());
    EXPECT_FALSE(veilOnScreen());
}

// A prop requested while the engine starts off the main thread plays a second after the engine
// is there; the director's hooks used meanwhile wait for it too.
TEST_F(WorldPropsTest, APropRequestedWhileTheEngineStartsPlaysOnceItIsThere) {
    BKWorldPropsManage::prepareWorldProps();
    ASSERT_TRUE(BKWorldPropsManage::isStarting());
    BKWorldPropsManage::worldPropsAnimationShow(1);
    bool used = false;
    BKWorldPropsManage::useEngine([&] { used = true; });
    EXPECT_FALSE(used);
    ASSERT_TRUE(platform::RunLoop::main().runUntil([] { return overlay() != nullptr; }, std::chrono::seconds(60)));
    EXPECT_TRUE(used);
    EXPECT_FALSE(BKAppDelegate::isWorldPropsAnimationPlaying());
    advance(1.05);
    ASSERT_TRUE(BKAppDelegate::isWorldPropsAnimationPlaying());
    EXPECT_TRUE(veilOnScreen());
    EXPECT_EQ(WorldPropsScene::currentArmature()->armatureName(), "导弹2");
    advance(3.0);
    EXPECT_FALSE(BKAppDelegate::isWorldPropsAnimationPlaying());
    // Once it is there, a use runs at once.
    used = false;
    BKWorldPropsManage::useEngine([&] { used = true; });
    EXPECT_TRUE(used);
}

TEST_F(WorldPropsTest, FramesGoToNumberedPngFilesWhileShown) {
    BKWorldPropsManage::worldPropsAnimationShow(0);
    auto gl = glView();
    ASSERT_NE(gl, nullptr);
    const fs::path folder = m_root / "frames";
    gl->setFrameFolder(folder);
    advance(0.05);
    // Encoded and written by a worker.
    ASSERT_TRUE(platform::BackgroundFiles::flush(std::chrono::seconds(30)));
    ASSERT_TRUE(fs::exists(folder / "frame-000001.png"));
    auto image = platform::ui::Image::imageWithContentsOfFile(folder / "frame-000001.png");
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->hasPixels());
    EXPECT_EQ(image->pixels()->width, 640);
    EXPECT_NEAR(image->pixelAt(320, 20).a, 77, 1);
    gl->clearFrameSink();
    const unsigned long delivered = gl->framesDelivered();
    advance(0.1);
    EXPECT_EQ(gl->framesDelivered(), delivered);
}

// The frame buffers are used again once written: each file still holds its own frame while
// later frames are drawn (the play moves from frame to frame).
TEST_F(WorldPropsTest, EachFrameFileHoldsItsOwnFrameWhileLaterFramesAreDrawn) {
    BKWorldPropsManage::worldPropsAnimationShow(0);
    auto gl = glView();
    ASSERT_NE(gl, nullptr);
    advance(1.2);
    std::vector<std::vector<unsigned char>> drawn;
    gl->setFrameCallback([&](const gx::GXSurfaceView::Frame& frame) { drawn.push_back(frame.straightRgba()); });
    const fs::path folder = m_root / "moving";
    gl->setFrameFolder(folder);
    advance(0.2);
    gl->clearFrameSink();
    ASSERT_TRUE(platform::BackgroundFiles::flush(std::chrono::seconds(30)));
    ASSERT_GE(drawn.size(), 3u);
    bool moved = false;
    for (size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(i);
        moved = moved || (i > 0 && drawn[i] != drawn[i - 1]);
        auto image = platform::ui::Image::imageWithContentsOfFile(folder / fmt::format("frame-{:06}.png", i + 1));
        ASSERT_NE(image, nullptr);
        ASSERT_TRUE(image->hasPixels());
        const auto& px = image->pixels()->data;
        ASSERT_EQ(px.size() * 4, drawn[i].size());
        EXPECT_TRUE(std::memcmp(px.data(), drawn[i].data(), drawn[i].size()) == 0);
    }
    EXPECT_TRUE(moved);
}

// Read back later (as the program does, where the GL driver draws on threads of its own), every frame presented
// reaches the sink once, in order, as it was drawn: the same frames as read back at once. Two frames drawn back to
// back, before the first one's time to be read, are both there: the first is read as the second begins.
TEST_F(WorldPropsTest, FramesReadBackLaterAreTheFramesPresented) {
    const auto play = [this](bool later) {
        gx::GXSurfaceView::setReadsBackLater(later);
        std::vector<size_t> frames;  // each frame's bytes, hashed
        BKWorldPropsManage::worldPropsAnimationShow(0);
        auto gl = glView();
        EXPECT_NE(gl, nullptr);
        if (gl == nullptr) return frames;
        gl->setFrameCallback([&](const gx::GXSurfaceView::Frame& frame) {
            frames.push_back(std::hash<std::string_view>()(
                std::string_view(reinterpret_cast<const char*>(frame.glPixels.data()), frame.glPixels.size())));
        });
        advance(1.2);  // the spacecraft moving
        auto* caller = gx::GXDirectorCaller::sharedDirectorCaller();
        caller->step();
        caller->step();
        advance(0.1);
        caller->stopMainLoop();
        advance(0.05);  // the last one read
        gl->clearFrameSink();
        gx::GXSurfaceView::setReadsBackLater(false);
        return frames;
    };
    const std::vector<size_t> atOnce = play(false);
    restart();
    const std::vector<size_t> later = play(true);
    ASSERT_GE(atOnce.size(), 60u);
    EXPECT_EQ(later, atOnce);
    EXPECT_GT(std::set<size_t>(atOnce.begin(), atOnce.end()).size(), 10u);  // it moves
}

// Frames are read into buffers that workers made ready once the folder was set (a fresh buffer's
// page faults were the main thread's), and the spare ones go with the sink.
TEST_F(WorldPropsTest, FramesAreReadIntoBuffersMadeReadyByWorkers) {
    BKWorldPropsManage::worldPropsAnimationShow(0);
    auto gl = glView();
    ASSERT_NE(gl, nullptr);
    gl->setFrameFolder(m_root / "ready");
    // The workers hand the buffers over through the loop (the test's clock stands still meanwhile).
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (gl->framesReady() < 3 && std::chrono::steady_clock::now() < bound)
        if (!platform::RunLoop::main().runOnce()) std::this_thread::yield();
    ASSERT_GE(gl->framesReady(), 3u);
    advance(0.03);
    ASSERT_TRUE(platform::BackgroundFiles::flush(std::chrono::seconds(30)));
    EXPECT_GE(gl->framesDelivered(), 1u);
    EXPECT_EQ(gl->buffersMadeHere(), 0u);
    gl->clearFrameSink();
    EXPECT_LE(gl->framesReady(), 1u);
}

// Frame buffers of every size hold their bytes; those of a megabyte and more start on a 2 MB
// boundary (where huge pages can back them).
TEST(GXSurfaceViewFrame, FrameBytesHoldEverySizeAndBigOnesStartOnAHugePage) {
    for (const size_t bytes :
         {size_t{1}, size_t{4096}, (size_t{1} << 20) - 1, size_t{1} << 20, size_t{640 * 1136 * 4}, size_t{4} << 20}) {
        SCOPED_TRACE(bytes);
        auto* place = static_cast<unsigned char*>(gx::allocateFrameBytes(bytes));
        ASSERT_NE(place, nullptr);
        std::memset(place, 0xA5, bytes);
        EXPECT_EQ(place[0], 0xA5);
        EXPECT_EQ(place[bytes - 1], 0xA5);
        if (bytes >= (size_t{1} << 20)) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(place) % (size_t{2} << 20), 0u);
        }
        gx::freeFrameBytes(place, bytes);
    }
}

// GL's premultiplied rows (bottom row first) come out top row first in straight alpha: clear,
// opaque, partly covered, and a colour above its alpha (clamped).
TEST(GXSurfaceViewFrame, StraightRgbaFlipsTheRowsAndUndoesThePremultipliedAlpha) {
    gx::GXSurfaceView::Frame frame;
    frame.width = 2;
    frame.height = 2;
    // Bottom row, then top row.
    frame.glPixels = {64, 32, 0, 128, 200, 10, 0, 100, 9, 9, 9, 0, 10, 20, 30, 255};
    // Top row, then bottom row.
    const std::vector<unsigned char> expected = {0, 0, 0, 0, 10, 20, 30, 255, 128, 64, 0, 128, 255, 26, 0, 100};
    EXPECT_EQ(frame.straightRgba(), expected);
}

// GL's premultiplied rows (bottom row first) come out for Cairo top row first, each pixel one
// native word, alpha, red, green, blue from the high byte.
TEST(GXSurfaceViewFrame, CairoRowsFlipTheRowsAndKeepThePremultipliedColours) {
    gx::GXSurfaceView::Frame frame;
    frame.width = 2;
    frame.height = 2;
    frame.glPixels = {64, 32, 0, 128, 200, 10, 0, 200, 9, 8, 7, 10, 10, 20, 30, 255};
    std::vector<uint32_t> rows(6, 0xDEADBEEF);  // a stride of three pixels
    frame.writeCairoRows(reinterpret_cast<unsigned char*>(rows.data()), 12);
    const std::vector<uint32_t> expected = {0x0A090807, 0xFF0A141E, 0xDEADBEEF, 0x80402000, 0xC8C80A00, 0xDEADBEEF};
    EXPECT_EQ(rows, expected);
    // Rows of every length up to a few groups of pixels, each pixel as the two above are.
    for (int width = 1; width <= 13; ++width) {
        SCOPED_TRACE(width);
        frame.width = width;
        frame.height = 3;
        frame.glPixels.resize(static_cast<size_t>(width) * 3 * 4);
        for (size_t i = 0; i < frame.glPixels.size(); ++i) frame.glPixels[i] = static_cast<unsigned char>(i * 37 + 11);
        const int stride = (width + 1) * 4;
        std::vector<uint32_t> out(static_cast<size_t>(width + 1) * 3, 0xDEADBEEF);
        frame.writeCairoRows(reinterpret_cast<unsigned char*>(out.data()), stride);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x <= width; ++x) {
                const uint32_t got = out[static_cast<size_t>(y * (width + 1) + x)];
                if (x == width) {
                    EXPECT_EQ(got, 0xDEADBEEFu) << "past the row " << y;
                    continue;
                }
                const unsigned char* p = frame.glPixels.data() + frame.offsetOf(x, y);
                EXPECT_EQ(got, uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2])
                    << x << ", " << y;
            }
    }
}

// In a desktop window the view draws its last frame, so the screen's renderer composites the
// overlay over the screens; no sink is needed and none is fed.
TEST_F(WorldPropsTest, InADesktopWindowTheLastFrameIsWhatTheViewDraws) {
    BKWorldPropsManage::worldPropsAnimationShow(0);
    auto gl = glView();
    ASSERT_NE(gl, nullptr);
    EXPECT_EQ(gl->drawnContent(), nullptr);
    gx::GXSurfaceView::setShowsFramesOnScreen(true);
    advance(0.05);
    // The surface the frames are shown from comes from a worker, through the loop (the test's clock stands still).
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!gl->layerReady() && std::chrono::steady_clock::now() < bound)
        if (!platform::RunLoop::main().runOnce()) std::this_thread::yield();
    ASSERT_TRUE(gl->layerReady());
    const auto drawn = gl->drawnContent();
    // The renderer's layer, made from the same frame when the renderer asks for it: the rows top
    // first, each pixel premultiplied in Cairo's byte order.
    cairo_surface_t* layers = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 1136);
    cairo_t* cr = cairo_create(layers);
    cairo_scale(cr, 2, 2);
    platform::ui::ViewRenderer::drawLayers(cr);
    cairo_destroy(cr);
    cairo_surface_flush(layers);
    gx::GXSurfaceView::setShowsFramesOnScreen(false);
    ASSERT_NE(drawn, nullptr);
    ASSERT_TRUE(drawn->hasPixels());
    EXPECT_EQ(drawn->pixels()->width, 640);
    EXPECT_EQ(drawn->size().width, 320);  // at the screen's scale: it covers the view
    EXPECT_NEAR(drawn->pixelAt(320, 20).a, 77, 1);
    const unsigned char* data = cairo_image_surface_get_data(layers);
    const int stride = cairo_image_surface_get_stride(layers);
    for (int y = 0; y < 1136; y += 8) {
        for (int x = 0; x < 640; x += 8) {
            const platform::ui::Rgba p = drawn->pixelAt(x, y);
            uint32_t word = 0;
            std::memcpy(&word, data + static_cast<ptrdiff_t>(y) * stride + x * 4, sizeof word);
            const auto premultiplied = [&p](uint8_t v) { return v * p.a / 255.0; };
            ASSERT_NEAR(word >> 24, p.a, 1) << x << ", " << y;
            ASSERT_NEAR((word >> 16) & 0xFF, premultiplied(p.r), 2) << x << ", " << y;
            ASSERT_NEAR((word >> 8) & 0xFF, premultiplied(p.g), 2) << x << ", " << y;
            ASSERT_NEAR(word & 0xFF, premultiplied(p.b), 2) << x << ", " << y;
        }
    }
    cairo_surface_destroy(layers);
    EXPECT_EQ(gl->framesDelivered(), 0u);
    EXPECT_EQ(gl->drawnContent(), nullptr);
}

TEST_F(WorldPropsTest, FaultsEndWithNoVeilAndTheFlagDown) {
    struct Case {
        const char* what;
        std::function<void(WorldPropsTest&)> prepare;
        int type;
        const char* logged;
    };
    const Case cases[] = {
        {"type 5", [](WorldPropsTest&) {}, 5, "no world prop of type 5"},
        {"no key window",
         [](WorldPropsTest& t) {
             t.window.reset();
             Application::sharedApplication().reset();
         },
         0, "no key window"},
        {"missing ArmJson", [](WorldPropsTest& t) { fs::remove(t.m_root / "Spacecraft.ArmJson"); }, 0, "cannot play"},
        {"armature name without data",
         [](WorldPropsTest& t) {
             studiofixtures::ArmJsonOptions other;
             other.name = "Other";
             studiofixtures::writeFile(t.m_root / "Spacecraft.ArmJson", studiofixtures::armJson(other));
         },
         0, "cannot play"},
        {"looping export", [](WorldPropsTest& t) { t.writeProps(true); }, 1, nullptr},
    };
    for (const Case& c : cases) {
        restart();
        writeProps(false);
        c.prepare(*this);
        platform::LogCapture log;
        BKWorldPropsManage::worldPropsAnimationShow(c.type);
        advance(1.05);
        if (c.logged == nullptr) {
            EXPECT_TRUE(BKAppDelegate::isWorldPropsAnimationPlaying()) << c.what;
        }
        advance(3.0);
        EXPECT_FALSE(veilOnScreen()) << c.what;
        EXPECT_FALSE(BKAppDelegate::isWorldPropsAnimationPlaying()) << c.what;
        if (WorldPropsScene* l = layer()) {
            EXPECT_EQ(l->isPlaying(), 0) << c.what;
        }
        if (c.logged != nullptr) {
            EXPECT_TRUE(log.contains(c.logged)) << c.what;
        }
    }
}

TEST_F(WorldPropsTest, BackgroundAndForegroundBeforeAnyPropBuildNoOverlayAndReachTheAudioFront) {
    gx::GXAudioEngine* audio = gx::GXAudioEngine::sharedEngine();
    const unsigned long pauses = audio->pauseRequests();
    const unsigned long resumes = audio->resumeRequests();
    app->pauseEngine();
    app->resumeEngine();
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(gx::GXAudioEngine::sharedEngine()->pauseRequests(), pauses + 1);
    EXPECT_EQ(gx::GXAudioEngine::sharedEngine()->resumeRequests(), resumes + 1);

    // During a play, the background cancels the touches the engine holds.
    BKWorldPropsManage::worldPropsAnimationShow(0);
    advance(1.05);
    auto gl = glView();
    ASSERT_NE(gl, nullptr);
    platform::ui::UiTesting::touchDown(gl, {10, 10});
    EXPECT_EQ(gx::GXEGLView::usedTouchSlots(), 1);
    app->pauseEngine();
    EXPECT_EQ(gx::GXEGLView::usedTouchSlots(), 0);
    app->resumeEngine();

    // The application's destructor ends the front.
    app.reset();
    EXPECT_EQ(gx::GXAudioEngine::existingEngine(), nullptr);
    app.emplace();
}

TEST_F(WorldPropsTest, AProcessThatPlayedAPropExitsCleanly) {
    for (const char* type : {"0", "1"}) {
        std::string bundle = "CORVINA_BUNDLE=" + m_root.string();
        std::vector<char*> env;
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::string(*e).rfind("CORVINA_BUNDLE=", 0) != 0) env.push_back(*e);
        }
        env.push_back(bundle.data());
        env.push_back(nullptr);
        std::string program = WORLDPROPS_EXIT_CHILD;
        std::string arg = type;
        char* argv[] = {program.data(), arg.data(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, env.data()), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << type;
        EXPECT_EQ(WEXITSTATUS(status), 0) << type;
    }
}

// A frame's measures: the share of prop pixels (alpha 160 and more; the veil's 77 is not one)
// and their middle, counted top row first.
TEST(PropFrameCheckMeasure, CoverageAndMiddleOfThePropPixels) {
    auto frame = std::make_shared<gx::GXSurfaceView::Frame>();
    frame->width = 4;
    frame->height = 3;
    frame->glPixels.assign(4 * 3 * 4, 0);
    const auto set = [&frame](int x, int y, unsigned char a) { frame->glPixels[frame->offsetOf(x, y) + 3] = a; };
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y) set(x, y, 77);
    set(1, 0, 160);
    set(3, 0, 255);
    set(3, 2, 200);
    set(0, 2, 159);
    const PropFrameCheck::Sample sample = PropFrameCheck::measure(0.5f, frame);
    EXPECT_EQ(sample.percent, 0.5f);
    EXPECT_DOUBLE_EQ(sample.coverage, 3.0 / 12.0);
    EXPECT_DOUBLE_EQ(sample.middleX, 7.0 / 3.0);
    EXPECT_DOUBLE_EQ(sample.middleY, 2.0 / 3.0);
    // The sample keeps the frame it measured (shared, not copied).
    EXPECT_EQ(sample.frame, frame);
}

// Each shipped prop, played as the overlay places it, looked at in its frames: seen, on the
// screen, moving. With WORLDPROPS_SHOTS set, the sampled frames are written there.
TEST_F(WorldPropsTest, TheShippedPropsShowOnScreenAndMove) {
    useBundle(WORLDPROPS_SHIPPED_RESOURCES);
    const char* shots = std::getenv("WORLDPROPS_SHOTS");
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        BKWorldPropsManage::worldPropsAnimationShow(type);
        auto gl = glView();
        ASSERT_NE(gl, nullptr);
        PropFrameCheck check;
        check.attach(*gl);
        advance(1.0);
        for (int i = 0; i < 400 && !check.complete(); ++i) advance(1.0 / 60.0);
        EXPECT_EQ(check.verdict(), "");
        // Every frame of the play so far is listed by its number with the play's point, which
        // only grows; the samples are among them.
        const auto& points = check.framePercents();
        ASSERT_FALSE(points.empty());
        EXPECT_EQ(points.rbegin()->first, gl->framesDelivered());
        float last = -1.0f;
        for (const auto& [frame, percent] : points) {
            EXPECT_GE(percent, last) << frame;
            last = percent;
        }
        for (const PropFrameCheck::Sample& sample : check.samples()) {
            EXPECT_GT(sample.percent, 0.0f);
            // The view drew later frames into other buffers: the sampled frame is as measured.
            ASSERT_NE(sample.frame, nullptr);
            const PropFrameCheck::Sample again = PropFrameCheck::measure(sample.percent, sample.frame);
            EXPECT_EQ(again.coverage, sample.coverage);
            EXPECT_EQ(again.middleX, sample.middleX);
            EXPECT_EQ(again.middleY, sample.middleY);
            if (shots == nullptr) continue;
            platform::ui::Image::Pixels pixels;
            pixels.width = sample.frame->width;
            pixels.height = sample.frame->height;
            const std::vector<unsigned char> rgba = sample.frame->straightRgba();
            for (size_t p = 0; p + 3 < rgba.size(); p += 4)
                pixels.data.push_back({rgba[p], rgba[p + 1], rgba[p + 2], rgba[p + 3]});
            const std::string png = platform::ui::Image::imageWithPixels(std::move(pixels))->pngData();
            std::ofstream(fs::path(shots) / fmt::format("{}-{:02.0f}.png", type == 0 ? "spacecraft" : "missile",
                                                        sample.percent * 100),
                          std::ios::binary)
                << png;
        }
        gl->clearFrameSink();
        advance(3.0);
        EXPECT_FALSE(BKAppDelegate::isWorldPropsAnimationPlaying());
    }
}

TEST_F(WorldPropsTest, TheShippedPropsLoadAndComplete) {
    useBundle(WORLDPROPS_SHIPPED_RESOURCES);
    for (int type : {0, 1}) {
        BKWorldPropsManage::worldPropsAnimationShow(type);
        advance(1.05);
        ASSERT_TRUE(BKAppDelegate::isWorldPropsAnimationPlaying()) << type;
        EXPECT_EQ(WorldPropsScene::currentArmature()->armatureName(), type == 0 ? "Spacecraft" : "导弹2");
        advance(3.0);
        EXPECT_FALSE(BKAppDelegate::isWorldPropsAnimationPlaying()) << type;
        EXPECT_FALSE(veilOnScreen()) << type;
    }
}

}  // namespace
