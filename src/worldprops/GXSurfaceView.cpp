#include "worldprops/GXSurfaceView.h"

#include "engine/platform/GXEGLSurface.h"
#include "engine/platform/GXEGLView.h"
#include "engine/platform/GXGL.h"
#include "platform/foundation/BackgroundFiles.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/HugePages.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/render/ViewRenderer.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"

#include <cairo.h>
#include "platform/ui/views/Touch.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace gx {

namespace {

bool s_showsFramesOnScreen = false;
bool s_readsBackLater = false;
// How long after it was presented a frame is read back when that is put off: half a frame at the engine's 60 frames a
// second, by when the driver's threads have drawn it.
constexpr auto kReadBackAfter = std::chrono::milliseconds(8);
// While the driver's threads have not drawn it yet (they had less of the processor), asked again this often, up to this
// many times; then the read waits for them.
constexpr auto kReadBackRetry = std::chrono::milliseconds(2);
constexpr int kMostReadWaits = 20;

// 16.16 factors by alpha: a premultiplied colour times the factor is the straight colour.
const std::array<uint32_t, 256>& unpremultiplyFactors() {
    static const std::array<uint32_t, 256> kFactors = [] {
        std::array<uint32_t, 256> factors{};
        for (uint32_t a = 1; a < 256; ++a) factors[a] = ((255u << 16) + a / 2) / a;
        return factors;
    }();
    return kFactors;
}

// One premultiplied GL pixel in straight alpha. Clear and opaque pixels, most of a prop's
// frame, need no division (the factors leave them as they are).
platform::ui::Rgba straightPixel(const unsigned char* premultiplied) {
    platform::ui::Rgba p;
    std::memcpy(&p, premultiplied, sizeof p);
    if (p.a == 255) return p;
    if (p.a == 0) return {};
    const uint32_t factor = unpremultiplyFactors()[p.a];
    const auto straight = [factor](uint8_t v) {
        return static_cast<uint8_t>(std::min<uint32_t>(255, (v * factor + (1u << 15)) >> 16));
    };
    return {straight(p.r), straight(p.g), straight(p.b), p.a};
}

// The frame's rows, top row first, in straight alpha, into `to` (width × height pixels).
void writeStraight(const GXSurfaceView::Frame& frame, platform::ui::Rgba* to) {
    for (int y = 0; y < frame.height; ++y) {
        const unsigned char* from = frame.glPixels.data() + frame.offsetOf(0, y);
        for (int x = 0; x < frame.width; ++x, from += 4) *to++ = straightPixel(from);
    }
}

// Buffers a view keeps for its frames, those being written included.
constexpr size_t kFramesKept = 16;
// Free buffers made ready ahead while frames go to files (each file holds its frame until it has
// been converted), and while they only go to a callback or the screen (the last frame's buffer
// takes the next one).
constexpr size_t kReadyForFiles = 5;
constexpr size_t kReadyOtherwise = 1;

// A buffer for a frame of `width` × `height` pixels whose every page has been written, so that
// the main thread's first read-back into it takes no page faults: a fresh frame's 2.9 MB cost the
// main thread 12-30 ms of faults in a paravirtualised guest, against 0.3 ms for the read itself.
std::shared_ptr<GXSurfaceView::Frame> touchedFrame(int width, int height) {
    auto frame = std::make_shared<GXSurfaceView::Frame>();
    frame->width = width;
    frame->height = height;
    frame->glPixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (!frame->glPixels.empty()) std::memset(frame->glPixels.data(), 0, frame->glPixels.size());
    return frame;
}

// Lets buffers go on a worker: giving their pages back is the main thread's time too.
void dropOffMain(std::vector<std::shared_ptr<GXSurfaceView::Frame>> frames) {
    if (frames.empty()) return;
    platform::dispatch::async(platform::dispatch::globalQueue(platform::dispatch::Priority::Low),
                              [frames = std::move(frames)]() mutable { frames.clear(); });
}

}  // namespace

void* allocateFrameBytes(size_t bytes) {
    if (bytes < platform::kHugePage / 2) return ::operator new(bytes);
    void* place = platform::allocateOnHugePages(bytes);
    if (place == nullptr) throw std::bad_alloc();
    return place;
}

void freeFrameBytes(void* place, size_t bytes) noexcept {
    if (bytes < platform::kHugePage / 2) {
        ::operator delete(place);
    } else {
        std::free(place);
    }
}

std::shared_ptr<GXSurfaceView> GXSurfaceView::make(const platform::ui::Rect& frame, GXSurfaceSettings settings,
                                                   std::string* error) {
    CORVINA_ASSERT_MAIN_THREAD();
    const double scale = platform::ui::Screen::mainScreen().scale();
    const int width = static_cast<int>(std::lround(frame.size.width * scale));
    const int height = static_cast<int>(std::lround(frame.size.height * scale));
    GXEGLSurface* surface = GXEGLSurface::create(width, height, error);
    if (surface == nullptr) return nullptr;
    surface->setContentScaleFactor(static_cast<float>(scale));
    return adopt(frame, *surface, settings);
}

std::shared_ptr<GXSurfaceView> GXSurfaceView::adopt(const platform::ui::Rect& frame, GXEGLSurface& surface,
                                                    GXSurfaceSettings settings) {
    CORVINA_ASSERT_MAIN_THREAD();
    auto view = std::make_shared<GXSurfaceView>(frame);
    view->m_surface = &surface;
    view->m_settings = settings;
    GXSurfaceView* raw = view.get();
    platform::ui::ViewRenderer::setLayer(
        *view, [raw]() -> cairo_surface_t* { return s_showsFramesOnScreen ? raw->shownLayer() : nullptr; });
    std::weak_ptr<GXSurfaceView> weak = view;
    surface.setPresentHandler([weak](GXEGLSurface& presented) {
        if (auto self = weak.lock()) self->present(presented);
    });
    surface.setFrameBeginHandler([weak](GXEGLSurface&) {
        if (auto self = weak.lock()) self->readBackUnread();
    });
    view->prepareFrames();
    return view;
}

GXSurfaceView::GXSurfaceView(const platform::ui::Rect& frame) : View(frame) {}

std::vector<unsigned char> GXSurfaceView::Frame::straightRgba() const {
    std::vector<platform::ui::Rgba> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    writeStraight(*this, pixels.data());
    std::vector<unsigned char> rgba(pixels.size() * 4);
    if (!pixels.empty()) std::memcpy(rgba.data(), pixels.data(), rgba.size());
    return rgba;
}

void GXSurfaceView::Frame::writeCairoRows(unsigned char* to, int stride) const {
    // Only the rows' order and the bytes' change: a pixel, taken as one little-endian word (A B G R from the high
    // byte), has its red and blue swapped. Four pixels at a time, in one pass from GL's row to Cairo's.
    using Four = uint32_t __attribute__((vector_size(16)));
    const auto swapped = [](auto v) { return (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu); };
    const size_t w = static_cast<size_t>(width);
    for (int y = 0; y < height; ++y) {
        const unsigned char* from = glPixels.data() + offsetOf(0, y);
        unsigned char* into = to + static_cast<ptrdiff_t>(y) * stride;
        size_t x = 0;
        for (; x + 4 <= w; x += 4) {
            Four v;
            std::memcpy(&v, from + x * 4, sizeof v);
            v = swapped(v);
            std::memcpy(into + x * 4, &v, sizeof v);
        }
        for (; x < w; ++x) {
            uint32_t v;
            std::memcpy(&v, from + x * 4, sizeof v);
            v = swapped(v);
            std::memcpy(into + x * 4, &v, sizeof v);
        }
    }
}

GXSurfaceView::~GXSurfaceView() {
    if (GXEGLSurface* s = surface()) {
        s->setPresentHandler(nullptr);
        s->setFrameBeginHandler(nullptr);
    }
    if (m_readTimer) m_readTimer->invalidate();
    platform::ui::ViewRenderer::setLayer(*this, nullptr);
    if (m_layer != nullptr) cairo_surface_destroy(m_layer);
}

GXEGLSurface* GXSurfaceView::surface() const {
    return (m_surface != nullptr && GXEGLSurface::current() == m_surface) ? m_surface : nullptr;
}

void GXSurfaceView::setFrameCallback(FrameCallback callback) {
    m_callback = std::move(callback);
    prepareFrames();
}

void GXSurfaceView::setFrameFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) platform::logf("GXSurfaceView: cannot create the frame folder {}: {}", folder.string(), ec.message());
    m_folder = folder;
    prepareFrames();
}

void GXSurfaceView::clearFrameSink() {
    m_callback = nullptr;
    m_folder.clear();
    // The spare buffers go (on a worker); the last frame stays, for the screen.
    std::vector<std::shared_ptr<Frame>> spare;
    std::erase_if(m_frames, [&](const std::shared_ptr<Frame>& frame) {
        if (frame == m_frame || !isFree(frame)) return false;
        spare.push_back(frame);
        return true;
    });
    dropOffMain(std::move(spare));
}

namespace {

// A surface for the frames shown on the screen, its pixels on huge pages where the system has them (as the frames'
// buffers): a fresh 2.9 MB surface's first write cost the main thread 12-20 ms of page faults in a paravirtualised
// guest, in the frame that first showed a prop.
cairo_surface_t* layerSurface(int width, int height) {
    struct Bytes {
        void* place;
        size_t size;
    };
    static const cairo_user_data_key_t kBytes{};
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    if (stride <= 0 || height <= 0) return nullptr;
    auto* bytes = new Bytes{nullptr, static_cast<size_t>(stride) * static_cast<size_t>(height)};
    bytes->place = allocateFrameBytes(bytes->size);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(bytes->place),
                                                                   CAIRO_FORMAT_ARGB32, width, height, stride);
    const auto release = [](void* data) {
        auto* held = static_cast<Bytes*>(data);
        freeFrameBytes(held->place, held->size);
        delete held;
    };
    if (cairo_surface_set_user_data(surface, &kBytes, bytes, release) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        release(bytes);
        return nullptr;
    }
    return surface;
}

// A GL frame (premultiplied RGBA, bottom row first) into `to`, a Cairo surface of its size.
void writeLayer(const GXSurfaceView::Frame& frame, cairo_surface_t* to) {
    cairo_surface_flush(to);
    frame.writeCairoRows(cairo_image_surface_get_data(to), cairo_image_surface_get_stride(to));
    cairo_surface_mark_dirty(to);
}
}  // namespace

bool GXSurfaceView::shownOnScreen() const {
    for (const View* v = this; v != nullptr;) {
        if (v->isHidden()) return false;
        std::shared_ptr<View> parent = v->superview();
        v = parent.get();
    }
    return true;
}

bool GXSurfaceView::isDelivering() const {
    return (m_callback || !m_folder.empty() || s_showsFramesOnScreen) && shownOnScreen();
}

namespace {

std::shared_ptr<platform::ui::Image> imageOf(const GXSurfaceView::Frame& frame, double scale) {
    platform::ui::Image::Pixels pixels;
    pixels.width = frame.width;
    pixels.height = frame.height;
    pixels.data.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height));
    writeStraight(frame, pixels.data.data());
    return platform::ui::Image::imageWithPixels(std::move(pixels), scale);
}

}  // namespace

void GXSurfaceView::setShowsFramesOnScreen(bool shows) { s_showsFramesOnScreen = shows; }

bool GXSurfaceView::showsFramesOnScreen() { return s_showsFramesOnScreen; }

std::shared_ptr<platform::ui::Image> GXSurfaceView::drawnContent() const {
    if (!s_showsFramesOnScreen) return nullptr;
    if (!m_shownFrame && m_frame && !m_frame->glPixels.empty())
        m_shownFrame = imageOf(*m_frame, platform::ui::Screen::mainScreen().scale());
    return m_shownFrame;
}

void GXSurfaceView::setReadsBackLater(bool later) { s_readsBackLater = later; }

void GXSurfaceView::present(GXEGLSurface& presented) {
    if (!isDelivering()) return;
    if (!s_readsBackLater) {
        readBack(presented);
        return;
    }
    m_unread = true;
    m_readWaits = 0;
    if (!m_readTimer) readBackLater(kReadBackAfter);
}

void GXSurfaceView::readBackLater(platform::Nanos after) {
    std::weak_ptr<View> weak = weak_from_this();
    m_readTimer = platform::RunLoop::main().scheduleTimer(after, false, [weak](platform::Timer&) {
        const auto self = std::static_pointer_cast<GXSurfaceView>(weak.lock());
        if (!self) return;
        self->m_readTimer.reset();
        GXEGLSurface* s = self->surface();
        if (self->m_unread && s != nullptr && !s->presentedFrameDrawn() && ++self->m_readWaits < kMostReadWaits) {
            self->readBackLater(kReadBackRetry);
            return;
        }
        self->readBackUnread();
    });
}

void GXSurfaceView::readBackUnread() {
    if (m_readTimer) {
        m_readTimer->invalidate();
        m_readTimer.reset();
    }
    if (!m_unread) return;
    m_unread = false;
    if (GXEGLSurface* s = surface()) readBack(*s);
}

void GXSurfaceView::readBack(GXEGLSurface& presented) {
    // GL's rows go to the sink as they are, into the buffer of the last frame unless the file
    // being written of it still holds it.
    m_frame = freeFrame();
    Frame& frame = *m_frame;
    frame.width = presented.pixelWidth();
    frame.height = presented.pixelHeight();
    frame.glPixels.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, frame.glPixels.data());
    // The pictures shown on the screen, the frame as the renderer draws it and a picture of it,
    // are made from it when first asked for: the renderer draws fewer frames than are presented.
    m_shownFrame = nullptr;
    m_layerCurrent = false;
    if (s_showsFramesOnScreen) platform::ui::ViewRenderer::layerChanged();
    prepareFrames();
    if (!m_callback && m_folder.empty()) return;
    ++m_framesDelivered;
    if (m_callback) {
        // The callback may replace the sinks: it runs on a copy.
        FrameCallback callback = m_callback;
        callback(frame);
    }
    if (m_folder.empty()) return;
    // Converted and encoded off the main thread, from the frame's buffer, which the file holds
    // until it is converted.
    const std::filesystem::path file = m_folder / fmt::format("frame-{:06}.png", m_framesDelivered);
    platform::BackgroundFiles::write(file, [taken = std::shared_ptr<const Frame>(m_frame)]() mutable {
        const auto image = imageOf(*taken, 1);
        // The buffer is the view's again while the picture is encoded.
        taken.reset();
        return image->pngData();
    });
}

cairo_surface_t* GXSurfaceView::shownLayer() {
    if (m_layerCurrent) return m_layer;
    if (!m_frame || m_frame->glPixels.empty()) return nullptr;
    const Frame& frame = *m_frame;
    if (m_layer != nullptr && (cairo_image_surface_get_width(m_layer) != frame.width ||
                               cairo_image_surface_get_height(m_layer) != frame.height)) {
        cairo_surface_destroy(m_layer);
        m_layer = nullptr;
    }
    if (m_layer == nullptr) {
        // While a worker makes the surface ready, the view shows nothing: made here, its first write took the main
        // thread 12-20 ms of page faults when the system had no huge page for it. It shows as the surface comes.
        if (m_layerComing) return nullptr;
        m_layer = layerSurface(frame.width, frame.height);
    }
    if (m_layer == nullptr) return nullptr;
    writeLayer(frame, m_layer);
    m_layerCurrent = true;
    return m_layer;
}

namespace {

// Whether `frame` is held `count` times, no more. The count is read without ordering: once it says the other holders
// (a file being written, on a worker) let the buffer go, the fence orders what the main thread writes into it next
// after what they did with it.
bool heldOnly(const std::shared_ptr<GXSurfaceView::Frame>& frame, long count) {
    if (frame.use_count() != count) return false;
    std::atomic_thread_fence(std::memory_order_acquire);
    return true;
}

}  // namespace

bool GXSurfaceView::isFree(const std::shared_ptr<Frame>& frame) const {
    // Held by nothing but this view: the list, and m_frame when it is the last frame.
    return heldOnly(frame, frame == m_frame ? 2 : 1);
}

std::shared_ptr<GXSurfaceView::Frame> GXSurfaceView::freeFrame() {
    if (m_frame && isFree(m_frame)) return m_frame;
    for (const auto& frame : m_frames)
        if (isFree(frame)) return frame;
    if (m_frame && heldOnly(m_frame, 1)) return m_frame;  // one of those beyond the list
    // None ready: this one's pages are touched here, on the main thread.
    ++m_buffersMadeHere;
    // Said for the 1st, 2nd, 4th, 8th, ... such buffer: the files fall behind.
    if ((m_buffersMadeHere & (m_buffersMadeHere - 1)) == 0)
        platform::logf(
            "GXSurfaceView: no frame buffer ready ({} kept, {} coming, {} files being written): "
            "one made on the main thread ({} so far)",
            m_frames.size(), m_framesComing, platform::BackgroundFiles::pending(), m_buffersMadeHere);
    auto frame = std::make_shared<Frame>();
    if (m_frames.size() < kFramesKept) m_frames.push_back(frame);
    return frame;
}

size_t GXSurfaceView::framesReady() const {
    return static_cast<size_t>(std::count_if(m_frames.begin(), m_frames.end(),
                                             [this](const std::shared_ptr<Frame>& frame) { return isFree(frame); }));
}

void GXSurfaceView::prepareFrames() {
    GXEGLSurface* s = surface();
    if (s == nullptr) return;
    const bool files = !m_folder.empty();
    if (!files && !m_callback && !s_showsFramesOnScreen) return;
    const size_t wanted = files ? kReadyForFiles : kReadyOtherwise;
    const size_t ready = framesReady();
    const int width = s->pixelWidth();
    const int height = s->pixelHeight();
    std::weak_ptr<View> weak = weak_from_this();
    if (s_showsFramesOnScreen && m_layer == nullptr && !m_layerComing) {
        // The surface the frames are shown from, its pages written by a worker too.
        m_layerComing = true;
        platform::dispatch::async(platform::dispatch::globalQueue(platform::dispatch::Priority::Default), [weak, width,
                                                                                                           height] {
            cairo_surface_t* layer = layerSurface(width, height);
            if (layer != nullptr) {
                cairo_surface_flush(layer);
                std::memset(cairo_image_surface_get_data(layer), 0,
                            static_cast<size_t>(cairo_image_surface_get_stride(layer)) * static_cast<size_t>(height));
                cairo_surface_mark_dirty(layer);
            }
            platform::RunLoop::main().perform([weak, layer] {
                auto self = std::static_pointer_cast<GXSurfaceView>(weak.lock());
                if (self) self->m_layerComing = false;
                if (self && self->m_layer == nullptr) {
                    self->m_layer = layer;
                    self->m_layerCurrent = false;
                    if (s_showsFramesOnScreen && layer != nullptr) platform::ui::ViewRenderer::layerChanged();
                } else if (layer != nullptr) {
                    cairo_surface_destroy(layer);
                }
            });
        });
    }
    for (; ready + m_framesComing < wanted && m_frames.size() + m_framesComing < kFramesKept; ++m_framesComing) {
        platform::dispatch::async(platform::dispatch::globalQueue(platform::dispatch::Priority::Default),
                                  [weak, width, height] {
                                      auto frame = touchedFrame(width, height);
                                      platform::RunLoop::main().perform([weak, frame = std::move(frame)]() mutable {
                                          auto self = std::static_pointer_cast<GXSurfaceView>(weak.lock());
                                          if (!self) {
                                              dropOffMain({std::move(frame)});
                                              return;
                                          }
                                          --self->m_framesComing;
                                          if (self->m_frames.size() < kFramesKept) {
                                              self->m_frames.push_back(std::move(frame));
                                          } else {
                                              dropOffMain({std::move(frame)});
                                          }
                                      });
                                  });
    }
}

void GXSurfaceView::feed(Phase phase, const platform::ui::Touches& touches) {
    GXEGLSurface* s = surface();
    if (s == nullptr) return;
    const float scale = static_cast<float>(platform::ui::Screen::mainScreen().scale());
    std::vector<int> ids;
    std::vector<float> xs;
    std::vector<float> ys;
    for (const auto& touch : touches) {
        const int id = touch->identifier();
        const bool held = m_held.count(id) != 0;
        // Only touches that began here and were not cancelled go on.
        if (phase == Phase::Began ? held : !held) continue;
        const platform::ui::Point p = touch->locationInView(this);
        const float x = static_cast<float>(p.x) * scale;
        const float y = static_cast<float>(p.y) * scale;
        if (phase == Phase::Began || phase == Phase::Moved) {
            m_held[id] = {x, y};
        } else {
            m_held.erase(id);
        }
        ids.push_back(id);
        xs.push_back(x);
        ys.push_back(y);
    }
    if (ids.empty()) return;
    const int n = static_cast<int>(ids.size());
    switch (phase) {
        case Phase::Began: s->touchesBegan(n, ids.data(), xs.data(), ys.data()); break;
        case Phase::Moved: s->touchesMoved(n, ids.data(), xs.data(), ys.data()); break;
        case Phase::Ended: s->touchesEnded(n, ids.data(), xs.data(), ys.data()); break;
        case Phase::Cancelled: s->touchesCancelled(n, ids.data(), xs.data(), ys.data()); break;
    }
}

void GXSurfaceView::cancelHeldTouches() {
    if (GXEGLSurface* s = surface(); s != nullptr && !m_held.empty()) {
        std::vector<int> ids;
        std::vector<float> xs;
        std::vector<float> ys;
        for (const auto& [id, point] : m_held) {
            ids.push_back(id);
            xs.push_back(point.first);
            ys.push_back(point.second);
        }
        s->touchesCancelled(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
    }
    m_held.clear();
    // Whatever else the engine holds (touches fed to the surface by other means).
    if (GXEGLView* view = GXEGLView::existingOpenGLView()) view->cancelAllTouches();
}

void GXSurfaceView::touchesBegan(const platform::ui::Touches& touches) { feed(Phase::Began, touches); }
void GXSurfaceView::touchesMoved(const platform::ui::Touches& touches) { feed(Phase::Moved, touches); }
void GXSurfaceView::touchesEnded(const platform::ui::Touches& touches) { feed(Phase::Ended, touches); }
void GXSurfaceView::touchesCancelled(const platform::ui::Touches& touches) { feed(Phase::Cancelled, touches); }

}  // namespace gx
