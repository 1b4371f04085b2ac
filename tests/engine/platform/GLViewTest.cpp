// The engine application, GL view, touches, display link and accelerometer on Mesa.
#include "GLTestSupport.h"

#include "engine/GXSet.h"
#include "engine/GXTouch.h"
#include "engine/platform/GXAccelerometer.h"
#include "engine/platform/GXApplication.h"
#include "engine/platform/GXDirectorCaller.h"
#include "engine/platform/GXDirectorHooks.h"
#include "engine/platform/GXEGLView.h"
#include "engine/platform/GXGL.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

#include <chrono>
#include <thread>
#include <vector>

namespace {

using enginetest::GLTest;
using namespace std::chrono_literals;

// Runs the engine's GL view, touch path, display link, application and accelerometer, and checks
// them through getters, GL state and recorded callbacks. The fixture sizes the shared view to
// 640x1136 and makes its recorder the touch delegate, so touches fed to the view or to the surface
// end up as entries in recorder.calls. The application, accelerometer and view name tests use no
// fixture and build what they need themselves. The view and the director hooks are shared by the
// whole process, so a test that installs a hook capturing its locals sets it back to null before
// those locals go.
class PhoneGLTest : public GLTest {
protected:
    // GLTest::SetUp reads these two sizes when it starts GL, so they must agree with the
    // setFrameSize(640, 1136) call below.
    int surfaceWidth() const override { return 640; }
    int surfaceHeight() const override { return 1136; }
    void SetUp() override {
        GLTest::SetUp();
        // A fatal assertion leaves only the function it fires in, so a failed GL start in the base
        // SetUp still returns here. Without this check the view would be set up with no working GL
        // behind it.
        if (HasFatalFailure()) return;
        view = gx::GXEGLView::sharedOpenGLView();
        view->setFrameSize(640, 1136);
        view->setTouchDelegate(&recorder);
    }
    // The order matters. Touch slots are counted in static state, so touches a test leaves held
    // must be cancelled here or the next test would start with slots in use. The delegate is then
    // cleared because the recorder is a member of the fixture and dies with it, while the view is
    // reached through a shared accessor.
    void TearDown() override {
        view->cancelAllTouches();
        view->setTouchDelegate(nullptr);
        GLTest::TearDown();
    }

    // Keeps one Call per delegate callback. The phase is 'b', 'm', 'e' or 'c' for began, moved,
    // ended and cancelled, and index i of slots and of points describes the same touch.
    struct Recorder : gx::EGLTouchDelegate {
        struct Call {
            char phase;
            std::vector<int> slots;
            std::vector<gx::GXPoint> points;
        };
        // Copies id and location during the callback, so later moves or the release of a touch
        // cannot change what was recorded. An empty set still adds a Call, which lets a test tell
        // an empty callback from none.
        void record(char phase, gx::GXSet* touches) {
            Call call{phase, {}, {}};
            for (gx::GXObject* o : *touches) {
                auto* t = static_cast<gx::GXTouch*>(o);
                call.slots.push_back(t->getID());
                call.points.push_back(t->getLocationInView());
            }
            calls.push_back(call);
        }
        void touchesBegan(gx::GXSet* t, gx::GXEvent*) override { record('b', t); }
        void touchesMoved(gx::GXSet* t, gx::GXEvent*) override { record('m', t); }
        void touchesEnded(gx::GXSet* t, gx::GXEvent*) override { record('e', t); }
        void touchesCancelled(gx::GXSet* t, gx::GXEvent*) override { record('c', t); }
        std::vector<Call> calls;
    } recorder;
    gx::GXEGLView* view = nullptr;
};

TEST_F(PhoneGLTest, ViewTakesTheSurfacePixelSize) {
    EXPECT_FLOAT_EQ(view->getFrameSize().width, 640);
    EXPECT_FLOAT_EQ(view->getFrameSize().height, 1136);
    EXPECT_TRUE(view->isOpenGLReady());
    EXPECT_EQ(gx::guardedGetInteger(GL_STENCIL_BITS), 8);
    EXPECT_EQ(gx::guardedGetInteger(GL_DEPTH_BITS), 24);
}

// One row of expected results. The viewport is in frame pixels, while design, visibleSize and
// visibleOrigin are in design points; scaleX and scaleY are pixels per point.
struct PolicyCase {
    gx::ResolutionPolicy policy;
    float scaleX, scaleY;
    gx::GXRect viewport;
    gx::GXSize design, visibleSize;
    gx::GXPoint visibleOrigin;
};

TEST_F(PhoneGLTest, ResolutionPoliciesOnA640x1136Frame) {
    // This is the height ratio; the width ratio is 640 / 320 = 2. Show-all takes the smaller: 480
    // * 2 = 960, leaving (1136 - 960) / 2 = 88 pixels below and above. No-border takes the larger:
    // 320 * s = 757.33 pixels, so x is (640 - 757.33) / 2 = -58.67 and 640 / s = 270.42 points
    // stay visible. Fixed height rounds that 270.42 up to a design width of 271, and fixed width
    // gets 1136 / 2 = 568 as its height.
    const float s = 1136.0f / 480.0f;  // 2.3667
    const PolicyCase cases[] = {
        {gx::kResolutionShowAll, 2, 2, {0, 88, 640, 960}, {320, 480}, {320, 480}, {0, 0}},
        {gx::kResolutionNoBorder, s, s, {-58.6667f, 0, 757.3333f, 1136}, {320, 480}, {270.4225f, 480}, {24.7887f, 0}},
        {gx::kResolutionFixedHeight, s, s, {(640 - 271 * s) / 2, 0, 271 * s, 1136}, {271, 480}, {271, 480}, {0, 0}},
        {gx::kResolutionFixedWidth, 2, 2, {0, 0, 640, 1136}, {320, 568}, {320, 568}, {0, 0}},
        {gx::kResolutionExactFit, 2, s, {0, 0, 640, 1136}, {320, 480}, {320, 480}, {0, 0}},
    };
    // Each row passes 320x480 again, because a fixed policy replaces one side of the design size
    // and the next row must not inherit it. The trace names the policy of a failing row.
    for (const PolicyCase& c : cases) {
        SCOPED_TRACE(c.policy);
        view->setDesignResolutionSize(320, 480, c.policy);
        EXPECT_NEAR(view->getScaleX(), c.scaleX, 1e-4);
        EXPECT_NEAR(view->getScaleY(), c.scaleY, 1e-4);
        // The rectangle checks allow 1e-2 because the table holds rounded decimals such as
        // -58.6667.
        const gx::GXRect& vp = view->getViewPortRect();
        EXPECT_NEAR(vp.origin.x, c.viewport.origin.x, 1e-2);
        EXPECT_NEAR(vp.origin.y, c.viewport.origin.y, 1e-2);
        EXPECT_NEAR(vp.size.width, c.viewport.size.width, 1e-2);
        EXPECT_NEAR(vp.size.height, c.viewport.size.height, 1e-2);
        EXPECT_FLOAT_EQ(view->getDesignResolutionSize().width, c.design.width);
        EXPECT_FLOAT_EQ(view->getDesignResolutionSize().height, c.design.height);
        EXPECT_NEAR(view->getVisibleSize().width, c.visibleSize.width, 1e-2);
        EXPECT_NEAR(view->getVisibleSize().height, c.visibleSize.height, 1e-2);
        EXPECT_NEAR(view->getVisibleOrigin().x, c.visibleOrigin.x, 1e-2);
        EXPECT_NEAR(view->getVisibleOrigin().y, c.visibleOrigin.y, 1e-2);
    }
}

TEST_F(PhoneGLTest, ViewportAndScissorInPointsAreScaledIntoTheViewport) {
    int changes = 0;
    // The hook captures a local by reference, so it has to be reset before the test returns. It
    // fires for the first call below and not for the one with zero width, which also leaves the
    // policy alone; hence one change in total.
    gx::directorHooks().designResolutionChanged = [&](const gx::GXSize& size) {
        ++changes;
        EXPECT_FLOAT_EQ(size.width, 320);
    };
    view->setDesignResolutionSize(320, 480, gx::kResolutionShowAll);
    view->setDesignResolutionSize(0, 480, gx::kResolutionNoBorder);  // ignored
    EXPECT_EQ(view->getResolutionPolicy(), gx::kResolutionShowAll);
    gx::directorHooks().designResolutionChanged = nullptr;
    EXPECT_EQ(changes, 1);

    // Points are multiplied by the scale and moved by the viewport origin: y = 0 * 2 + 88 = 88 and
    // height = 480 * 2 = 960.
    view->setViewPortInPoints(0, 0, 320, 480);
    GLint box[4] = {};
    glGetIntegerv(GL_VIEWPORT, box);
    EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{0, 88, 640, 960}));

    glEnable(GL_SCISSOR_TEST);
    // The same mapping gives x = 10 * 2 + 0 = 20 and y = 20 * 2 + 88 = 128. getScissorRect goes
    // the other way, (128 - 88) / 2 = 20, so the points passed in come back.
    view->setScissorInPoints(10, 20, 100, 50);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{20, 128, 200, 100}));
    EXPECT_TRUE(view->isScissorEnabled());
    const gx::GXRect r = view->getScissorRect();
    EXPECT_FLOAT_EQ(r.origin.x, 10);
    EXPECT_FLOAT_EQ(r.origin.y, 20);
    EXPECT_FLOAT_EQ(r.size.width, 100);
    EXPECT_FLOAT_EQ(r.size.height, 50);
    // Switched off directly in GL, not through the view, so isScissorEnabled has to reflect the GL
    // state itself.
    glDisable(GL_SCISSOR_TEST);
    EXPECT_FALSE(view->isScissorEnabled());
}

// There are five touch slots, so the sixth finger gets none and is left out of the began, moved
// and ended sets alike.
TEST_F(PhoneGLTest, SixFingersGiveFiveTouchesAndTheSlotsComeBack) {
    view->setDesignResolutionSize(320, 480, gx::kResolutionShowAll);
    int ids[6] = {101, 102, 103, 104, 105, 106};
    float xs[6] = {100, 110, 120, 130, 140, 150};
    float ys[6] = {288, 300, 310, 320, 330, 340};
    view->handleTouchesBegin(6, ids, xs, ys);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].slots.size(), 5u);
    EXPECT_EQ(gx::GXEGLViewProtocol::usedTouchSlots(), 5);

    // The positions equal those of the begin call, yet the move is still delivered for the five
    // tracked fingers.
    view->handleTouchesMove(6, ids, xs, ys);
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[1].slots.size(), 5u);

    // Ending the touches hands all five slots back, which the count of 0 and the reuse of slot 0
    // below both depend on.
    view->handleTouchesEnd(6, ids, xs, ys);
    ASSERT_EQ(recorder.calls.size(), 3u);
    EXPECT_EQ(recorder.calls[2].phase, 'e');
    EXPECT_EQ(recorder.calls[2].slots.size(), 5u);
    EXPECT_EQ(gx::GXEGLViewProtocol::usedTouchSlots(), 0);

    // A new finger takes slot 0 again, at view coordinates of the design area.
    int id = 7;
    float x = 100, y = 288;
    // Surface pixels become design points by removing the viewport origin and dividing by the
    // scale: x = (100 - 0) / 2 = 50, y = (288 - 88) / 2 = 100.
    view->handleTouchesBegin(1, &id, &x, &y);
    ASSERT_EQ(recorder.calls.size(), 4u);
    EXPECT_EQ(recorder.calls[3].slots, std::vector<int>{0});
    EXPECT_FLOAT_EQ(recorder.calls[3].points[0].x, 50);
    EXPECT_FLOAT_EQ(recorder.calls[3].points[0].y, 100);
}

// The two phases differ for an id that was never begun: a move is dropped, while an end still
// calls the delegate with an empty set. A delegate must therefore cope with having no touches in
// touchesEnded.
TEST_F(PhoneGLTest, UnknownIdsEndWithAnEmptySetAndMoveWithNoCall) {
    int id = 42;
    float x = 1, y = 1;
    view->handleTouchesMove(1, &id, &x, &y);
    EXPECT_TRUE(recorder.calls.empty());
    view->handleTouchesEnd(1, &id, &x, &y);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].phase, 'e');
    EXPECT_TRUE(recorder.calls[0].slots.empty());
}

// The first setTouchInfo fixes the start point; the second makes (10, 20) the previous point and
// (30, 40) the current one. getLocation flips y against the design height, 480 - 40 = 440, while
// the InView getters keep y as it was given.
TEST_F(PhoneGLTest, TouchLocationIsInGLCoordinates) {
    view->setDesignResolutionSize(320, 480, gx::kResolutionShowAll);
    gx::GXTouch touch;
    touch.setTouchInfo(0, 10, 20);
    touch.setTouchInfo(0, 30, 40);
    EXPECT_FLOAT_EQ(touch.getLocation().y, 440);
    EXPECT_FLOAT_EQ(touch.getPreviousLocationInView().x, 10);
    EXPECT_FLOAT_EQ(touch.getStartLocationInView().y, 20);
}

// Touches enter through the surface here, so the path from surface to view to recorder is covered
// as well.
TEST_F(PhoneGLTest, ShowingTheKeyboardCancelsHeldTouchesAndDropsNewOnes) {
    const int ids[2] = {1, 2};
    const float xs[2] = {10, 20};
    const float ys[2] = {10, 20};
    m_surface->touchesBegan(2, ids, xs, ys);
    EXPECT_EQ(gx::GXEGLViewProtocol::usedTouchSlots(), 2);
    view->setIMEKeyboardState(true);
    EXPECT_TRUE(m_surface->isFirstResponder());
    // Call 0 is the began and call 1 the cancel sent when the keyboard came up; the cancel also
    // frees both slots.
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[1].phase, 'c');
    EXPECT_EQ(recorder.calls[1].slots.size(), 2u);
    EXPECT_EQ(gx::GXEGLViewProtocol::usedTouchSlots(), 0);

    // With the keyboard up neither phase reaches the delegate, not even as an empty ended set, so
    // the count stays at 2.
    m_surface->touchesBegan(2, ids, xs, ys);
    m_surface->touchesEnded(2, ids, xs, ys);
    EXPECT_EQ(recorder.calls.size(), 2u);
    view->setIMEKeyboardState(false);
    // Delivery resumes once the keyboard state is off. These two touches are still held when the
    // test ends, and TearDown cancels them.
    m_surface->touchesBegan(2, ids, xs, ys);
    EXPECT_EQ(recorder.calls.size(), 3u);
}

TEST_F(PhoneGLTest, ClearToThirtyPercentBlackReadsBackAlpha77) {
    glClearColor(0, 0, 0, 0.3f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    int presented = 0;
    std::vector<unsigned char> pixel;
    // The handler runs inside swapBuffers, so the locals it captures by reference are alive, and
    // it samples the centre of the 640x1136 frame.
    m_surface->setPresentHandler([&](gx::GXEGLSurface& s) {
        ++presented;
        pixel = s.readPixels(320, 568, 1, 1);
    });
    view->swapBuffers();
    EXPECT_EQ(presented, 1);
    ASSERT_EQ(pixel.size(), 4u);
    EXPECT_EQ(pixel[0], 0);
    // 0.3 * 255 = 76.5 can be stored as 76 or 77, hence the tolerance of 1.
    EXPECT_NEAR(pixel[3], 77, 1);
}

// The frame presented is seen drawn by asking, never waiting (the driver's fence), and then reads back as drawn.
TEST_F(PhoneGLTest, APresentedFrameIsSeenDrawnWithoutWaitingThenReadsBackAsDrawn) {
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    m_surface->setPresentHandler(nullptr);
    view->swapBuffers();
    bool drawn = false;
    // The bound turns a frame that never reports as drawn into a failure instead of a hang, and
    // yielding gives the software renderer's threads time to work.
    for (int asked = 0; asked < 1'000'000 && !drawn; ++asked) {
        drawn = m_surface->presentedFrameDrawn();
        if (!drawn) std::this_thread::yield();
    }
    EXPECT_TRUE(drawn);
    // Asking again must give the same answer: a positive result is not used up by the first query.
    EXPECT_TRUE(m_surface->presentedFrameDrawn());
    const std::vector<unsigned char> pixel = m_surface->readPixels(10, 10, 1, 1);
    EXPECT_EQ(pixel, (std::vector<unsigned char>{0, 0, 255, 255}));
}

TEST_F(PhoneGLTest, EndStopsTheDriverAndRemovesTheSurface) {
    gx::GXDirectorCaller::sharedDirectorCaller()->startMainLoop();
    EXPECT_TRUE(gx::GXDirectorCaller::sharedDirectorCaller()->isRunning());
    view->end();
    EXPECT_FALSE(gx::GXDirectorCaller::sharedDirectorCaller()->isRunning());
    EXPECT_FALSE(view->isOpenGLReady());
    // The surface went away with end(), so the fixture's pointer is cleared and nothing can follow
    // it.
    m_surface = nullptr;
}

// Stands in for a game: it counts launches and lets a test choose whether the launch succeeds.
class TestApp : public gx::GXApplication {
public:
    bool startEngine() override {
        ++launches;
        return launchResult;
    }
    void pauseEngine() override {}
    void resumeEngine() override {}
    int launches = 0;
    bool launchResult = true;
};

TEST(EngineApplication, ManualStepsAndTheRunLoopDriveTheMainLoop) {
    // Under the manual clock time moves only through advance(), so the frame counts below are
    // exact and need no real waiting.
    platform::ScopedManualClock clock;
    unsigned calls = 0;
    gx::directorHooks().mainLoop = [&] { ++calls; };
    gx::GXDirectorCaller* caller = gx::GXDirectorCaller::sharedDirectorCaller();
    // step() calls the main loop hook directly, once per call, without the run loop.
    for (int i = 0; i < 7; ++i) caller->step();
    EXPECT_EQ(calls, 7u);

    {
        TestApp app;
        // Constructing an application is enough to make it the shared one.
        EXPECT_EQ(gx::GXApplication::sharedApplication(), &app);
        app.launchResult = false;
        // A failed launch makes run() return 0 and leaves the display link stopped. The next run()
        // launches again, which accounts for the 2 launches counted at the end.
        EXPECT_EQ(app.run(), 0);
        EXPECT_FALSE(caller->isRunning());
        app.launchResult = true;
        app.run();
        EXPECT_TRUE(caller->isRunning());
        calls = 0;
        platform::RunLoop::main().advance(1s);
        EXPECT_EQ(calls, 60u);
        // The interval is turned into whole display frames: 0.25 * 60 = 15 frames between calls,
        // so one second gives 60 / 15 = 4 calls.
        app.setAnimationInterval(0.25);  // paused director: 4 frames a second
        EXPECT_EQ(caller->frameInterval(), 15);
        calls = 0;
        platform::RunLoop::main().advance(1s);
        EXPECT_EQ(calls, 4u);
        app.setAnimationInterval(1.0 / 60);
        // Destroying the caller must also detach it from the run loop, so the next second brings
        // no call. The caller pointer is not used after this.
        gx::GXDirectorCaller::destroy();
        calls = 0;
        platform::RunLoop::main().advance(1s);
        EXPECT_EQ(calls, 0u);
        EXPECT_EQ(app.launches, 2);
    }
    // The hook holds a reference to the local counter and must not outlive it.
    gx::directorHooks().mainLoop = nullptr;
}

// Both the dash and the underscore form of a locale are accepted, with or without an encoding
// suffix, and "sv", which has no mapping here, falls back to English.
TEST(EngineApplication, LanguageFromTheUserDefaultsThenLang) {
    EXPECT_EQ(gx::GXApplication::languageForLocale("zh-Hans"), gx::kLanguageChinese);
    EXPECT_EQ(gx::GXApplication::languageForLocale("sv"), gx::kLanguageEnglish);
    EXPECT_EQ(gx::GXApplication::languageForLocale("ja_JP.UTF-8"), gx::kLanguageJapanese);
    EXPECT_EQ(gx::GXApplication::languageForLocale("pt-BR"), gx::kLanguagePortuguese);
    TestApp app;
    // The first entry decides, so German wins over the English behind it. Once the key is removed
    // the answer comes from LANG; the same app object gives both answers, so the language is not
    // cached.
    platform::UserDefaults::standard().setObjectForKey(
        platform::Value(platform::Value::Array{platform::Value("de-DE"), platform::Value("en")}), "AppleLanguages");
    EXPECT_EQ(app.getCurrentLanguage(), gx::kLanguageGerman);
    platform::UserDefaults::standard().removeObjectForKey("AppleLanguages");
    ::setenv("LANG", "ko_KR.UTF-8", 1);
    EXPECT_EQ(app.getCurrentLanguage(), gx::kLanguageKorean);
    EXPECT_EQ(app.getTargetPlatform(), gx::kTargetIphone);
}

// The accelerometer object passes its delegate and interval on to the shared dispatcher, which is
// where samples are fed in. The delegate lives on the stack and is cleared before the second
// sample, so that sample is dropped and just the first one is stored.
TEST(EngineAccelerometer, SamplesReachTheOneDelegateWhileSet) {
    struct Delegate : gx::GXAccelerometerDelegate {
        void didAccelerate(gx::GXAcceleration* a) override { samples.push_back(*a); }
        std::vector<gx::GXAcceleration> samples;
    } delegate;
    gx::GXAccelerometer front;
    auto* dispatcher = gx::GXAccelerometerDispatcher::sharedAccelerometerDispatcher();
    front.setDelegate(&delegate);
    front.setAccelerometerInterval(0.1f);
    EXPECT_FLOAT_EQ(dispatcher->getAccelerometerInterval(), 0.1f);
    dispatcher->feedAcceleration(0.5, -1, 0.25, 3);
    front.setDelegate(nullptr);
    dispatcher->feedAcceleration(1, 1, 1, 4);
    ASSERT_EQ(delegate.samples.size(), 1u);
    EXPECT_DOUBLE_EQ(delegate.samples[0].y, -1);
    EXPECT_DOUBLE_EQ(delegate.samples[0].timestamp, 3);
}

// Empty and null names leave the current name as it was, and a longer name is cut: 80 characters
// in, 49 kept.
TEST(EngineGLView, ViewNameKeepsAtMost49Characters) {
    gx::GXEGLView* view = gx::GXEGLView::sharedOpenGLView();
    view->setViewName("corvina");
    view->setViewName("");
    view->setViewName(nullptr);
    EXPECT_STREQ(view->getViewName(), "corvina");
    view->setViewName(std::string(80, 'v').c_str());
    EXPECT_EQ(std::string(view->getViewName()), std::string(49, 'v'));
}

}  // namespace
