#pragma once
// A view that shows video pictures. The player hands it frames from any thread; the view
// keeps the last one and redraws on the main thread, scaling the picture into its bounds
// (one point = one pixel of the drawing). The drawing can be written as a PNG file.
//
// Frames come as RGB (3 bytes a pixel) or RGBX (4 bytes, the fourth ignored). Rows are
// either top row first or bottom row first (the decoder's order); the drawing is upright.

#include "platform/ui/views/View.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::media {

class VideoView : public ui::View {
public:
    enum class RowOrder { TopFirst, BottomFirst };

    static std::shared_ptr<VideoView> make(const ui::Rect& frame);
    explicit VideoView(const ui::Rect& frame) : ui::View(frame) {}

    // Any thread. False (and nothing kept) when the sizes do not match the length.
    bool setPicture(const uint8_t* pixels, size_t length, int width, int height, int bytesPerPixel,
                    RowOrder order = RowOrder::TopFirst);
    // Any thread: takes `rgb` (RGB rows, top row first, width × height × 3 bytes) as the picture
    // without copying it; afterwards `rgb` holds the previous picture's memory, for the caller's
    // next frame. False (and nothing swapped) when the sizes do not match the length.
    bool takePicture(std::vector<uint8_t>& rgb, int width, int height);
    // Any thread: asks for a redraw on the main thread (no-op while one is pending).
    void setNeedsDisplay();
    // Main thread: draws the last picture scaled into the bounds.
    void drawRect();

    // The last drawing: RGB rows of drawingWidth() × drawingHeight(), top row first.
    std::vector<uint8_t> drawing() const;
    int drawingWidth() const;
    int drawingHeight() const;
    int drawCount() const;
    // Writes the last drawing as an RGB PNG; false when nothing was drawn or writing failed.
    bool writePng(const std::filesystem::path& path) const;

    std::string className() const override { return "VideoView"; }
    // The last drawing as a picture of the view (none before the first).
    std::shared_ptr<ui::Image> drawnContent() const override;

private:
    mutable std::mutex m_mutex;
    std::vector<uint8_t> m_picture;  // RGB, top row first
    int m_width = 0;
    int m_height = 0;
    bool m_redrawPending = false;
    std::vector<uint8_t> m_drawing;
    int m_drawWidth = 0;
    int m_drawHeight = 0;
    int m_draws = 0;
    mutable std::shared_ptr<ui::Image> m_content;  // the last drawing as a picture, made for drawing m_contentDraw
    mutable int m_contentDraw = 0;
    // Nearest-pixel scaling: byte offsets into m_picture of the source column of each drawn
    // column and of the source row of each drawn row, with the sizes they were made for.
    std::vector<size_t> m_columnOffsets;
    std::vector<size_t> m_rowOffsets;
    std::array<int, 2> m_columnsFor{};  // picture width, drawn width
    std::array<int, 3> m_rowsFor{};     // picture width, picture height, drawn height
};

}  // namespace platform::media
