#pragma once
// Shows one remote user's RGB24 pictures (bottom row first) in a video view inside the
// room's parent view. Frames come from the play thread; each is converted into the back
// of two RGBX buffers, the buffers are swapped, and the view is redrawn on the main thread
// from the front buffer, which no frame writes while it is being drawn.

#include "platform/media/VideoView.h"
#include "platform/ui/views/View.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class VideoPlay : public std::enable_shared_from_this<VideoPlay> {
public:
    // A view with frame (x, y, width, height) added to the parent view (on the main thread),
    // showing a dark grey picture of picture width × height until the first frame.
    static std::shared_ptr<VideoPlay> Create(const std::shared_ptr<platform::ui::View>& parent, int32_t x, int32_t y,
                                             int32_t width, int32_t height, int32_t pictureWidth,
                                             int32_t pictureHeight);
    VideoPlay() = default;
    ~VideoPlay();
    VideoPlay(const VideoPlay&) = delete;
    VideoPlay& operator=(const VideoPlay&) = delete;

    void InitBuffer(int32_t width, int32_t height);
    // Ignored when stopped, closed, or when the length is not width × height × 3.
    void AddBuffer(const uint8_t* pRGB, int nLength);
    // Main thread: draws the front buffer into the view.
    void drawRect();
    void Stop() { m_bStop = true; }
    // Frees the buffers and takes the view out of its parent (on the main thread).
    void Close();

    std::shared_ptr<platform::media::VideoView> view() const { return m_view; }
    // Diagnostics: frames accepted since InitBuffer.
    int GetFrameCount() const { return m_nFrames; }

private:
    void RequestDraw();
    static void OnMain(std::function<void()> task);

    std::shared_ptr<platform::media::VideoView> m_view;
    std::vector<uint8_t> m_buffers[2];
    int m_back = 0;  // the buffer the next frame is written into (producer's side)
    // Guards the swap, the front buffer while it is drawn, and the pending flag.
    std::mutex m_swapLock;
    bool m_bDrawPending = false;
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bClosed{false};
    std::atomic<int> m_nFrames{0};
};
