// The loading bar on Mesa: the plain bar is cut from the left (or mirrored from the right),
// the nine-slice bar resized; out-of-range and too-early percents are dropped.
#include "studio/gui/LoadingBar.h"

#include "GuiTestSupport.h"
#include "engine/sprites/GXSprite.h"
#include "engine/sprites/GXSpriteFrameCache.h"
#include "fixtures/studio/ArmatureFixtures.h"
#include "studio/gui/GXScale9Sprite.h"
#include "studio/gui/Slider.h"
#include "studio/reader/ObjectFactory.h"

using namespace gx;
using namespace guitest;
using gx::ui::LoadingBar;
using gx::ui::Slider;

namespace {

// Checks how a percentage becomes visible length, for a bar drawn as a plain sprite and for one
// drawn as a nine-slice sprite. Tests load a generated or sheet image, set percent, direction or
// mode, and then inspect the renderer node, some of them also reading pixels from a drawn frame.
// The length that counts as 100 % comes from the texture in plain mode and from the widget's size
// in nine-slice mode, so a texture or size has to be there before a percent is set.
class LoadingBarTest : public GuiGLTest {
protected:
    // A plain bar on the 200 × 20 stripes, its middle at (160, 240).
    LoadingBar* plainBar() {
        LoadingBar* bar = LoadingBar::create();
        bar->loadTexture(png("bar.png", 200, 20, stripes).c_str());
        bar->setPosition(GXPoint(160, 240));
        m_scene->addChild(bar);
        return bar;
    }
    // Null when the renderer is not a plain sprite. The node is fetched anew on each call because
    // switching the nine-slice mode changes the renderer.
    GXSprite* sprite(LoadingBar* bar) { return dynamic_cast<GXSprite*>(bar->getRendererNode()); }
};

TEST_F(LoadingBarTest, PlainLeftBarShowsTheLeftPartOfItsTexture) {
    LoadingBar* bar = plainBar();
    ASSERT_NE(sprite(bar), nullptr);
    EXPECT_FLOAT_EQ(bar->getTotalLength(), 200);
    expectSize(bar->getSize(), 200, 20);
    bar->setPercent(30);
    EXPECT_EQ(bar->getPercent(), 30);
    // 30 % of 200 is 60. The bar is shortened by narrowing the texture rectangle, not by scaling,
    // so the stripes keep their width.
    EXPECT_FLOAT_EQ(sprite(bar)->getTextureRect().size.width, 60);
    EXPECT_FLOAT_EQ(sprite(bar)->getTextureRect().origin.x, 0);
    drawFrame();
    // The bar's left end is at x 60: 30 red pixels, 30 green, then nothing.
    EXPECT_EQ(rgb(65, 240), kRed);
    EXPECT_EQ(rgb(105, 240), kGreen);
    EXPECT_EQ(rgb(125, 240), kBlack);
    // Just outside the left end at 60, which shows that the bar was cut on the right and did not
    // shift.
    EXPECT_EQ(rgb(55, 240), kBlack);
}

TEST_F(LoadingBarTest, OutOfRangePercentsChangeNothing) {
    LoadingBar* bar = plainBar();
    bar->setPercent(30);
    // Values directly beyond both ends of 0 to 100 and one far outside. They are dropped, not
    // clamped: 101 leaves 30 and does not turn into 100.
    for (int percent : {101, -1, 1000}) {
        bar->setPercent(percent);
        EXPECT_EQ(bar->getPercent(), 30) << percent;
        EXPECT_FLOAT_EQ(sprite(bar)->getTextureRect().size.width, 60) << percent;
    }
}

TEST_F(LoadingBarTest, PercentBeforeAnyTextureOrSizeIsLost) {
    LoadingBar* bar = LoadingBar::create();
    // With a total length of 0 there is nothing to take a percentage of.
    EXPECT_FLOAT_EQ(bar->getTotalLength(), 0);
    bar->setPercent(40);
    // The bar still holds its initial 100, and loading the texture afterwards does not bring the
    // 40 back.
    EXPECT_EQ(bar->getPercent(), 100);
    bar->loadTexture(png("bar.png", 200, 20, stripes).c_str());
    EXPECT_EQ(bar->getPercent(), 100);
    // The full width, in line with the 100 % that was kept.
    EXPECT_FLOAT_EQ(sprite(bar)->getTextureRect().size.width, 200);
}

TEST_F(LoadingBarTest, RightBarIsFlippedAndGrowsFromTheRightEnd) {
    LoadingBar* bar = plainBar();
    bar->setPercent(30);
    // The percent is set before the direction, so turning the bar has to keep the 60 pixels
    // already chosen.
    bar->setDirection(1);
    EXPECT_EQ(bar->getDirection(), 1);
    EXPECT_TRUE(sprite(bar)->isFlipX());
    EXPECT_FLOAT_EQ(sprite(bar)->getAnchorPoint().x, 1);
    // Positions are relative to the bar's middle, so its right end is at 200 / 2 = 100. With the
    // anchor at 1 the sprite reaches from there to the left, covering x 200 to 260 on screen.
    EXPECT_FLOAT_EQ(sprite(bar)->getPosition().x, 100);
    drawFrame();
    // Right end at x 260: the mirrored left 60 texture pixels.
    EXPECT_EQ(rgb(255, 240), kRed);
    EXPECT_EQ(rgb(215, 240), kGreen);
    EXPECT_EQ(rgb(195, 240), kBlack);

    bar->setDirection(0);
    EXPECT_FALSE(sprite(bar)->isFlipX());
    EXPECT_FLOAT_EQ(sprite(bar)->getAnchorPoint().x, 0);
    // The mirrored case: anchor 0 at −100 puts the sprite's left edge back on the bar's left end.
    EXPECT_FLOAT_EQ(sprite(bar)->getPosition().x, -100);
    bar->setDirection(7);  // stored, nothing else
    EXPECT_EQ(bar->getDirection(), 7);
    EXPECT_FLOAT_EQ(sprite(bar)->getPosition().x, -100);
}

TEST_F(LoadingBarTest, NineSliceBarIsResizedToThePercentOfItsLength) {
    LoadingBar* bar = LoadingBar::create();
    // Switched on before any texture exists, so the load below goes straight into the nine-slice
    // renderer.
    bar->setScale9Enabled(true);
    EXPECT_TRUE(bar->isScale9Enabled());
    EXPECT_FALSE(bar->isIgnoreContentAdaptWithSize());
    bar->setIgnoreSize(true);  // refused in nine-slice mode
    EXPECT_FALSE(bar->isIgnoreContentAdaptWithSize());
    bar->loadTexture(png("bar.png", 200, 20, stripes).c_str());
    // The width differs from the texture's 200 on purpose: 50 % must give 150, half of the
    // widget's size, and not 100.
    bar->setSize(GXSize(300, 20));
    bar->setPercent(50);
    auto* scale9 = dynamic_cast<gx::extension::GXScale9Sprite*>(bar->getRendererNode());
    ASSERT_NE(scale9, nullptr);
    expectSize(scale9->getPreferredSize(), 150, 20);

    // Back to plain: the texture, the earlier ignore-size and the percent come back.
    bar->setScale9Enabled(false);
    ASSERT_NE(sprite(bar), nullptr);
    EXPECT_TRUE(bar->isIgnoreContentAdaptWithSize());
    // Half of the texture's 200 again. The 300 set for the nine-slice bar no longer counts once
    // the bar takes its size from the texture.
    EXPECT_FLOAT_EQ(sprite(bar)->getTextureRect().size.width, 100);
}

TEST_F(LoadingBarTest, CloneAndFactory) {
    LoadingBar* bar = plainBar();
    bar->setPercent(30);
    bar->setDirection(1);
    bar->setColor(_gxColorRGB{10, 20, 30});
    auto* copy = dynamic_cast<LoadingBar*>(bar->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getPercent(), 30);
    EXPECT_EQ(copy->getDirection(), 1);
    // The stored direction alone would not prove much; the flip shows that it was also applied to
    // the clone's renderer.
    EXPECT_TRUE(sprite(copy)->isFlipX());
    EXPECT_EQ(sprite(copy)->getColor().g, 20);
    EXPECT_EQ(copy->getDescription(), "LoadingBar");

    GXObject* made = gx::extension::ObjectFactory::sharedInstance()->instantiate("LoadingBar");
    EXPECT_NE(dynamic_cast<LoadingBar*>(made), nullptr);
}

}  // namespace

namespace {

// Sprite-frame names (resource type 1) load like files; other types and empty names load
// nothing.
TEST_F(LoadingBarTest, SpriteFrameNamesLoadAndUnknownTypesDoNot) {
    studiofixtures::writeSpriteSheet(m_dir, "sheet", {"bar.png", "ball.png"});
    // The frames must be in the cache before a bar asks for them by name.
    GXSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile((m_dir / "sheet.plist").c_str());
    ASSERT_NE(GXSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("bar.png"), nullptr);

    LoadingBar* bar = LoadingBar::create();
    // The name is valid and only the type is unknown, so the type alone makes this load fail. The
    // next two calls turn it round, with a valid type and no usable name.
    bar->loadTexture("bar.png", 2);
    bar->loadTexture("", 1);
    bar->loadTexture(nullptr, 1);
    expectSize(bar->getContentSize(), 0, 0);
    bar->loadTexture("bar.png", 1);
    expectSize(bar->getContentSize(), 16, 16);
    EXPECT_FLOAT_EQ(bar->getTotalLength(), 16);
    // The new renderer has to load the same sprite frame again, so the bar must remember the
    // resource type along with the name. Read as a file path, the name would not give the 16 × 16
    // source.
    bar->setScale9Enabled(true);
    auto* scale9 = dynamic_cast<gx::extension::GXScale9Sprite*>(bar->getRendererNode());
    ASSERT_NE(scale9, nullptr);
    expectSize(scale9->getSourceSize(), 16, 16);

    Slider* slider = Slider::create();
    slider->loadBarTexture("bar.png", 1);
    slider->loadBallTextures("ball.png", "ball.png", "ball.png", 1);
    EXPECT_FLOAT_EQ(slider->getBarLength(), 16);
    expectSize(slider->getSlidBallDisabledRenderer()->getContentSize(), 16, 16);
    // The slider's bar goes through the same change of renderer and must keep its resource type
    // too.
    slider->setScale9Enabled(true);
    auto* sliderBar = dynamic_cast<gx::extension::GXScale9Sprite*>(slider->getBarRenderer());
    ASSERT_NE(sliderBar, nullptr);
    expectSize(sliderBar->getSourceSize(), 16, 16);
}

}  // namespace
