#pragma once
// Shared by the scroll, list and page view tests: a running director with a 320×480 GL surface
// under a manual clock, a touch group in the scene, touches fed through the GL view, and a
// touchable widget that records its touch events.
#include "engine/scene/SceneTestSupport.h"

#include "engine/GXTouch.h"
#include "engine/layers_scenes/GXScene.h"
#include "studio/gui/Layout.h"
#include "studio/gui/TouchGroup.h"

#include <chrono>
#include <vector>

namespace scrolltest {

// A touchable widget of its own size (anchor at its lower-left corner) standing in for a button.
class TouchWidget : public gx::ui::Widget {
public:
    static TouchWidget* create(float x, float y, float w, float h) {
        auto* widget = gx::gxCreateWith(new TouchWidget(), [](TouchWidget* t) { return t->init(); });
        widget->setIgnoreSize(false);
        widget->setSize(gx::GXSize(w, h));
        widget->setAnchorPoint(gx::GXPointZero);
        widget->setPosition(gx::GXPoint(x, y));
        widget->setTouchEnabled(true);
        widget->addTouchEventListener(widget, toucheventselector(TouchWidget::onEvent));
        return widget;
    }
    void onEvent(gx::GXObject*, gx::ui::TouchEventType event) { events.push_back(event); }
    std::vector<gx::ui::TouchEventType> events;
};

// A plain layout of the given size at the given position (lower-left anchor).
inline gx::ui::Layout* box(float w, float h) {
    gx::ui::Layout* layout = gx::ui::Layout::create();
    layout->setSize(gx::GXSize(w, h));
    return layout;
}

class ScrollFixture : public scenetest::SceneGLTest {
protected:
    void SetUp() override {
        scenetest::SceneGLTest::SetUp();
        if (HasFatalFailure()) return;
        group = gx::ui::TouchGroup::create();
        m_scene->addChild(group);
    }
    void start() {
        m_director->runWithScene(m_scene);
        m_director->mainLoop();
    }
    // One frame after the clock moved by the given seconds.
    void frame(double seconds) {
        clock->advance(std::chrono::nanoseconds(static_cast<long long>(seconds * 1e9)));
        m_director->mainLoop();
    }
    void frames(int count, double seconds) {
        for (int i = 0; i < count; ++i) frame(seconds);
    }
    void touch(void (gx::GXEGLViewProtocol::*phase)(int, int[], float[], float[]), float x, float y) {
        float xs[1] = {x};
        float ys[1] = {m_director->getWinSize().height - y};
        int ids[1] = {1};
        (gx::GXEGLView::sharedOpenGLView()->*phase)(1, ids, xs, ys);
    }
    void begin(float x, float y) { touch(&gx::GXEGLViewProtocol::handleTouchesBegin, x, y); }
    void move(float x, float y) { touch(&gx::GXEGLViewProtocol::handleTouchesMove, x, y); }
    void end(float x, float y) { touch(&gx::GXEGLViewProtocol::handleTouchesEnd, x, y); }
    void cancel(float x, float y) { touch(&gx::GXEGLViewProtocol::handleTouchesCancel, x, y); }

    platform::ScopedManualClock clock;
    gx::ui::TouchGroup* group = nullptr;
};

}  // namespace scrolltest
