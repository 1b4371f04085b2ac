/*
 * Ties the lifetime of a delegate to its registration: the base initialiser retains it and the
 * base destructor releases it, while the targeted kind adds a set that holds its claimed touches.
 */
#include "engine/touch_dispatcher/GXTouchHandler.h"

#include "engine/GXSet.h"
#include "engine/touch_dispatcher/GXTouchDelegateProtocol.h"

namespace gx {

namespace {
// A cross-cast to the reference-counted base; it gives null for a null delegate as well as for one
// of another class.
GXObject* asObject(GXTouchDelegate* delegate) { return dynamic_cast<GXObject*>(delegate); }
}  // namespace

GXTouchHandler::~GXTouchHandler() {
    // After a failed first initialisation the field is still null, so there is nothing to release.
    if (GXObject* object = asObject(m_pDelegate)) object->release();
}

bool GXTouchHandler::initWithDelegate(GXTouchDelegate* delegate, int priority) {
    GXObject* object = asObject(delegate);
    if (object == nullptr) return false;
    // Retaining before the old delegate is released keeps the object alive when a repeated call
    // passes the same one.
    object->retain();
    if (GXObject* old = asObject(m_pDelegate)) old->release();
    m_pDelegate = delegate;
    m_nPriority = priority;
    m_nEnabledSelectors = 0;
    return true;
}

GXStandardTouchHandler* GXStandardTouchHandler::handlerWithDelegate(GXTouchDelegate* delegate, int priority) {
    return gxCreateWith(new GXStandardTouchHandler(),
                        [&](GXStandardTouchHandler* h) { return h->initWithDelegate(delegate, priority); });
}

GXTargetedTouchHandler::~GXTargetedTouchHandler() {
    if (m_pClaimedTouches != nullptr) m_pClaimedTouches->release();
}

GXTargetedTouchHandler* GXTargetedTouchHandler::handlerWithDelegate(GXTouchDelegate* delegate, int priority,
                                                                    bool swallow) {
    return gxCreateWith(new GXTargetedTouchHandler(),
                        [&](GXTargetedTouchHandler* h) { return h->initWithDelegate(delegate, priority, swallow); });
}

bool GXTargetedTouchHandler::initWithDelegate(GXTouchDelegate* delegate, int priority, bool swallow) {
    if (!GXTouchHandler::initWithDelegate(delegate, priority)) return false;
    // A repeated initialisation keeps the existing set instead of leaking it.
    if (m_pClaimedTouches == nullptr) m_pClaimedTouches = new GXSet();
    m_bSwallowsTouches = swallow;
    return true;
}

}  // namespace gx
