/*
 * Keeps one handler for each registration and passes a back or menu key to their delegates in list
 * order. The lock flag splits the work in two: outside a dispatch the list changes at once, while
 * during one the delegate pointers wait in two queues that are emptied after the walk. A callback
 * may therefore add or remove delegates, itself included, without changing the list being called.
 */
#include "engine/GXKeypadDispatcher.h"

#include "engine/GXArray.h"
#include "engine/GXKeypadHandler.h"

namespace gx {

GXKeypadDispatcher::GXKeypadDispatcher()
    : m_pDelegates(GXArray::create()), m_pHandlersToAdd(gxCArrayNew(8)), m_pHandlersToRemove(gxCArrayNew(8)) {
    // create() hands out an autoreleased array, so this reference keeps it past the end of the
    // frame; the destructor drops it.
    m_pDelegates->retain();
}

GXKeypadDispatcher::~GXKeypadDispatcher() {
    m_pDelegates->release();
    gxCArrayFree(m_pHandlersToAdd);
    gxCArrayFree(m_pHandlersToRemove);
}

void GXKeypadDispatcher::addDelegate(GXKeypadDelegate* delegate) {
    if (delegate == nullptr) return;
    if (!m_bLocked) {
        forceAddDelegate(delegate);
    } else {
        gxCArrayAppendValue(m_pHandlersToAdd, delegate);
        m_bToAdd = true;
    }
}

void GXKeypadDispatcher::removeDelegate(GXKeypadDelegate* delegate) {
    if (delegate == nullptr) return;
    if (!m_bLocked) {
        forceRemoveDelegate(delegate);
    } else {
        gxCArrayAppendValue(m_pHandlersToRemove, delegate);
        m_bToRemove = true;
    }
}

void GXKeypadDispatcher::forceAddDelegate(GXKeypadDelegate* delegate) {
    if (GXKeypadHandler* handler = GXKeypadHandler::handlerWithDelegate(delegate)) m_pDelegates->addObject(handler);
}

void GXKeypadDispatcher::forceRemoveDelegate(GXKeypadDelegate* delegate) {
    for (GXObject* object : *m_pDelegates) {
        if (object == nullptr) break;
        auto* handler = static_cast<GXKeypadHandler*>(object);
        if (handler->getDelegate() == delegate) {
            m_pDelegates->removeObject(handler);
            // One registration goes per call, and the loop must stop because the removal has
            // changed the array it walks.
            break;
        }
    }
}

bool GXKeypadDispatcher::dispatchKeypadMSG(GXKeypadMSGType msgType) {
    m_bLocked = true;
    // A snapshot: handlers queued for removal during the walk are still called this time,
    // and each stays alive until the walk is over.
    auto* handlers = new GXArray();
    handlers->initWithCapacity(m_pDelegates->count());
    for (GXObject* object : *m_pDelegates) handlers->addObject(object);
    for (GXObject* object : *handlers) {
        GXKeypadDelegate* delegate = static_cast<GXKeypadHandler*>(object)->getDelegate();
        if (delegate == nullptr) continue;
        if (msgType == kTypeBackClicked)
            delegate->keyBackClicked();
        else if (msgType == kTypeMenuClicked)
            delegate->keyMenuClicked();
    }
    m_bLocked = false;
    if (m_bToRemove) {
        // Removals go first, so a registered delegate that was removed and added again during the
        // walk loses its old handler and ends with a fresh one.
        m_bToRemove = false;
        for (unsigned int i = 0; i < m_pHandlersToRemove->num; ++i)
            forceRemoveDelegate(static_cast<GXKeypadDelegate*>(m_pHandlersToRemove->arr[i]));
        gxCArrayRemoveAllValues(m_pHandlersToRemove);
    }
    if (m_bToAdd) {
        m_bToAdd = false;
        for (unsigned int i = 0; i < m_pHandlersToAdd->num; ++i)
            forceAddDelegate(static_cast<GXKeypadDelegate*>(m_pHandlersToAdd->arr[i]));
        gxCArrayRemoveAllValues(m_pHandlersToAdd);
    }
    // Counted on the snapshot, so the answer is true even when the callbacks removed every
    // handler.
    const bool any = handlers->count() > 0;
    handlers->release();
    return any;
}

}  // namespace gx
