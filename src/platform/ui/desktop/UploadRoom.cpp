#include "platform/ui/desktop/UploadRoom.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/HugePages.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#endif

#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

namespace platform::ui {

namespace {
constexpr int kKeeperSide = 16;  // pixels: the least picture cairo takes from the pool, and then some
// Window-sized pictures written through: a frame's picture keeps its room until cairo hears from the server, and
// the next frame's may come before (two frames in a row, the server busy with the first's pixels).
constexpr size_t kWarmPictures = 2;
// How long a word may stay away before the window no longer waits for it.
constexpr std::chrono::milliseconds kLongestAnswer{250};

struct Mapping {
    unsigned char* start = nullptr;
    size_t length = 0;
};

// The mapping of the process that holds `place`, from its map; none when it is not found.
std::optional<Mapping> mappingAround(const void* place) {
    std::ifstream maps("/proc/self/maps");
    const auto at = reinterpret_cast<uintptr_t>(place);
    std::string line;
    while (std::getline(maps, line)) {
        uintptr_t start = 0, end = 0;
        if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR, &start, &end) != 2) continue;
        if (at >= start && at < end) return Mapping{reinterpret_cast<unsigned char*>(start), end - start};
    }
    return std::nullopt;
}

// Makes the pages of the warm pictures' pool present. The whole pool: cairo makes it room for eight pictures of the
// first one's size, and a smaller picture (a part of the window drawn again) or a third large one (an expose between
// two frames) goes into pages the warm pictures do not take. They are made present without being written, so that
// what the main thread puts in them meanwhile stays; where the system cannot do that, the warm pictures are written,
// `bytes` each.
void makePresent(const std::array<unsigned char*, kWarmPictures>& pictures, size_t bytes) {
    if (const std::optional<Mapping> pool = mappingAround(pictures[0]);
        pool && makePagesPresent(pool->start, pool->length))
        return;
    for (unsigned char* place : pictures) std::memset(place, 0, bytes);
}
}  // namespace

struct UploadRoom::Filter {
    static GdkFilterReturn run(GdkXEvent* xevent, GdkEvent* event, gpointer self);
};

struct UploadRoom::State {
    bool ready = false;  // main thread only
};

UploadRoom::UploadRoom(GdkWindow* window, int width, int height, std::function<void()> whenReady)
    : m_state(std::make_shared<State>()) {
    if (window == nullptr || width <= 0 || height <= 0) return;
    // The large pictures first: with no pool that has room for them, the first makes one, the second is taken from
    // it, and the small one is then taken from that pool, which has room for it.
    std::array<cairo_surface_t*, kWarmPictures> warm{};
    for (cairo_surface_t*& picture : warm) {
        picture = gdk_window_create_similar_image_surface(window, CAIRO_FORMAT_RGB24, width, height, 1);
        // A picture without the display's device is in ordinary memory: there is no shared memory to keep.
        if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS || cairo_surface_get_device(picture) == nullptr) {
            for (cairo_surface_t* made : warm)
                if (made != nullptr) cairo_surface_destroy(made);
            return;
        }
    }
    m_keeper = gdk_window_create_similar_image_surface(window, CAIRO_FORMAT_RGB24, kKeeperSide, kKeeperSide, 1);
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_WINDOW(window)) {
        m_display = GDK_WINDOW_XDISPLAY(window);
        m_window = GDK_WINDOW_XID(window);
        m_word = gdk_x11_get_xatom_by_name_for_display(gdk_window_get_display(window), "_CORVINA_SENT");
        m_watched = GDK_WINDOW(g_object_ref(window));
        gdk_window_add_filter(m_watched, &Filter::run, this);
    }
#endif
    std::array<unsigned char*, kWarmPictures> data{};
    for (size_t i = 0; i < kWarmPictures; ++i) data[i] = cairo_image_surface_get_data(warm[i]);
    const size_t bytes = static_cast<size_t>(cairo_image_surface_get_stride(warm[0])) * static_cast<size_t>(height);
    std::weak_ptr<State> state = m_state;
    // The worker alone touches the pages until it hands the pictures back; cairo frees them on the main thread.
    auto handBack = [warm, state, whenReady = std::move(whenReady)] {
        for (cairo_surface_t* picture : warm) cairo_surface_destroy(picture);
        auto live = state.lock();
        if (!live) return;
        live->ready = true;
        if (whenReady) whenReady();
    };
    dispatch::async(dispatch::globalQueue(), [data, bytes, handBack = std::move(handBack)]() mutable {
        makePresent(data, bytes);
        dispatch::async(dispatch::mainQueue(), std::move(handBack));
    });
}

UploadRoom::~UploadRoom() {
    if (m_watched != nullptr) {
        gdk_window_remove_filter(m_watched, &Filter::run, this);
        g_object_unref(m_watched);
    }
    if (m_pending != 0) g_source_remove(m_pending);
    if (m_keeper != nullptr) cairo_surface_destroy(m_keeper);
}

bool UploadRoom::isReady() const { return m_state->ready; }

void UploadRoom::sent() {
    if (m_display == nullptr) return;
    ++m_pictures;
    if (m_pending != 0) return;
    m_pending = g_idle_add_full(G_PRIORITY_HIGH, &UploadRoom::sendWord, this, nullptr);
}

bool UploadRoom::busy() const {
    if (picturesOnTheirWay() < kWarmPictures) return false;
    if (m_words.empty()) return m_pending != 0;  // its word goes at once
    return std::chrono::steady_clock::now() - m_words.front().second < kLongestAnswer;
}

GdkFilterReturn UploadRoom::Filter::run(GdkXEvent* xevent, GdkEvent*, gpointer self) {
#ifdef GDK_WINDOWING_X11
    auto* room = static_cast<UploadRoom*>(self);
    const auto* event = static_cast<const XEvent*>(xevent);
    if (event->type != ClientMessage || event->xclient.message_type != room->m_word) return GDK_FILTER_CONTINUE;
    if (!room->m_words.empty()) {
        room->m_takenIn = room->m_words.front().first;
        room->m_words.pop_front();
    }
    return GDK_FILTER_REMOVE;
#else
    (void)xevent;
    (void)self;
    return GDK_FILTER_CONTINUE;
#endif
}

int UploadRoom::sendWord(void* self) {
    auto* room = static_cast<UploadRoom*>(self);
    room->m_pending = 0;
#ifdef GDK_WINDOWING_X11
    room->m_words.emplace_back(room->m_pictures, std::chrono::steady_clock::now());
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = room->m_window;
    event.xclient.message_type = room->m_word;
    event.xclient.format = 32;
    // No mask: the event goes to the window's own client, this one.
    XSendEvent(static_cast<Display*>(room->m_display), room->m_window, False, NoEventMask, &event);
    XFlush(static_cast<Display*>(room->m_display));  // now, not with whatever goes next
#endif
    return G_SOURCE_REMOVE;
}

}  // namespace platform::ui
