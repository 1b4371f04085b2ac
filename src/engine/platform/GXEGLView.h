#pragma once
// The one engine GL view of the process, over the platform GL surface (GXEGLSurface).

#include "engine/platform/GXEGLViewProtocol.h"

namespace gx {

class GXEGLView : public GXEGLViewProtocol {
public:
    // Tells the display-link driver to stop for good and removes the GL surface.
    void end() override;
    // True while the GL surface exists.
    bool isOpenGLReady() override;
    // Presents the surface's frame.
    void swapBuffers() override;
    // Tells the surface (GXEGLSurface::beginFrame).
    void beginFrame() override;
    // Shows the keyboard (the surface becomes first responder) or hides it.
    void setIMEKeyboardState(bool open) override;
    // Only legal before any design resolution is set.
    bool setContentScaleFactor(float factor);

    // The one view, built on first use with frame size = design size = the surface's size
    // in pixels (zero without a surface). Never destroyed.
    static GXEGLView* sharedOpenGLView();
    // The view when it was built already, else null.
    static GXEGLView* existingOpenGLView();

private:
    GXEGLView();
};

}  // namespace gx
