#pragma once
// Hands the GL view's touch sets to registered delegates. The director owns the one
// dispatcher and installs it as the GL view's touch delegate with dispatching on.

#include "engine/GXObject.h"
#include "engine/platform/GXEGLViewProtocol.h"

namespace gx {

class GXTouchDispatcher : public GXObject, public EGLTouchDelegate {
public:
    GXTouchDispatcher() = default;
    ~GXTouchDispatcher() override = default;

    bool init();

    // When off, every incoming set is ignored.
    bool isDispatchEvents() const { return m_bDispatchEvents; }
    void setDispatchEvents(bool dispatchEvents) { m_bDispatchEvents = dispatchEvents; }
    // Drops every delegate (deferred while a set is being dispatched).
    void removeAllDelegates();

    void touchesBegan(GXSet* touches, GXEvent* event) override;
    void touchesMoved(GXSet* touches, GXEvent* event) override;
    void touchesEnded(GXSet* touches, GXEvent* event) override;
    void touchesCancelled(GXSet* touches, GXEvent* event) override;

private:
    bool m_bDispatchEvents = true;
};

}  // namespace gx
