#include "engine/touch_dispatcher/GXTouchDispatcher.h"

namespace gx {

bool GXTouchDispatcher::init() {
    m_bDispatchEvents = true;
    return true;
}

void GXTouchDispatcher::removeAllDelegates() {}

void GXTouchDispatcher::touchesBegan(GXSet*, GXEvent*) {}
void GXTouchDispatcher::touchesMoved(GXSet*, GXEvent*) {}
void GXTouchDispatcher::touchesEnded(GXSet*, GXEvent*) {}
void GXTouchDispatcher::touchesCancelled(GXSet*, GXEvent*) {}

}  // namespace gx
