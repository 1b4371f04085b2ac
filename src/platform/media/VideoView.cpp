/*
 * Holds the latest video picture as tightly packed RGB and scales it to the view's size when
 * drawn. A producer stores a picture with takePicture or setPicture and then calls
 * setNeedsDisplay, since storing alone redraws nothing. That queues drawRect on the main run loop,
 * which fills m_drawing, and the readers take their results from there. One mutex guards the
 * picture, the drawing and the cached image.
 */
#include "platform/media/VideoView.h"

#include "platform/ui/views/Image.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/views/Image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace platform::media {

std::shared_ptr<VideoView> VideoView::make(const ui::Rect& frame) { return std::make_shared<VideoView>(frame); }

namespace {
bool fits(size_t length, int width, int height, int bytesPerPixel) {
    // The size limits are tested first, so the product stays at or below 8192 * 8192 * 4 =
    // 268435456 and cannot overflow. The length must match exactly, which rules out padded rows.
    return width > 0 && height > 0 && width <= 8192 && height <= 8192 &&
           length == static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bytesPerPixel);
}
}  // namespace

bool VideoView::takePicture(std::vector<uint8_t>& rgb, int width, int height) {
    if (!fits(rgb.size(), width, height, 3)) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Swapping avoids a copy and leaves the caller with the previous picture's storage to refill.
    // On failure rgb is untouched.
    m_picture.swap(rgb);
    m_width = width;
    m_height = height;
    return true;
}

bool VideoView::setPicture(const uint8_t* pixels, size_t length, int width, int height, int bytesPerPixel,
                           RowOrder order) {
    if (pixels == nullptr || (bytesPerPixel != 3 && bytesPerPixel != 4) ||
        !fits(length, width, height, bytesPerPixel)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    const size_t w = static_cast<size_t>(width);
    // Resizing to an unchanged size allocates nothing, so a steady stream reuses the same memory.
    m_picture.resize(w * static_cast<size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        // The stored picture is always top row first. For bottom-first input of height 3, output
        // row 0 is read from input row 2.
        const int src = order == RowOrder::TopFirst ? y : height - 1 - y;
        const uint8_t* in = pixels + static_cast<size_t>(src) * w * static_cast<size_t>(bytesPerPixel);
        uint8_t* out = m_picture.data() + static_cast<size_t>(y) * w * 3;
        // A fourth input byte is stepped over and dropped.
        for (size_t x = 0; x < w; ++x, in += bytesPerPixel, out += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
    }
    m_width = width;
    m_height = height;
    return true;
}

void VideoView::setNeedsDisplay() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Requests made before the queued drawing runs merge into it, and it shows whichever
        // picture is newest by then.
        if (m_redrawPending) return;
        m_redrawPending = true;
    }
    // Held weakly, so a queued redraw does not keep a discarded view alive.
    std::weak_ptr<View> weakSelf = weak_from_this();
    RunLoop::main().perform([weakSelf] {
        if (auto self = std::static_pointer_cast<VideoView>(weakSelf.lock())) self->drawRect();
    });
}

namespace {
// Nearest pixel: for each of `drawn` pixels, the byte offset (times `stride`) of the source
// pixel under its centre, floor((2i + 1) * source / (2 * drawn)), kept inside the source.
void buildScaleTable(std::vector<size_t>& table, int source, int drawn, size_t stride) {
    table.resize(static_cast<size_t>(drawn));
    const int64_t src = source;
    const int64_t twiceDrawn = 2 * static_cast<int64_t>(drawn);
    for (int i = 0; i < drawn; ++i) {
        // Shrinking 4 pixels to 2 picks 1 * 4 / 4 = 1 and 3 * 4 / 4 = 3; with a stride of 3 the
        // offsets are 3 and 9. Stretching 2 to 4 picks 0, 0, 1, 1.
        const int64_t s = std::min(src - 1, (2 * static_cast<int64_t>(i) + 1) * src / twiceDrawn);
        table[static_cast<size_t>(i)] = static_cast<size_t>(s) * stride;
    }
}
}  // namespace

void VideoView::drawRect() {
    const int dw = static_cast<int>(std::lround(bounds().width()));
    const int dh = static_cast<int>(std::lround(bounds().height()));
    std::lock_guard<std::mutex> lock(m_mutex);
    // Cleared before the early return, or a view with no picture or size yet would never queue
    // another redraw. Returning early leaves the last drawing in place.
    m_redrawPending = false;
    if (m_picture.empty() || dw <= 0 || dh <= 0 || dw > 8192 || dh > 8192) return;
    // The index tables change only with the picture's or the view's size.
    if (m_columnsFor != std::array<int, 2>{m_width, dw}) {
        buildScaleTable(m_columnOffsets, m_width, dw, 3);
        m_columnsFor = {m_width, dw};
    }
    // The picture's width is part of the key because row offsets are in bytes: at width 640 a row
    // is 1920 bytes, so a new width moves every row.
    if (m_rowsFor != std::array<int, 3>{m_width, m_height, dh}) {
        buildScaleTable(m_rowOffsets, m_height, dh, static_cast<size_t>(m_width) * 3);
        m_rowsFor = {m_width, m_height, dh};
    }
    const size_t rowBytes = static_cast<size_t>(dw) * 3;
    m_drawing.resize(rowBytes * static_cast<size_t>(dh));
    const bool sameWidth = dw == m_width;
    uint8_t* out = m_drawing.data();
    for (int y = 0; y < dh; ++y, out += rowBytes) {
        const size_t srcRow = m_rowOffsets[static_cast<size_t>(y)];
        // Stretching repeats source rows, and the row just written is already scaled, so copying
        // it skips the column loop.
        if (y > 0 && srcRow == m_rowOffsets[static_cast<size_t>(y) - 1]) {
            std::memcpy(out, out - rowBytes, rowBytes);  // the same source row again
            continue;
        }
        const uint8_t* in = m_picture.data() + srcRow;
        // With equal widths the column table maps each pixel to itself, so the whole row can be
        // copied.
        if (sameWidth) {
            std::memcpy(out, in, rowBytes);
            continue;
        }
        uint8_t* o = out;
        for (const size_t column : m_columnOffsets) {
            const uint8_t* p = in + column;
            o[0] = p[0];
            o[1] = p[1];
            o[2] = p[2];
            o += 3;
        }
    }
    m_drawWidth = dw;
    m_drawHeight = dh;
    // This count also tells drawnContent that its cached image is out of date.
    ++m_draws;
}

std::shared_ptr<ui::Image> VideoView::drawnContent() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_drawWidth <= 0 || m_drawHeight <= 0) return nullptr;
    // One picture per drawing, however often it is asked for (a window asks twice a frame).
    if (m_content && m_contentDraw == m_draws) return m_content;
    ui::Image::Pixels pixels;
    pixels.width = m_drawWidth;
    pixels.height = m_drawHeight;
    pixels.data.resize(static_cast<size_t>(m_drawWidth) * static_cast<size_t>(m_drawHeight));
    if (m_drawing.size() != pixels.data.size() * 3) return nullptr;
    const uint8_t* in = m_drawing.data();
    for (ui::Rgba& p : pixels.data) {
        // Video carries no transparency, so alpha is set to opaque.
        p = {in[0], in[1], in[2], 255};
        in += 3;
    }
    m_content = ui::Image::imageWithPixels(std::move(pixels));
    m_contentDraw = m_draws;
    return m_content;
}

std::vector<uint8_t> VideoView::drawing() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_drawing;
}

int VideoView::drawingWidth() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_drawWidth;
}

int VideoView::drawingHeight() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_drawHeight;
}

int VideoView::drawCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_draws;
}

bool VideoView::writePng(const std::filesystem::path& path) const {
    // Pixels are copied under the lock but encoded and written after it is released, so slow file
    // work does not hold up drawing or new pictures.
    ui::Image::Pixels pixels;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_drawing.empty()) return false;
        pixels.width = m_drawWidth;
        pixels.height = m_drawHeight;
        pixels.data.resize(m_drawing.size() / 3);
        for (size_t i = 0; i < pixels.data.size(); ++i)
            pixels.data[i] = {m_drawing[3 * i], m_drawing[3 * i + 1], m_drawing[3 * i + 2], 255};
    }
    const std::string png = ui::Image::imageWithPixels(std::move(pixels))->pngData();
    if (png.empty()) {
        log("Video: the picture could not be encoded as PNG");
        return false;
    }
    return writeFileAtomically(path, png);
}

}  // namespace platform::media
