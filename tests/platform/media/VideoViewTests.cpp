#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/VideoView.h"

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
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return view->drawCount() == 1; }, 10s));

    const auto path = paths::temporary() / "frame.png";
    ASSERT_TRUE(view->writePng(path));
    int w = 0, h = 0;
    auto pixels = readPngRgb(path, &w, &h);
    ASSERT_EQ(w, 8);
    ASSERT_EQ(h, 4);
    auto at = [&](int x, int y) { return std::vector<uint8_t>(&pixels[(y * 8 + x) * 3], &pixels[(y * 8 + x) * 3 + 3]); };
    auto colour = [](const uint8_t* c) { return std::vector<uint8_t>(c, c + 3); };
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            const uint8_t* want = y < 2 ? (x < 4 ? red : green) : (x < 4 ? blue : white);
            EXPECT_EQ(at(x, y), colour(want)) << x << "," << y;
        }
    }
}
