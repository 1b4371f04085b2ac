#pragma once
// A component that takes the owner's per-frame updates and input; its own update does
// nothing, so behaviour comes from subclasses. Main thread only.

#include "engine/support/component/GXComponent.h"
#include "studio/components/GXInputDelegate.h"

namespace gx::extension {

class GXComController : public gx::GXComponent, public GXInputDelegate {
public:
    // Named "GXComController", initialised, autoreleased; null when init fails.
    static GXComController* create();
    GXComController();
    ~GXComController() override;

    bool init() override;
    // Schedules the owner's per-frame update.
    void onEnter() override;
    void onExit() override;
    void update(float delta) override;
    bool isEnabled() const override;
    void setEnabled(bool enabled) override;
};

}  // namespace gx::extension
