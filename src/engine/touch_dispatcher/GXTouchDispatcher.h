#pragma once
// Hands the GL view's touch sets to registered delegates. The director owns the one
// dispatcher and installs it as the GL view's touch delegate with dispatching on.
//
// Targeted delegates are offered each touch alone, in ascending priority value (equal
// priorities: the one added last first); a delegate that claims a touch at its beginning
// gets its later phases, and a swallowing one hides it from every later delegate. Standard
// delegates then get the set of touches that nobody swallowed. Registrations and removals
// made during a dispatch (including one nested in a callback) take effect when the
// outermost dispatch ends, so the lists never change under a running dispatch.

#include "engine/GXObject.h"
#include "engine/platform/GXEGLViewProtocol.h"

namespace gx {

class GXArray;
class GXTouchDelegate;
class GXTargetedTouchHandler;
class GXTouch;
class GXTouchHandler;
struct gxCArray;

// Touch phases.
enum {
    GXTOUCHBEGAN = 0,
    GXTOUCHMOVED = 1,
    GXTOUCHENDED = 2,
    GXTOUCHCANCELLED = 3,
    gxTouchMax = 4,
};

class GXTouchDispatcher : public GXObject, public EGLTouchDelegate {
public:
    GXTouchDispatcher() = default;
    ~GXTouchDispatcher() override;

    bool init();

    // When off, every incoming set is ignored.
    bool isDispatchEvents() const { return m_bDispatchEvents; }
    void setDispatchEvents(bool dispatchEvents) { m_bDispatchEvents = dispatchEvents; }

    // A second registration of a delegate in the same list is ignored.
    void addStandardDelegate(GXTouchDelegate* delegate, int priority);
    void addTargetedDelegate(GXTouchDelegate* delegate, int priority, bool swallowsTouches);
    // Null and unregistered delegates are ignored.
    void removeDelegate(GXTouchDelegate* delegate);
    // Drops every delegate (deferred while a set is being dispatched).
    void removeAllDelegates();

    // The handler of a delegate in either list (targeted first), null when none.
    GXTouchHandler* findHandler(GXTouchDelegate* delegate);
    // Current handler lists, in dispatch order.
    GXArray* getTargetedHandlers() const { return m_pTargetedHandlers; }
    GXArray* getStandardHandlers() const { return m_pStandardHandlers; }
    bool isLocked() const { return m_nLockDepth > 0; }

    void touches(GXSet* touches, GXEvent* event, unsigned int index);
    void touchesBegan(GXSet* touches, GXEvent* event) override;
    void touchesMoved(GXSet* touches, GXEvent* event) override;
    void touchesEnded(GXSet* touches, GXEvent* event) override;
    void touchesCancelled(GXSet* touches, GXEvent* event) override;

protected:
    // Each touch to the targeted handlers in order, until one that swallows holds it; a swallowed
    // touch leaves `unswallowed` (when there is one).
    void dispatchToTargeted(GXSet* touches, GXSet* unswallowed, GXEvent* event, unsigned int index);
    // A touch to one targeted handler; whether the handler holds it (claims it, or had claimed it).
    bool offerTouch(GXTargetedTouchHandler* handler, GXTouch* touch, GXEvent* event, unsigned int index);
    // The set to every standard handler.
    void dispatchToStandard(GXSet* touches, GXEvent* event, unsigned int index);
    void forceAddHandler(GXTouchHandler* handler, GXArray* list);
    void addHandler(GXTouchHandler* handler, GXTouchDelegate* delegate, GXArray* list);
    void forceRemoveDelegate(GXTouchDelegate* delegate);
    void forceRemoveAllDelegates();
    GXTouchHandler* findHandler(GXArray* list, GXTouchDelegate* delegate);
    void applyPendingChanges();

    GXArray* m_pTargetedHandlers = nullptr;
    GXArray* m_pStandardHandlers = nullptr;
    // Dispatches in progress (a callback may cause a nested one, e.g. showing the keyboard
    // cancels the held touches); changes wait until it is back to 0.
    int m_nLockDepth = 0;
    bool m_bToAdd = false;
    bool m_bToRemove = false;
    GXArray* m_pHandlersToAdd = nullptr;
    // Delegates whose removal waits; each has a handler in a list, which keeps it alive.
    gxCArray* m_pHandlersToRemove = nullptr;
    bool m_bToQuit = false;
    bool m_bDispatchEvents = true;
};

}  // namespace gx
