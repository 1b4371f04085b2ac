#pragma once
// Shared by the layer, touch and text-input tests: a layer that records the touches it is
// given, and touch sets made by hand.

#include "engine/scene/SceneTestSupport.h"

#include "engine/GXSet.h"
#include "engine/GXTouch.h"
#include "engine/layers_scenes/GXLayer.h"
#include "engine/layers_scenes/GXScene.h"

#include <functional>
#include <string>
#include <vector>

namespace layerstest {

// Claims touches when `claims` is set; logs "<name>:<callback>" for every call.
class ProbeLayer : public gx::GXLayer {
public:
    static ProbeLayer* create(std::string name, std::vector<std::string>* log, bool claims = true) {
        ProbeLayer* layer = createOwned(std::move(name), log, claims);
        layer->autorelease();
        return layer;
    }
    // Not autoreleased: the caller holds the one reference.
    static ProbeLayer* createOwned(std::string name, std::vector<std::string>* log, bool claims = true) {
        auto* layer = new ProbeLayer();
        layer->m_name = std::move(name);
        layer->m_log = log;
        layer->claims = claims;
        layer->init();
        return layer;
    }
    bool gxTouchBegan(gx::GXTouch*, gx::GXEvent*) override {
        note("began");
        if (onBegan) onBegan();
        return claims;
    }
    void gxTouchMoved(gx::GXTouch*, gx::GXEvent*) override { note("moved"); }
    void gxTouchEnded(gx::GXTouch*, gx::GXEvent*) override { note("ended"); }
    void gxTouchCancelled(gx::GXTouch*, gx::GXEvent*) override { note("cancelled"); }
    void gxTouchesBegan(gx::GXSet* touches, gx::GXEvent*) override {
        lastSet = touches;
        note("touchesBegan:" + std::to_string(touches->count()));
        if (onBegan) onBegan();
    }
    void gxTouchesEnded(gx::GXSet* touches, gx::GXEvent*) override {
        note("touchesEnded:" + std::to_string(touches->count()));
    }

    bool claims = true;
    gx::GXSet* lastSet = nullptr;
    std::function<void()> onBegan;

private:
    void note(const std::string& what) {
        if (m_log != nullptr) m_log->push_back(m_name + ":" + what);
    }
    std::string m_name;
    std::vector<std::string>* m_log = nullptr;
};

// A set of `n` new touches (owned by the set), each at (10, 10).
inline gx::GXSet* makeTouches(int n) {
    auto* set = new gx::GXSet();
    for (int i = 0; i < n; ++i) {
        auto* touch = new gx::GXTouch();
        touch->setTouchInfo(i, 10.0f, 10.0f);
        set->addObject(touch);
        touch->release();
    }
    set->autorelease();
    return set;
}

}  // namespace layerstest
