#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/VideoView.h"
#include "platform/ui/render/ViewRenderer.h"
#include "support/Wait.h"

#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <thread>

using namespace platform;
using namespace platform::media;
using namespace std::chrono_literals;

namespace {

// Reads an RGB(A) PNG back with libpng's simplified reader.
std::vector<uint8_t> readPngRgb(const std::filesystem::path& path, int* w, int* h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> out(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) return {};
    *w = static_cast<int>(image.width);
    *h = static_cast<int>(image.height);
    return out;
}

}  // namespace

// A 2×2 RGBX picture delivered bottom row first from another thread, drawn into an 8×4 view:
// the PNG shows the four colours upright, each scaled to a 4×2 block.
TEST(VideoView, PngShowsTheLastFrameScaledAndUpright) {
    auto view = VideoView::make(ui::Rect(0, 0, 8, 4));
    const uint8_t red[] = {255, 0, 0}, green[] = {0, 255, 0}, blue[] = {0, 0, 255}, white[] = {255, 255, 255};
    // Rows as the decoder gives them: bottom row (blue, white) first, then the top (red, green).
    std::vector<uint8_t> rgbx = {0, 0, 255, 111, 255, 255, 255, 111, 255, 0, 0, 111, 0, 255, 0, 111};
    std::thread player([&] {
        EXPECT_FALSE(view->setPicture(rgbx.data(), rgbx.size() - 1, 2, 2, 4));
        EXPECT_TRUE(view->setPicture(rgbx.data(), rgbx.size(), 2, 2, 4, VideoView::RowOrder::BottomFirst));
        view->setNeedsDisplay();
    });
    player.join();
    EXPECT_FALSE(view->writePng(paths::temporary() / "none.png"));  // not drawn yet
    ASSERT_TRUE(testsupport::runUntil([&] { return view->drawCount() == 1; }));

    const auto path = paths::temporary() / "frame.png";
    ASSERT_TRUE(view->writePng(path));
    int w = 0, h = 0;
    auto pixels = readPngRgb(path, &w, &h);
    ASSERT_EQ(w, 8);
    ASSERT_EQ(h, 4);
    auto at = [&](int x, int y) {
        return std::vector<uint8_t>(&pixels[(y * 8 + x) * 3], &pixels[(y * 8 + x) * 3 + 3]);
    };
    auto colour = [](const uint8_t* c) { return std::vector<uint8_t>(c, c + 3); };
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            const uint8_t* want = y < 2 ? (x < 4 ? red : green) : (x < 4 ? blue : white);
            EXPECT_EQ(at(x, y), colour(want)) << x << "," << y;
        }
    }

    // The view's picture takes part when its tree is drawn.
    const auto drawn = ui::ViewRenderer::renderView(*view, 1);
    EXPECT_EQ(drawn->pixelAt(1, 1), (ui::Rgba{255, 0, 0, 255}));
    EXPECT_EQ(drawn->pixelAt(6, 3), (ui::Rgba{255, 255, 255, 255}));
}

// One view redrawn through a run of picture and view sizes (up, down, uneven, same width,
// only one side changing): every drawn pixel shows the picture's pixel under its centre.
TEST(VideoView, DrawsThePixelUnderEachCentreAcrossSizeChanges) {
    struct Case {
        int pictureW, pictureH, viewW, viewH;
    };
    const Case cases[] = {
        {2, 2, 8, 4},       {5, 3, 7, 2},        {5, 3, 9, 2}, {6, 3, 9, 2}, {6, 4, 9, 2}, {7, 2, 5, 3},
        {200, 150, 64, 48}, {200, 150, 200, 61}, {3, 3, 3, 9}, {1, 1, 4, 3}, {9, 5, 1, 1},
    };
    auto view = VideoView::make(ui::Rect(0, 0, 1, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pictureW << "x" << c.pictureH << " into " << c.viewW << "x" << c.viewH);
        // Each pixel names its own column and row.
        std::vector<uint8_t> rgb;
        for (int y = 0; y < c.pictureH; ++y) {
            for (int x = 0; x < c.pictureW; ++x) rgb.insert(rgb.end(), {uint8_t(x), uint8_t(y), 7});
        }
        view->setFrame(ui::Rect(0, 0, c.viewW, c.viewH));
        ASSERT_TRUE(view->setPicture(rgb.data(), rgb.size(), c.pictureW, c.pictureH, 3));
        view->drawRect();
        ASSERT_EQ(view->drawingWidth(), c.viewW);
        ASSERT_EQ(view->drawingHeight(), c.viewH);
        const auto drawing = view->drawing();
        for (int y = 0; y < c.viewH; ++y) {
            for (int x = 0; x < c.viewW; ++x) {
                const int sx = static_cast<int>((x + 0.5) * c.pictureW / c.viewW);
                const int sy = static_cast<int>((y + 0.5) * c.pictureH / c.viewH);
                const uint8_t* p = &drawing[(static_cast<size_t>(y) * c.viewW + x) * 3];
                ASSERT_EQ(std::vector<int>({p[0], p[1], p[2]}), std::vector<int>({sx, sy, 7})) << x << "," << y;
            }
        }
    }
}

// The window asks for the view's picture twice a frame and a frame may come between two drawings:
// the picture is made once per drawing, and each drawing gives a new one showing it.
TEST(VideoView, GivesOnePicturePerDrawing) {
    auto view = VideoView::make(ui::Rect(0, 0, 2, 1));
    EXPECT_EQ(view->drawnContent(), nullptr);
    const std::vector<uint8_t> red = {255, 0, 0, 255, 0, 0}, blue = {0, 0, 255, 0, 0, 255};
    ASSERT_TRUE(view->setPicture(red.data(), red.size(), 2, 1, 3));
    view->drawRect();
    const auto first = view->drawnContent();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(view->drawnContent(), first);
    EXPECT_EQ(first->pixelAt(1, 0), (ui::Rgba{255, 0, 0, 255}));
    ASSERT_TRUE(view->setPicture(blue.data(), blue.size(), 2, 1, 3));
    EXPECT_EQ(view->drawnContent(), first) << "not drawn yet";
    view->drawRect();
    const auto second = view->drawnContent();
    ASSERT_NE(second, first);
    EXPECT_EQ(second->pixelAt(1, 0), (ui::Rgba{0, 0, 255, 255}));
    EXPECT_EQ(first->pixelAt(1, 0), (ui::Rgba{255, 0, 0, 255})) << "a picture handed out stays as it was";
}
