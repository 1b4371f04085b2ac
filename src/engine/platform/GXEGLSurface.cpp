/*
 * Gives the engine an off-screen OpenGL ES 2 target through EGL and carries the host's input to
 * it. create() swaps out the surface held in s_current, then setUp() opens the shared display,
 * picks a config, makes a context current, loads the GL extensions and, when surfaceless, builds a
 * framebuffer object. A step that fails leaves a partly built surface, which the destructor clears
 * through tearDown(). Each present may leave a fence for presentedFrameDrawn() to poll.
 * m_firstResponder steers the input: touches pass while it is false, text and backspace while it
 * is true.
 */
#include "engine/platform/GXEGLSurface.h"

#include "engine/platform/GXEGLView.h"
#include "engine/text_input/GXIMEDispatcher.h"
#include "platform/foundation/ProcessThreads.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace gx {

namespace {

// Set by create() once set-up has succeeded and cleared by removeFromSuperview(). No lock guards
// it.
GXEGLSurface* s_current = nullptr;

// Finds a whole name in a space-separated list. A plain strstr would also hit a longer name:
// searching "GL_foo" in "GL_foo_bar GL_foo" first lands on offset 0, where '_' follows, then moves
// on and accepts offset 11. A null list counts as empty. `name` must not be empty, because the
// search advances by its length.
bool hasExtension(const char* list, const char* name) {
    if (list == nullptr) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        // The test for the list's start comes first, so p[-1] is not read before the string.
        const bool startOk = p == list || p[-1] == ' ';
        const bool endOk = p[n] == ' ' || p[n] == '\0';
        if (startOk && endOk) return true;
    }
    return false;
}

// EGL's fences (EGL_KHR_fence_sync, in an OpenGL ES context with GL_OES_EGL_sync): null members where the driver has
// none.
struct Fences {
    PFNEGLCREATESYNCKHRPROC create = nullptr;
    PFNEGLDESTROYSYNCKHRPROC destroy = nullptr;
    PFNEGLCLIENTWAITSYNCKHRPROC wait = nullptr;

    // The look-up runs once, on the first call, and its result serves later calls whatever display
    // they pass. A context must be current at that first call, because glGetString() asks the
    // current one.
    static const Fences& of(EGLDisplay display) {
        static const Fences fences = [display] {
            Fences f;
            const char* gl = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
            if (!hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_fence_sync") ||
                !hasExtension(gl, "GL_OES_EGL_sync"))
                return f;
            f.create = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
            f.destroy = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
            f.wait = reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"));
            // All three entry points or none: callers test `create` alone, and may then use `wait`
            // and `destroy` unchecked.
            if (f.create == nullptr || f.destroy == nullptr || f.wait == nullptr) f = Fences();
            return f;
        }();
        return fences;
    }
};

// eglGetError() reports on the calling thread's latest EGL call and resets the error, so call this
// straight after the failure, before other EGL calls. With "eglBindAPI" and code 0x3001 the text
// is "eglBindAPI failed (EGL error 0x3001)"; text beyond 95 characters is cut.
std::string eglErrorText(const char* what) {
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (EGL error 0x%04X)", what, static_cast<unsigned>(eglGetError()));
    return text;
}

// Tries Mesa's surfaceless platform first, which needs no window system. If its extension, its
// entry point or its initialisation is missing, control falls through to the default display.
EGLDisplay initialiseDisplay() {
    // Asked without a display, EGL lists its client extensions, or returns null where it can't;
    // hasExtension() takes null as none.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay != nullptr) {
            EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return display;
        }
    }
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return display;
    return EGL_NO_DISPLAY;
}

// One display for the process, initialised on first use (on whichever thread comes first) and
// never terminated.
EGLDisplay openDisplay() {
    // Held during the initialisation too, so a second thread waits for the finished display
    // instead of opening it in parallel. A failure leaves EGL_NO_DISPLAY stored, and the next call
    // tries again.
    static std::mutex mutex;
    static EGLDisplay display = EGL_NO_DISPLAY;
    std::lock_guard<std::mutex> lock(mutex);
    if (display == EGL_NO_DISPLAY) {
        const platform::LibraryThreads driver;  // its worker threads, for the display's life
        display = initialiseDisplay();
    }
    return display;
}

}  // namespace

// The earlier surface goes before the size is checked, so even a call refused for its size leaves
// the process without a surface. s_current is set last, which keeps current() from handing out a
// half-built one.
GXEGLSurface* GXEGLSurface::create(int pixelWidth, int pixelHeight, std::string* error) {
    if (s_current != nullptr) s_current->removeFromSuperview();
    if (pixelWidth <= 0 || pixelHeight <= 0) {
        if (error) *error = "GL surface size must be positive";
        return nullptr;
    }
    auto* surface = new GXEGLSurface();
    if (!surface->setUp(pixelWidth, pixelHeight, error)) {
        delete surface;
        return nullptr;
    }
    s_current = surface;
    return surface;
}

GXEGLSurface* GXEGLSurface::current() { return s_current; }

bool GXEGLSurface::openProcessDisplay() { return openDisplay() != EGL_NO_DISPLAY; }

// The pointer is cleared before the delete, so current() can't return a dead surface. The object
// must come from create(), since it deletes itself.
void GXEGLSurface::removeFromSuperview() {
    if (s_current == this) s_current = nullptr;
    delete this;
}

// Also runs when setUp() fails inside create(), so tearDown() has to cope with a context, pbuffer
// or buffers that were not made.
GXEGLSurface::~GXEGLSurface() { tearDown(); }

namespace {

// A configuration with RGBA8, depth 24, stencil 8 and OpenGL ES 2 for pixel buffers.
bool chooseConfig(EGLDisplay display, EGLConfig* chosen, std::string* error) {
    // Name and value pairs, closed by EGL_NONE. EGL treats the sizes as minimums, so the chosen
    // config may have more bits.
    const EGLint configAttributes[] = {EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_DEPTH_SIZE,
                                       24,
                                       EGL_STENCIL_SIZE,
                                       8,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES2_BIT,
                                       EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_NONE};
    EGLint count = 0;
    // The call also succeeds when nothing matches and then reports a count of 0, hence the second
    // test.
    if (!eglChooseConfig(display, configAttributes, chosen, 1, &count) || count < 1) {
        if (error) *error = "no EGL config with RGBA8, depth 24, stencil 8 and OpenGL ES 2";
        return false;
    }
    return true;
}

}  // namespace

// The order is fixed: each step needs the one before it. On false the members hold whatever was
// made so far, for tearDown() to undo.
bool GXEGLSurface::setUp(int width, int height, std::string* error) {
    m_width = width;
    m_height = height;
    EGLDisplay display = openDisplay();
    if (display == EGL_NO_DISPLAY) {
        if (error) *error = eglErrorText("opening an EGL display (surfaceless or default)");
        return false;
    }
    // Until this is set tearDown() returns at once; from here on it has something to release.
    m_display = display;
    EGLConfig config = nullptr;
    if (!chooseConfig(display, &config, error) || !makeContextCurrent(config, width, height, error)) return false;
    // Extensions belong to the current context, so this has to follow makeContextCurrent().
    if (!loadGLExtensions()) {
        if (error) *error = "the GL driver lacks OES vertex array objects or buffer mapping";
        return false;
    }
    // A surfaceless context has no default framebuffer to draw into. A pbuffer brings its own
    // colour, depth and stencil, and is drawn to as framebuffer 0.
    if (m_surfaceless && !createFramebuffer(width, height, error)) return false;
    // A context first made current without a surface starts with a 0 by 0 viewport, so the size is
    // set by hand.
    glViewport(0, 0, width, height);
    drainGLErrors();
    return true;
}

bool GXEGLSurface::makeContextCurrent(void* config, int width, int height, std::string* error) {
    EGLDisplay display = m_display;
    // The bound API is state of the calling thread, and eglCreateContext() below makes its context
    // for that API.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        if (error) *error = eglErrorText("eglBindAPI(OpenGL ES)");
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = EGL_NO_CONTEXT;
    {
        // The inner block ends `driver` right after the context is created, so it spans that one
        // call.
        const platform::LibraryThreads driver;  // the context's renderer threads
        context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    }
    if (context == EGL_NO_CONTEXT) {
        if (error) *error = eglErrorText("eglCreateContext(OpenGL ES 2)");
        return false;
    }
    // Stored before it is made current, so that tearDown() destroys it if a later step fails. The
    // pbuffer below is stored early for the same reason.
    m_context = context;
    // Both the extension and the actual switch must succeed; a driver that lists the extension but
    // refuses the call still gets the pbuffer.
    m_surfaceless = hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context") &&
                    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
    if (!m_surfaceless) {
        const EGLint pbufferAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        EGLSurface pbuffer = eglCreatePbufferSurface(display, config, pbufferAttributes);
        if (pbuffer == EGL_NO_SURFACE) {
            if (error) *error = eglErrorText("eglCreatePbufferSurface");
            return false;
        }
        m_surface = pbuffer;
        if (!eglMakeCurrent(display, pbuffer, pbuffer, context)) {
            if (error) *error = eglErrorText("eglMakeCurrent(pbuffer)");
            return false;
        }
    }
    return true;
}

// Leaves the new framebuffer bound, so drawing goes there straight away. If it proves incomplete,
// the three names stay in the members and tearDown() deletes them.
bool GXEGLSurface::createFramebuffer(int width, int height, std::string* error) {
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glGenRenderbuffers(1, &m_colorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m_colorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colorBuffer);
    glGenRenderbuffers(1, &m_depthStencilBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depthStencilBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
    // OpenGL ES 2 has no combined attachment point, so the one packed buffer is attached twice, as
    // depth and as stencil.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthStencilBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depthStencilBuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        if (error) *error = "the frame's framebuffer object (RGBA8, depth 24, stencil 8) is incomplete";
        return false;
    }
    return true;
}

// Undoes whatever part of setUp() was completed. It ends by nulling m_display, which makes a
// second call do nothing.
void GXEGLSurface::tearDown() {
    if (m_display == nullptr) return;
    EGLDisplay display = m_display;
    // Must come while m_display is still set, because destroying the fence needs it.
    dropPresentFence();
    // GL deletes act on the calling thread's current context, so with another one current they
    // would hit that context's objects. When skipped, the buffers go with their own context, which
    // shares objects with no other.
    if (m_context != nullptr && eglGetCurrentContext() == m_context) {
        if (m_framebuffer != 0) glDeleteFramebuffers(1, &m_framebuffer);
        if (m_colorBuffer != 0) glDeleteRenderbuffers(1, &m_colorBuffer);
        if (m_depthStencilBuffer != 0) glDeleteRenderbuffers(1, &m_depthStencilBuffer);
    }
    // EGL puts off destroying a context or surface that is still current, so both are let go
    // first.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_surface != nullptr) eglDestroySurface(display, m_surface);
    if (m_context != nullptr) eglDestroyContext(display, m_context);
    // The display stays initialised for the life of the process: it is shared by every
    // surface, and terminating it unloads the driver while its allocations are still live.
    eglReleaseThread();
    m_display = m_context = m_surface = nullptr;
    m_framebuffer = m_colorBuffer = m_depthStencilBuffer = 0;
}

// Empty because the buffers are sized in pixels, which a new scale factor does not change.
void GXEGLSurface::layoutSubviews() {}

// When surfaceless, m_surface is null, which EGL reads as no surface, and the framebuffer object
// is bound again. With a pbuffer m_framebuffer is 0 and the binding is left alone.
bool GXEGLSurface::makeCurrent() {
    if (m_display == nullptr) return false;
    const bool ok = eglMakeCurrent(m_display, m_surface, m_surface, m_context);
    if (ok && m_framebuffer != 0) glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    return ok;
}

void GXEGLSurface::releaseCurrent() {
    if (m_display == nullptr) return;
    // Waits until the commands issued here are complete, so the thread that takes the context next
    // finds the finished results. It must precede the release, as GL needs a current context.
    glFinish();
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglReleaseThread();
}

// The fence goes in after the frame's commands, so it signals once they are done. The handler runs
// last and sees the new fence and the raised count, which is 1 for the first frame.
void GXEGLSurface::presentRenderbuffer() {
    if (m_surface != nullptr) eglSwapBuffers(m_display, m_surface);
    // One fence is kept at a time: a frame that was not polled before the next present loses its
    // own.
    dropPresentFence();
    if (const Fences& fences = Fences::of(m_display); fences.create != nullptr) {
        m_presentFence = fences.create(m_display, EGL_SYNC_FENCE_KHR, nullptr);
        if (m_presentFence == EGL_NO_SYNC_KHR) m_presentFence = nullptr;
    }
    // Sends the fence to the driver. presentedFrameDrawn() polls without asking for a flush, so an
    // unsent fence might keep it answering false.
    glFlush();
    ++m_presentCount;
    if (m_presentHandler) m_presentHandler(*this);
}

// After it has answered true the fence is gone, so further calls return true at once until the
// next present.
bool GXEGLSurface::presentedFrameDrawn() {
    if (m_presentFence == nullptr) return true;
    // The timeout of 0 makes this a poll: an unsignalled fence gives EGL_TIMEOUT_EXPIRED_KHR
    // immediately.
    const EGLint status = Fences::of(m_display).wait(m_display, m_presentFence, 0, 0);
    if (status == EGL_TIMEOUT_EXPIRED_KHR) return false;
    dropPresentFence();  // drawn, or the fence failed: reading then waits as without one
    return true;
}

void GXEGLSurface::dropPresentFence() {
    if (m_presentFence == nullptr) return;
    Fences::of(m_display).destroy(m_display, m_presentFence);
    m_presentFence = nullptr;
}

void GXEGLSurface::beginFrame() {
    if (m_frameBeginHandler) m_frameBeginHandler(*this);
}

// Reads from whichever framebuffer is bound in the current context; call makeCurrent() first if
// that may have changed. An empty or negative size gives an empty vector.
std::vector<unsigned char> GXEGLSurface::readPixels(int x, int y, int width, int height) const {
    std::vector<unsigned char> pixels;
    if (width <= 0 || height <= 0) return pixels;
    // Four bytes a pixel, so 2 by 3 pixels take 24. Widening before the multiplication keeps a
    // large area from overflowing int.
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Rows must be packed without gaps to fit the buffer. A leftover alignment of 8 would pad a
    // row of 3 pixels from 12 bytes to 16 and write past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Asks for the existing view, so showing the keyboard does not build one merely to cancel nothing.
// A repeated call returns early and cancels nothing again.
bool GXEGLSurface::becomeFirstResponder() {
    if (m_firstResponder) return true;
    // Touches that began before the keyboard never see their end: cancel them now.
    if (GXEGLView* view = GXEGLView::existingOpenGLView()) view->cancelAllTouches();
    // Set after the cancelling, so a delegate told of it still finds the keyboard marked as
    // hidden.
    m_firstResponder = true;
    return true;
}

// Nothing needs restoring: a finger that went down while the keyboard was up has no slot, so its
// later moves are skipped as an unknown id.
bool GXEGLSurface::resignFirstResponder() {
    m_firstResponder = false;
    return true;
}

void GXEGLSurface::insertText(const char* text, int length) {
    if (m_firstResponder) GXIMEDispatcher::sharedDispatcher()->dispatchInsertText(text, length);
}

void GXEGLSurface::deleteBackward() {
    if (m_firstResponder) GXIMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
}

// Unlike text and backspace, the four keyboard notices pass whatever m_firstResponder says.
void GXEGLSurface::keyboardWillShow(GXIMEKeyboardNotificationInfo& info) {
    GXIMEDispatcher::sharedDispatcher()->dispatchKeyboardWillShow(info);
}

void GXEGLSurface::keyboardDidShow(GXIMEKeyboardNotificationInfo& info) {
    GXIMEDispatcher::sharedDispatcher()->dispatchKeyboardDidShow(info);
}

void GXEGLSurface::keyboardWillHide(GXIMEKeyboardNotificationInfo& info) {
    GXIMEDispatcher::sharedDispatcher()->dispatchKeyboardWillHide(info);
}

void GXEGLSurface::keyboardDidHide(GXIMEKeyboardNotificationInfo& info) {
    GXIMEDispatcher::sharedDispatcher()->dispatchKeyboardDidHide(info);
}

void GXEGLSurface::touchesBegan(int num, const int ids[], const float xs[], const float ys[]) {
    feed(Phase::Began, num, ids, xs, ys);
}
void GXEGLSurface::touchesMoved(int num, const int ids[], const float xs[], const float ys[]) {
    feed(Phase::Moved, num, ids, xs, ys);
}
void GXEGLSurface::touchesEnded(int num, const int ids[], const float xs[], const float ys[]) {
    feed(Phase::Ended, num, ids, xs, ys);
}
void GXEGLSurface::touchesCancelled(int num, const int ids[], const float xs[], const float ys[]) {
    feed(Phase::Cancelled, num, ids, xs, ys);
}

// Common path of the four touch calls. Any missing array or a count below 1 drops the batch whole.
// The view is built here if this is its first use.
void GXEGLSurface::feed(Phase phase, int num, const int ids[], const float xs[], const float ys[]) {
    if (m_firstResponder || num <= 0 || ids == nullptr || xs == nullptr || ys == nullptr) return;
    // The view's handlers take non-const arrays, so they get copies and the host's stay untouched.
    std::vector<int> idv(ids, ids + num);
    std::vector<float> xv(xs, xs + num);
    std::vector<float> yv(ys, ys + num);
    GXEGLView* view = GXEGLView::sharedOpenGLView();
    switch (phase) {
        case Phase::Began: view->handleTouchesBegin(num, idv.data(), xv.data(), yv.data()); break;
        case Phase::Moved: view->handleTouchesMove(num, idv.data(), xv.data(), yv.data()); break;
        case Phase::Ended: view->handleTouchesEnd(num, idv.data(), xv.data(), yv.data()); break;
        case Phase::Cancelled: view->handleTouchesCancel(num, idv.data(), xv.data(), yv.data()); break;
    }
}

}  // namespace gx
