#pragma once
// The platform GL view of the engine: a headless OpenGL ES 2 context from EGL (Mesa's
// software renderer on a machine without display) with RGBA8 colour, 24-bit depth and 8-bit
// stencil. Without a window the engine draws into a framebuffer object of the surface size
// (surfaceless context) or into a pbuffer; presenting hands the frame to whoever composites
// it (a handler the host or a test installs).
//
// The host feeds touches in surface pixels and shows or hides the keyboard through it.
// While the keyboard is shown no touch batch reaches the engine, and showing it cancels the
// touches the engine holds, so no touch slot is left taken. Main thread only.

#include "engine/platform/GXGL.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace gx {

struct GXIMEKeyboardNotificationInfo;

class GXEGLSurface {
public:
    // Makes the process's surface (an earlier one is removed first) and makes its context
    // current on the calling thread. Null on failure, with the reason in `error`.
    static GXEGLSurface* create(int pixelWidth, int pixelHeight, std::string* error = nullptr);
    // The surface made by create(), null when none (or after removeFromSuperview()).
    static GXEGLSurface* current();
    // Opens the process's display now, on the calling thread (any thread): the GL driver is
    // loaded, which create() would otherwise do. False when there is no display.
    static bool openProcessDisplay();

    // Tears the context and its buffers down and forgets the surface; `this` is gone after.
    void removeFromSuperview();

    int pixelWidth() const { return m_width; }
    int pixelHeight() const { return m_height; }
    // Pixels per point of the surface; 1 here.
    float contentScaleFactor() const { return m_contentScale; }
    void setContentScaleFactor(float factor) { m_contentScale = factor; }
    // Lays the buffers out again after a scale change (the size in pixels stays).
    void layoutSubviews();

    bool makeCurrent();
    // Gives the context up on the calling thread, so that another thread may make it current
    // (the engine's start done on a worker hands the surface to the main thread so).
    void releaseCurrent();
    // The thread that made the surface.
    std::thread::id createdOn() const { return m_createdOn; }
    // The framebuffer the engine draws into: our object when surfaceless, 0 with a pbuffer.
    GLuint framebuffer() const { return m_framebuffer; }
    bool isSurfaceless() const { return m_surfaceless; }

    // Ends the frame and hands it to the present handler.
    void presentRenderbuffer();
    void setPresentHandler(std::function<void(GXEGLSurface&)> handler) { m_presentHandler = std::move(handler); }
    unsigned long presentCount() const { return m_presentCount; }
    // The next frame is about to be drawn into the framebuffer: the frame-begin handler runs first. A present handler
    // that reads its frame back later (once the driver's threads have drawn it) reads it there at the latest.
    void beginFrame();
    // Whether the driver has drawn the frame last presented, asked without waiting (a fence placed as it was
    // presented, where the driver has fences; true without one, so that reading it waits for the drawing).
    bool presentedFrameDrawn();
    void setFrameBeginHandler(std::function<void(GXEGLSurface&)> handler) { m_frameBeginHandler = std::move(handler); }

    // Pixels of the drawn frame, RGBA, rows from the bottom as GL reads them.
    std::vector<unsigned char> readPixels(int x, int y, int width, int height) const;

    // The keyboard: becoming first responder shows it and cancels the engine's touches.
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const { return m_firstResponder; }

    // Keys from the host keyboard, for the attached text input: UTF-8 text (length in
    // bytes) and backspace; dropped while the keyboard is hidden.
    void insertText(const char* text, int length);
    void deleteBackward();
    // The host keyboard's show and hide notices, passed to every text input.
    void keyboardWillShow(GXIMEKeyboardNotificationInfo& info);
    void keyboardDidShow(GXIMEKeyboardNotificationInfo& info);
    void keyboardWillHide(GXIMEKeyboardNotificationInfo& info);
    void keyboardDidHide(GXIMEKeyboardNotificationInfo& info);

    // Touch batches from the host, in surface pixels; dropped while the keyboard is shown.
    void touchesBegan(int num, const int ids[], const float xs[], const float ys[]);
    void touchesMoved(int num, const int ids[], const float xs[], const float ys[]);
    void touchesEnded(int num, const int ids[], const float xs[], const float ys[]);
    void touchesCancelled(int num, const int ids[], const float xs[], const float ys[]);

    ~GXEGLSurface();
    GXEGLSurface(const GXEGLSurface&) = delete;
    GXEGLSurface& operator=(const GXEGLSurface&) = delete;

private:
    GXEGLSurface() = default;
    bool setUp(int width, int height, std::string* error);
    // An OpenGL ES 2 context, current without a surface where the display allows, else on a
    // pixel buffer of the frame's size.
    bool makeContextCurrent(void* config /* EGLConfig */, int width, int height, std::string* error);
    // Without a surface: the frame's framebuffer object (RGBA8, depth 24, stencil 8), bound.
    bool createFramebuffer(int width, int height, std::string* error);
    void tearDown();
    void dropPresentFence();
    enum class Phase { Began, Moved, Ended, Cancelled };
    void feed(Phase phase, int num, const int ids[], const float xs[], const float ys[]);

    int m_width = 0;
    int m_height = 0;
    float m_contentScale = 1.0f;
    void* m_display = nullptr;  // EGLDisplay
    void* m_context = nullptr;  // EGLContext
    void* m_surface = nullptr;  // EGLSurface (pbuffer), null when surfaceless
    bool m_surfaceless = false;
    GLuint m_framebuffer = 0;
    GLuint m_colorBuffer = 0;
    GLuint m_depthStencilBuffer = 0;
    bool m_firstResponder = false;
    unsigned long m_presentCount = 0;
    void* m_presentFence = nullptr;  // EGLSyncKHR after the last frame presented, until seen drawn
    std::function<void(GXEGLSurface&)> m_presentHandler;
    std::function<void(GXEGLSurface&)> m_frameBeginHandler;
    std::thread::id m_createdOn = std::this_thread::get_id();
};

}  // namespace gx
