// Grey copies, one-colour images, the top notice strip and the image-dot page control.
#include "shell/ScreenTestSupport.h"

#include "platform/ui/testing/UiTesting.h"
#include "shell/views/GrayImage.h"
#include "shell/views/ImageColorful.h"
#include "shell/views/MyPageControl.h"
#include "shell/views/TopCustomView.h"

using namespace platform::ui;

namespace {

// Checks two image helpers and two small views by their pixels, frames and callbacks. Images are
// built in memory from a single colour, so the expected result can be worked out by hand. The grey
// copy and the one-colour image are read back pixel by pixel, while the strip and the page control
// are checked through their subviews, and the page control also through taps reported to a
// listener.
struct ImagesAndStripsTest : ScreenTest {
    std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
    ImagesAndStripsTest() { show(screen); }

    // Width and height are in pixels; the scale divides them into points, so 6 by 4 at scale 2 is
    // an image of 3 by 2 points.
    static std::shared_ptr<Image> filled(int w, int h, Rgba colour, double scale = 1) {
        return Image::imageWithPixels({w, h, std::vector<Rgba>(static_cast<size_t>(w * h), colour)}, scale);
    }
};

TEST_F(ImagesAndStripsTest, GrayCopyIsLuminanceKeepingAlpha) {
    struct Case {
        const char* name;
        std::shared_ptr<Image> image;
        int width, height;
        Rgba pixel;
    };
    // Grey is 0.299 red + 0.587 green + 0.114 blue: {200, 100, 50} gives 59.8 + 58.7 + 5.7, so
    // 124, and pure red gives 76. Colour is kept apart from alpha, which is why half-covered white
    // stays 255 and a fully transparent pixel still has its grey. The copy has one pixel per
    // point, so the scale 2 image shrinks to 3 by 2.
    const Case cases[] = {
        {"transparent stays transparent", filled(4, 4, {200, 100, 50, 0}), 4, 4, {124, 124, 124, 0}},
        {"opaque red", filled(4, 4, {255, 0, 0, 255}), 4, 4, {76, 76, 76, 255}},
        {"half-covered white keeps its coverage", filled(2, 2, {255, 255, 255, 128}), 2, 2, {255, 255, 255, 128}},
        {"opaque white at scale 2", filled(6, 4, {255, 255, 255, 255}, 2), 3, 2, {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto grey = createGrayCopy(c.image);
        ASSERT_NE(grey, nullptr);
        ASSERT_TRUE(grey->hasPixels());
        EXPECT_EQ(grey->pixels()->width, c.width);
        EXPECT_EQ(grey->pixels()->height, c.height);
        for (const Rgba& p : grey->pixels()->data) EXPECT_EQ(p, c.pixel);
    }
    // An avatar with rounded (transparent) corners keeps them: no black corners.
    auto avatar = filled(8, 8, {30, 160, 220, 255});
    Image::Pixels rounded = *avatar->pixels();
    // Pixels are stored row by row, index = y * 8 + x, so these four are the corners of the 8 by 8
    // picture.
    rounded.data[0] = rounded.data[7] = rounded.data[56] = rounded.data[63] = {0, 0, 0, 0};
    auto grey = createGrayCopy(Image::imageWithPixels(std::move(rounded), 1));
    ASSERT_NE(grey, nullptr);
    for (const auto& [x, y] : {std::pair{0, 0}, {7, 0}, {0, 7}, {7, 7}})
        EXPECT_EQ(grey->pixelAt(x, y).a, 0) << x << "," << y;
    // 0.299 * 30 + 0.587 * 160 + 0.114 * 220 is about 127.97, rounded to 128.
    EXPECT_EQ(grey->pixelAt(3, 3), (Rgba{128, 128, 128, 255}));
    EXPECT_EQ(createGrayCopy(nullptr), nullptr);
    EXPECT_EQ(createGrayCopy(filled(1, 1, {1, 1, 1, 255}, 2)), nullptr);  // half a point
}

TEST_F(ImagesAndStripsTest, ImageWithColorIsOnePointOfTheColour) {
    auto image = imageWithColor(Color{87 / 255.0, 135 / 255.0, 173 / 255.0, 1});
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), (Size{1, 1}));
    EXPECT_EQ(image->pixelAt(0, 0), (Rgba{87, 135, 173, 255}));
}

TEST_F(ImagesAndStripsTest, TopCustomViewStartsTransparentWithItsLabelAndLine) {
    auto strip = TopCustomView::initWithFrameWithContentText({0, 0, 320, 27}, "有3条新消息");
    // The strip is fully transparent at first although its text and colours are already set;
    // whoever shows it has to raise the alpha.
    EXPECT_DOUBLE_EQ(strip->alpha(), 0);
    EXPECT_EQ(strip->contentLabel()->text(), "有3条新消息");
    EXPECT_EQ(strip->contentLabel()->frame(), (Rect{0, 0, 320, 27}));
    EXPECT_EQ(strip->contentLabel()->textAlignment(), TextAlignment::Center);
    EXPECT_EQ(strip->contentLabel()->textColor(), (Color{1, 0x66 / 255.0, 0, 1}));
    EXPECT_EQ(strip->backgroundColor(), (Color{1, 0xf8 / 255.0, 0xd9 / 255.0, 1}));
    EXPECT_EQ(strip->bottomLine().first, (Point{0, 27}));
    EXPECT_EQ(strip->bottomLine().second, (Point{320, 27}));
}

TEST_F(ImagesAndStripsTest, PageControlDotsReportTheirIndexAndTheHighlightMoves) {
    struct Listener : MyPageControlDelegate {
        std::vector<int> stops;
        void pageControlDidStopAtIndex(int index) override { stops.push_back(index); }
    };
    auto listener = std::make_shared<Listener>();
    auto control = MyPageControl::initWithFrameNormalImageHighlightedImageDotsNumberSideLengthDotsGap(
        {10, 500, 100, 10}, filled(2, 2, {9, 9, 9, 255}), filled(2, 2, {200, 0, 0, 255}), 3, 10, 6);
    control->setDelegate(listener);
    screen->view()->addSubview(control);
    // The dots are not listed in dotsArray, so they have to be found by tag, 100 plus their index.
    EXPECT_TRUE(control->dotsArray().empty());
    for (int i = 0; i < 3; ++i) {
        auto dot = control->viewWithTag(100 + i);
        ASSERT_NE(dot, nullptr);
        // Each dot starts one side length plus one gap after the last, 10 + 6 = 16, so dot 2 is at
        // 32.
        EXPECT_EQ(dot->frame(), (Rect{i * 16.0, 0, 10, 10}));
    }
    EXPECT_EQ(control->subviews().back(), control->highlightedDotImageView());
    UiTesting::tap(control->viewWithTag(102));
    UiTesting::tap(control->viewWithTag(101));
    // The highlighted dot is the topmost subview and starts over dot 0, yet this tap must still
    // report index 0.
    UiTesting::tap(control->viewWithTag(100));  // under the highlighted dot
    EXPECT_EQ(listener->stops, (std::vector<int>{2, 1, 0}));

    control->setCurrentPage(2);
    EXPECT_EQ(control->highlightedDotImageView()->frame().origin.x, 32);

    auto bare = MyPageControl::initWithFrameNormalImageHighlightedImageDotsNumberSideLengthDotsGap({}, nullptr, nullptr,
                                                                                                   2, 8, 2);
    bare->setCurrentPage(1);
    // With no images the highlight stays at 0, though page 1 would be at 8 + 2 = 10.
    EXPECT_EQ(bare->highlightedDotImageView()->frame().origin.x, 0);
}

}  // namespace
