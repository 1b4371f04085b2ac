/*
 * Builds the controller in two steps, construction then init, and puts it in the autorelease pool
 * only once init succeeds, so a failed one can be deleted directly. Entering without an owner
 * schedules nothing.
 */
#include "studio/components/GXComController.h"

#include "engine/base_nodes/GXNode.h"

namespace gx::extension {

GXComController* GXComController::create() {
    auto* controller = new GXComController();
    if (!controller->init()) {
        delete controller;
        return nullptr;
    }
    controller->autorelease();
    return controller;
}

GXComController::GXComController() { setName("GXComController"); }

GXComController::~GXComController() = default;

bool GXComController::init() { return true; }

void GXComController::onEnter() {
    if (m_pOwner != nullptr) m_pOwner->scheduleUpdate();
}

void GXComController::onExit() {}

void GXComController::update(float) {}

bool GXComController::isEnabled() const { return m_bEnabled; }

void GXComController::setEnabled(bool enabled) { m_bEnabled = enabled; }

}  // namespace gx::extension
