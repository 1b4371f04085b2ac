#pragma once
// Shared by the scene-graph tests: every test gets a fresh director (which pushes the
// autorelease pool) and purges it at the end, so no scheduler, action or scene state leaks
// from one test into the next. GL tests add a 320×480 headless surface and the GL view;
// scene GL tests also a 2D projection and an empty scene.

#include "engine/GXDirector.h"
#include "engine/GXScheduler.h"
#include "engine/actions/GXActionInterval.h"
#include "engine/actions/GXActionManager.h"
#include "engine/base_nodes/GXNode.h"
#include "engine/layers_scenes/GXScene.h"
#include "engine/platform/GXEGLSurface.h"
#include "engine/platform/GXEGLView.h"
#include "engine/shaders/gxGLStateCache.h"
#include "platform/foundation/Clock.h"
#include "support/GLBootstrap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace scenetest {

// A node that records its calls into a shared log and counts its updates.
class ProbeNode : public gx::GXNodeRGBA {
public:
    static ProbeNode* create(std::string name, std::vector<std::string>* log = nullptr) {
        auto* node = new ProbeNode();
        node->m_name = std::move(name);
        node->m_log = log;
        node->init();
        node->autorelease();
        return node;
    }
    void update(float dt) override {
        ++updates;
        lastDelta = dt;
        note("update");
        if (onUpdate) onUpdate(dt);
        gx::GXNodeRGBA::update(dt);
    }
    void draw() override { note("draw"); }
    void onEnter() override {
        note("enter");
        gx::GXNodeRGBA::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        note("enterDone");
        gx::GXNodeRGBA::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        note("exitStart");
        gx::GXNodeRGBA::onExitTransitionDidStart();
    }
    void onExit() override {
        note("exit");
        gx::GXNodeRGBA::onExit();
    }
    void cleanup() override {
        note("cleanup");
        gx::GXNodeRGBA::cleanup();
    }
    void tick(float) { ++ticks; }

    int updates = 0;
    int ticks = 0;
    float lastDelta = -1.0f;
    std::function<void(float)> onUpdate;

private:
    void note(const char* what) {
        if (m_log != nullptr) m_log->push_back(m_name + ":" + what);
    }
    std::string m_name;
    std::vector<std::string>* m_log = nullptr;
};

// An interval action that records the times it was updated with.
class RecordingAction : public gx::GXActionInterval {
public:
    static RecordingAction* create(float duration) {
        auto* action = new RecordingAction();
        action->initWithDuration(duration);
        action->autorelease();
        return action;
    }
    void update(float t) override {
        times.push_back(t);
        if (onUpdate) onUpdate(t);
    }
    void stop() override {
        ++stops;
        gx::GXActionInterval::stop();
    }
    std::vector<float> times;
    int stops = 0;
    std::function<void(float)> onUpdate;
};

class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override { m_director = gx::GXDirector::sharedDirector(); }
    void TearDown() override {
        if (gx::GXDirector* director = gx::GXDirector::sharedDirector()) director->purgeDirector();
    }
    gx::GXScheduler* scheduler() { return m_director->getScheduler(); }
    gx::GXActionManager* actions() { return m_director->getActionManager(); }

    gx::GXDirector* m_director = nullptr;
};

// A director test whose nodes run (entered, so the action manager steps their actions) and are
// cleaned up before the director goes.
class RunningNodeTest : public DirectorTest {
protected:
    ProbeNode* runningNode(const char* name = "n") {
        auto* node = ProbeNode::create(name);
        node->onEnter();
        m_nodes.push_back(node);
        return node;
    }
    void TearDown() override {
        for (auto* node : m_nodes) node->cleanup();
        DirectorTest::TearDown();
    }
    std::vector<ProbeNode*> m_nodes;
};

class DirectorGLTest : public DirectorTest {
protected:
    void SetUp() override {
        testsupport::startHeadlessGL(320, 480, &m_surface);
        if (m_surface == nullptr) return;
        gx::invalidateGLStateCache();
        DirectorTest::SetUp();
        m_director->setOpenGLView(gx::GXEGLView::sharedOpenGLView());
    }
    void TearDown() override {
        DirectorTest::TearDown();
        testsupport::stopHeadlessGL();
    }
    // RGBA of one pixel of the last frame, in scene coordinates (origin bottom left).
    std::vector<unsigned char> pixel(int x, int y) { return m_surface->readPixels(x, y, 1, 1); }

    gx::GXEGLSurface* m_surface = nullptr;
};

// A GL test in scene pixels (2D projection) with an empty scene to fill; drawFrame() runs that
// scene when nothing runs yet and draws one frame.
class SceneGLTest : public DirectorGLTest {
protected:
    void SetUp() override {
        DirectorGLTest::SetUp();
        if (HasFatalFailure()) return;
        m_director->setProjection(gx::kGXDirectorProjection2D);
        m_scene = gx::GXScene::create();
    }
    void drawFrame() {
        if (m_director->getRunningScene() == nullptr) m_director->runWithScene(m_scene);
        m_director->mainLoop();
    }

    gx::GXScene* m_scene = nullptr;
};

}  // namespace scenetest
