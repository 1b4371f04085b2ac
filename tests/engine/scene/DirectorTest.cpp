// The director on Mesa at 320×480: drawing through the main loop with pixel read-back,
// draw order around a parent, scene switching, projections and convertToGL, pause at
// 4 frames per second and resume, statistics texts, and the configuration it reads.

#include "SceneTestSupport.h"

#include "engine/GXCamera.h"
#include "engine/GXConfiguration.h"
#include "engine/GXDrawCallCount.h"
#include "engine/GXString.h"
#include "engine/layers_scenes/GXScene.h"
#include "engine/platform/GXDirectorCaller.h"
#include "engine/platform/GXDirectorHooks.h"
#include "engine/shaders/GXGLProgram.h"
#include "engine/shaders/GXShaderCache.h"
#include "platform/foundation/RunLoop.h"

#include <chrono>
#include <cstring>

using namespace gx;
using scenetest::DirectorGLTest;
using scenetest::DirectorTest;
using scenetest::ProbeNode;

namespace {

// A square of one colour centred on the node's origin, drawn with the position-colour shader.
class QuadNode : public GXNode {
public:
    // Builds the node in two steps, fields first and then init(), and hands the creating reference
    // to the autorelease pool. A test therefore doesn't release the quad itself; it has to put it
    // in a scene to keep it.
    static QuadNode* create(float half, unsigned char r, unsigned char g, unsigned char b,
                            std::vector<std::string>* log = nullptr, const char* name = "") {
        auto* node = new QuadNode();
        node->m_half = half;
        // Maps byte channels to the 0 to 1 range the float colour attribute uses, so 255 becomes
        // 1.0 and reads back from the surface as 255 again.
        node->m_rgb[0] = r / 255.0f;
        node->m_rgb[1] = g / 255.0f;
        node->m_rgb[2] = b / 255.0f;
        node->m_log = log;
        node->m_name = name;
        node->init();
        node->autorelease();
        return node;
    }
    void draw() override {
        // The name is logged when the node's turn comes in the traversal, so the log gives the
        // order of the draw calls even where a later quad covers an earlier one.
        if (m_log != nullptr) m_log->push_back(m_name);
        GXGLProgram* program = GXShaderCache::sharedShaderCache()->programForKey(kShader_PositionColor);
        // The program has to be current before the built-in uniforms are set, because glUniform
        // calls act on the program in use.
        program->use();
        program->setUniformsForBuiltins();
        enableCachedVertexAttribs(kVertexAttribFlag_Position | kVertexAttribFlag_Color);
        // Corners in triangle-strip order: bottom left, bottom right, top left, top right. With a
        // half size of 8 these are (-8,-8), (8,-8), (-8,8) and (8,8), two triangles that share a
        // diagonal.
        const GLfloat vertices[] = {-m_half, -m_half, m_half, -m_half, -m_half, m_half, m_half, m_half};
        GLfloat colours[16];
        // The shader takes a colour per vertex, so the same opaque colour is written four times to
        // make the quad flat.
        for (int i = 0; i < 4; ++i) {
            colours[i * 4 + 0] = m_rgb[0];
            colours[i * 4 + 1] = m_rgb[1];
            colours[i * 4 + 2] = m_rgb[2];
            colours[i * 4 + 3] = 1.0f;
        }
        // With a buffer bound, GL would read the two pointers below as offsets into that buffer.
        // Unbinding it makes them plain addresses of the local arrays, which glDrawArrays reads
        // before this method returns.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glVertexAttribPointer(kVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
        glVertexAttribPointer(kVertexAttrib_Color, 4, GL_FLOAT, GL_FALSE, 0, colours);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        GX_INCREMENT_GL_DRAWS(1);
    }

private:
    // Half the edge length. The node's position is the centre of the square, so 8 gives a square
    // 16 units wide.
    float m_half = 0;
    float m_rgb[3] = {};
    // Not owned; the vector belongs to the test and must outlive the last frame that draws this
    // node. Null turns logging off.
    std::vector<std::string>* m_log = nullptr;
    std::string m_name;
};

using RGB = std::vector<unsigned char>;
// Drops alpha so that tests compare colour alone. The input needs at least three bytes; one pixel
// read as RGBA has four.
RGB rgb(const std::vector<unsigned char>& rgba) { return RGB(rgba.begin(), rgba.begin() + 3); }

class DirectorDrawTest : public DirectorGLTest {};

// The quad covers x 152 to 168 and y 232 to 248. The probe at (166, 234) lies inside near a
// corner, and (172, 240) lies just outside, so both position and size are checked. The projection
// is left at the director's default.
TEST_F(DirectorDrawTest, QuadAtTheSceneCentreReadsBackAtTheScreenCentre) {
    auto* scene = GXScene::create();
    auto* quad = QuadNode::create(8, 255, 0, 0);
    quad->setPosition(160, 240);
    quad->getCamera();  // an untouched camera changes nothing
    scene->addChild(quad);
    m_director->runWithScene(scene);
    m_director->mainLoop();
    EXPECT_EQ(rgb(pixel(160, 240)), (RGB{255, 0, 0}));
    EXPECT_EQ(rgb(pixel(160 + 6, 240 - 6)), (RGB{255, 0, 0}));
    EXPECT_EQ(rgb(pixel(160 + 12, 240)), (RGB{0, 0, 0}));
    EXPECT_EQ(rgb(pixel(10, 10)), (RGB{0, 0, 0}));

    // An invisible node draws nothing, children included.
    quad->setVisible(false);
    // The surface keeps the pixels of the last frame, so another frame has to be drawn before the
    // change of visibility can be read back.
    m_director->mainLoop();
    EXPECT_EQ(rgb(pixel(160, 240)), (RGB{0, 0, 0}));
}

// The half sizes 60, 40, 20 and 10 shrink in the expected draw order, so each later quad leaves a
// ring of the one below it visible. A wrong order would show up in the pixels as well as in the
// log.
TEST_F(DirectorDrawTest, ChildrenBelowZeroDrawBeforeTheParentAndTheRestAfter) {
    std::vector<std::string> order;
    auto* scene = GXScene::create();
    auto* parent = QuadNode::create(40, 0, 255, 0, &order, "parent");
    parent->setPosition(160, 240);
    scene->addChild(parent);
    // Added out of order; z decides.
    parent->addChild(QuadNode::create(10, 255, 255, 255, &order, "z1"), 1);
    parent->addChild(QuadNode::create(60, 0, 0, 255, &order, "z-1"), -1);
    parent->addChild(QuadNode::create(20, 255, 0, 0, &order, "z0"), 0);
    m_director->runWithScene(scene);
    m_director->mainLoop();
    // One frame was drawn, so each name appears once; a node visited twice would fail here too.
    EXPECT_EQ(order, (std::vector<std::string>{"z-1", "parent", "z0", "z1"}));
    // Moving right from the centre, offset 0 is within the white quad (10), 15 is past it but
    // within red (20), 30 is within green (40) and 50 is within blue (60).
    EXPECT_EQ(rgb(pixel(160, 240)), (RGB{255, 255, 255}));
    EXPECT_EQ(rgb(pixel(160 + 15, 240)), (RGB{255, 0, 0}));
    EXPECT_EQ(rgb(pixel(160 + 30, 240)), (RGB{0, 255, 0}));
    EXPECT_EQ(rgb(pixel(160 + 50, 240)), (RGB{0, 0, 255}));
}

TEST_F(DirectorDrawTest, RunWithSceneQueuesAndTheNextFrameSwitches) {
    std::vector<std::string> log;
    auto* first = ProbeNode::create("s1", &log);
    auto* scene1 = GXScene::create();
    scene1->addChild(first);
    m_director->runWithScene(scene1);
    // Nothing has entered yet: runWithScene only notes the scene, and the switch happens inside
    // the next mainLoop.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(m_director->getRunningScene(), nullptr);
    m_director->mainLoop();
    EXPECT_EQ(m_director->getRunningScene(), scene1);
    // Enter, the end of the transition and the first draw all fall in the same frame, so a new
    // scene doesn't cost an empty one.
    EXPECT_EQ(log, (std::vector<std::string>{"s1:enter", "s1:enterDone", "s1:draw"}));

    log.clear();
    auto* second = ProbeNode::create("s2", &log);
    auto* scene2 = GXScene::create();
    scene2->addChild(second);
    m_director->runWithScene(scene2);
    m_director->mainLoop();
    // The old scene leaves completely before the new one enters. It gets no cleanup here, so its
    // actions and timers are not torn down by this switch.
    EXPECT_EQ(log, (std::vector<std::string>{"s1:exitStart", "s1:exit", "s2:enter", "s2:enterDone", "s2:draw"}));
    EXPECT_FALSE(first->isRunning());
    EXPECT_TRUE(second->isRunning());

    // The purge takes the running scene out while the log still exists.
    log.clear();
    m_director->purgeDirector();
    // Unlike the switch above, the purge does send cleanup to the running scene.
    EXPECT_EQ(log, (std::vector<std::string>{"s2:exitStart", "s2:exit", "s2:cleanup"}));
}

TEST_F(DirectorDrawTest, ConvertToGLFlipsTheViewIntoTheScene) {
    struct Case {
        int projection;
        GXPoint view;
        GXPoint scene;
    };
    // View points have their origin at the top left and scene points at the bottom left, so x
    // stays and y becomes 480 - y: (80, 400) in the view is (80, 80) in the scene.
    const Case cases[] = {
        {kGXDirectorProjection2D, {0, 0}, {0, 480}},     {kGXDirectorProjection2D, {160, 240}, {160, 240}},
        {kGXDirectorProjection2D, {320, 480}, {320, 0}}, {kGXDirectorProjection3D, {0, 0}, {0, 480}},
        {kGXDirectorProjection3D, {80, 400}, {80, 80}},
    };
    for (const Case& c : cases) {
        m_director->setProjection(c.projection);
        // The perspective inverse loses a little single-precision depth: within half a point.
        const float tolerance = c.projection == kGXDirectorProjection2D ? 0.01f : 0.5f;
        const GXPoint p = m_director->convertToGL(c.view);
        EXPECT_NEAR(p.x, c.scene.x, tolerance) << c.projection;
        EXPECT_NEAR(p.y, c.scene.y, tolerance) << c.projection;
        // The platform's touches reach it through the hook.
        const GXPoint hooked = directorConvertToGL(c.view);
        // The hook is checked on y, the coordinate that the flip changes.
        EXPECT_NEAR(hooked.y, c.scene.y, tolerance);
    }
    // Read after both projections have been set: the size in points stays 320 by 480 whichever is
    // active.
    EXPECT_EQ(m_director->getWinSize().width, 320);
    EXPECT_EQ(m_director->getWinSize().height, 480);
}

TEST_F(DirectorDrawTest, PauseDrawsFourTimesASecondWithoutStepsAndResumeCountsFromItself) {
    // Time moves only when the test advances the run loop, so the frame counts below are exact and
    // don't depend on the speed of the machine.
    platform::ScopedManualClock clock;
    auto& loop = platform::RunLoop::main();
    GXDirectorCaller* caller = GXDirectorCaller::sharedDirectorCaller();
    auto* scene = GXScene::create();
    auto* node = ProbeNode::create("n");
    scene->addChild(node);
    node->scheduleUpdate();
    m_director->runWithScene(scene);
    caller->startMainLoop();

    loop.advance(std::chrono::seconds(1));
    EXPECT_EQ(m_director->getTotalFrames(), 60u);
    // The bound is loose on purpose: a node's updates are paused until its scene enters, which
    // happens in the first frame, so there can be fewer updates than frames.
    EXPECT_GT(node->updates, 50);
    EXPECT_NEAR(node->lastDelta, 1.0f / 60.0f, 1e-4f);

    m_director->pause();
    m_director->pause();  // saves nothing the second time
    EXPECT_DOUBLE_EQ(caller->getAnimationInterval(), 0.25);
    // The interval is counted in ticks of 1/60 s: 0.25 s is 15 ticks, and the 60 ticks of the next
    // second then give 60 / 15 = 4 frames.
    EXPECT_EQ(caller->frameInterval(), 15);
    const unsigned int frames = m_director->getTotalFrames();
    const int updates = node->updates;
    loop.advance(std::chrono::seconds(1));
    EXPECT_EQ(m_director->getTotalFrames() - frames, 4u);
    EXPECT_EQ(node->updates, updates);
    // Makes the pause long enough that a delta measured from before it would stand out at once.
    loop.advance(std::chrono::seconds(10));

    m_director->resume();
    // If the second pause had saved the interval again, it would have saved 0.25 and resume would
    // bring that back instead of 1/60.
    EXPECT_DOUBLE_EQ(caller->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_FALSE(m_director->isPaused());
    // Integer division gives 16666666 ns, one tick, so exactly one update is expected.
    loop.advance(std::chrono::nanoseconds(1000000000LL / 60));
    EXPECT_EQ(node->updates, updates + 1);
    EXPECT_NEAR(node->lastDelta, 1.0f / 60.0f, 1e-4f);  // not the 11 s spent paused
    m_director->resume();                               // without a pause: nothing
    // Stops the ticking while the manual clock still exists; the clock goes at the end of this
    // body, before TearDown purges the director.
    caller->stopMainLoop();
}

TEST_F(DirectorDrawTest, StoppedAnimationIgnoresTicksAndKeepsANewInterval) {
    auto* scene = GXScene::create();
    m_director->runWithScene(scene);
    auto* displayLink = static_cast<GXDisplayLinkDirector*>(m_director);
    displayLink->stopAnimation();
    // While stopped, even a direct call draws no frame, and the scene queued above keeps waiting.
    displayLink->mainLoop();
    EXPECT_EQ(m_director->getTotalFrames(), 0u);
    m_director->setAnimationInterval(1.0 / 30.0);
    // The new interval is held by the director and doesn't reach the caller until startAnimation
    // passes it on.
    EXPECT_NE(GXDirectorCaller::sharedDirectorCaller()->getAnimationInterval(), 1.0 / 30.0);
    displayLink->startAnimation();
    EXPECT_DOUBLE_EQ(GXDirectorCaller::sharedDirectorCaller()->getAnimationInterval(), 1.0 / 30.0);
    displayLink->mainLoop();
    EXPECT_EQ(m_director->getTotalFrames(), 1u);
}

TEST_F(DirectorDrawTest, StatisticsTextsStayWithinTheirBuffer) {
    platform::ScopedManualClock clock;
    auto* scene = GXScene::create();
    auto* node = ProbeNode::create("n");
    scene->addChild(node);
    node->scheduleUpdate();
    node->onUpdate = [&](float) {
        clock->advance(std::chrono::seconds(1000000));  // a frame of 10^6 s
        // Still fits in a 32-bit unsigned value (the largest is 4294967295) but has ten digits,
        // one more than the text can hold.
        drawCallCount = 4000000000u;
    };
    m_director->setDisplayStats(true);
    m_director->runWithScene(scene);
    // More than one frame is needed: the update that moves the clock is paused until the scene has
    // entered, and the long gap is seen by the frame after it.
    for (int i = 0; i < 3; ++i) m_director->mainLoop();
    for (int which = 0; which < 3; ++which) EXPECT_LE(std::strlen(m_director->statsText(which)), 9u) << which;
    // "1000000.0" is exactly nine characters and is kept whole, while 4000000000 loses its last
    // digit and reads as 400000000.
    EXPECT_STREQ(m_director->statsText(1), "1000000.0");
    EXPECT_STREQ(m_director->statsText(2), "400000000");
    EXPECT_EQ(drawCallCount, 0u);  // reset after every frame with statistics
}

class ConfigurationTest : public DirectorTest {};

TEST_F(ConfigurationTest, TypedGettersAndTheKeysTheDirectorReads) {
    GXConfiguration* conf = GXConfiguration::sharedConfiguration();
    EXPECT_STREQ(conf->getCString("gx.version"), "gx 1.0");
    EXPECT_DOUBLE_EQ(conf->getNumber("gx.fps", 60), 60);
    EXPECT_DOUBLE_EQ(m_director->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_EQ(m_director->getProjection(), kGXDirectorProjection3D);
    EXPECT_FALSE(m_director->isDisplayStats());

    m_director->purgeDirector();
    conf = GXConfiguration::sharedConfiguration();
    // The values are set while there is no director, because the next one reads them when it is
    // created; later changes would not show in the checks below.
    conf->setObject("gx.fps", GXString::create("30"));
    conf->setObject("gx.gl.projection", GXString::create("2d"));
    conf->setObject("gx.display_fps", GXString::create("no"));
    conf->setObject("off", GXString::create("false"));
    EXPECT_DOUBLE_EQ(conf->getNumber("gx.fps", 60), 30);
    // The text "no" counts as true, so statistics are switched on. The text "false" does give
    // false, even against a default of true.
    EXPECT_TRUE(conf->getBool("gx.display_fps"));
    EXPECT_FALSE(conf->getBool("off", true));
    // The purge ended the first director, so this call creates another, which picks up 30 as an
    // interval of 1/30 s and "2d" as the projection.
    m_director = GXDirector::sharedDirector();
    EXPECT_DOUBLE_EQ(m_director->getAnimationInterval(), 1.0 / 30.0);
    EXPECT_EQ(m_director->getProjection(), kGXDirectorProjection2D);
    EXPECT_TRUE(m_director->isDisplayStats());
    // Each director's class id is stable.
    EXPECT_EQ(m_director->getClassTypeInfo(), m_director->getClassTypeInfo());
}

}  // namespace
