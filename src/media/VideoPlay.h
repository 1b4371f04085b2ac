#pragma once
// Shows one remote user's RGB24 pictures in a video view inside the room's parent view.
// Frames come from the play thread: the module's decoder writes each upright straight into
// a spare buffer in the view's own format (WriteBuffer; AddBuffer copies a bottom-first
// picture into it a row at a time), which is then handed to the view whole (the view gives
// back the memory of the picture it held, the next spare). The main thread only redraws the
// view; it never touches a frame's pixels.

#include "platform/media/VideoView.h"
#include "platform/ui/views/View.h"

#include <atomic>
#include <cstdint>
#include <functional>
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
    // Adds the view to the parent (on the main thread; nothing for null).
    void AttachTo(const std::shared_ptr<platform::ui::View>& parent);
    VideoPlay() = default;
    ~VideoPlay();
    VideoPlay(const VideoPlay&) = delete;
    VideoPlay& operator=(const VideoPlay&) = delete;

    void InitBuffer(int32_t width, int32_t height);
    // Ignored when stopped, closed, or when the length is not width × height × 3.
    void AddBuffer(const uint8_t* pRGB, int nLength);
    // The same frame written by `write` into the spare buffer (RGB24, top row first, width ×
    // height × 3 bytes); ignored where AddBuffer would ignore it (another size included).
    void WriteBuffer(int32_t width, int32_t height, const std::function<void(uint8_t*)>& write);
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
    std::vector<uint8_t> m_spare;  // the buffer the next frame is written into
    // Guards the spare buffer and the sizes (frames, InitBuffer, Close) and the pending flag.
    std::mutex m_lock;
    bool m_bDrawPending = false;
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bClosed{false};
    std::atomic<int> m_nFrames{0};
};
