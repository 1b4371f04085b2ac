/*
 * Takes pictures of one fixed size from a feeding thread and has the main thread show them.
 * InitBuffer sets the size and a grey start picture; AddBuffer and WriteBuffer fill m_spare under
 * m_lock, trade it with the view through takePicture and ask for a redraw. Work for the main
 * thread is posted with weak pointers, so a queued task does not keep a dropped object alive.
 * Close is final: m_bClosed is not reset, not even by InitBuffer.
 */
#include "media/VideoPlay.h"

#include "platform/foundation/RunLoop.h"

#include <cstring>

using platform::media::VideoView;

namespace {
constexpr uint8_t kGrey = 111;  // the picture before the first frame
// Keeps the byte count within an int, as AddBuffer's length needs: 8192 * 8192 * 3 = 201326592.
constexpr int32_t kMaxSide = 8192;
}  // namespace

// Off the main thread the task is only queued, so callers can't count on it being done on return.
void VideoPlay::OnMain(std::function<void()> task) {
    if (platform::RunLoop::isMainThread()) {
        task();
    } else {
        platform::RunLoop::main().perform(std::move(task));
    }
}

std::shared_ptr<VideoPlay> VideoPlay::Create(const std::shared_ptr<platform::ui::View>& parent, int32_t x, int32_t y,
                                             int32_t width, int32_t height, int32_t pictureWidth,
                                             int32_t pictureHeight) {
    // AttachTo calls shared_from_this, which throws unless a shared_ptr already owns the object.
    auto play = std::make_shared<VideoPlay>();
    play->m_view = VideoView::make(platform::ui::Rect{static_cast<double>(x), static_cast<double>(y),
                                                      static_cast<double>(width), static_cast<double>(height)});
    play->InitBuffer(pictureWidth, pictureHeight);
    play->AttachTo(parent);
    return play;
}

void VideoPlay::AttachTo(const std::shared_ptr<platform::ui::View>& parent) {
    if (parent == nullptr) return;
    std::weak_ptr<VideoPlay> weak = shared_from_this();
    OnMain([weak, parent] {
        auto self = weak.lock();
        // Checked when the task runs, so a Close that came in between keeps the view out of the
        // parent.
        if (self != nullptr && !self->m_bClosed) parent->addSubview(self->m_view);
    });
}

VideoPlay::~VideoPlay() { Close(); }

void VideoPlay::InitBuffer(int32_t width, int32_t height) {
    m_bStop = false;
    m_nFrames = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_spare = {};
        m_width = 0;
        m_height = 0;
        // A refused size leaves m_spare empty, and that is what makes AddBuffer and WriteBuffer
        // ignore frames.
        if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return;
        m_width = width;
        m_height = height;
        const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
        m_spare.assign(bytes, kGrey);
        if (m_view != nullptr) m_view->takePicture(m_spare, width, height);
        // takePicture has traded the grey buffer away, so the spare is sized anew for the first
        // frame.
        m_spare.assign(bytes, 0);
    }
    RequestDraw();
}

void VideoPlay::AddBuffer(const uint8_t* pRGB, int nLength) {
    if (m_bStop || m_bClosed || pRGB == nullptr) return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const size_t row = static_cast<size_t>(m_width) * 3;
        const auto rows = static_cast<size_t>(m_height);
        // A 320 x 240 picture must be exactly 960 * 240 = 230400 bytes. m_bClosed is read again
        // because Close may have run before the lock was obtained.
        if (m_bClosed || m_spare.empty() || nLength < 0 || static_cast<size_t>(nLength) != row * rows) return;
        // The decoder's rows come bottom first; the view's picture is top row first.
        for (size_t y = 0; y < rows; ++y) std::memcpy(m_spare.data() + y * row, pRGB + (rows - 1 - y) * row, row);
        if (!m_view->takePicture(m_spare, m_width, m_height)) return;
        m_spare.resize(row * rows);  // the view's first picture may have been of another size
    }
    ++m_nFrames;
    RequestDraw();
}

void VideoPlay::WriteBuffer(int32_t width, int32_t height, const std::function<void(uint8_t*)>& write) {
    if (m_bStop || m_bClosed || !write) return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_bClosed || m_spare.empty() || width != m_width || height != m_height) return;
        const size_t bytes = static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 3;
        m_spare.resize(bytes);  // the view's first picture may have been of another size
        // Runs with m_lock held, so `write` must not call back into this object. It has to fill
        // the whole buffer, which may still hold an older picture.
        write(m_spare.data());
        if (!m_view->takePicture(m_spare, m_width, m_height)) return;
        m_spare.resize(bytes);
    }
    ++m_nFrames;
    RequestDraw();
}

void VideoPlay::RequestDraw() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Frames that arrive before the main thread gets round to drawing share one redraw.
        if (m_bDrawPending) return;
        m_bDrawPending = true;
    }
    std::weak_ptr<VideoPlay> weak = weak_from_this();
    platform::RunLoop::main().perform([weak] {
        if (auto self = weak.lock()) self->drawRect();
    });
}

void VideoPlay::drawRect() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Cleared before drawing, so a frame that arrives during the draw posts another one
        // instead of being left unshown.
        m_bDrawPending = false;
    }
    if (m_bClosed || m_view == nullptr) return;
    m_view->drawRect();
}

void VideoPlay::Close() {
    // Makes the destructor's call do nothing after an explicit Close.
    if (m_bClosed.exchange(true)) return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_spare = {};
    }
    if (m_view != nullptr) {
        // Captures the view rather than this object, which may be in its destructor and gone when
        // the task runs.
        OnMain([view = m_view] { view->removeFromSuperview(); });
    }
}
