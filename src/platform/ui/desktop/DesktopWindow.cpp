#include "platform/ui/desktop/DesktopWindow.h"

#include "platform/foundation/HugePages.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ProgramEnd.h"
#include "platform/foundation/RunLoopWaitHook.h"
#include "platform/foundation/TurnWatch.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/desktop/DesktopBackAction.h"
#include "platform/ui/desktop/DesktopTextInput.h"
#include "platform/ui/desktop/DisplayCatchUp.h"
#include "platform/ui/desktop/FrameClockWork.h"
#include "platform/ui/desktop/GlibWaitHook.h"
#include "platform/ui/desktop/UploadRoom.h"
#include "platform/ui/desktop/WebKitPages.h"
#include "platform/ui/render/CairoDrawing.h"
#include "platform/ui/render/PresentPixels.h"
#include "platform/ui/render/ViewRenderer.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/views/Animator.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace platform::ui {

namespace {

constexpr double kWheelStep = 40;  // points per wheel notch
DesktopWindow* g_current = nullptr;
constexpr int kQuietTicksBeforeSleep = 2;
// How long the program's end waits for the web pages' engine to end its threads.
constexpr std::chrono::milliseconds kWebEndBound{500};

int pixelWidth() {
    return static_cast<int>(std::lround(Screen::mainScreen().bounds().width() * DesktopWindow::kPixelsPerPoint));
}
int pixelHeight() {
    return static_cast<int>(std::lround(Screen::mainScreen().bounds().height() * DesktopWindow::kPixelsPerPoint));
}

// The largest scale (at most 1) at which the picture fits the monitor's work area, leaving
// room for the window's title bar.
double fittingScale() {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
    if (monitor == nullptr) return 1;
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    const double scale =
        std::min({1.0, (area.height - 48.0) / pixelHeight(), static_cast<double>(area.width) / pixelWidth()});
    return std::max(scale, 0.25);
}

// A GDK event's type, for the turn watch's names.
const char* eventName(const GdkEvent* event) {
    switch (event->type) {
        case GDK_EXPOSE: return "expose";
        case GDK_MOTION_NOTIFY: return "motion";
        case GDK_BUTTON_PRESS: return "button press";
        case GDK_BUTTON_RELEASE: return "button release";
        case GDK_KEY_PRESS: return "key press";
        case GDK_KEY_RELEASE: return "key release";
        case GDK_CONFIGURE: return "configure";
        case GDK_FOCUS_CHANGE: return "focus";
        case GDK_MAP: return "map";
        case GDK_PROPERTY_NOTIFY: return "property";
        case GDK_SCROLL: return "scroll";
        case GDK_DAMAGE: return "damage";
        default: return "other";
    }
}

// The scroll view under `view` (itself or its nearest ancestor) that scrolls.
std::shared_ptr<ScrollView> scrollViewAt(std::shared_ptr<View> view) {
    for (; view; view = view->superview())
        if (auto scroll = viewAs<ScrollView>(view); scroll && scroll->isScrollEnabled()) return scroll;
    return nullptr;
}

void scrollBy(ScrollView& scroll, Point delta) {
    const Size content = scroll.contentSize();
    const EdgeInsets& inset = scroll.contentInset();
    const Size box = scroll.bounds().size;
    const auto clamp = [](double value, double low, double high) {
        return std::max(low, std::min(value, std::max(low, high)));
    };
    const Point from = scroll.contentOffset();
    const Point to{clamp(from.x + delta.x, -inset.left, content.width + inset.right - box.width),
                   clamp(from.y + delta.y, -inset.top, content.height + inset.bottom - box.height)};
    if (to.x != from.x || to.y != from.y) scroll.setContentOffset(to);
}

}  // namespace

// GTK's signals, handed to the host.
struct DesktopWindowSignals {
    static DesktopWindow& host(gpointer data) { return *static_cast<DesktopWindow*>(data); }
    static gboolean draw(GtkWidget*, cairo_t* cr, gpointer data) {
        const TurnWatch::Work work("window draw", std::source_location::current());
        host(data).onDraw(cr);
        return TRUE;
    }
    static void allocate(GtkWidget*, GdkRectangle*, gpointer data) { host(data).onAllocate(); }
    static void realize(GtkWidget*, gpointer data) { host(data).m_text->realized(); }
    static gboolean button(GtkWidget*, GdkEvent* event, gpointer data) { return host(data).onButton(*event); }
    static gboolean motion(GtkWidget*, GdkEvent* event, gpointer data) { return host(data).onMotion(*event); }
    static gboolean scroll(GtkWidget*, GdkEvent* event, gpointer data) { return host(data).onScroll(*event); }
    static gboolean key(GtkWidget*, GdkEvent* event, gpointer data) { return host(data).onKey(*event); }
    static gboolean focus(GtkWidget*, GdkEventFocus* event, gpointer data) {
        host(data).m_text->focusChanged(event->in != 0);
        return FALSE;
    }
    static gboolean close(GtkWidget* window, GdkEvent*, gpointer data) {
        DesktopWindow& self = host(data);
        log("desktop window: closed");
        // The window goes at once: what closing it does (the program's end) follows behind.
        gtk_widget_hide(window);
        if (self.m_onClose) self.m_onClose();
        return TRUE;
    }
};

namespace {

// Without a session bus, GLib's look-up of one forks dbus-launch on the thread that asks and
// waits for it: GTK asks on the main thread when WebKit's first page is made (seconds on a
// loaded machine). With no bus address and no bus in the runtime folder, the look-ups are told
// at once that there is none.
void noSessionBusLaunch() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    if (runtime != nullptr && *runtime != 0 && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec))
        return;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

// GDK looks an X atom's name up with the server the first time it needs it, and waits for the answer. These it first
// needs once the window is up and a remote page's view joins it: the window manager's frame timing, and drag and drop
// (a page's view takes drops, and the window registers for them as the first view is realized). Then each answer
// waited behind the window's pictures the server was still putting up (45 ms in one turn); looked up while the window
// opens, the server has nothing else to do.
void knowAtomNamesAhead(GdkWindow* toplevel) {
#ifdef GDK_WINDOWING_X11
    if (toplevel == nullptr || !GDK_IS_X11_WINDOW(toplevel)) return;
    static constexpr const char* kNames[] = {
        "_NET_WM_FRAME_DRAWN", "_NET_WM_FRAME_TIMINGS", "XdndEnter", "XdndLeave", "XdndPosition",
        "XdndStatus",          "XdndFinished",          "XdndDrop"};
    GdkDisplay* display = gdk_window_get_display(toplevel);
    for (const char* name : kNames) gdk_x11_get_xatom_by_name_for_display(display, name);
#else
    (void)toplevel;
#endif
}

// GDK paces an X window's frames by the compositor's word that a frame is drawn (_NET_WM_FRAME_DRAWN) when the window
// manager says it gives it. Asking is a round trip to the X server, and GDK asks again at every frame as long as no
// window manager is running (it keeps no answer of "none"): each frame then waits for the server to have drawn
// everything sent before, the last frame's picture among it (Xvfb's first picture takes 60-90 ms: its pixels are
// touched for the first time). Without the compositor's word there is nothing to pace by, so the window's frames are
// left to the frame clock's own timing; with it, GDK goes on as usual. Returns whether GDK paces the frames.
bool syncFramesOnlyWithCompositor(GtkWidget* toplevel) {
#ifdef GDK_WINDOWING_X11
    GdkWindow* window = gtk_widget_get_window(toplevel);
    if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return false;
    if (gdk_x11_screen_supports_net_wm_hint(gdk_window_get_screen(window),
                                            gdk_atom_intern_static_string("_NET_WM_FRAME_DRAWN")))
        return true;
    gdk_x11_window_set_frame_sync_enabled(window, FALSE);
#else
    (void)toplevel;
#endif
    return false;
}

}  // namespace

bool DesktopWindow::displayNamed() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != 0) || (wayland != nullptr && *wayland != 0);
}

bool DesktopWindow::displayAvailable() {
    static const bool available = [] {
        if (!displayNamed()) return false;
        noSessionBusLaunch();
        drawing::lookUpFontsAhead();  // meanwhile: the window's first frame has text to draw
        return gtk_init_check(nullptr, nullptr) != FALSE;
    }();
    return available;
}

std::unique_ptr<DesktopWindow> DesktopWindow::open(const std::string& title, std::string* error,
                                                   WebPagesReady webPages) {
    if (!displayAvailable()) {
        if (error != nullptr) *error = "no display to open a window on";
        return nullptr;
    }
    std::unique_ptr<DesktopWindow> host(new DesktopWindow());
    host->build(title, webPages);
    g_current = host.get();
    return host;
}

DesktopWindow* DesktopWindow::current() { return g_current; }

DesktopWindow::DesktopWindow() : m_opened(std::chrono::steady_clock::now()) {}

void DesktopWindow::build(const std::string& title, WebPagesReady webPages) {
    // The screen's pictures (the window's, the screen under its layers, translucent views') are on pages made present
    // by a worker while the window is made and mapped.
    m_image = presentPicture(m_pixels);
    m_under = presentPicture(m_underPixels);
    ViewRenderer::prepareTranslucentViews();
    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(m_window), title.c_str());
    const double scale = fittingScale();
    const int width = static_cast<int>(std::lround(pixelWidth() * scale));
    const int height = static_cast<int>(std::lround(pixelHeight() * scale));
    gtk_window_set_default_size(GTK_WINDOW(m_window), width, height);
    // Made before it is shown: room for its pictures on their way to the display is made ready meanwhile.
    gtk_widget_realize(m_window);
    GdkWindow* toplevel = gtk_widget_get_window(m_window);
    const int factor = gdk_window_get_scale_factor(toplevel);
    m_uploadRoom = std::make_unique<UploadRoom>(toplevel, width * factor, height * factor);
    knowAtomNamesAhead(toplevel);
    // A screen's large pictures, converted the first time they are drawn, go into room made ready by a worker.
    platform::stockReadyHugePages();
    m_area = gtk_drawing_area_new();
    gtk_widget_set_can_focus(m_area, TRUE);
    gtk_widget_add_events(m_area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_BUTTON1_MOTION_MASK |
                                      GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_KEY_PRESS_MASK |
                                      GDK_KEY_RELEASE_MASK);
    // Remote pages lie on a layer over the drawn screen; input elsewhere goes through it.
    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), m_area);
    GtkWidget* layer = gtk_fixed_new();
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), layer);
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), layer, TRUE);
    gtk_container_add(GTK_CONTAINER(m_window), overlay);
    m_webPages = std::make_unique<WebKitPages>(layer, [this] { requestFrame(); });
    m_endToken = ProgramEnd::enrol(ProgramEnd::Stage::Window, [this] { m_webPages->end(kWebEndBound); });
    m_text = std::make_unique<DesktopTextInput>(m_area, [this] {
        m_preeditChanged = true;
        requestFrame();
    });
    using S = DesktopWindowSignals;
    g_signal_connect(m_area, "draw", G_CALLBACK(S::draw), this);
    g_signal_connect(m_area, "size-allocate", G_CALLBACK(S::allocate), this);
    g_signal_connect(m_area, "realize", G_CALLBACK(S::realize), this);
    g_signal_connect(m_area, "button-press-event", G_CALLBACK(S::button), this);
    g_signal_connect(m_area, "button-release-event", G_CALLBACK(S::button), this);
    g_signal_connect(m_area, "motion-notify-event", G_CALLBACK(S::motion), this);
    g_signal_connect(m_area, "scroll-event", G_CALLBACK(S::scroll), this);
    g_signal_connect(m_window, "key-press-event", G_CALLBACK(S::key), this);
    g_signal_connect(m_window, "key-release-event", G_CALLBACK(S::key), this);
    g_signal_connect(m_window, "focus-in-event", G_CALLBACK(S::focus), this);
    g_signal_connect(m_window, "focus-out-event", G_CALLBACK(S::focus), this);
    g_signal_connect(m_window, "delete-event", G_CALLBACK(S::close), this);
    // GDK's events are named for the turn watch, each by its type.
    gdk_event_handler_set(
        [](GdkEvent* event, gpointer) {
            const TurnWatch::Work work("window event", std::source_location::current(), eventName(event));
            gtk_main_do_event(event);
        },
        nullptr, nullptr);
    m_hook = std::make_shared<GlibWaitHook>([this] { requestFrame(); });
    RunLoopWaitHook::install(m_hook);
    Animator::shared().setMotionObserver([this] { requestFrame(); });
    Keyboard::setHardware(true);
    if (webPages == WebPagesReady::BeforeShown) m_webPages->prepareNow();
    gtk_widget_show_all(m_window);
    DisplayCatchUp::prepare(m_window);  // while the server has no picture of the window's to make yet
    m_syncsFrames = syncFramesOnlyWithCompositor(m_window);
    m_frameWork = std::make_unique<FrameClockWork>(m_window);
    gtk_widget_grab_focus(m_area);
    requestFrame();
}

DesktopWindow::~DesktopWindow() {
    ProgramEnd::withdraw(m_endToken);
    if (g_current == this) g_current = nullptr;
    RunLoopWaitHook::install(nullptr);
    Animator::shared().setMotionObserver(nullptr);
    Keyboard::setHardware(false);
    // The frame clock and the signals stop first: the web pages' end turns GLib's loop.
    m_closing = true;
    if (m_tickId != 0) gtk_widget_remove_tick_callback(m_area, m_tickId);
    m_frameWork.reset();
    m_tickId = 0;
    g_signal_handlers_disconnect_by_data(m_area, this);
    g_signal_handlers_disconnect_by_data(m_window, this);
    m_webPages->end(kWebEndBound);
    m_webPages.reset();
    m_text.reset();
    m_uploadRoom.reset();  // its event goes to the window
    gtk_widget_destroy(m_window);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    cairo_surface_destroy(m_image);
    cairo_surface_destroy(m_under);
}

cairo_surface_t* DesktopWindow::presentPicture(std::unique_ptr<PresentPixels>& room) const {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, pixelWidth());
    room = std::make_unique<PresentPixels>(static_cast<size_t>(stride) * static_cast<size_t>(pixelHeight()));
    return room->data() != nullptr ? cairo_image_surface_create_for_data(room->data(), CAIRO_FORMAT_RGB24, pixelWidth(),
                                                                         pixelHeight(), stride)
                                   : cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixelWidth(), pixelHeight());
}

unsigned long DesktopWindow::xid() const {
#ifdef GDK_WINDOWING_X11
    GdkWindow* window = gtk_widget_get_window(m_window);
    if (window != nullptr && GDK_IS_X11_WINDOW(window)) return gdk_x11_window_get_xid(window);
#endif
    return 0;
}

size_t DesktopWindow::webPages() const { return m_webPages->count(); }
void DesktopWindow::prepareWebPages() { m_webPages->prepare(); }
bool DesktopWindow::webPagesPrepared() const { return m_webPages->isPrepared(); }
size_t DesktopWindow::webPagesShown() const { return m_webPages->shownCount(); }

void DesktopWindow::requestFrame() {
    if (m_closing) return;
    m_quietTicks = 0;
    if (m_tickId == 0) m_tickId = gtk_widget_add_tick_callback(m_area, &DesktopWindow::tick, this, nullptr);
}

int DesktopWindow::tick(GtkWidget*, GdkFrameClock*, void* self) {
    const TurnWatch::Work work("window frame", std::source_location::current());
    return static_cast<DesktopWindow*>(self)->onTick() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

bool DesktopWindow::onTick() {
    // The server has not yet taken in the pictures the room holds (it fell behind): this frame waits for it.
    if (m_uploadRoom->busy()) {
        m_quietTicks = 0;
        return true;
    }
    const bool repainted = redrawDamage();
    m_webPages->place(kPixelsPerPoint * m_displayScale, m_displayOffset);
    // While an animation moves the frames go on (one waiting out its delay starts them later).
    if (repainted || Animator::shared().isMoving()) {
        m_quietTicks = 0;
        return true;
    }
    if (++m_quietTicks < kQuietTicksBeforeSleep) return true;
    m_tickId = 0;
    return false;
}

bool DesktopWindow::redrawDamage() {
    std::vector<Rect> damage = m_damage.collect();
    if (m_preeditChanged) {
        // Where the old preedit was, and the line from the caret on where the new one goes.
        m_preeditChanged = false;
        if (!m_preeditRect.isEmpty()) damage.push_back(m_preeditRect);
        if (View* input = DesktopTextInput::focused()) {
            const Rect caret = DesktopTextInput::caretRect(*input);
            damage.push_back(
                Rect(caret.x() - 2, caret.y() - 4, Screen::mainScreen().bounds().width(), caret.height() + 8));
        }
    }
    // The layers: a new picture, or one moved, came or went; their boxes then and now.
    std::vector<Rect> boxes = ViewRenderer::layerBoxes();
    std::vector<Rect> layerDamage;
    if (ViewRenderer::layerChanges() != m_layerChanges || boxes != m_layerBoxes) {
        layerDamage = m_layerBoxes;
        layerDamage.insert(layerDamage.end(), boxes.begin(), boxes.end());
    }
    m_layerChanges = ViewRenderer::layerChanges();
    const bool layered = !boxes.empty() || !m_layerBoxes.empty();
    m_layerBoxes = std::move(boxes);
    // While views move, a turned picture is drawn roughly (nearest pixels); once they stop, where it was so drawn
    // is drawn again filtered, so that what stays on the screen is never the rough picture.
    const bool moving = Animator::shared().isMoving();
    if (!moving && !m_roughBoxes.empty()) {
        damage.insert(damage.end(), m_roughBoxes.begin(), m_roughBoxes.end());
        m_roughBoxes.clear();
    }
    if (damage.empty() && layerDamage.empty()) return false;
    std::vector<Rect> rough;
    std::vector<Rect>* roughTurns = moving ? &rough : nullptr;
    if (layered) {
        repaintLayered(damage, layerDamage, roughTurns);
        damage.insert(damage.end(), layerDamage.begin(), layerDamage.end());
    } else {
        m_underWhole = false;  // drawn with the layers' views: no longer the screen under them
        repaint(damage, roughTurns);
    }
    for (const Rect& pixels : rough) {
        const Rect points(pixels.x() / kPixelsPerPoint, pixels.y() / kPixelsPerPoint, pixels.width() / kPixelsPerPoint,
                          pixels.height() / kPixelsPerPoint);
        if (const Rect shown = points.intersection(Screen::mainScreen().bounds()); !shown.isEmpty())
            m_roughBoxes.push_back(shown);
    }
    if (m_roughBoxes.size() > ScreenDamage::kMaxRects)
        m_roughBoxes = ScreenDamage::fewest(std::move(m_roughBoxes), ScreenDamage::kMaxRects);
    showRepaint(damage);
    return true;
}

void DesktopWindow::redrawAll() {
    m_damage.reset();
    m_roughBoxes.clear();
    m_underWhole = false;
    redrawDamage();
}

namespace {
// Clips `cr` (scaled to points) to `rects`, widened to whole pixels.
void clipTo(cairo_t* cr, const std::vector<Rect>& rects, double pixelsPerPoint) {
    for (const Rect& r : rects) {
        const double x0 = std::floor(r.x() * pixelsPerPoint);
        const double y0 = std::floor(r.y() * pixelsPerPoint);
        cairo_rectangle(cr, x0, y0, std::ceil(r.maxX() * pixelsPerPoint) - x0,
                        std::ceil(r.maxY() * pixelsPerPoint) - y0);
    }
    cairo_clip(cr);
}
}  // namespace

void DesktopWindow::repaintLayered(const std::vector<Rect>& damage, const std::vector<Rect>& layerDamage,
                                   std::vector<Rect>* roughTurns) {
    // The screen under the layers, where the views changed. As the layers come, the window's picture is that screen
    // as the last frame left it (drawn whole, with no layers shown): it is taken over rather than drawn again (a whole
    // screen drawn in the frame that first showed a world prop).
    // A window above the layers (an alert) is no part of that screen: it is then drawn whole without it.
    bool whole = false;
    if (!m_underWhole) {
        whole = ViewRenderer::windowsOverLayers();
        if (!whole) {
            cairo_t* cr = cairo_create(m_under);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_set_source_surface(cr, m_image, 0, 0);
            cairo_paint(cr);
            cairo_destroy(cr);
        }
        m_underWhole = true;
    }
    if (whole || !damage.empty()) {
        cairo_t* cr = cairo_create(m_under);
        if (!whole) clipTo(cr, damage, kPixelsPerPoint);
        cairo_scale(cr, kPixelsPerPoint, kPixelsPerPoint);
        ViewRenderer::drawScreenUnderLayers(cr, roughTurns);
        cairo_destroy(cr);
    }
    // The picture: the screen under the layers, the layers over it, where anything changed (the
    // rest of it shows the same already).
    std::vector<Rect> all = damage;
    all.insert(all.end(), layerDamage.begin(), layerDamage.end());
    cairo_t* cr = cairo_create(m_image);
    clipTo(cr, all, kPixelsPerPoint);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, m_under, 0, 0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_scale(cr, kPixelsPerPoint, kPixelsPerPoint);
    ViewRenderer::drawLayers(cr);
    paintPreedit(cr);
    cairo_destroy(cr);
    cairo_surface_flush(m_image);
    ++m_redraws;
}

void DesktopWindow::repaint(const std::vector<Rect>& damage, std::vector<Rect>* roughTurns) {
    cairo_t* cr = cairo_create(m_image);
    clipTo(cr, damage, kPixelsPerPoint);
    cairo_scale(cr, kPixelsPerPoint, kPixelsPerPoint);
    ViewRenderer::drawScreen(cr, roughTurns);
    paintPreedit(cr);
    cairo_destroy(cr);
    cairo_surface_flush(m_image);
    ++m_redraws;
}

void DesktopWindow::showRepaint(const std::vector<Rect>& damage) {
    for (const Rect& r : damage) {
        const Point a = windowPointOf(r.origin);
        const Point b = windowPointOf({r.maxX(), r.maxY()});
        const int x = static_cast<int>(std::floor(a.x)) - 1;
        const int y = static_cast<int>(std::floor(a.y)) - 1;
        gtk_widget_queue_draw_area(m_area, x, y, static_cast<int>(std::ceil(b.x)) - x + 1,
                                   static_cast<int>(std::ceil(b.y)) - y + 1);
    }
}

// The text the input method is composing, boxed and underlined at the input's caret.
void DesktopWindow::paintPreedit(cairo_t* cr) {
    View* input = DesktopTextInput::focused();
    const std::string& text = m_text->preedit();
    if (input == nullptr || text.empty()) {
        m_preeditRect = {};
        return;
    }
    const Rect caret = DesktopTextInput::caretRect(*input);
    cairo_select_font_face(cr, "WenQuanYi Micro Hei", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, caret.height() / 1.2);
    cairo_text_extents_t extents{};
    cairo_text_extents(cr, text.c_str(), &extents);
    m_preeditRect = Rect(caret.x(), caret.y() - 2, extents.x_advance + 4, caret.height() + 4);
    cairo_rectangle(cr, m_preeditRect.x(), m_preeditRect.y(), m_preeditRect.width(), m_preeditRect.height());
    cairo_set_source_rgb(cr, 1, 1, 0.9);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, caret.x() + 2, caret.maxY() - caret.height() * 0.25);
    cairo_show_text(cr, text.c_str());
    cairo_rectangle(cr, caret.x() + 2, caret.maxY(), extents.x_advance, 1);
    cairo_fill(cr);
}

void DesktopWindow::onDraw(cairo_t* cr) {
    if (m_redraws == 0) redrawDamage();
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_translate(cr, m_displayOffset.x, m_displayOffset.y);
    cairo_scale(cr, m_displayScale, m_displayScale);
    cairo_set_source_surface(cr, m_image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), m_displayScale == 1 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_rectangle(cr, 0, 0, pixelWidth(), pixelHeight());
    cairo_fill(cr);
    m_uploadRoom->sent();
    if (m_framesShown++ == 0) {
        m_firstFrameAfter = std::chrono::steady_clock::now() - m_opened;
        logf("desktop window: first frame after {} ms",
             std::chrono::duration_cast<std::chrono::milliseconds>(m_firstFrameAfter).count());
    }
}

void DesktopWindow::onAllocate() {
    const double width = gtk_widget_get_allocated_width(m_area);
    const double height = gtk_widget_get_allocated_height(m_area);
    m_displayScale = std::max(0.01, std::min(width / pixelWidth(), height / pixelHeight()));
    m_displayOffset = {std::floor((width - pixelWidth() * m_displayScale) / 2),
                       std::floor((height - pixelHeight() * m_displayScale) / 2)};
    m_text->setPlacement(kPixelsPerPoint * m_displayScale, m_displayOffset);
    requestFrame();  // the pages move with the picture
}

Point DesktopWindow::windowPointOf(Point p) const {
    return {m_displayOffset.x + p.x * kPixelsPerPoint * m_displayScale,
            m_displayOffset.y + p.y * kPixelsPerPoint * m_displayScale};
}

Point DesktopWindow::screenPointOf(double x, double y) const {
    const double perPoint = kPixelsPerPoint * m_displayScale;
    return {(x - m_displayOffset.x) / perPoint, (y - m_displayOffset.y) / perPoint};
}

// The topmost visible window with a view under the point, else the key window.
std::shared_ptr<Window> DesktopWindow::windowAt(Point p) const {
    auto windows = Application::sharedApplication().windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const auto& w = *it;
        if (!w->isVisible() || w->isHidden()) continue;
        w->layoutIfNeeded();
        if (w->hitTest(w->convertFromSuperview(p))) return w;
    }
    return Application::sharedApplication().keyWindow();
}

bool DesktopWindow::onButton(const GdkEvent& event) {
    const GdkEventButton& b = event.button;
    if (b.button != GDK_BUTTON_PRIMARY || (b.type != GDK_BUTTON_PRESS && b.type != GDK_BUTTON_RELEASE)) return false;
    gtk_widget_grab_focus(m_area);
    const Point p = screenPointOf(b.x, b.y);
    if (b.type == GDK_BUTTON_PRESS) {
        if (auto live = m_touchWindow.lock(); live && m_touch != 0) live->touchCancelled(m_touch);
        auto window = windowAt(p);
        m_touchWindow = window;
        m_touch = window ? window->touchBegan(window->convertFromSuperview(p)) : 0;
    } else if (auto window = m_touchWindow.lock(); window && m_touch != 0) {
        window->touchEnded(m_touch, window->convertFromSuperview(p));
        m_touch = 0;
    }
    requestFrame();
    return true;
}

bool DesktopWindow::onMotion(const GdkEvent& event) {
    auto window = m_touchWindow.lock();
    if (!window || m_touch == 0) return false;
    window->touchMoved(m_touch, window->convertFromSuperview(screenPointOf(event.motion.x, event.motion.y)));
    requestFrame();
    return true;
}

bool DesktopWindow::onScroll(const GdkEvent& event) {
    const GdkEventScroll& s = event.scroll;
    Point delta;
    switch (s.direction) {
        case GDK_SCROLL_UP: delta.y = -kWheelStep; break;
        case GDK_SCROLL_DOWN: delta.y = kWheelStep; break;
        case GDK_SCROLL_LEFT: delta.x = -kWheelStep; break;
        case GDK_SCROLL_RIGHT: delta.x = kWheelStep; break;
        case GDK_SCROLL_SMOOTH: delta = {s.delta_x * kWheelStep, s.delta_y * kWheelStep}; break;
    }
    const Point p = screenPointOf(s.x, s.y);
    auto window = windowAt(p);
    if (!window) return false;
    if (auto scroll = scrollViewAt(window->hitTest(window->convertFromSuperview(p)))) scrollBy(*scroll, delta);
    requestFrame();
    return true;
}

bool DesktopWindow::onKey(const GdkEvent& event) {
    const GdkEventKey& k = event.key;
    bool used = false;
    if (k.keyval == GDK_KEY_Escape && m_text->preedit().empty()) {
        used = k.type == GDK_KEY_PRESS && DesktopBackAction::perform();
    } else {
        used = m_text->key(const_cast<GdkEventKey*>(&k));
    }
    requestFrame();
    return used;
}

const std::string& DesktopWindow::preedit() const { return m_text->preedit(); }
Rect DesktopWindow::caretForInputMethod() const { return m_text->caretHanded(); }

std::function<std::shared_ptr<Image>()> DesktopWindow::pictureForLater() const {
    cairo_surface_flush(m_image);
    const int width = cairo_image_surface_get_width(m_image);
    const int height = cairo_image_surface_get_height(m_image);
    const int stride = cairo_image_surface_get_stride(m_image);
    const unsigned char* data = cairo_image_surface_get_data(m_image);
    auto rows = std::make_shared<const std::vector<unsigned char>>(data, data + static_cast<size_t>(stride) * height);
    return [rows, width, height, stride] {
        Image::Pixels pixels;
        pixels.width = width;
        pixels.height = height;
        pixels.data.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(rows->data() + static_cast<size_t>(y) * stride);
            for (int x = 0; x < width; ++x)
                pixels.data.push_back(Rgba{static_cast<uint8_t>(row[x] >> 16), static_cast<uint8_t>(row[x] >> 8),
                                           static_cast<uint8_t>(row[x]), 255});
        }
        return Image::imageWithPixels(std::move(pixels), kPixelsPerPoint);
    };
}

bool DesktopWindow::writePng(const std::filesystem::path& path) const {
    cairo_surface_flush(m_image);
    return cairo_surface_write_to_png(m_image, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

Rgba DesktopWindow::displayedPixelAt(Point screenPoint) const {
    const Point at = windowPointOf(screenPoint);
    GdkPixbuf* pixel = gdk_pixbuf_get_from_window(gtk_widget_get_window(m_window), static_cast<int>(at.x),
                                                  static_cast<int>(at.y), 1, 1);
    if (pixel == nullptr) return {};
    const guchar* p = gdk_pixbuf_read_pixels(pixel);
    const Rgba colour{p[0], p[1], p[2], 255};
    g_object_unref(pixel);
    return colour;
}

}  // namespace platform::ui
