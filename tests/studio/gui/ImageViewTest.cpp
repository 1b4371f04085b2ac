// The image view: plain and nine-slice images, the size rules of the two modes, insets kept
// across the switch, flips and cloning.
#include "GuiTestSupport.h"

#include "engine/sprites/GXSprite.h"
#include "studio/gui/GXScale9Sprite.h"
#include "studio/gui/ImageView.h"

using namespace gx;
using namespace gx::ui;
using namespace guitest;
using gx::extension::GXScale9Sprite;

namespace {

class ImageViewTest : public GuiGLTest {
protected:
    // With the anchor at zero, (x, y) is the view's lower left corner, so a view of w × h covers x
    // to x + w - 1 and y to y + h - 1.
    ImageView* placed(float x, float y) {
        ImageView* view = ImageView::create();
        view->setAnchorPoint(GXPointZero);
        view->setPosition(GXPoint(x, y));
        m_scene->addChild(view);
        return view;
    }
};

TEST_F(ImageViewTest, NineSliceStretchesWhileTheCornersKeepTheirSize) {
    ImageView* view = placed(20, 30);
    view->setScale9Enabled(true);
    // These insets match the cuts of framePicture at 10 and 20, so each of the nine slices has a
    // single colour and a misplaced cut shows as a wrong one.
    view->setCapInsets(GXRect(10, 10, 10, 10));
    view->loadTexture(png("frame.png", 30, 30, framePicture).c_str());
    view->setSize(GXSize(200, 50));
    drawFrame();
    expectSize(view->getSize(), 200, 50);
    // The view covers x 20 to 219 and y 30 to 79. The lower left corner must stay 10 × 10, so (29,
    // 39) is its last pixel.
    EXPECT_EQ(rgb(21, 31), kRed);
    EXPECT_EQ(rgb(29, 39), kRed);
    // Edges away from their ends, where the stretched texels blend with the corner's.
    EXPECT_EQ(rgb(45, 31), kGreen);
    EXPECT_EQ(rgb(195, 31), kGreen);
    // The right-hand corners start at 20 + 200 - 10 = 210, so 211 is inside them, while 195 above
    // is still edge.
    EXPECT_EQ(rgb(211, 31), kRed);
    EXPECT_EQ(rgb(211, 78), kRed);
    EXPECT_EQ(rgb(21, 41), kGreen);
    EXPECT_EQ(rgb(21, 68), kGreen);
    EXPECT_EQ(rgb(120, 55), kBlue);
    // Both black samples lie just past the view, whose last column is 219 and last row 79.
    EXPECT_EQ(rgb(221, 55), kBlack);
    EXPECT_EQ(rgb(120, 81), kBlack);
}

TEST_F(ImageViewTest, PlainImageIgnoringTheSizeTakesTheTextureSize) {
    ImageView* view = placed(20, 30);
    view->setSize(GXSize(200, 50));  // kept aside while the size is ignored
    view->loadTexture(solid("red.png", 24, 16, kRed).c_str());
    EXPECT_TRUE(view->isIgnoreContentAdaptWithSize());
    expectSize(view->getSize(), 24, 16);
    drawFrame();
    // At its own 24 × 16 the picture ends at column 43 and row 45, so this is its last pixel and
    // the next sample is outside.
    EXPECT_EQ(rgb(43, 45), kRed);
    EXPECT_EQ(rgb(45, 45), kBlack);
    // Following the custom size instead stretches the sprite.
    view->setIgnoreSize(false);
    drawFrame();
    expectSize(view->getSize(), 200, 50);
    EXPECT_EQ(rgb(218, 78), kRed);
}

TEST_F(ImageViewTest, InsetsSetBeforeNineSliceModeApplyWhenItIsSwitchedOn) {
    ImageView* view = ImageView::create();
    view->loadTexture(png("frame.png", 30, 30, framePicture).c_str());
    // The insets leave different margins, 4 on the left and 30 - 4 - 20 = 6 on the right, so
    // swapped or recentred values would not pass.
    view->setCapInsets(GXRect(4, 6, 20, 12));
    EXPECT_NE(dynamic_cast<GXSprite*>(view->getRendererNode()), nullptr);
    view->setScale9Enabled(true);
    // The renderer is asked for again because switching the mode puts a different type of node in
    // place of the plain sprite.
    auto* sprite = dynamic_cast<GXScale9Sprite*>(view->getRendererNode());
    ASSERT_NE(sprite, nullptr);
    expectRect(sprite->getCapInsets(), 4, 6, 20, 12);
    // The picture was loaded before the switch, so its 30 × 30 source size shows that the new
    // renderer received it too.
    expectSize(sprite->getSourceSize(), 30, 30);
    EXPECT_EQ(sprite->getZOrder(), -1);
    EXPECT_EQ(sprite->getTag(), -1);
}

TEST_F(ImageViewTest, SwitchingNineSliceOffRestoresTheEarlierIgnoreSize) {
    for (const bool ignoreBefore : {true, false}) {
        SCOPED_TRACE(ignoreBefore ? "ignoring" : "custom size");
        ImageView* view = ImageView::create();
        view->loadTexture(solid("red.png", 24, 16, kRed).c_str());
        view->setIgnoreSize(ignoreBefore);
        view->setScale9Enabled(true);
        EXPECT_FALSE(view->isIgnoreContentAdaptWithSize());
        // The refused value must not be remembered either: in the second round the earlier setting
        // is false, and switching nine-slice off has to bring back that false, not this true.
        view->setIgnoreSize(true);  // refused in nine-slice mode
        EXPECT_FALSE(view->isIgnoreContentAdaptWithSize());
        view->setScale9Enabled(false);
        EXPECT_EQ(view->isIgnoreContentAdaptWithSize(), ignoreBefore);
        EXPECT_EQ(view->getFileName(), m_dir / "red.png");
        // The plain renderer must hold the picture again without another loadTexture call.
        expectSize(view->getRendererNode()->getContentSize(), 24, 16);
    }
}

TEST_F(ImageViewTest, CloneRemembersTheIgnoreSizeOfItsModelBeforeNineSlice) {
    ImageView* model = ImageView::create();
    model->loadTexture(solid("red.png", 24, 16, kRed).c_str());
    // Nine-slice mode makes the model report false for ignoring its size, while the value to
    // restore is still true. The copy needs that stored value as well, or switching it back would
    // leave it on a custom size.
    model->setScale9Enabled(true);
    auto* copy = static_cast<ImageView*>(model->clone());
    ASSERT_NE(copy, nullptr);
    copy->setScale9Enabled(false);
    EXPECT_TRUE(copy->isIgnoreContentAdaptWithSize());
    expectSize(copy->getSize(), 24, 16);
}

TEST_F(ImageViewTest, NullOrEmptyNameOrUnknownTypeLoadsNothing) {
    ImageView* view = ImageView::create();
    view->loadTexture(nullptr);
    view->loadTexture("");
    EXPECT_TRUE(view->getFileName().empty());
    // Type 5 is stored and can be read back, but no image is loaded for it, so the size stays
    // zero.
    view->loadTexture("anything", 5);
    EXPECT_EQ(view->getResourceType(), 5);
    expectSize(view->getSize(), 0, 0);
}

TEST_F(ImageViewTest, FlipsAndColourReachTheImage) {
    ImageView* view = placed(20, 30);
    view->loadTexture(png("halves.png", 20, 10, [](int x, int) { return x < 10 ? kRed : kGreen; }).c_str());
    drawFrame();
    EXPECT_EQ(rgb(25, 35), kRed);
    view->setFlipX(true);
    drawFrame();
    // Pixel 25 shows column 5 of the 20 columns; mirrored, it shows column 19 - 5 = 14, which is
    // in the green half.
    EXPECT_EQ(rgb(25, 35), kGreen);
    view->setColor(_gxColorRGB{0, 128, 0});
    drawFrame();
    // The colour multiplies the texture, so full green with a tint of 128 gives 255 × 128 / 255 =
    // 128.
    EXPECT_EQ(rgb(25, 35), (Rgb{0, 128, 0}));
}

TEST_F(ImageViewTest, CloneDrawsLikeItsModel) {
    for (const bool scale9 : {false, true}) {
        SCOPED_TRACE(scale9 ? "nine-slice" : "plain");
        ImageView* model = placed(20, 30);
        model->loadTexture(png("frame.png", 30, 30, framePicture).c_str());
        model->setCapInsets(GXRect(10, 10, 10, 10));
        model->setScale9Enabled(scale9);
        // Nine-slice mode has this setting already; the plain round needs it for the picture to
        // stretch to 90 × 60.
        model->setIgnoreSize(false);
        model->setSize(GXSize(90, 60));
        auto* copy = static_cast<ImageView*>(model->clone());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->isScale9Enabled(), scale9);
        copy->setPosition(GXPoint(20, 200));
        m_scene->addChild(copy);
        drawFrame();
        EXPECT_EQ(block(20, 30, 90, 60), block(20, 200, 90, 60));
        EXPECT_TRUE(anyLit(20, 200, 90, 60));
        // Both rounds use the same two places in one scene, so the first pair has to go before the
        // second is drawn.
        model->removeFromParent();
        copy->removeFromParent();
    }
}

}  // namespace
