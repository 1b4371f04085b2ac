// The button on Mesa: nine-slice mode and its switch, the press looks with and without a
// pressed texture, the pressed action, the title's place, the disabled look and cloning.
#include "GuiTestSupport.h"

#include "engine/label_nodes/GXLabelTTF.h"
#include "engine/sprites/GXSprite.h"
#include "engine/sprites/GXSpriteFrameCache.h"
#include "fixtures/studio/ArmatureFixtures.h"
#include "studio/gui/Button.h"
#include "studio/gui/GXScale9Sprite.h"

using namespace gx;
using namespace gx::ui;
using namespace guitest;
using gx::extension::GXScale9Sprite;

namespace {

class ButtonTest : public GuiGLTest {
protected:
    // A button at (x, y) with its lower-left corner there.
    Button* placed(float x, float y) {
        // With the anchor at zero the position is the lower-left corner: a 20 × 20 button placed
        // at (40, 40) covers 40 to 60 both ways, so (50, 50), used for touches and pixels, is its
        // centre.
        Button* button = Button::create();
        button->setAnchorPoint(GXPointZero);
        button->setPosition(GXPoint(x, y));
        m_scene->addChild(button);
        return button;
    }
};

TEST_F(ButtonTest, NineSliceModeRefusesToIgnoreTheSize) {
    Button* button = Button::create();
    button->loadTextureNormal(png("frame.png", 30, 30, framePicture).c_str());
    button->setScale9Enabled(true);
    button->setSize(GXSize(120, 40));
    // Has no effect in nine-slice mode. If it did, the button would fall back to the 30 × 30 of
    // its texture and lose the 120 × 40 set above.
    button->setIgnoreSize(true);
    EXPECT_FALSE(button->isIgnoreContentAdaptWithSize());
    expectSize(button->getSize(), 120, 40);
    EXPECT_EQ(button->getDescription(), "Button");
    EXPECT_TRUE(button->isTouchEnabled());
}

TEST_F(ButtonTest, PressingWithOnlyANormalTextureEnlargesOrGreysIt) {
    // Without a pressed texture the normal one has to show the press: a plain button grows by a
    // tenth, while a nine-slice button turns grey and keeps its scale. Release undoes both.
    for (const bool scale9 : {false, true}) {
        SCOPED_TRACE(scale9 ? "nine-slice" : "plain");
        Button* button = placed(40, 40);
        // White makes the tint readable on screen: 255 × 166 / 255 = 166 in each channel.
        button->loadTextureNormal(solid("white.png", 20, 20, {255, 255, 255}).c_str());
        button->setScale9Enabled(scale9);
        // Nine-slice mode has a size of its own; the texture's 20 × 20 makes both passes cover the
        // same pixels.
        if (scale9) button->setSize(GXSize(20, 20));
        drawFrame();
        GXNode* normal = button->getNormalRenderer();
        // The renderer's class depends on the mode, so its colour is read through the interface
        // that both classes have.
        auto* rgba = dynamic_cast<GXRGBAProtocol*>(normal);
        ASSERT_NE(rgba, nullptr);

        ASSERT_TRUE(button->onTouchBegan(touchAt(50, 50), nullptr));
        drawFrame();
        if (scale9) {
            const _gxColorRGB grey = rgba->getColor();
            EXPECT_EQ(grey.r, 166);
            EXPECT_EQ(grey.g, 166);
            EXPECT_EQ(grey.b, 166);
            EXPECT_EQ(rgb(50, 50), (Rgb{166, 166, 166}));
            EXPECT_FLOAT_EQ(normal->getScaleX(), 1.0f);
        } else {
            EXPECT_FLOAT_EQ(normal->getScaleX(), 1.1f);
            EXPECT_FLOAT_EQ(normal->getScaleY(), 1.1f);
            EXPECT_EQ(rgb(50, 50), (Rgb{255, 255, 255}));
        }

        button->onTouchEnded(touchAt(50, 50), nullptr);
        drawFrame();
        EXPECT_EQ(rgba->getColor().r, 255);
        EXPECT_FLOAT_EQ(normal->getScaleX(), 1.0f);
        EXPECT_FLOAT_EQ(normal->getScaleY(), 1.0f);
        EXPECT_EQ(rgb(50, 50), (Rgb{255, 255, 255}));
        // The next pass places its button on the same spot, so the old one must not stay in the
        // scene.
        button->removeFromParent();
    }
}

// The pressed texture grows through an action, while the hidden normal one is set to 1.1 at once.
// On release the normal texture can then shrink from 1.1 to 1 without a jump.
TEST_F(ButtonTest, PressedActionScalesTheNormalTextureBackOnRelease) {
    Button* button = placed(40, 40);
    button->loadTextures(solid("n.png", 20, 20, kRed).c_str(), solid("p.png", 20, 20, kBlue).c_str(), nullptr);
    button->setPressedActionEnabled(true);
    drawFrame();
    GXNode* normal = button->getNormalRenderer();
    GXNode* pressed = button->getPressedRenderer();

    ASSERT_TRUE(button->onTouchBegan(touchAt(50, 50), nullptr));
    EXPECT_TRUE(pressed->isVisible());
    EXPECT_FALSE(normal->isVisible());
    EXPECT_FLOAT_EQ(normal->getScaleX(), 1.1f);
    ASSERT_TRUE(frameUntil([&] { return pressed->numberOfRunningActions() == 0; }));
    EXPECT_FLOAT_EQ(pressed->getScaleX(), 1.1f);

    button->onTouchEnded(touchAt(50, 50), nullptr);
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(pressed->isVisible());
    // The pressed texture is hidden by now, so it goes back to 1 directly, ready for the next
    // press.
    EXPECT_FLOAT_EQ(pressed->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(normal->getScaleX(), 1.1f);  // not yet: the action runs from here
    EXPECT_EQ(normal->numberOfRunningActions(), 1u);
    // Time for the action starts at the next frame; it needs 0.05 s of frames from there.
    m_director->setNextDeltaTimeZero(true);
    const auto released = std::chrono::steady_clock::now();
    ASSERT_TRUE(frameUntil([&] { return normal->numberOfRunningActions() == 0; }));
    EXPECT_FLOAT_EQ(normal->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(normal->getScaleY(), 1.0f);
    // One millisecond below the action's 50 ms leaves room for rounding when the frame times are
    // added up.
    EXPECT_GE(std::chrono::steady_clock::now() - released, std::chrono::milliseconds(49));
}

TEST_F(ButtonTest, TitleStaysInTheMiddleWhateverTheAnchor) {
    Button* button = Button::create();
    // While the size is ignored the button follows its content, so this has to come before
    // setSize().
    button->setIgnoreSize(false);
    button->setSize(GXSize(100, 40));
    button->setTitleText("OK");
    // The anchor is changed after the title is set. The title's place is in the button's own
    // coordinates, so it stays at (100 / 2, 40 / 2) = (50, 20).
    button->setAnchorPoint(GXPointZero);
    const GXPoint title = button->getTitleRenderer()->getPosition();
    EXPECT_FLOAT_EQ(title.x, 50);
    EXPECT_FLOAT_EQ(title.y, 20);
    // A later size change keeps it in the middle.
    button->setSize(GXSize(60, 30));
    EXPECT_FLOAT_EQ(button->getTitleRenderer()->getPosition().x, 30);
    EXPECT_FLOAT_EQ(button->getTitleRenderer()->getPosition().y, 15);
}

// The label's own colour stays white; the title colour reaches it only as the displayed colour.
// Code that wants the title's colour has to ask the button or read the displayed colour.
TEST_F(ButtonTest, TitleColourIsShownThroughTheDisplayedColour) {
    Button* button = Button::create();
    button->setTitleColor(_gxColorRGB{10, 20, 30});
    EXPECT_EQ(button->getTitleRenderer()->getColor().r, 255);
    EXPECT_EQ(button->getTitleRenderer()->getDisplayedColor().g, 20);
    EXPECT_EQ(button->getTitleColor().b, 30);
}

TEST_F(ButtonTest, NineSliceSwitchKeepsTexturesTypesAndInsets) {
    studiofixtures::writeSpriteSheet(m_dir, "sheet", {"pressed.png"});
    GXSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile((m_dir / "sheet.plist").c_str());
    const std::string normal = png("normal.png", 30, 30, framePicture);
    const std::string disabled = solid("disabled.png", 24, 12, kBlue);
    Button* button = Button::create();
    // The three textures differ in size (30 × 30, 16 × 16, 24 × 12), so a mix-up between states
    // during the switch would show. Type 0 names a file, type 1 a frame from the sprite-frame
    // cache filled above.
    button->loadTextureNormal(normal.c_str(), 0);
    button->loadTexturePressed("pressed.png", 1);
    button->loadTextureDisabled(disabled.c_str(), 0);
    // Origin (10, 10) and size 10 × 10 reach to 20, beyond the 16 × 16 and 24 × 12 textures. The
    // insets are still reported as given, not cut to fit.
    const GXRect insets(10, 10, 10, 10);
    button->setCapInsets(insets);

    const GXSize sizes[] = {{30, 30}, {16, 16}, {24, 12}};
    // On comes before off: the second pass has to rebuild plain sprites from what the first one
    // kept, and the checks after the loop need plain mode.
    for (const bool scale9 : {true, false}) {
        SCOPED_TRACE(scale9 ? "on" : "off");
        button->setScale9Enabled(scale9);
        EXPECT_EQ(button->isScale9Enabled(), scale9);
        EXPECT_EQ(button->getNormalFileName(), normal);
        EXPECT_EQ(button->getPressedFileName(), "pressed.png");
        EXPECT_EQ(button->getDisabledFileName(), disabled);
        EXPECT_EQ(button->getNormalResourceType(), 0);
        EXPECT_EQ(button->getPressedResourceType(), 1);
        EXPECT_EQ(button->getDisabledResourceType(), 0);
        expectRect(button->getCapInsetsNormalRenderer(), 10, 10, 10, 10);
        expectRect(button->getCapInsetsPressedRenderer(), 10, 10, 10, 10);
        expectRect(button->getCapInsetsDisabledRenderer(), 10, 10, 10, 10);
        // Fetched anew in each pass, because the switch replaces the renderers with nodes of
        // another class; pointers taken before it must not be used.
        GXNode* renderers[] = {button->getNormalRenderer(), button->getPressedRenderer(),
                               button->getDisabledRenderer()};
        for (int i = 0; i < 3; ++i) {
            if (scale9) {
                auto* sprite = dynamic_cast<GXScale9Sprite*>(renderers[i]);
                ASSERT_NE(sprite, nullptr);
                expectSize(sprite->getSourceSize(), sizes[i].width, sizes[i].height);
                expectRect(sprite->getCapInsets(), 10, 10, 10, 10);
            } else {
                auto* sprite = dynamic_cast<GXSprite*>(renderers[i]);
                ASSERT_NE(sprite, nullptr);
                expectSize(sprite->getContentSize(), sizes[i].width, sizes[i].height);
            }
            // The replaced nodes must be children of the button again at the same depth; -2 puts
            // them behind children with a higher z.
            EXPECT_EQ(renderers[i]->getParent(), button);
            EXPECT_EQ(renderers[i]->getZOrder(), -2);
        }
    }
    // Back in plain mode the size follows the normal texture again.
    EXPECT_TRUE(button->isIgnoreContentAdaptWithSize());
    expectSize(button->getSize(), 30, 30);
}

TEST_F(ButtonTest, NineSliceButtonKeepsItsCornersUnscaled) {
    Button* button = placed(50, 50);
    button->loadTextureNormal(png("frame.png", 30, 30, framePicture).c_str());
    button->setScale9Enabled(true);
    button->setCapInsets(GXRect(10, 10, 10, 10));
    // The button covers x 50 to 170 and y 50 to 90. The corners keep 10 pixels, so the middle
    // stretches from 10 to 120 - 20 = 100 across and from 10 to 40 - 20 = 20 upwards.
    button->setSize(GXSize(120, 40));
    drawFrame();
    // Corners 10 × 10 at each end, edges between (away from their ends, where the stretched
    // texels blend with the corner's), centre blue.
    EXPECT_EQ(rgb(52, 52), kRed);
    EXPECT_EQ(rgb(58, 58), kRed);
    EXPECT_EQ(rgb(70, 52), kGreen);
    EXPECT_EQ(rgb(150, 52), kGreen);
    // The right corner begins at 50 + 120 - 10 = 160, so 161 is already red. Had the corners been
    // stretched with the rest, by 120 / 30 = 4, the left one would reach x = 90 and (70, 52) above
    // would be red.
    EXPECT_EQ(rgb(161, 52), kRed);
    EXPECT_EQ(rgb(162, 52), kRed);
    EXPECT_EQ(rgb(168, 88), kRed);
    EXPECT_EQ(rgb(52, 62), kGreen);
    EXPECT_EQ(rgb(110, 70), kBlue);
    // One pixel past the right edge at 170, where only the background is left.
    EXPECT_EQ(rgb(171, 70), kBlack);
}

// A flip in nine-slice mode is a negative x scale, so every look that sets a scale has to multiply
// by that sign: pressing gives -1 × 1.1 = -1.1. A bare 1.1 or 1 would turn the picture back.
TEST_F(ButtonTest, FlippedNineSliceButtonStaysFlippedThroughItsLooks) {
    Button* button = placed(40, 40);
    button->loadTextures(solid("n.png", 20, 20, kRed).c_str(), solid("p.png", 20, 20, kGreen).c_str(),
                         solid("d.png", 20, 20, kBlue).c_str());
    button->setScale9Enabled(true);
    button->setSize(GXSize(20, 20));
    button->setPressedActionEnabled(true);
    button->setFlipX(true);
    GXNode* normal = button->getNormalRenderer();
    EXPECT_FLOAT_EQ(normal->getScaleX(), -1.0f);
    ASSERT_TRUE(button->onTouchBegan(touchAt(50, 50), nullptr));
    EXPECT_FLOAT_EQ(normal->getScaleX(), -1.1f);
    EXPECT_FLOAT_EQ(normal->getScaleY(), 1.1f);
    button->onTouchEnded(touchAt(50, 50), nullptr);
    ASSERT_TRUE(frameUntil([&] { return normal->numberOfRunningActions() == 0; }));
    EXPECT_FLOAT_EQ(normal->getScaleX(), -1.0f);
    // The disabled look also resets the scales, those of the hidden renderers included, and the
    // sign must survive. The y scale was not flipped and stays positive.
    button->setBright(false);
    EXPECT_FLOAT_EQ(normal->getScaleX(), -1.0f);
    EXPECT_FLOAT_EQ(button->getPressedRenderer()->getScaleX(), -1.0f);
    EXPECT_FLOAT_EQ(normal->getScaleY(), 1.0f);
}

TEST_F(ButtonTest, DisabledButtonShowsItsDisabledTexture) {
    Button* button = placed(40, 40);
    button->loadTextures(solid("n.png", 20, 20, kRed).c_str(), solid("p.png", 20, 20, kGreen).c_str(),
                         solid("d.png", 20, 20, kBlue).c_str());
    drawFrame();
    EXPECT_EQ(rgb(50, 50), kRed);
    button->setBright(false);
    drawFrame();
    EXPECT_EQ(rgb(50, 50), kBlue);
    EXPECT_EQ(button->getRendererNode(), button->getDisabledRenderer());
}

TEST_F(ButtonTest, UnknownResourceTypeLoadsNothingButMarksTheState) {
    Button* button = placed(40, 40);
    button->loadTextureNormal(solid("n.png", 20, 20, kRed).c_str());
    // 7 is neither a file (0) nor a sheet frame (1). The call loads no picture, yet it stores the
    // type and marks the pressed state as having a texture.
    button->loadTexturePressed("whatever", 7);
    drawFrame();
    // The pressed state counts as loaded: pressing swaps to the empty pressed renderer.
    ASSERT_TRUE(button->onTouchBegan(touchAt(50, 50), nullptr));
    drawFrame();
    // The normal texture is hidden and the pressed renderer has nothing to draw, so the background
    // shows. The press does not fall back to enlarging the normal texture.
    EXPECT_EQ(rgb(50, 50), kBlack);
    EXPECT_EQ(button->getPressedResourceType(), 7);
    button->onTouchEnded(touchAt(50, 50), nullptr);
    drawFrame();
    EXPECT_EQ(rgb(50, 50), kRed);
}

TEST_F(ButtonTest, CloneDrawsLikeItsModel) {
    Button* model = placed(20, 20);
    model->loadTextures(png("frame.png", 30, 30, framePicture).c_str(), solid("p.png", 30, 30, kGreen).c_str(),
                        nullptr);
    model->setScale9Enabled(true);
    model->setCapInsets(GXRect(10, 10, 10, 10));
    model->setSize(GXSize(80, 40));
    model->setPressedActionEnabled(true);
    auto* copy = static_cast<Button*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isScale9Enabled());
    EXPECT_TRUE(copy->isPressedActionEnabled());
    // The model covers y 20 to 60 and the copy 200 to 240 at the same x, so the two 80 × 40 blocks
    // can be compared pixel by pixel in a single frame.
    copy->setPosition(GXPoint(20, 200));
    m_scene->addChild(copy);
    drawFrame();
    EXPECT_EQ(block(20, 20, 80, 40), block(20, 200, 80, 40));
    // Leaving nine-slice mode, the copy goes back to the model's earlier ignore-size.
    copy->setScale9Enabled(false);
    // The copy was never in plain mode under this test's control, so the flag can only come from
    // what clone() took over. With it on, the size follows the 30 × 30 texture again.
    EXPECT_TRUE(copy->isIgnoreContentAdaptWithSize());
    expectSize(copy->getSize(), 30, 30);
}

}  // namespace
