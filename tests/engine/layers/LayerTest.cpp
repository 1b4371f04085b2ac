// Layers: input registration only while running, colour and gradient layers drawn on Mesa
// and read back.

#include "LayersTestSupport.h"

#include "engine/GXArray.h"
#include "engine/GXKeypadDispatcher.h"
#include "engine/layers_scenes/GXLayerColor.h"
#include "engine/layers_scenes/GXLayerGradient.h"
#include "engine/touch_dispatcher/GXTouchDispatcher.h"
#include "engine/touch_dispatcher/GXTouchHandler.h"

#include <cmath>

using namespace gx;
using layerstest::ProbeLayer;

namespace {

// Covers two sides of layers: when they register for input, and what colour and gradient layers
// put on screen. The input test needs only a director and drives onEnter and onExit by hand to see
// the handlers come and go. The drawing tests inspect the vertex and colour arrays directly, or
// run a scene for one main loop and read pixels back from the surface.
class LayerTest : public scenetest::DirectorTest {
protected:
    GXTouchDispatcher* dispatcher() { return m_director->getTouchDispatcher(); }
};

// Colour layers take their shader from the cache, which needs GL.
class LayerDrawTest : public scenetest::DirectorGLTest {};

TEST_F(LayerTest, InputIsRegisteredOnlyWhileRunning) {
    auto* scene = GXScene::create();
    // The null log means the probe records nothing; this test looks only at the dispatchers.
    auto* layer = ProbeLayer::create("layer", nullptr);
    layer->setTouchMode(kGXTouchesOneByOne);
    layer->setTouchPriority(5);
    layer->setTouchEnabled(true);
    layer->setAccelerometerEnabled(true);
    layer->setKeypadEnabled(true);
    scene->addChild(layer);
    // The switches above only store what is wanted; nothing reaches a dispatcher until the layer
    // enters with its scene.
    EXPECT_EQ(dispatcher()->findHandler(layer), nullptr);

    scene->onEnter();
    // The cast gives null both for a missing handler and for one of another kind, so the single
    // assertion below covers both.
    auto* handler = dynamic_cast<GXTargetedTouchHandler*>(dispatcher()->findHandler(layer));
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->getPriority(), 5);
    EXPECT_TRUE(handler->isSwallowsTouches());
    EXPECT_EQ(GXAccelerometerDispatcher::sharedAccelerometerDispatcher()->getDelegate(), layer);
    EXPECT_EQ(m_director->getKeypadDispatcher()->handlers()->count(), 1u);

    // A new priority re-registers at once.
    layer->setTouchPriority(-2);
    // The handler is looked up again because registering anew may replace the object; the earlier
    // pointer must not be used after the priority changes.
    EXPECT_EQ(dispatcher()->findHandler(layer)->getPriority(), -2);

    scene->onExit();
    EXPECT_EQ(dispatcher()->findHandler(layer), nullptr);
    EXPECT_EQ(GXAccelerometerDispatcher::sharedAccelerometerDispatcher()->getDelegate(), nullptr);
    EXPECT_EQ(m_director->getKeypadDispatcher()->handlers()->count(), 0u);

    // Back in: registered again. All-at-once mode registers a standard delegate at 0.
    layer->setTouchMode(kGXTouchesAllAtOnce);
    scene->onEnter();
    GXTouchHandler* standard = dispatcher()->findHandler(layer);
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(dynamic_cast<GXTargetedTouchHandler*>(standard), nullptr);
    EXPECT_EQ(standard->getPriority(), 0);
    scene->onExit();
}

TEST_F(LayerDrawTest, DefaultColourLayerIsTransparentBlackOverTheWindowWithAlphaBlending) {
    auto* layer = GXLayerColor::create();
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->getContentSize().equals(m_director->getWinSize()));
    EXPECT_EQ(layer->getOpacity(), 0);
    EXPECT_EQ(layer->getBlendFunc().src, static_cast<unsigned int>(GL_SRC_ALPHA));
    EXPECT_EQ(layer->getBlendFunc().dst, static_cast<unsigned int>(GL_ONE_MINUS_SRC_ALPHA));

    layer->setContentSize(GXSize(30, 20));
    const gxVertex2F* v = layer->getSquareVertices();
    // Vertex 1 lies on the right edge and vertex 3 on the top edge, so together they show that the
    // new width and height both reached the vertices.
    EXPECT_EQ(v[1].x, 30.0f);
    EXPECT_EQ(v[3].y, 20.0f);
}

TEST_F(LayerDrawTest, GradientCornersFollowTheVectorAndTheLayerOpacity) {
    auto* layer = GXLayerGradient::create();
    ASSERT_NE(layer, nullptr);
    layer->setStartColor(_gxColorRGB{255, 0, 0});
    layer->setEndColor(_gxColorRGB{0, 0, 255});
    layer->setVector(GXPoint(1, 0));
    // This points at the layer's own array, not a copy, so the changes made below show through it
    // without fetching it again.
    const gxColor4F* c = layer->getSquareColors();
    EXPECT_NEAR(c[0].r, 1.0f, 1e-5);  // left edge: start
    EXPECT_NEAR(c[2].r, 1.0f, 1e-5);
    EXPECT_NEAR(c[1].b, 1.0f, 1e-5);  // right edge: end
    EXPECT_NEAR(c[3].b, 1.0f, 1e-5);

    layer->setOpacity(128);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(c[i].a, 128.0f / 255.0f, 0.01f);

    // Without a direction it is one flat colour: the layer's.
    layer->setVector(GXPoint(0, 0));
    // Corners 1 and 3 were blue before; with a zero vector they turn red as well, since the
    // gradient's start colour serves as the layer's colour.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(c[i].r, 1.0f, 1e-5);
}

using RGB = std::vector<int>;
// Drops the alpha and expects at least three bytes; only the first pixel of the data is used.
RGB rgb(const std::vector<unsigned char>& rgba) { return RGB{rgba[0], rgba[1], rgba[2]}; }

TEST_F(LayerDrawTest, RedColourLayerReadsBackRedInsideAndClearOutside) {
    auto* scene = GXScene::create();
    auto* layer = GXLayerColor::create();
    layer->setColor(_gxColorRGB{255, 0, 0});
    // A new colour layer has opacity 0, so without this line nothing would be visible.
    layer->setOpacity(255);
    layer->setContentSize(GXSize(100, 50));
    layer->setPosition(20, 30);
    scene->addChild(layer);
    m_director->runWithScene(scene);
    // Drawing happens in the main loop, so pixels can be read only after it has run.
    m_director->mainLoop();

    // The layer covers x from 20 to 120 and y from 30 to 80. The first two points lie just inside
    // opposite corners; the others lie above it, to its right, and below and left of it.
    EXPECT_EQ(rgb(pixel(21, 31)), (RGB{255, 0, 0}));
    EXPECT_EQ(rgb(pixel(118, 78)), (RGB{255, 0, 0}));
    EXPECT_EQ(rgb(pixel(70, 90)), (RGB{0, 0, 0}));
    EXPECT_EQ(rgb(pixel(125, 50)), (RGB{0, 0, 0}));
    EXPECT_EQ(rgb(pixel(10, 10)), (RGB{0, 0, 0}));
}

TEST_F(LayerDrawTest, HorizontalGradientRunsFromStartToEndColour) {
    auto* scene = GXScene::create();
    auto* layer = GXLayerGradient::create();
    layer->setStartColor(_gxColorRGB{255, 0, 0});
    layer->setEndColor(_gxColorRGB{0, 0, 255});
    layer->setVector(GXPoint(1, 0));
    scene->addChild(layer);
    m_director->runWithScene(scene);
    m_director->mainLoop();

    const int width = static_cast<int>(m_director->getWinSize().width);
    const RGB left = rgb(pixel(0, 240));
    const RGB middle = rgb(pixel(width / 2, 240));
    const RGB right = rgb(pixel(width - 1, 240));
    EXPECT_GE(left[0], 250);
    EXPECT_LE(left[2], 5);
    EXPECT_LE(right[0], 5);
    EXPECT_GE(right[2], 250);
    // Halfway between the colours each channel is about 127.5; the tolerance allows for rounding
    // and for the sample point lying slightly off the middle.
    EXPECT_NEAR(middle[0], 128, 4);
    EXPECT_NEAR(middle[2], 128, 4);
    // The same colour up and down a column.
    EXPECT_EQ(rgb(pixel(width / 4, 10)), rgb(pixel(width / 4, 470)));
}

}  // namespace
