// The texture atlas: index pattern, slot moves, capacity changes, uploads only after a
// change and always covering the drawn range, the path without vertex-array objects, and
// more quads than 16-bit indices can address in one call.
#include "SpriteTestSupport.h"

#include "engine/GXDrawCallCount.h"
#include "engine/shaders/GXGLProgram.h"
#include "engine/shaders/GXShaderCache.h"
#include "engine/textures/GXTextureAtlas.h"

using namespace gx;
using spritetest::g_gl;
using spritetest::Rgba;

namespace {

// A quad over (x, y, w, h) showing the whole texture in white; its tag is written into z.
GXQuad quadAt(float x, float y, float w, float h, float tag = 0) {
    GXQuad q{};
    const gxColor4B white{255, 255, 255, 255};
    // Texture v is 0 at the top corners and 1 at the bottom ones, which shows the first pixel row
    // at the top. The default tag of 0 keeps drawn quads in the plane z = 0; other tags serve to
    // recognise a quad after it has moved.
    q.bl = {{x, y, tag}, white, {0, 1}};
    q.br = {{x + w, y, tag}, white, {1, 1}};
    q.tl = {{x, y + h, tag}, white, {0, 0}};
    q.tr = {{x + w, y + h, tag}, white, {1, 0}};
    return q;
}

// Adds what a bare atlas lacks. It is not a node, so nothing sets up GL state for it, and the
// tests see its slot order through the z tags.
class TextureAtlasTest : public spritetest::SpriteGLTest {
protected:
    // Draws the atlas's quads with the sprite program under the director's projection.
    void drawAtlas(GXTextureAtlas* atlas) {
        // Clearing first means that a white pixel read afterwards comes from this draw and not
        // from an earlier one.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        GXGLProgram* program = GXShaderCache::sharedShaderCache()->programForKey(kShader_PositionTextureColor);
        // The program has to be current before its uniforms are set, since GL writes uniforms to
        // the program in use.
        program->use();
        program->setUniformsForBuiltins();
        setCachedBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        atlas->drawQuads();
    }
    // Reads the slots in order up to the total, so one comparison checks both the order and the
    // count.
    std::vector<float> tags(GXTextureAtlas* atlas) {
        std::vector<float> out;
        for (unsigned int i = 0; i < atlas->getTotalQuads(); ++i) out.push_back(atlas->getQuads()[i].bl.vertices.z);
        return out;
    }
};

TEST_F(TextureAtlasTest, IndexPatternCoversEverySlot) {
    GXTextureAtlas* atlas = GXTextureAtlas::create(solidTexture(2, 2), 29);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getCapacity(), 29u);
    EXPECT_EQ(atlas->getTotalQuads(), 0u);
    const GLushort* idx = atlas->getIndices();
    // Slot n uses vertices 4n to 4n + 3 for two triangles, six indices in all. Slot 28 starts at
    // index 168 and at vertex 28 * 4 = 112, the last slot at this capacity.
    const std::vector<GLushort> slot28(idx + 28 * 6, idx + 29 * 6);
    EXPECT_EQ(slot28, (std::vector<GLushort>{112, 113, 114, 115, 114, 113}));
    EXPECT_EQ(std::vector<GLushort>(idx, idx + 6), (std::vector<GLushort>{0, 1, 2, 3, 2, 1}));
}

TEST_F(TextureAtlasTest, SlotsMoveOnUpdateInsertAndRemove) {
    GXTextureAtlas* atlas = GXTextureAtlas::create(solidTexture(2, 2), 10);
    const GXQuad q5 = quadAt(0, 0, 1, 1, 5);
    // Writing slot 5 of an empty atlas raises the total to 6: the total is the highest slot
    // written plus one, so the unwritten slots before it count too.
    atlas->updateQuad(&q5, 5);
    EXPECT_EQ(atlas->getTotalQuads(), 6u);

    atlas->removeAllQuads();
    for (int i = 0; i < 3; ++i) {
        const GXQuad q = quadAt(0, 0, 1, 1, static_cast<float>(i + 1));
        atlas->insertQuad(&q, static_cast<unsigned int>(i));
    }
    const GXQuad front = quadAt(0, 0, 1, 1, 9);
    atlas->insertQuad(&front, 0);
    EXPECT_EQ(tags(atlas), (std::vector<float>{9, 1, 2, 3}));

    atlas->removeQuadAtIndex(3);  // the last: nothing moves
    EXPECT_EQ(tags(atlas), (std::vector<float>{9, 1, 2}));
    // Removal closes the gap by moving the later quads down, which keeps their order: 9, 1, 2
    // becomes 1, 2.
    atlas->removeQuadAtIndex(0);
    EXPECT_EQ(tags(atlas), (std::vector<float>{1, 2}));
    atlas->increaseTotalQuadsWith(2);
    EXPECT_EQ(atlas->getTotalQuads(), 4u);
}

TEST_F(TextureAtlasTest, ResizeClampsTheTotalAndKeepsQuads) {
    GXTextureAtlas* atlas = GXTextureAtlas::create(solidTexture(2, 2), 8);
    for (int i = 0; i < 6; ++i) {
        const GXQuad q = quadAt(0, 0, 1, 1, static_cast<float>(i));
        atlas->updateQuad(&q, static_cast<unsigned int>(i));
    }
    EXPECT_TRUE(atlas->resizeCapacity(8));
    // Shrinking from 8 to 4 cuts the total from 6 to 4 and drops the quads tagged 4 and 5. Growing
    // afterwards does not bring them back, so the tags end at 3.
    EXPECT_TRUE(atlas->resizeCapacity(4));
    EXPECT_EQ(atlas->getCapacity(), 4u);
    EXPECT_EQ(atlas->getTotalQuads(), 4u);
    EXPECT_TRUE(atlas->resizeCapacity(40));
    EXPECT_EQ(tags(atlas), (std::vector<float>{0, 1, 2, 3}));
    // Fetched after the last resize, because resizing may replace the arrays. Slot 39 must start
    // at vertex 39 * 4 = 156, which shows that the index pattern was extended to the new slots.
    const GLushort* idx = atlas->getIndices();
    EXPECT_EQ(idx[39 * 6], 156);
    EXPECT_EQ(atlas->getQuads()[39].tr.colors.a, 0);  // new slots are zero-filled
}

TEST_F(TextureAtlasTest, UploadsOnlyAfterAChangeAndCoversWhatIsDrawn) {
    GXTextureAtlas* atlas = GXTextureAtlas::create(solidTexture(2, 2), 16);
    for (unsigned int i = 0; i < 10; ++i) {
        const GXQuad q = quadAt(static_cast<float>(i) * 10, 0, 8, 8);
        atlas->updateQuad(&q, i);
    }
    // Reset after the quads are written, so the counts below belong to the two draws alone.
    g_gl = spritetest::GLCalls();
    drawAtlas(atlas);
    drawAtlas(atlas);
    EXPECT_EQ(g_gl.arrayBufferData, 1) << "two draws without a change upload once";
    EXPECT_EQ(g_gl.drawElements, 2);

    // A short draw after a change, then a longer one without change: the second must not
    // read past what was uploaded.
    const GXQuad moved = quadAt(0, 20, 8, 8);
    atlas->updateQuad(&moved, 0);
    // Relies on the program, uniforms and blending left by the drawAtlas() calls above. It draws
    // three quads, so the upload may stop short of the ten that the next draw needs.
    atlas->drawNumberOfQuads(3, 0);
    EXPECT_GE(atlas->getUploadedQuads(), 3u);
    drawAtlas(atlas);
    EXPECT_GE(atlas->getUploadedQuads(), 10u);
    // Quad i starts at x = 10i and is 8 wide, so the tenth covers x 90 to 98. Quad 0 moved from y
    // 0 to y 20, which is why (4, 24) is white and (4, 4) is black.
    EXPECT_EQ(rgb(94, 4), (Rgba{255, 255, 255})) << "the tenth quad is drawn from uploaded data";
    EXPECT_EQ(rgb(4, 24), (Rgba{255, 255, 255}));
    EXPECT_EQ(rgb(4, 4), (Rgba{0, 0, 0}));
}

TEST_F(TextureAtlasTest, DrawsWithoutVertexArrayObjects) {
    const auto savedGen = glGenVertexArraysOESProc;
    const auto savedBind = glBindVertexArrayOESProc;
    const auto savedDelete = glDeleteVertexArraysOESProc;
    // Unbinds while the bind function is still there; once the pointers are null, a bound vertex
    // array could no longer be let go and would catch the buffer setup below.
    bindCachedVertexArray(0);
    glGenVertexArraysOESProc = nullptr;
    glBindVertexArrayOESProc = nullptr;
    glDeleteVertexArraysOESProc = nullptr;
    {
        // Made with new instead of create(), so that release() gives it up inside this block,
        // while the pointers are still null, and not later from a pool.
        auto* atlas = new GXTextureAtlas();
        ASSERT_TRUE(atlas->initWithTexture(solidTexture(2, 2), 4));
        EXPECT_EQ(atlas->getVertexArrayObject(), 0u);
        const GXQuad q = quadAt(100, 100, 20, 20);
        atlas->updateQuad(&q, 0);
        drawAtlas(atlas);
        EXPECT_EQ(rgb(110, 110), (Rgba{255, 255, 255}));
        EXPECT_EQ(rgb(90, 110), (Rgba{0, 0, 0}));
        atlas->release();
    }
    glGenVertexArraysOESProc = savedGen;
    glBindVertexArrayOESProc = savedBind;
    glDeleteVertexArraysOESProc = savedDelete;
}

TEST_F(TextureAtlasTest, MoreQuadsThanOneCallCanIndexDrawInOneCallPerBlock) {
    // Two more than one block holds, so the second call gets just two quads. A quad takes four
    // vertices, so 16-bit indices reach at most 65536 / 4 = 16384 quads.
    const unsigned int total = GXTextureAtlas::kMaxQuadsPerDraw + 2;
    GXTextureAtlas* atlas = GXTextureAtlas::create(solidTexture(2, 2), total);
    // Every quad is off screen except the last two, which sit past the 16-bit index range.
    const GXQuad hidden = quadAt(-50, -50, 1, 1);
    for (unsigned int i = 0; i < total - 2; ++i) atlas->updateQuad(&hidden, i);
    const GXQuad a = quadAt(10, 10, 10, 10);
    const GXQuad b = quadAt(40, 10, 10, 10);
    // These are the first two slots of the second block. If the second call started again from the
    // first vertices, it would draw hidden quads and both squares would be missing.
    atlas->updateQuad(&a, total - 2);
    atlas->updateQuad(&b, total - 1);
    // This counter is not reset by the fixture code that clears g_gl, so the test compares the
    // difference.
    const unsigned int before = drawCallCount;
    drawAtlas(atlas);
    EXPECT_EQ(g_gl.drawElements, 2);
    EXPECT_EQ(drawCallCount - before, 2u);
    EXPECT_EQ(rgb(15, 15), (Rgba{255, 255, 255}));
    EXPECT_EQ(rgb(45, 15), (Rgba{255, 255, 255}));
    EXPECT_EQ(rgb(30, 15), (Rgba{0, 0, 0}));
}

}  // namespace
