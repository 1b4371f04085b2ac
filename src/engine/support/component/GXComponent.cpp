/*
 * Gives components their neutral defaults: the enter, exit and update hooks do nothing, init and
 * serialize report success, and the enabled flag is merely stored for others to read.
 */
#include "engine/support/component/GXComponent.h"

namespace gx {

GXComponent* GXComponent::create() {
    return gxCreateWith(new GXComponent(), [](GXComponent* c) { return c->init(); });
}

bool GXComponent::init() { return true; }
void GXComponent::onEnter() {}
void GXComponent::onExit() {}
void GXComponent::update(float) {}
bool GXComponent::serialize(void*) { return true; }
bool GXComponent::isEnabled() const { return m_bEnabled; }
void GXComponent::setEnabled(bool enabled) { m_bEnabled = enabled; }

}  // namespace gx
