/*
 * Pairs a keypad delegate with one reference on its object, taken at init and dropped by the
 * destructor.
 */
#include "engine/GXKeypadHandler.h"

namespace gx {

GXKeypadHandler::~GXKeypadHandler() {
    if (m_pDelegate != nullptr)
        if (auto* object = dynamic_cast<GXObject*>(m_pDelegate)) object->release();
}

GXKeypadHandler* GXKeypadHandler::handlerWithDelegate(GXKeypadDelegate* delegate) {
    auto* handler = new GXKeypadHandler();
    if (!handler->initWithDelegate(delegate)) {
        handler->release();
        return nullptr;
    }
    handler->autorelease();
    return handler;
}

bool GXKeypadHandler::initWithDelegate(GXKeypadDelegate* delegate) {
    m_pDelegate = delegate;
    // The interface has no retain of its own, so the cast crosses to the GXObject side; a delegate
    // that is no GXObject is stored without a reference.
    if (delegate != nullptr)
        if (auto* object = dynamic_cast<GXObject*>(delegate)) object->retain();
    return true;
}

}  // namespace gx
