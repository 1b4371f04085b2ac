// The slider on Mesa: percent from touches and drags, the ball's place, the progress bar cut
// (plain) or resized (nine-slice), press states on the ball, and a bar without length.
#include "studio/gui/Slider.h"

#include "GuiTestSupport.h"
#include "engine/sprites/GXSprite.h"
#include "studio/gui/GXScale9Sprite.h"
#include "studio/reader/ObjectFactory.h"

using namespace gx;
using namespace guitest;
using gx::extension::GXScale9Sprite;
using gx::ui::Slider;

namespace {

// Differs from the red, green and blue of the stripes, so a white pixel means that the progress
// bar does not cover the bar there.
const Rgb kWhite{255, 255, 255};

// Reads the percent and the ball's place during the callback, not afterwards. This shows that the
// slider has updated both before it tells its listener.
class SliderListener : public GXObject {
public:
    void changed(GXObject* sender, gx::ui::SliderEventType event) {
        EXPECT_EQ(event, gx::ui::SLIDER_PERCENTCHANGED);
        auto* slider = static_cast<Slider*>(sender);
        percents.push_back(slider->getPercent());
        ballX.push_back(slider->getSlidBallRenderer()->getPosition().x);
    }
    std::vector<int> percents;
    std::vector<float> ballX;
};

class SliderTest : public GuiGLTest {
protected:
    // A plain slider on a white 200 × 20 bar with the stripes as progress bar, its middle at
    // (160, 240), reporting to m_listener.
    Slider* slider() {
        Slider* s = Slider::create();
        s->loadBarTexture(png("bar.png", 200, 20, [](int, int) { return kWhite; }).c_str());
        s->loadProgressBarTexture(png("progress.png", 200, 20, stripes).c_str());
        s->setPosition(GXPoint(160, 240));
        s->addEventListenerSlider(&m_listener, sliderpercentchangedselector(SliderListener::changed));
        m_scene->addChild(s);
        return s;
    }
    SliderListener m_listener;
};

TEST_F(SliderTest, TouchSetsThePercentFromItsPlaceOnTheBar) {
    struct Case {
        float x;
        int percent;
    };
    // The bar runs from x 60 to 260 and the percent is cut to a whole number: 61 gives 0.5 and so
    // 0, 259 gives 99.5 and so 99.
    const Case cases[] = {{210, 75}, {160, 50}, {60, 0}, {61, 0}, {259, 99}, {260, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // Every case adds another slider at the same spot. The touch is handed straight to the new
        // one, so the older ones below cannot take it.
        Slider* s = slider();
        EXPECT_FLOAT_EQ(s->getBarLength(), 200);
        // The listener is shared by all the sliders of this test, so events of the earlier cases
        // have to go first.
        m_listener.percents.clear();
        GXTouch* touch = touchAt(c.x, 240);
        EXPECT_TRUE(s->onTouchBegan(touch, nullptr));
        EXPECT_EQ(s->getPercent(), c.percent);
        EXPECT_EQ(m_listener.percents, std::vector<int>{c.percent});
        // The ball is placed in the slider's own coordinates with 0 at the middle of the bar: 75
        // percent gives −100 + 150 = 50.
        EXPECT_FLOAT_EQ(s->getSlidBallRenderer()->getPosition().x, -100 + 2.0f * c.percent);
        s->onTouchEnded(touch, nullptr);
    }
}

TEST_F(SliderTest, DragBeyondEitherEndStopsAtTheEndAndReportsEveryMove) {
    Slider* s = slider();
    GXTouch* touch = touchAt(160, 240);
    ASSERT_TRUE(s->onTouchBegan(touch, nullptr));
    // All three places lie beyond the right end at 260, so the percent stays at 100 after the
    // first. Each move is still reported.
    for (float x : {300.0f, 310.0f, 320.0f}) {
        moveTo(touch, x, 250);
        s->onTouchMoved(touch, nullptr);
    }
    // The leading 50, with the ball at 0, comes from the touch that began at the middle.
    EXPECT_EQ(m_listener.percents, (std::vector<int>{50, 100, 100, 100}));
    EXPECT_EQ(m_listener.ballX, (std::vector<float>{0, 100, 100, 100}));
    moveTo(touch, 0, 240);
    s->onTouchMoved(touch, nullptr);
    EXPECT_EQ(s->getPercent(), 0);
    EXPECT_FLOAT_EQ(s->getSlidBallRenderer()->getPosition().x, -100);
    s->onTouchEnded(touch, nullptr);
    // One event for the start and four for the moves; the release adds none.
    EXPECT_EQ(m_listener.percents.size(), 5u);
}

TEST_F(SliderTest, SetPercentClampsToTheRange) {
    Slider* s = slider();
    // Only the first entry names std::pair; the element type is deduced from it and the braces
    // after it follow.
    for (auto [given, stored] : {std::pair{-5, 0}, {250, 100}, {40, 40}}) {
        s->setPercent(given);
        EXPECT_EQ(s->getPercent(), stored) << given;
    }
    // Setting the percent from code does not call the listener, so a listener may set it without
    // being called again for that.
    EXPECT_TRUE(m_listener.percents.empty());
}

TEST_F(SliderTest, PlainProgressBarShowsTheLeftPartOfItsTexture) {
    Slider* s = slider();
    s->setPercent(40);
    auto* progress = dynamic_cast<GXSprite*>(s->getProgressBarRenderer());
    ASSERT_NE(progress, nullptr);
    // 40 percent of 200 is 80. The texture is cut at that width and the scale stays 1, so the
    // stripes are not squeezed.
    EXPECT_FLOAT_EQ(progress->getTextureRect().size.width, 80);
    EXPECT_FLOAT_EQ(progress->getScaleX(), 1);
    drawFrame();
    // From the bar's left end at x 60: 30 red, 30 green, 20 blue, then the white bar.
    EXPECT_EQ(rgb(65, 240), kRed);
    EXPECT_EQ(rgb(105, 240), kGreen);
    // The cut lies at x 60 + 80 = 140, so 135 is still blue and 145 is already white.
    EXPECT_EQ(rgb(135, 240), kBlue);
    EXPECT_EQ(rgb(145, 240), kWhite);
    EXPECT_EQ(rgb(255, 240), kWhite);
}

TEST_F(SliderTest, NineSliceProgressBarIsResizedToThePercentOfTheBar) {
    Slider* s = slider();
    s->setScale9Enabled(true);
    // Nine-slice mode turns off ignore-size by itself; otherwise the custom size set next would
    // not stretch the bar.
    EXPECT_FALSE(s->isIgnoreContentAdaptWithSize());
    s->setSize(GXSize(300, 20));
    EXPECT_FLOAT_EQ(s->getBarLength(), 300);
    s->setPercent(40);
    auto* progress = dynamic_cast<GXScale9Sprite*>(s->getProgressBarRenderer());
    ASSERT_NE(progress, nullptr);
    // Here the sprite itself is resized to 40 percent of 300, which is 120, at the height of the
    // bar. It starts at the bar's left end, −150.
    expectSize(progress->getPreferredSize(), 120, 20);
    EXPECT_FLOAT_EQ(progress->getPosition().x, -150);
    auto* bar = dynamic_cast<GXScale9Sprite*>(s->getBarRenderer());
    ASSERT_NE(bar, nullptr);
    expectSize(bar->getPreferredSize(), 300, 20);
    // The ball sits at the end of the progress: −150 + 120 = −30.
    EXPECT_FLOAT_EQ(s->getSlidBallRenderer()->getPosition().x, -30);

    // Back to plain mode: the earlier ignore-size and the 200-wide bar come back.
    s->setScale9Enabled(false);
    EXPECT_TRUE(s->isIgnoreContentAdaptWithSize());
    EXPECT_FLOAT_EQ(s->getBarLength(), 200);
    // The bar is drawn by a plain sprite again, so renderer pointers taken in one mode should be
    // fetched anew after a switch.
    EXPECT_NE(dynamic_cast<GXSprite*>(s->getBarRenderer()), nullptr);
}

TEST_F(SliderTest, BarLoadInNineSliceModeFallsBackToTheDefaultCut) {
    const std::string file = png("bar.png", 200, 20, [](int, int) { return kWhite; });
    Slider* s = Slider::create();
    s->setScale9Enabled(true);
    s->loadBarTexture(file.c_str());
    // On a 200 × 20 picture these insets leave margins of 10 left and right and 5 above and below.
    const GXRect insets(10, 5, 180, 10);
    s->setCapInsetsBarRenderer(insets);
    auto* bar = dynamic_cast<GXScale9Sprite*>(s->getBarRenderer());
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->getCapInsets().size.width, 180);
    // Loading drops the insets even for the same file, since they belong to the picture that was
    // there before. The cut falls back to thirds, 200 ÷ 3 for the left piece.
    s->loadBarTexture(file.c_str());
    EXPECT_FLOAT_EQ(bar->getCapInsets().size.width, 0);
    EXPECT_FLOAT_EQ(bar->getTopLeft()->getTextureRect().size.width, 200.0f / 3);
    // The same insets as before must take effect again. If they were compared with the earlier
    // value and skipped as unchanged, the bar would stay cut in thirds.
    s->setCapInsetsBarRenderer(insets);
    EXPECT_FLOAT_EQ(bar->getCapInsets().size.width, 180);
    EXPECT_FLOAT_EQ(bar->getTopLeft()->getTextureRect().size.width, 10);
}

TEST_F(SliderTest, BarWithoutLengthTakesATouchAndChangesNothing) {
    // No textures at all, size ignored: a zero bar, and a progress bar without texture.
    Slider* s = Slider::create();
    s->setPosition(GXPoint(160, 240));
    s->addEventListenerSlider(&m_listener, sliderpercentchangedselector(SliderListener::changed));
    m_scene->addChild(s);
    s->setPercent(30);
    EXPECT_FLOAT_EQ(s->getBarLength(), 0);
    // Neither the bar nor the progress texture has a width to divide by, and the scale has to stay
    // at 1.
    EXPECT_FLOAT_EQ(s->getProgressBarRenderer()->getScaleX(), 1);
    // A custom size without width, so a touch on the middle line hits it.
    s->setIgnoreSize(false);
    s->setSize(GXSize(0, 20));
    EXPECT_FLOAT_EQ(s->getBarLength(), 0);
    // A copy, so that it can be compared after the touch has run.
    const GXPoint ball = s->getSlidBallRenderer()->getPosition();

    GXTouch* touch = touchAt(160, 240);
    // The touch is accepted although no percent can be worked out from it.
    EXPECT_TRUE(s->onTouchBegan(touch, nullptr));
    moveTo(touch, 200, 240);
    s->onTouchMoved(touch, nullptr);
    s->onTouchEnded(touch, nullptr);
    // A place on a bar of length 0 has no percent, so the stored 30 and the ball stay as they were
    // and the listener hears nothing.
    EXPECT_EQ(s->getPercent(), 30);
    EXPECT_FLOAT_EQ(s->getSlidBallRenderer()->getPosition().x, ball.x);
    EXPECT_TRUE(m_listener.percents.empty());
    drawFrame();  // draws without trouble
}

TEST_F(SliderTest, PressStatesSwitchTheBall) {
    Slider* s = slider();
    // One picture serves all three states, because the test looks at the visible flags and not at
    // pixels.
    const std::string ball = png("ball.png", 10, 10, [](int, int) { return kRed; });
    s->loadBallTextures(ball.c_str(), ball.c_str(), ball.c_str());
    // Lists the normal, pressed and disabled ball in that order. In each state exactly one of them
    // may be visible.
    auto visible = [&] {
        return std::vector<bool>{s->getSlidBallNormalRenderer()->isVisible(),
                                 s->getSlidBallPressedRenderer()->isVisible(),
                                 s->getSlidBallDisabledRenderer()->isVisible()};
    };
    EXPECT_EQ(visible(), (std::vector<bool>{true, false, false}));
    GXTouch* touch = touchAt(160, 240);
    ASSERT_TRUE(s->onTouchBegan(touch, nullptr));
    EXPECT_EQ(visible(), (std::vector<bool>{false, true, false}));
    s->onTouchEnded(touch, nullptr);
    EXPECT_EQ(visible(), (std::vector<bool>{true, false, false}));
    s->setBright(false);
    EXPECT_EQ(visible(), (std::vector<bool>{false, false, true}));
}

TEST_F(SliderTest, ColourReachesAllFiveRenderersAndClonesCopy) {
    Slider* s = slider();
    s->setPercent(40);
    s->setColor(_gxColorRGB{10, 20, 30});
    s->setOpacity(100);
    // The elements of a braced list must agree on one type, hence the casts of the ball renderers
    // to GXNode*.
    for (GXNode* node :
         {s->getBarRenderer(), s->getProgressBarRenderer(), static_cast<GXNode*>(s->getSlidBallNormalRenderer()),
          static_cast<GXNode*>(s->getSlidBallPressedRenderer()),
          static_cast<GXNode*>(s->getSlidBallDisabledRenderer())}) {
        // Colour and opacity are reached through a protocol class, so each node has to be cast to
        // it first.
        auto* rgba = dynamic_cast<GXRGBAProtocol*>(node);
        ASSERT_NE(rgba, nullptr);
        EXPECT_EQ(rgba->getColor().b, 30);
        EXPECT_EQ(rgba->getOpacity(), 100);
    }
    auto* copy = dynamic_cast<Slider*>(s->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getPercent(), 40);
    EXPECT_FLOAT_EQ(copy->getBarLength(), 200);
    // The cut of 80 shows that the copy has taken over the texture and the percent and has applied
    // one to the other.
    EXPECT_FLOAT_EQ(dynamic_cast<GXSprite*>(copy->getProgressBarRenderer())->getTextureRect().size.width, 80);
    EXPECT_TRUE(copy->isTouchEnabled());
    EXPECT_EQ(copy->getDescription(), "Slider");
    EXPECT_NE(dynamic_cast<Slider*>(gx::extension::ObjectFactory::sharedInstance()->instantiate("Slider")), nullptr);
}

}  // namespace
