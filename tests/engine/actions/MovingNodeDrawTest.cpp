// Actions seen on Mesa: a coloured square moved and tinted by a spawn, driven by the
// director's main loop at 60 frames a second on a manual clock, reads back at the place and
// in the colour its actions give it.

#include "engine/GXDrawCallCount.h"
#include "engine/actions/GXEaseSine.h"
#include "engine/actions/GXMoveTo.h"
#include "engine/actions/GXSpawn.h"
#include "engine/actions/GXTintTo.h"
#include "engine/layers_scenes/GXScene.h"
#include "engine/scene/SceneTestSupport.h"
#include "engine/shaders/GXGLProgram.h"
#include "engine/shaders/GXShaderCache.h"

#include <chrono>

using namespace gx;
using scenetest::DirectorGLTest;

namespace {

// A 16×16 square centred on the node's origin, in the node's colour.
class ColourSquare : public GXNodeRGBA {
public:
    static ColourSquare* create() {
        auto* node = new ColourSquare();
        node->init();
        node->autorelease();
        return node;
    }
    void draw() override {
        GXGLProgram* program = GXShaderCache::sharedShaderCache()->programForKey(kShader_PositionColor);
        program->use();
        program->setUniformsForBuiltins();
        enableCachedVertexAttribs(kVertexAttribFlag_Position | kVertexAttribFlag_Color);
        const GLfloat vertices[] = {-8, -8, 8, -8, -8, 8, 8, 8};
        const _gxColorRGB c = getDisplayedColor();
        GLfloat colours[16];
        for (int i = 0; i < 4; ++i) {
            colours[i * 4 + 0] = c.r / 255.0f;
            colours[i * 4 + 1] = c.g / 255.0f;
            colours[i * 4 + 2] = c.b / 255.0f;
            colours[i * 4 + 3] = 1.0f;
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glVertexAttribPointer(kVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
        glVertexAttribPointer(kVertexAttrib_Color, 4, GL_FLOAT, GL_FALSE, 0, colours);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        GX_INCREMENT_GL_DRAWS(1);
    }
};

using RGB = std::vector<unsigned char>;

class MovingNodeDrawTest : public DirectorGLTest {
protected:
    RGB rgb(int x, int y) {
        std::vector<unsigned char> rgba = pixel(x, y);
        return RGB(rgba.begin(), rgba.begin() + 3);
    }
    void frames(platform::ManualClock& clock, int n) {
        for (int i = 0; i < n; ++i) {
            clock.advance(std::chrono::nanoseconds(1000000000LL / 60));
            m_director->mainLoop();
        }
    }
};

TEST_F(MovingNodeDrawTest, SquareReadsBackWhereItsActionsPutItAfterNFrames) {
    platform::ScopedManualClock clock;
    auto* scene = GXScene::create();
    auto* square = ColourSquare::create();
    square->setColor(_gxColorRGB{255, 0, 0});
    square->setPosition(40, 240);
    scene->addChild(square);
    // One second: from x 40 to x 280, red to green.
    square->runAction(
        GXSpawn::createWithTwoActions(GXMoveTo::create(1, GXPoint(280, 240)), GXTintTo::create(1, 0, 255, 0)));
    m_director->runWithScene(scene);
    m_director->mainLoop();  // the scene starts; the action is resumed with it
    frames(*clock, 1);       // the action's first step shows t = 0
    EXPECT_EQ(rgb(40, 240), (RGB{255, 0, 0}));

    frames(*clock, 30);  // half a second
    EXPECT_NEAR(square->getPositionX(), 160.0f, 0.01f);
    EXPECT_EQ(rgb(40, 240), (RGB{0, 0, 0}));
    const RGB half = rgb(160, 240);
    EXPECT_NEAR(half[0], 127, 2);
    EXPECT_NEAR(half[1], 127, 2);
    EXPECT_EQ(half[2], 0);
    EXPECT_EQ(rgb(160 - 12, 240), (RGB{0, 0, 0}));
    EXPECT_EQ(rgb(160 + 12, 240), (RGB{0, 0, 0}));

    frames(*clock, 31);  // past the end: the action is done and dropped
    EXPECT_EQ(m_director->getActionManager()->numberOfRunningActionsInTarget(square), 0u);
    EXPECT_EQ(rgb(280, 240), (RGB{0, 255, 0}));
    EXPECT_EQ(rgb(280 + 6, 240 - 6), (RGB{0, 255, 0}));
    EXPECT_EQ(rgb(160, 240), (RGB{0, 0, 0}));

    // An eased move back: a quarter of the way in, sine-in has covered 1 - cos(pi/8) of it.
    square->runAction(GXEaseSineIn::create(GXMoveTo::create(1, GXPoint(40, 240))));
    frames(*clock, 1 + 15);
    const float x = 280.0f - 240.0f * 0.0761204675f;
    EXPECT_NEAR(square->getPositionX(), x, 0.05f);
    EXPECT_EQ(rgb(static_cast<int>(x), 240), (RGB{0, 255, 0}));
    EXPECT_EQ(rgb(static_cast<int>(x) - 12, 240), (RGB{0, 0, 0}));
}

}  // namespace
