/*
 * Joins the process's one engine view to whatever surface GXEGLSurface::current() returns. The
 * surface is looked up at each use and not stored, so calls that need one do nothing without it.
 * Its size is read once, in the constructor, when sharedOpenGLView() first builds the view.
 */
#include "engine/platform/GXEGLView.h"

#include "engine/GXMacros.h"
#include "engine/platform/GXDirectorCaller.h"
#include "engine/platform/GXEGLSurface.h"

namespace gx {

namespace {
GXEGLView* s_sharedView = nullptr;
}

GXEGLView::GXEGLView() {
    if (GXEGLSurface* surface = GXEGLSurface::current()) {
        const float width = static_cast<float>(static_cast<int>(surface->pixelWidth()));
        const float height = static_cast<float>(static_cast<int>(surface->pixelHeight()));
        m_obScreenSize = GXSize(width, height);
        m_obDesignResolutionSize = m_obScreenSize;
    }
}

GXEGLView* GXEGLView::sharedOpenGLView() {
    if (s_sharedView == nullptr) s_sharedView = new GXEGLView();
    return s_sharedView;
}

GXEGLView* GXEGLView::existingOpenGLView() { return s_sharedView; }

// The touches are cancelled before the surface goes, so a delegate told of it can still reach the
// surface.
void GXEGLView::end() {
    GXDirectorCaller::destroy();
    cancelAllTouches();
    if (GXEGLSurface* surface = GXEGLSurface::current()) surface->removeFromSuperview();
}

bool GXEGLView::isOpenGLReady() { return GXEGLSurface::current() != nullptr; }

void GXEGLView::swapBuffers() {
    if (GXEGLSurface* surface = GXEGLSurface::current()) surface->presentRenderbuffer();
}

void GXEGLView::beginFrame() {
    if (GXEGLSurface* surface = GXEGLSurface::current()) surface->beginFrame();
}

void GXEGLView::setIMEKeyboardState(bool open) {
    GXEGLSurface* surface = GXEGLSurface::current();
    if (surface == nullptr) return;
    if (open) {
        surface->becomeFirstResponder();
    } else {
        surface->resignFirstResponder();
    }
}

bool GXEGLView::setContentScaleFactor(float factor) {
    // setDesignResolutionSize() works out both scales itself and sets the policy, so a factor is
    // accepted only before that.
    GX_ASSERT(m_eResolutionPolicy == kResolutionUnKnown, "m_eResolutionPolicy == kResolutionUnKnown");
    m_fScaleX = m_fScaleY = factor;
    if (GXEGLSurface* surface = GXEGLSurface::current()) {
        surface->setContentScaleFactor(factor);
        surface->layoutSubviews();
    }
    return true;
}

}  // namespace gx
