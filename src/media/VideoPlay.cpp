#include "media/VideoPlay.h"

#include "media/video/ColorConvert.h"
#include "platform/foundation/RunLoop.h"

#include <cstring>

using platform::media::VideoView;

namespace {
constexpr uint8_t kGrey = 111;  // the picture before the first frame
constexpr int32_t kMaxSide = 8192;
} // namespace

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
    auto play = std::make_shared<VideoPlay>();
    play->m_view = VideoView::make(platform::ui::Rect{static_cast<double>(x), static_cast<double>(y),
                                                      static_cast<double>(width), static_cast<double>(height)});
    play->InitBuffer(pictureWidth, pictureHeight);
    if (parent != nullptr) {
        std::weak_ptr<VideoPlay> weak = play;
        OnMain([weak, parent] {
            auto self = weak.lock();
            if (self != nullptr && !self->m_bClosed) parent->addSubview(self->m_view);
        });
    }
    return play;
}

VideoPlay::~VideoPlay() {
    Close();
}

void VideoPlay::InitBuffer(int32_t width, int32_t height) {
    m_bStop = false;
    m_nFrames = 0;
    {
        std::lock_guard<std::mutex> lock(m_swapLock);
        for (auto& buffer : m_buffers) buffer.clear();
        m_width = 0;
        m_height = 0;
        if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return;
        m_width = width;
        m_height = height;
        for (auto& buffer : m_buffers) buffer.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, kGrey);
    }
    RequestDraw();
}

void VideoPlay::AddBuffer(const uint8_t* pRGB, int nLength) {
    if (m_bStop || m_bClosed || pRGB == nullptr) return;
    std::vector<uint8_t>& back = m_buffers[m_back];
    const size_t pixels = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    if (back.empty() || nLength < 0 || static_cast<size_t>(nLength) != pixels * 3) return;
    // Only this side writes the back buffer; the main thread reads the front one.
    RGB24ToRGBX(pRGB, pixels, back.data());
    {
        std::lock_guard<std::mutex> lock(m_swapLock);
        m_back ^= 1;
    }
    ++m_nFrames;
    RequestDraw();
}

void VideoPlay::RequestDraw() {
    {
        std::lock_guard<std::mutex> lock(m_swapLock);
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
        std::lock_guard<std::mutex> lock(m_swapLock);
        m_bDrawPending = false;
        const std::vector<uint8_t>& front = m_buffers[m_back ^ 1];
        if (m_bClosed || front.empty() || m_view == nullptr) return;
        m_view->setPicture(front.data(), front.size(), m_width, m_height, 4, VideoView::RowOrder::BottomFirst);
    }
    m_view->drawRect();
}

void VideoPlay::Close() {
    if (m_bClosed.exchange(true)) return;
    {
        std::lock_guard<std::mutex> lock(m_swapLock);
        for (auto& buffer : m_buffers) buffer = {};
    }
    if (m_view != nullptr) {
        OnMain([view = m_view] { view->removeFromSuperview(); });
    }
}
