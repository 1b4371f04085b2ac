// The draw node's polygon geometry (extrusion, outline, vertex counts), its one-call
// drawing read back on Mesa, and the immediate drawing primitives.
#include "SpriteTestSupport.h"

#include "engine/draw/GXDrawNode.h"
#include "engine/draw/gxDrawingPrimitives.h"

using namespace gx;
using spritetest::g_gl;
using spritetest::Rgba;

namespace {

using DrawNodeTest = spritetest::SpriteGLTest;

// Checks the vertices GXDrawNode builds for a polygon, then draws frames and reads pixels back to
// see that the geometry reaches the screen. The geometry tests index straight into the node's
// vertex array, so they depend on its layout: fill triangles first, then six vertices for each
// edge. The pixel tests go through drawFrameWith, whose result is compared with the expected
// number of draw calls. The square here is listed counter-clockwise, and the expected corner
// offsets depend on that winding.
const GXPoint kSquare[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const gxColor4F kRed{1, 0, 0, 1};
const gxColor4F kBlue{0, 0, 1, 1};

void expectAt(const GXDrawVertex& v, float x, float y, const char* what) {
    EXPECT_FLOAT_EQ(v.vertices.x, x) << what;
    EXPECT_FLOAT_EQ(v.vertices.y, y) << what;
}

TEST_F(DrawNodeTest, PolygonWithoutOutlineInsetsTheFillHalfAPoint) {
    GXDrawNode* node = GXDrawNode::create();
    node->drawPolygon(kSquare, 4, kRed, 0, kBlue);
    // 3 × (4 − 2) = 6 fill vertices plus 6 × 4 = 24 for the edge bands make 30, which is why the
    // first edge starts at v[6].
    ASSERT_EQ(node->getVertexCount(), 30u);
    const GXDrawVertex* v = node->getVertices();
    // Fill triangles (v0, v1, v2) and (v0, v2, v3), shifted by −offset × 0.5.
    expectAt(v[0], -0.5f, -0.5f, "fill v0");
    // The corner offset at (10, 0) is (−1, 1), so taking off half of it gives (10.5, −0.5).
    expectAt(v[1], 10.5f, -0.5f, "fill v1");
    expectAt(v[2], 10.5f, 10.5f, "fill v2");
    expectAt(v[5], -0.5f, 10.5f, "fill v3");
    EXPECT_EQ(v[0].colors.r, 255);
    EXPECT_EQ(v[0].colors.b, 0);
    // First edge band: inner (v − offset/2) has texture (0, 0), outer (v + offset/2) carries
    // the edge normal.
    expectAt(v[6], -0.5f, -0.5f, "inner0");
    expectAt(v[8], 9.5f, 0.5f, "outer1");
    EXPECT_FLOAT_EQ(v[6].texCoords.u, 0);
    EXPECT_FLOAT_EQ(v[8].texCoords.v, 1);  // normal of (0,0)→(10,0) is (0, 1)
}

TEST_F(DrawNodeTest, OutlineBandRunsAcrossTheEdges) {
    GXDrawNode* node = GXDrawNode::create();
    node->drawPolygon(kSquare, 4, kRed, 2, kBlue);
    ASSERT_EQ(node->getVertexCount(), 30u);
    const GXDrawVertex* v = node->getVertices();
    // With an outline the fill keeps the polygon's own corners; the band covers its rim.
    expectAt(v[0], 0, 0, "fill corner");
    expectAt(v[2], 10, 10, "fill corner");
    // Edge 0: inner0 = (0,0) − 2·(1,1), inner1 = (10,0) − 2·(−1,1), outer1 = (10,0) + 2·(−1,1).
    expectAt(v[6], -2, -2, "inner0");
    expectAt(v[7], 12, -2, "inner1");
    expectAt(v[8], 8, 2, "outer1");
    expectAt(v[10], 2, 2, "outer0");
    EXPECT_EQ(v[6].colors.b, 255);
    // With an outline the inner side carries the negated edge normal, where the borderless case
    // has zero.
    EXPECT_FLOAT_EQ(v[6].texCoords.v, -1);

    // A width of 2 alone doesn't make an outline: with a fully transparent border colour the fill
    // is shifted by half a point, as for width 0.
    GXDrawNode* invisibleBorder = GXDrawNode::create();
    invisibleBorder->drawPolygon(kSquare, 4, kRed, 2, gxColor4F{0, 0, 1, 0});
    expectAt(invisibleBorder->getVertices()[0], -0.5f, -0.5f, "alpha 0 border is no outline");
}

TEST_F(DrawNodeTest, VertexCountsAndTooFewPoints) {
    GXDrawNode* node = GXDrawNode::create();
    node->drawPolygon(kSquare, 2, kRed, 0, kBlue);
    // Two points give no fill triangle but still two edges, there and back: 2 × 6 = 12.
    EXPECT_EQ(node->getVertexCount(), 12u);
    node->drawPolygon(kSquare, 1, kRed, 0, kBlue);
    node->drawPolygon(kSquare, 0, kRed, 0, kBlue);
    node->drawPolygon(nullptr, 4, kRed, 0, kBlue);
    EXPECT_EQ(node->getVertexCount(), 12u);

    // Growth past the first 512 vertices keeps what is there.
    for (int i = 0; i < 20; ++i) node->drawPolygon(kSquare, 4, kRed, 1, kBlue);
    // 12 + 600 = 612 vertices, so the buffer has had to grow past 512 on the way.
    EXPECT_EQ(node->getVertexCount(), 12u + 20 * 30);
    EXPECT_GE(node->getBufferCapacity(), node->getVertexCount());
    // Index 12 is the first vertex after the two-point polygon's twelve.
    expectAt(node->getVertices()[12], 0, 0, "first square after growth");

    const unsigned int capacity = node->getBufferCapacity();
    node->clear();
    EXPECT_EQ(node->getVertexCount(), 0u);
    // Clearing drops the vertices but keeps the buffer for reuse.
    EXPECT_EQ(node->getBufferCapacity(), capacity);
    EXPECT_EQ(drawFrameWith(node), 0) << "an empty draw node makes no call";
}

TEST_F(DrawNodeTest, FilledRectangleReadsBack) {
    GXDrawNode* node = GXDrawNode::create();
    const GXPoint rect[] = {{100, 100}, {160, 100}, {160, 140}, {100, 140}};
    node->drawPolygon(rect, 4, gxColor4F{0, 1, 0, 1}, 3, kRed);
    const GXPoint other[] = {{200, 200}, {220, 200}, {220, 220}, {200, 220}};
    node->drawPolygon(other, 4, kBlue, 0, kBlue);
    // Both polygons share the node's one buffer, so they go out in a single call.
    EXPECT_EQ(drawFrameWith(node), 1);
    EXPECT_EQ(rgb(130, 120), (Rgba{0, 255, 0}));
    // The band reaches 3 points to either side of the edge, so x = 100 lies in its middle, while y
    // = 150 below is past its end at 143.
    EXPECT_EQ(rgb(100, 120), (Rgba{255, 0, 0})) << "on the outline";
    EXPECT_EQ(rgb(130, 150), (Rgba{0, 0, 0}));
    EXPECT_EQ(rgb(210, 210), (Rgba{0, 0, 255}));
    EXPECT_EQ(rgb(190, 210), (Rgba{0, 0, 0}));
}

// A node drawing a solid rectangle and an outline with the primitives.
class PrimitiveNode : public GXNode {
public:
    static PrimitiveNode* create() {
        auto* n = new PrimitiveNode();
        n->init();
        n->autorelease();
        return n;
    }
    void draw() override {
        drawSolidRect(GXPoint(20, 30), GXPoint(70, 60), gxColor4F{1, 0, 1, 1});
        ++calls;
        // Half a point up puts the line through the centres of pixel row 100, the row the test
        // reads.
        const GXPoint line[] = {{0, 100.5f}, {300, 100.5f}};
        drawPoly(line, 2, false);
        // A single point makes neither a line nor an area; both calls must return without drawing,
        // which keeps the frame at two draw calls.
        const GXPoint one[] = {{5, 5}};
        drawPoly(one, 1, true);
        drawSolidPoly(one, 1, kRed);
    }
    int calls = 0;
};

TEST_F(DrawNodeTest, PrimitivesDrawAtOnce) {
    PrimitiveNode* node = PrimitiveNode::create();
    EXPECT_EQ(drawFrameWith(node), 2);
    // The mode left behind is that of the open line, so the one-point calls after it never reached
    // glDrawArrays.
    EXPECT_EQ(g_gl.lastDrawArraysMode, static_cast<GLenum>(GL_LINE_STRIP));
    EXPECT_EQ(rgb(40, 40), (Rgba{255, 0, 255}));
    EXPECT_EQ(rgb(75, 40), (Rgba{0, 0, 0}));
    EXPECT_EQ(rgb(150, 100), (Rgba{255, 255, 255}));
    freeDrawingPrimitives();
    // A fresh node is drawn after the shared state was freed, so the primitives have to rebuild it
    // on first use.
    EXPECT_EQ(drawFrameWith(PrimitiveNode::create()), 2) << "the primitives set up again after being freed";
}

}  // namespace
