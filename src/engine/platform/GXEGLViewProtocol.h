#pragma once
// The engine's view of the GL surface: maps the surface's pixels to a design resolution
// under a resolution policy, sets the GL viewport and scissor in design units, and turns
// the platform's raw touches into touch sets for the touch delegate.

#include "engine/GXGeometry.h"

namespace gx {

class GXSet;
class GXEvent;

enum ResolutionPolicy {
    // Scales stay independent: the design area fills the frame, stretched.
    kResolutionExactFit = 0,
    // Both scales = the larger one: the design area covers the frame, cut at two edges.
    kResolutionNoBorder = 1,
    // Both scales = the smaller one: the whole design area is shown, with borders.
    kResolutionShowAll = 2,
    // Both scales = the vertical one; the design width is recomputed.
    kResolutionFixedHeight = 3,
    // Both scales = the horizontal one; the design height is recomputed.
    kResolutionFixedWidth = 4,
    // No design resolution set yet.
    kResolutionUnKnown = 5,
};

// Receives touch sets; the event pointer is always null.
class EGLTouchDelegate {
public:
    virtual void touchesBegan(GXSet* touches, GXEvent* event) = 0;
    virtual void touchesMoved(GXSet* touches, GXEvent* event) = 0;
    virtual void touchesEnded(GXSet* touches, GXEvent* event) = 0;
    virtual void touchesCancelled(GXSet* touches, GXEvent* event) = 0;
    virtual ~EGLTouchDelegate() = default;
};

// Simultaneous touches the view tracks; further fingers are ignored.
constexpr int kMaxTouches = 5;

class GXEGLViewProtocol {
public:
    GXEGLViewProtocol() = default;
    virtual ~GXEGLViewProtocol() = default;
    GXEGLViewProtocol(const GXEGLViewProtocol&) = delete;
    GXEGLViewProtocol& operator=(const GXEGLViewProtocol&) = delete;

    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    virtual void swapBuffers() = 0;
    // A frame is about to be drawn into the surface: whoever still holds the last one there (a read-back put off)
    // takes it now.
    virtual void beginFrame() {}
    virtual void setIMEKeyboardState(bool open) = 0;

    virtual const GXSize& getFrameSize() const;
    // Sets the frame size and the design resolution size to it.
    virtual void setFrameSize(float width, float height);
    virtual GXSize getVisibleSize() const;
    virtual GXPoint getVisibleOrigin() const;
    // A zero width or height is ignored.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    virtual const GXSize& getDesignResolutionSize() const;
    virtual void setTouchDelegate(EGLTouchDelegate* delegate);
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled();
    virtual GXRect getScissorRect();
    // Keeps at most 49 characters of a non-empty name.
    virtual void setViewName(const char* name);
    // Parallel arrays of platform touch ids and surface coordinates in pixels.
    virtual void handleTouchesBegin(int num, int ids[], float xs[], float ys[]);
    virtual void handleTouchesMove(int num, int ids[], float xs[], float ys[]);
    virtual void handleTouchesEnd(int num, int ids[], float xs[], float ys[]);
    virtual void handleTouchesCancel(int num, int ids[], float xs[], float ys[]);

    const GXRect& getViewPortRect() const { return m_obViewPortRect; }
    float getScaleX() const { return m_fScaleX; }
    float getScaleY() const { return m_fScaleY; }
    ResolutionPolicy getResolutionPolicy() const { return m_eResolutionPolicy; }
    const char* getViewName() const { return m_szViewName; }
    EGLTouchDelegate* getTouchDelegate() const { return m_pDelegate; }

    // Cancels every touch the view holds (keyboard shown, overlay hidden, backgrounding),
    // delivering them to touchesCancelled; the five slots are free afterwards.
    void cancelAllTouches();
    // Touch slots in use (tests and diagnostics).
    static int usedTouchSlots();

private:
    void getSetOfTouchesEndOrCancel(GXSet& set, int num, int ids[], float xs[], float ys[]);

protected:
    EGLTouchDelegate* m_pDelegate = nullptr;
    GXSize m_obScreenSize;
    GXSize m_obDesignResolutionSize;
    GXRect m_obViewPortRect;
    char m_szViewName[50] = {};
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    ResolutionPolicy m_eResolutionPolicy = kResolutionUnKnown;
};

}  // namespace gx
