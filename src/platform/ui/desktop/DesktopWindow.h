#pragma once
// The desktop window host: one top-level GTK window showing the application's screen (every
// visible window, the key window's tree among them) at 2× — 640 × 1136 pixels for the
// 320 × 568-point screen — drawn by the view renderer into a client-side image and scaled to
// fit a smaller display.
//
// Redraws follow damage: after the run loop or an input event did something, the next frame
// of the display's frame clock compares the views with what was drawn (ScreenDamage) and
// repaints only the parts of the views that changed; a frame with nothing changed stops the
// frame clock, so an idle screen is never redrawn. Changes at the display's rate (animations,
// video) are drawn at that rate: while an animation runs (Animator::isMoving) the frames go on
// and each draws the views where the animation shows them at the frame's time. While layers are
// shown (ViewRenderer: the engine's GL view), the screen under them is kept apart: a layer's new
// picture is drawn over it, the views under the layer are not drawn again. The picture goes to the
// display through shared memory kept ready for it (UploadRoom).
//
// The run loop stays the outer loop: open() installs a hook that serves GLib's sources in its
// wait. Mouse buttons become touches through the windows' touch routers (as tests feed them),
// the wheel scrolls the scroll view under the pointer, the keyboard types into the focused
// text input through GTK's input-method context (DesktopTextInput), Return presses the
// field's return key and Escape is the back button (DesktopBackAction). The keyboard
// reserves no room on the screen while the window is open. Web views showing remote pages
// show them in WebKit over the drawn screen (WebKitPages), placed anew every frame; the
// program's end (ProgramEnd) and the window's going end WebKit's threads. Main thread only.

#include "platform/ui/desktop/ScreenDamage.h"
#include "platform/ui/views/Geometry.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

typedef struct _GtkWidget GtkWidget;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;
typedef struct _GdkFrameClock GdkFrameClock;
typedef union _GdkEvent GdkEvent;

namespace platform::ui {

class DesktopTextInput;
class FrameClockWork;
class GlibWaitHook;
class Image;
class PresentPixels;
class UploadRoom;
struct Rgba;
class WebKitPages;
class Window;

class DesktopWindow {
public:
    static constexpr int kPixelsPerPoint = 2;

    // Whether a display can be opened (GTK initialised on it).
    static bool displayAvailable();
    // Whether the environment names a display (X11 or Wayland): what displayAvailable() tries first, without GTK.
    static bool displayNamed();
    // When the window's remote pages get WebKit ready: with the first page (or when prepareWebPages() asks), or
    // before the window is shown, its first page's web process started while nothing is on the display yet.
    enum class WebPagesReady { WhenAsked, BeforeShown };
    // Opens the window on the display, titled `title`, and hooks GLib into the main run loop;
    // null with the reason in `error` when there is no display.
    static std::unique_ptr<DesktopWindow> open(const std::string& title, std::string* error = nullptr,
                                               WebPagesReady webPages = WebPagesReady::WhenAsked);
    // The window open now (one at a time), else null.
    static DesktopWindow* current();
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Figures for tests and benchmarks.
    uint64_t redraws() const { return m_redraws; }          // frames that repainted damage
    uint64_t framesShown() const { return m_framesShown; }  // pictures put on the display
    // Time from open() to the first picture on the display (zero until then).
    std::chrono::nanoseconds firstFrameAfter() const { return m_firstFrameAfter; }
    // Whether GDK paces the frames by the compositor's word that each is drawn (not without a window manager that
    // gives it: GDK would then ask the X server for one at every frame and wait for its answer).
    bool syncsFramesWithCompositor() const { return m_syncsFrames; }
    // Whether the frame clock is stopped: nothing changed in the last frames.
    bool isIdle() const { return m_tickId == 0; }
    // The text the input method is composing (shown at the focused input).
    const std::string& preedit() const;
    // Where the input method was last told the caret is (the window's own coordinates, display
    // pixels; empty before any input took the keyboard).
    Rect caretForInputMethod() const;
    // Display pixels per image pixel (1 when the display fits the whole picture).
    double displayScale() const { return m_displayScale; }
    // A point of the screen in the window's own coordinates (display pixels), for input.
    Point windowPointOf(Point screenPoint) const;
    // The X window's id, for tools that send input to it.
    unsigned long xid() const;
    // The remote pages in WebKit now, and those of them on the display (not behind a snapshot).
    size_t webPages() const;
    size_t webPagesShown() const;

    // Repaints the whole screen into the image now, whatever changed (benchmarks).
    void redrawAll();
    // Looks for damage now and repaints it; returns whether anything was repainted.
    bool redrawDamage();
    // The picture as it is on the display, as a PNG file.
    bool writePng(const std::filesystem::path& path) const;
    // The colour the display shows at a point of the screen, read back from the display: the
    // drawn picture with WebKit's pages over it, as a person sees them.
    Rgba displayedPixelAt(Point screenPoint) const;
    // The picture as it is on the display, copied now; the call returned makes it an image (of the
    // screen at kPixelsPerPoint) on any thread.
    std::function<std::shared_ptr<Image>()> pictureForLater() const;

    // Makes WebKit ready for the window's remote pages ahead of the first (WebKitPages::prepare): the demo's window
    // does, so that its first page's showing does not hold the main loop for WebKit's start.
    void prepareWebPages();
    bool webPagesPrepared() const;
    // What closing the window does once it is hidden (the program ends itself); until set, closing only hides it.
    void setCloseHandler(std::function<void()> handler) { m_onClose = std::move(handler); }

private:
    DesktopWindow();
    void build(const std::string& title, WebPagesReady webPages);
    void requestFrame();
    bool onTick();
    // The screen repainted where `damage` says; turned views drawn roughly when given `roughTurns`, their boxes
    // added to it (ViewRenderer::drawScreen).
    void repaint(const std::vector<Rect>& damage, std::vector<Rect>* roughTurns);
    // With layers: the screen under them repainted where `damage` says, then the picture made
    // of it and the layers where `damage` or `layerDamage` says.
    void repaintLayered(const std::vector<Rect>& damage, const std::vector<Rect>& layerDamage,
                        std::vector<Rect>* roughTurns);
    void paintPreedit(cairo_t* cr);
    void showRepaint(const std::vector<Rect>& damage);
    std::shared_ptr<Window> windowAt(Point screenPoint) const;
    void onDraw(cairo_t* cr);
    void onAllocate();
    Point screenPointOf(double x, double y) const;
    bool onButton(const GdkEvent& event);
    bool onMotion(const GdkEvent& event);
    bool onScroll(const GdkEvent& event);
    bool onKey(const GdkEvent& event);

    // A picture of the window's pixels on a room of its own (`room`), made present ahead.
    cairo_surface_t* presentPicture(std::unique_ptr<PresentPixels>& room) const;
    static int tick(GtkWidget*, GdkFrameClock*, void* self);
    friend struct DesktopWindowSignals;

    GtkWidget* m_window = nullptr;
    GtkWidget* m_area = nullptr;
    std::unique_ptr<PresentPixels> m_pixels;  // m_image's pixels
    cairo_surface_t* m_image = nullptr;
    std::unique_ptr<UploadRoom> m_uploadRoom;      // for m_image on its way to the display
    std::unique_ptr<PresentPixels> m_underPixels;  // m_under's pixels
    cairo_surface_t* m_under = nullptr;            // the screen without its layers (drawn while there are layers)
    bool m_underWhole = false;                     // m_under holds the whole screen as it is now
    uint64_t m_layerChanges = 0;
    std::vector<Rect> m_layerBoxes;  // where the layers were drawn last
    std::vector<Rect> m_roughBoxes;  // drawn roughly while views moved: to draw again once they stop
    std::shared_ptr<GlibWaitHook> m_hook;
    std::unique_ptr<FrameClockWork> m_frameWork;  // GTK's part of the frames, named for the turn watch
    std::unique_ptr<DesktopTextInput> m_text;
    std::unique_ptr<WebKitPages> m_webPages;
    ScreenDamage m_damage;
    unsigned m_tickId = 0;
    int m_quietTicks = 0;
    uint64_t m_redraws = 0;
    uint64_t m_framesShown = 0;
    std::chrono::steady_clock::time_point m_opened;
    std::chrono::nanoseconds m_firstFrameAfter{0};
    double m_displayScale = 1;
    Point m_displayOffset;
    // The touch the left button holds, and the window it went to.
    int m_touch = 0;
    std::function<void()> m_onClose;
    Rect m_preeditRect;
    bool m_preeditChanged = false;
    std::weak_ptr<Window> m_touchWindow;
    uint64_t m_endToken = 0;  // the web pages' end in the program's end
    bool m_closing = false;   // the window goes: no more frames
    bool m_syncsFrames = false;
};

}  // namespace platform::ui
