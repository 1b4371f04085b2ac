#pragma once
// The list of objects that take the back and menu keys. Additions and removals that arrive
// while a key is being dispatched are queued and applied when the dispatch ends.

#include "engine/GXKeypadDelegate.h"
#include "engine/GXObject.h"
#include "engine/support/gxArray.h"

namespace gx {

class GXArray;

class GXKeypadDispatcher : public GXObject {
public:
    GXKeypadDispatcher();
    ~GXKeypadDispatcher() override;

    // Null delegates are ignored.
    void addDelegate(GXKeypadDelegate* delegate);
    void removeDelegate(GXKeypadDelegate* delegate);
    // A new handler for the delegate (adding twice gives two handlers).
    void forceAddDelegate(GXKeypadDelegate* delegate);
    // Drops the first handler of the delegate.
    void forceRemoveDelegate(GXKeypadDelegate* delegate);

    // Calls the key's callback of every handler in order; false when there is none.
    bool dispatchKeypadMSG(GXKeypadMSGType msgType);

    GXArray* handlers() const { return m_pDelegates; }

private:
    GXArray* m_pDelegates;
    bool m_bLocked = false;
    bool m_bToAdd = false;
    bool m_bToRemove = false;
    gxCArray* m_pHandlersToAdd;
    gxCArray* m_pHandlersToRemove;
};

}  // namespace gx
