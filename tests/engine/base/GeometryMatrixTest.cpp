/*
 * Compares the geometry values, their text parsers, the affine transforms and the matrix code with
 * numbers that can be worked out by hand. Most tests use local values only. The mxGL functions
 * share global stacks, so their tests run in a fixture that frees these before and after. Both
 * matrix families store the translation last, but their products read in opposite orders, which
 * the tests pin down with a move and a scale.
 */
#include "engine/GXAffineTransform.h"
#include "engine/GXGeometry.h"
#include "engine/math/mxMatrixStack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace gx;

namespace {
// The text is appended to each failure, since a line number inside this helper can't tell which
// table row failed.
void expectRect(const GXRect& r, float x, float y, float w, float h, const char* text) {
    EXPECT_FLOAT_EQ(r.origin.x, x) << text;
    EXPECT_FLOAT_EQ(r.origin.y, y) << text;
    EXPECT_FLOAT_EQ(r.size.width, w) << text;
    EXPECT_FLOAT_EQ(r.size.height, h) << text;
}
}  // namespace

TEST(GeometryTest, ComparisonsUseFltEpsilonAndContainmentIncludesEdges) {
    // Near 1 a float can't hold a step of 1e-8, so these two points have identical values. Near 0
    // the step 1e-6 is kept, and it exceeds FLT_EPSILON (about 1.2e-7).
    EXPECT_TRUE(GXPoint(1.0f, 2.0f).equals(GXPoint(1.0f + 1e-8f, 2.0f)));
    EXPECT_FALSE(GXPoint(0.0f, 2.0f).equals(GXPoint(1e-6f, 2.0f)));
    EXPECT_FALSE(GXSize(1, 1).equals(GXSize(1, 1.001f)));
    const GXRect r(0, 0, 10, 10);
    EXPECT_TRUE(r.containsPoint(GXPoint(10, 10)));
    EXPECT_TRUE(r.containsPoint(GXPoint(0, 0)));
    EXPECT_FALSE(r.containsPoint(GXPoint(10.0001f, 5)));
    // Every ordered comparison with NaN is false, so a test written as "not outside" would wrongly
    // accept this point.
    EXPECT_FALSE(r.containsPoint(GXPoint(NAN, 5)));
    EXPECT_TRUE(GXRectZero.equals(GXRect()));
}

// A pair needs one brace level and exactly two numbers; blanks, exponents and text after the
// closing brace are accepted. A bad text gives zero in both fields, never half a result: "{1,}"
// yields 0,0 and not 1,0.
TEST(GeometryTest, TextParserTable) {
    struct PointCase {
        const char* text;
        float x, y;
    } points[] = {{"{3,4}", 3, 4},          {"{ 1.5 , 2 }", 1.5f, 2}, {"3,4", 0, 0},     {"{3}", 0, 0},
                  {"{1,2,3}", 0, 0},        {"{1,}", 0, 0},           {"{,1}", 0, 0},    {"{a,b}", 0, 0},
                  {"{1,2}tail", 1, 2},      {"}1,2{", 0, 0},          {"{{1,2}}", 0, 0}, {"", 0, 0},
                  {"{-0.5,1e1}", -0.5f, 10}};
    for (const PointCase& c : points) {
        const GXPoint p = GXPointFromString(c.text);
        EXPECT_FLOAT_EQ(p.x, c.x) << c.text;
        EXPECT_FLOAT_EQ(p.y, c.y) << c.text;
        const GXSize s = GXSizeFromString(c.text);
        EXPECT_FLOAT_EQ(s.width, c.x) << c.text;
        EXPECT_FLOAT_EQ(s.height, c.y) << c.text;
    }
    EXPECT_TRUE(GXPointFromString(nullptr).equals(GXPointZero));
    EXPECT_TRUE(GXSizeFromString(nullptr).equals(GXSizeZero));

    // One malformed part clears all four numbers: a lost outer brace, a lost comma between the
    // pairs, or a pair with a single number.
    struct RectCase {
        const char* text;
        float x, y, w, h;
    } rects[] = {{"{{1,2},{3,4}}", 1, 2, 3, 4},
                 {"{{1,2},{3,4}", 0, 0, 0, 0},
                 {"{{1,2}{3,4}}", 0, 0, 0, 0},
                 {"{{1,2},{3}}", 0, 0, 0, 0},
                 {"}}}{", 0, 0, 0, 0},
                 {"{ {0, -1} , {2.5,3} }", 0, -1, 2.5f, 3},
                 {"", 0, 0, 0, 0}};
    for (const RectCase& c : rects) expectRect(GXRectFromString(c.text), c.x, c.y, c.w, c.h, c.text);
    EXPECT_TRUE(GXRectFromString(nullptr).equals(GXRectZero));
}

TEST(AffineTest, RotationConcatAndInverse) {
    // A quarter turn maps (x, y) to (-y, x), so the 2 by 1 rectangle covers x from -1 to 0 and y
    // from 0 to 2. The result is the box around the turned corners.
    const GXRect rotated =
        rectApplyAffineTransform(GXRect(0, 0, 2, 1), affineTransformRotate(affineTransformIdentity, M_PI / 2));
    EXPECT_NEAR(rotated.size.width, 1.0f, 1e-6);
    EXPECT_NEAR(rotated.size.height, 2.0f, 1e-6);
    EXPECT_NEAR(rotated.origin.x, -1.0f, 1e-6);

    // Unequal scales, a rotation and two translations make all six members matter. The determinant
    // stays 2 * 3 = 6, so the inverse exists.
    const GXAffineTransform t =
        affineTransformTranslate(affineTransformRotate(affineTransformMake(2, 0, 0, 3, 5, 7), 0.3f), 1, -2);
    auto same = [](const GXAffineTransform& a, const GXAffineTransform& b) {
        return std::fabs(a.a - b.a) < 1e-5f && std::fabs(a.b - b.b) < 1e-5f && std::fabs(a.c - b.c) < 1e-5f &&
               std::fabs(a.d - b.d) < 1e-5f && std::fabs(a.tx - b.tx) < 1e-5f && std::fabs(a.ty - b.ty) < 1e-5f;
    };
    EXPECT_TRUE(same(affineTransformConcat(t, affineTransformIdentity), t));
    EXPECT_TRUE(same(affineTransformConcat(affineTransformMakeIdentity(), t), t));
    EXPECT_TRUE(same(affineTransformConcat(t, affineTransformInvert(t)), affineTransformIdentity));

    // Concatenation applies the first transform, then the second.
    const GXAffineTransform move = affineTransformMake(1, 0, 0, 1, 10, 0);
    const GXAffineTransform scale = affineTransformMake(2, 0, 0, 2, 0, 0);
    // (1,1) moves to (11,1) and then doubles to (22,2); the opposite order would give (12,2).
    const GXPoint p = pointApplyAffineTransform(GXPoint(1, 1), affineTransformConcat(move, scale));
    EXPECT_FLOAT_EQ(p.x, 22);
    EXPECT_FLOAT_EQ(p.y, 2);
}

class MatrixStackTest : public ::testing::Test {
protected:
    void SetUp() override { mxGLFreeAll(); }
    void TearDown() override { mxGLFreeAll(); }
};

TEST_F(MatrixStackTest, FirstCallInitialisesAllThreeStacks) {
    // Selecting one mode is enough to set up the other two stacks as well.
    mxGLMatrixMode(MX_GL_PROJECTION);
    for (unsigned int mode : {MX_GL_MODELVIEW, MX_GL_PROJECTION, MX_GL_TEXTURE}) {
        EXPECT_EQ(mxGLStack(mode)->item_count, 1);
        EXPECT_EQ(mxGLStack(mode)->capacity, 30);
    }
    mxGLTranslatef(1, 2, 3);  // acts on the projection stack
    mxMat4 out;
    mxGLGetMatrix(MX_GL_PROJECTION, &out);
    EXPECT_EQ(out.mat[12], 1);
    mxGLGetMatrix(MX_GL_MODELVIEW, &out);
    EXPECT_EQ(out.mat[12], 0);
    mxMat4 untouched;
    // The byte pattern makes any write by the call visible, as this mode value must leave the
    // output alone.
    std::memset(&untouched, 0x5A, sizeof untouched);
    mxMat4 copy = untouched;
    mxGLGetMatrix(0x1703, &copy);
    EXPECT_EQ(std::memcmp(&copy, &untouched, sizeof copy), 0);
}

TEST_F(MatrixStackTest, TheThirtiethItemGrowsTheCapacityTo80) {
    mxGLMatrixMode(MX_GL_MODELVIEW);
    mx_mat4_stack* stack = mxGLStack(MX_GL_MODELVIEW);
    // The stack starts with one item, so push i leaves i + 1. Push 29 fills the 30th place and
    // grows the array at once, before a further push needs the room.
    for (int i = 1; i <= 29; ++i) {
        mxGLPushMatrix();
        mxGLTranslatef(1, 0, 0);
        EXPECT_EQ(stack->capacity, i < 29 ? 30 : 80) << i;
    }
    EXPECT_EQ(stack->item_count, 30);
    // Growing may move the array, so top has to be derived again from the new base.
    EXPECT_EQ(stack->top, &stack->stack[29]);
    // Each push copies the matrix below it, so the 29 single steps add up.
    EXPECT_EQ(stack->top->mat[12], 29);
    for (int i = 0; i < 29; ++i) mxGLPopMatrix();
    EXPECT_EQ(stack->top->mat[12], 0);
}

TEST_F(MatrixStackTest, MisuseStopsTheProgram) {
    // No stack exists yet, as SetUp freed them. Each death check runs in a child process, so the
    // stop doesn't end the test run.
    EXPECT_DEATH(mxGLPopMatrix(), "Cannot Pop empty matrix stack");
    EXPECT_DEATH(mxGLMatrixMode(0x1234), "Invalid matrix mode specified");
    EXPECT_DEATH(
        {
            mx_mat4_stack s;
            mx_mat4_stack_initialize(&s);
            mx_mat4_stack_pop(&s);
        },
        "Cannot pop an empty stack");
    EXPECT_DEATH(
        {
            mxMat4 m;
            mxMat4Assign(&m, &m);
        },
        "You have tried to self-assign!!");
}

TEST(MatrixMathTest, MultiplyInverseProjections) {
    mxMat4 a, b, product;
    mxMat4Translation(&a, 1, 2, 3);
    mxMat4Identity(&b);
    b.mat[0] = 2;  // scale x
    // The right-hand matrix acts first: x goes 1, 2, 3. With the factors swapped it would be (1 +
    // 1) * 2 = 4.
    mxMat4Multiply(&product, &a, &b);
    mxVec3 v{1, 1, 1}, r;
    mxVec3TransformCoord(&r, &v, &product);
    EXPECT_FLOAT_EQ(r.x, 3);  // scaled first, then moved
    EXPECT_FLOAT_EQ(r.y, 3);
    mxMat4Multiply(&a, &a, &a);  // out may be an input
    EXPECT_FLOAT_EQ(a.mat[12], 2);

    mxMat4 t, inv;
    mxMat4Translation(&t, 1, 2, 3);
    ASSERT_NE(mxMat4Inverse(&inv, &t), nullptr);
    EXPECT_FLOAT_EQ(inv.mat[12], -1);
    EXPECT_FLOAT_EQ(inv.mat[13], -2);
    EXPECT_FLOAT_EQ(inv.mat[14], -3);
    mxMat4 general;
    // A fixed matrix without symmetry, so mixed-up rows and columns would show; indices divisible
    // by 5 are the diagonal.
    for (int i = 0; i < 16; ++i) general.mat[i] = static_cast<float>((i * 7 + 3) % 11) + (i % 5 == 0 ? 10 : 0);
    ASSERT_NE(mxMat4Inverse(&inv, &general), nullptr);
    mxMat4Multiply(&product, &general, &inv);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.mat[i], i % 5 == 0 ? 1 : 0, 1e-4) << i;
    mxMat4 singular;
    mxMat4Identity(&singular);
    singular.mat[1] = singular.mat[5] = singular.mat[9] = singular.mat[13] = 0;  // row 1 all zero
    // A failed inversion must leave the earlier result in place.
    mxMat4 before = inv;
    EXPECT_EQ(mxMat4Inverse(&inv, &singular), nullptr);
    EXPECT_EQ(std::memcmp(&before, &inv, sizeof inv), 0);

    mxMat4 p;
    // Equal near and far planes, or a zero aspect ratio, would lead to a division by zero.
    EXPECT_EQ(mxMat4PerspectiveProjection(&p, 60, 1.5f, 10, 10), nullptr);
    EXPECT_EQ(mxMat4PerspectiveProjection(&p, 60, 0, 1, 10), nullptr);
    // The half angle is 45 degrees, so y scales by 1 and x by 1/2. Depth gives -(3+1)/(3-1) = -2
    // and -2*3*1/(3-1) = -3.
    ASSERT_NE(mxMat4PerspectiveProjection(&p, 90, 2, 1, 3), nullptr);
    EXPECT_NEAR(p.mat[5], 1.0f, 1e-4);
    EXPECT_NEAR(p.mat[0], 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(p.mat[10], -2.0f);
    EXPECT_FLOAT_EQ(p.mat[14], -3.0f);
    EXPECT_EQ(p.mat[15], 0);

    mxMat4OrthographicProjection(&p, 0, 320, 0, 480, -1, 1);
    mxVec3 corner{320, 480, 0};
    mxVec3TransformCoord(&r, &corner, &p);
    EXPECT_FLOAT_EQ(r.x, 1);
    EXPECT_FLOAT_EQ(r.y, 1);

    mxVec3 eye{0, 0, 10}, center{0, 0, 0}, up{0, 1, 0}, origin{0, 0, 0};
    mxMat4LookAt(&p, &eye, &center, &up);
    mxVec3TransformCoord(&r, &origin, &p);
    // The view looks along negative z, so a point 10 in front of the eye lands at -10.
    EXPECT_NEAR(r.z, -10, 1e-5);

    // Pins the conversion's own value of pi; the float tolerance is too tight for 3.14159 to pass.
    EXPECT_FLOAT_EQ(mxDegreesToRadians(180), 3.14154f);
}
