#pragma once
// The platform GL view of the world-props overlay: a view that owns the engine's GL surface
// (the process's one GXEGLSurface) at its bounds times the screen scale — 640 × 1136 pixels
// on the 320 × 568-point screen at scale 2 — with RGBA8 colour, 24-bit depth and 8-bit
// stencil, and takes every presented frame.
//
// Frames go to a frame sink: a callback (the frame as GL holds it, read into one reused
// buffer), or numbered PNG files in a folder ("frame-000001.png", …, straight alpha; converted,
// encoded and written off the main thread: platform::BackgroundFiles). Nothing is read
// back while the view (or a view above it) is hidden, or while no sink is set. The buffers the
// frames are read into are kept, and made ready by workers ahead of the frames, so that the main
// thread takes none of their page faults. In a desktop window (setShowsFramesOnScreen) the last frame is also what the
// view draws, so the screen's renderer composites the overlay over the screens: the view is a layer (ViewRenderer)
// whose picture is the frame as Cairo takes it, made when the renderer first asks for it; drawnContent() makes a
// picture of it when asked.
//
// Touches on the view reach the surface in pixels. cancelHeldTouches() cancels every touch
// the engine still holds (the host calls it when the overlay hides and when the app enters
// the background), so no touch slot of the engine stays taken; later moves and ends of
// those touches are dropped. Main thread only.

#include "platform/foundation/Clock.h"
#include "platform/ui/views/View.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace platform {
class Timer;
}

namespace gx {

class GXEGLSurface;

// What the overlay asks of its surface. The headless surface has exactly these.
struct GXSurfaceSettings {
    // 0x8058 GL_RGBA8_OES.
    unsigned colorFormat = 0x8058;
    // 0x81A5 GL_DEPTH_COMPONENT24_OES.
    unsigned depthFormat = 0x81A5;
    bool retainedBacking = false;
    bool multisampling = false;
    int samples = 0;
};

// Room for frame-sized buffers (a megabyte and more) on the system's transparent huge pages where
// it has them: the first writes into a 2.9 MB frame then take two page faults rather than some
// 700, which cost 12-30 ms in a paravirtualised guest. Smaller ones come from operator new.
void* allocateFrameBytes(size_t bytes);
void freeFrameBytes(void* place, size_t bytes) noexcept;

// An allocator whose new bytes are left as they are: a frame's buffer is filled by GL at once,
// and clearing it first cost the main thread a few milliseconds a frame.
template <typename T>
struct UnclearedAllocator : std::allocator<T> {
    using value_type = T;
    template <typename U>
    struct rebind {
        using other = UnclearedAllocator<U>;
    };
    UnclearedAllocator() = default;
    template <typename U>
    UnclearedAllocator(const UnclearedAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(allocateFrameBytes(n * sizeof(T))); }
    void deallocate(T* place, size_t n) noexcept { freeFrameBytes(place, n * sizeof(T)); }
    template <typename U>
    void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

class GXSurfaceView : public platform::ui::View {
public:
    // A frame as GL holds it, handed over without per-pixel work: premultiplied colours,
    // the bottom row first. The accessors read it top row first; straightRgba() converts it
    // for those who keep or show it.
    struct Frame {
        int width = 0;
        int height = 0;
        // width × height RGBA pixels as glReadPixels returns them.
        std::vector<unsigned char, UnclearedAllocator<unsigned char>> glPixels;
        unsigned char alphaAt(int x, int y) const { return glPixels[offsetOf(x, y) + 3]; }
        // width × height RGBA pixels, straight alpha, top row first.
        std::vector<unsigned char> straightRgba() const;
        // The rows top first into Cairo's ARGB32 (premultiplied too, one native word a pixel),
        // `stride` bytes apart from `to`.
        void writeCairoRows(unsigned char* to, int stride) const;
        size_t offsetOf(int x, int y) const {
            return (static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        }
    };
    using FrameCallback = std::function<void(const Frame&)>;

    // The view and its surface; null (with the reason in `error`) when GL cannot start.
    static std::shared_ptr<GXSurfaceView> make(const platform::ui::Rect& frame, GXSurfaceSettings settings = {},
                                               std::string* error = nullptr);
    // The view of a surface made already (on another thread, whose context is now current here).
    static std::shared_ptr<GXSurfaceView> adopt(const platform::ui::Rect& frame, GXEGLSurface& surface,
                                                GXSurfaceSettings settings = {});
    explicit GXSurfaceView(const platform::ui::Rect& frame);
    ~GXSurfaceView() override;

    // Null once the surface was removed (the engine's GL view ended it).
    GXEGLSurface* surface() const;
    const GXSurfaceSettings& settings() const { return m_settings; }

    // The frames' two sinks: a callback, and a folder each frame is written into as a PNG
    // (created when missing). Each setter replaces its own sink; both may take the frames.
    void setFrameCallback(FrameCallback callback);
    void setFrameFolder(const std::filesystem::path& folder);
    void clearFrameSink();
    // Whether every view keeps its last frame as its drawn content (for the whole process).
    static void setShowsFramesOnScreen(bool shows);
    static bool showsFramesOnScreen();
    // Whether the surface the frames are shown from is there (a worker makes it ready; until then nothing shows).
    bool layerReady() const { return m_layer != nullptr; }
    // Whether a presented frame is read back later (for the whole process): half a frame after it was presented, or
    // before the engine draws the next one if that comes first. Where the GL driver draws on threads of its own, a
    // frame is still being drawn when it is presented, and reading it back at once had the main thread wait for the
    // drawing (5-9 ms a frame with Mesa's software renderer); by then it is drawn. The sinks and the screen have each
    // frame that much later. Off: read back as it is presented.
    static void setReadsBackLater(bool later);
    std::shared_ptr<platform::ui::Image> drawnContent() const override;
    // The frame handed to the sinks last (the one a callback is given), shared: null before the first.
    std::shared_ptr<const Frame> lastFrame() const { return m_frame; }
    // Free frame buffers kept now: made ready by workers, or given back by the files written.
    size_t framesReady() const;
    // Frame buffers the main thread had to make itself (none was ready) since the view was made.
    unsigned long buffersMadeHere() const { return m_buffersMadeHere; }
    // Frames handed to the sink so far.
    unsigned long framesDelivered() const { return m_framesDelivered; }
    // Whether a presented frame would be read back now.
    bool isDelivering() const;

    void cancelHeldTouches();
    size_t heldTouches() const { return m_held.size(); }

    void touchesBegan(const platform::ui::Touches& touches) override;
    void touchesMoved(const platform::ui::Touches& touches) override;
    void touchesEnded(const platform::ui::Touches& touches) override;
    void touchesCancelled(const platform::ui::Touches& touches) override;
    std::string className() const override { return "GXSurfaceView"; }

private:
    enum class Phase { Began, Moved, Ended, Cancelled };
    void feed(Phase phase, const platform::ui::Touches& touches);
    void present(GXEGLSurface& surface);
    // Reads the presented frame back and hands it to the sinks and the screen.
    void readBack(GXEGLSurface& surface);
    // Reads back the frame presented and not yet read, if any.
    void readBackUnread();
    // The frame presented and not yet read, read back `after` from now once the driver has drawn it (asked again every
    // few milliseconds for a while, then read, waiting for the drawing).
    void readBackLater(platform::Nanos after);
    std::shared_ptr<Frame> freeFrame();
    bool isFree(const std::shared_ptr<Frame>& frame) const;
    // Has workers make the spare buffers the sinks will want ready (touched, so that reading a
    // frame into one takes no page faults here), and the surface the frames are shown from.
    void prepareFrames();
    bool shownOnScreen() const;
    // The last frame as the renderer draws it, converted when first asked for; null when none.
    cairo_surface_t* shownLayer();

    GXEGLSurface* m_surface = nullptr;
    // A frame presented and not yet read back (readsBackLater), and the timer that reads it.
    bool m_unread = false;
    std::shared_ptr<platform::Timer> m_readTimer;
    int m_readWaits = 0;  // times the frame was found not yet drawn
    GXSurfaceSettings m_settings;
    FrameCallback m_callback;
    std::filesystem::path m_folder;
    unsigned long m_framesDelivered = 0;
    // The picture of the last frame shown on the screen, made from it when first asked for.
    mutable std::shared_ptr<platform::ui::Image> m_shownFrame;
    // The last frame shown on the screen as the window's renderer draws it (premultiplied
    // ARGB32, top row first), current once made from the last frame; null when none.
    cairo_surface_t* m_layer = nullptr;
    bool m_layerCurrent = false;
    bool m_layerComing = false;  // a worker makes m_layer ready (prepareFrames)
    // The last frame read back, shared with the file being written of it; its buffer is reused
    // for the next frame once nothing else holds it.
    std::shared_ptr<Frame> m_frame;
    // The frame buffers kept, taken again once no file being written (nor a caller of lastFrame())
    // holds them: a new buffer for a frame cost the main thread its page faults (12-30 ms for
    // 2.9 MB in a paravirtualised guest). Workers make them ready ahead (prepareFrames); the
    // spare ones go when the sinks are cleared.
    std::vector<std::shared_ptr<Frame>> m_frames;
    // Buffers a worker is making ready for m_frames.
    size_t m_framesComing = 0;
    unsigned long m_buffersMadeHere = 0;
    // Touches of this view the engine holds, by their identifier: the last point in pixels.
    std::map<int, std::pair<float, float>> m_held;
};

}  // namespace gx
