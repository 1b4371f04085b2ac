// The layout: placement by each layout type, the background layers and image, stencil and
// scissor clipping read back from a 320×480 Mesa surface, clipping rectangles cut to the
// ancestors, and touches cut by a clipping layout.
#include "GuiTestSupport.h"
#include "engine/scene/SceneTestSupport.h"

#include "engine/GXArray.h"
#include "engine/GXTouch.h"
#include "engine/draw/GXDrawNode.h"
#include "engine/layers_scenes/GXLayerColor.h"
#include "engine/layers_scenes/GXLayerGradient.h"
#include "engine/layers_scenes/GXScene.h"
#include "studio/gui/GXScale9Sprite.h"
#include "studio/gui/Layout.h"
#include "studio/gui/LayoutParameter.h"
#include "studio/reader/ObjectFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gx;
using namespace gx::ui;

namespace {

using guitest::expectRect;
using guitest::kBlack;
using guitest::kGreen;
using guitest::kRed;
using guitest::Rgb;
// Colours come in two forms: these go into the layout setters, while the kRed and kGreen imported
// above are byte triples compared with pixels read back from the surface.
constexpr _gxColorRGB gxRED{255, 0, 0};
constexpr _gxColorRGB gxGREEN{0, 255, 0};

// A plain layout of the size, lower-left corner at (x, y).
Layout* layoutOf(float w, float h, float x = 0, float y = 0) {
    // The anchor is left at its default of (0, 0). The lower-left promise rests on that, so a test
    // that changes the anchor moves the layout relative to (x, y).
    Layout* layout = Layout::create();
    layout->setSize(GXSize(w, h));
    layout->setPosition(GXPoint(x, y));
    return layout;
}

// A layout filled with one solid colour.
Layout* filled(float w, float h, float x, float y, const _gxColorRGB& color) {
    // Children are placed relative to their parent's lower-left corner, so callers pass negative
    // offsets to start the fill at the world origin. Inside a parent at (50, 50), a fill at (-50,
    // -50) sized 320 × 480 covers the whole surface and only clipping can cut it.
    Layout* layout = layoutOf(w, h, x, y);
    layout->setBackGroundColorType(LAYOUT_COLOR_SOLID);
    layout->setBackGroundColor(color);
    return layout;
}

// A widget of its own size with the anchor.
Widget* box(float w, float h, float ax = 0, float ay = 0) {
    Widget* widget = Widget::create();
    // The placement sums below count on exactly w × h, so the size must be the one set here and
    // not one taken from the widget's content.
    widget->setIgnoreSize(false);
    widget->setSize(GXSize(w, h));
    widget->setAnchorPoint(GXPoint(ax, ay));
    return widget;
}

// Both checks are non-fatal, so a wrong x does not hide a wrong y. The float comparison tolerates
// rounding of a few units in the last place.
void expectPoint(const GXPoint& point, float x, float y) {
    EXPECT_FLOAT_EQ(point.x, x);
    EXPECT_FLOAT_EQ(point.y, y);
}

using LayoutTest = scenetest::DirectorTest;

using LayoutGLTest = guitest::GuiGLTest;

// The helpers and tests below lean on these defaults: the anchor at (0, 0), absolute placement and
// clipping off unless a test switches it on.
TEST_F(LayoutTest, NewLayoutDefaultsAndFactory) {
    Layout* layout = Layout::create();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getDescription(), "Layout");
    EXPECT_EQ(layout->getWidgetType(), WidgetTypeContainer);
    EXPECT_FALSE(layout->isIgnoreContentAdaptWithSize());
    expectPoint(layout->getAnchorPoint(), 0, 0);
    EXPECT_EQ(layout->getLayoutType(), LAYOUT_ABSOLUTE);
    EXPECT_FALSE(layout->isClippingEnabled());
    EXPECT_EQ(layout->getBackGroundColorType(), LAYOUT_COLOR_NONE);
    // With y pointing up, (0, -1) runs a gradient from the top edge down to the bottom one.
    expectPoint(layout->getBackGroundColorVector(), 0, -1);

    std::string panel = "Panel";
    GXObject* made = gx::extension::ObjectFactory::sharedInstance()->instantiateWidget(panel);
    // The cast of a null pointer is null too, so this one check covers both a name the factory
    // does not know and an object of another type.
    EXPECT_NE(dynamic_cast<Layout*>(made), nullptr);
}

// A child can get its layout parameter in two ways: a type change goes over the children already
// present, and addChild serves the newcomer. One child is added before the type changes and one
// after, to cover both.
TEST_F(LayoutTest, ChildrenGetTheParameterTheTypeNeeds) {
    Layout* layout = layoutOf(100, 100);
    Widget* early = box(10, 10);
    layout->addChild(early);
    // Absolute placement needs no parameter, so none is made when the child is added.
    EXPECT_EQ(early->getLayoutParameter(LAYOUT_PARAMETER_LINEAR), nullptr);
    layout->setLayoutType(LAYOUT_LINEAR_VERTICAL);
    EXPECT_NE(early->getLayoutParameter(LAYOUT_PARAMETER_LINEAR), nullptr);
    layout->setLayoutType(LAYOUT_RELATIVE);
    Widget* late = box(10, 10);
    layout->addChild(late);
    // This child already had a linear parameter; that must not stop it getting a relative one.
    EXPECT_NE(early->getLayoutParameter(LAYOUT_PARAMETER_RELATIVE), nullptr);
    EXPECT_NE(late->getLayoutParameter(LAYOUT_PARAMETER_RELATIVE), nullptr);
    // A newcomer gets the parameter of the current type only, not those of types used earlier.
    EXPECT_EQ(late->getLayoutParameter(LAYOUT_PARAMETER_LINEAR), nullptr);

    // Placement clears the dirty mark; adding and removing set it again.
    layout->doLayout();
    EXPECT_FALSE(layout->isLayoutDirty());
    layout->removeChild(late);
    EXPECT_TRUE(layout->isLayoutDirty());
    // The mark has to be cleared again here, or the next check would only see the one left by
    // removeChild.
    layout->doLayout();
    layout->removeAllChildren();
    EXPECT_TRUE(layout->isLayoutDirty());
}

// ---- Linear layouts ----

struct LinearChild {
    // One child of a linear case. The margin order is left, top, right, bottom. The expected value
    // is the position of the child's anchor point, not of its corner, so a child anchored at its
    // middle expects a point half its size further in.
    GXSize size;
    GXPoint anchor;
    LinearGravity gravity;
    LayoutMargin margin;
    GXPoint expected;
};

struct LinearCase {
    const char* name;
    LayoutType type;
    std::vector<LinearChild> children;
};

// A column keeps a running edge that starts at the top, 100. In the margin case the first child
// gets y = 100 - 4 - 10 = 86, its bottom margin lowers the edge to 86 - 50 = 36, and the second
// child lands at 36 - 10 = 26.
TEST_F(LayoutTest, LinearPlacementTable) {
    // In a row the edge runs rightwards: a 10 wide child with right margin 5 moves it to 15, then
    // left margin 2 and half of the 20 width put the centred anchor at 15 + 2 + 10 = 27. Its y is
    // 100 - 30 + 15 = 85. Gravity acts only across the direction of stacking, which is why a
    // bottom gravity changes nothing in a column.
    const std::vector<LinearCase> cases = {
        {"column stacks from the top",
         LAYOUT_LINEAR_VERTICAL,
         {{{10, 10}, {0, 0}, LINEAR_GRAVITY_NONE, {}, {0, 90}}, {{10, 20}, {0, 0}, LINEAR_GRAVITY_NONE, {}, {0, 70}}}},
        {"column margins: left and top move the child, bottom only the next edge",
         LAYOUT_LINEAR_VERTICAL,
         {{{10, 10}, {0, 0}, LINEAR_GRAVITY_NONE, {3, 4, 0, 50}, {3, 86}},
          {{10, 10}, {0, 0}, LINEAR_GRAVITY_NONE, {}, {0, 26}}}},
        {"column gravity 6 centres",
         LAYOUT_LINEAR_VERTICAL,
         {{{20, 10}, {0, 0}, LINEAR_GRAVITY_CENTER_HORIZONTAL, {}, {40, 90}},
          {{20, 10}, {0.5f, 0.5f}, LINEAR_GRAVITY_CENTER_HORIZONTAL, {}, {50, 85}}}},
        {"column gravity 3 sits on the right edge; 4 means nothing there",
         LAYOUT_LINEAR_VERTICAL,
         {{{20, 10}, {0, 0}, LINEAR_GRAVITY_RIGHT, {}, {80, 90}},
          {{20, 10}, {0, 0}, LINEAR_GRAVITY_BOTTOM, {}, {0, 80}}}},
        {"row runs from the left at the top",
         LAYOUT_LINEAR_HORIZONTAL,
         {{{10, 10}, {0, 0}, LINEAR_GRAVITY_NONE, {0, 0, 5, 0}, {0, 90}},
          {{20, 30}, {0.5f, 0.5f}, LINEAR_GRAVITY_NONE, {2, 0, 0, 0}, {27, 85}}}},
        {"row gravity 4 sits on the bottom; the top margin still moves it down, the bottom one never",
         LAYOUT_LINEAR_HORIZONTAL,
         {{{20, 10}, {0, 0}, LINEAR_GRAVITY_BOTTOM, {}, {0, 0}},
          {{20, 10}, {0, 0}, LINEAR_GRAVITY_BOTTOM, {0, 6, 0, 9}, {20, -6}}}},
        {"row gravity 5 centres vertically",
         LAYOUT_LINEAR_HORIZONTAL,
         {{{20, 10}, {0, 0}, LINEAR_GRAVITY_CENTER_VERTICAL, {}, {0, 45}}}},
    };
    for (const LinearCase& c : cases) {
        SCOPED_TRACE(c.name);
        Layout* layout = layoutOf(100, 100);
        layout->setLayoutType(c.type);
        std::vector<Widget*> children;
        for (const LinearChild& spec : c.children) {
            Widget* child = box(spec.size.width, spec.size.height, spec.anchor.x, spec.anchor.y);
            LinearLayoutParameter* parameter = LinearLayoutParameter::create();
            parameter->setGravity(spec.gravity);
            parameter->setMargin(spec.margin);
            // The parameter is attached before addChild, so the child joins with the gravity and
            // margin of the case already in place.
            child->setLayoutParameter(parameter);
            layout->addChild(child);
            children.push_back(child);
        }
        // Calling the placement directly keeps this test free of a scene and a draw pass.
        layout->doLayout();
        // Positions are read only after the whole pass, in the order of adding, because each
        // child's place depends on the sizes and margins of those before it.
        for (size_t i = 0; i < children.size(); ++i) {
            SCOPED_TRACE(i);
            expectPoint(children[i]->getPosition(), c.children[i].expected.x, c.children[i].expected.y);
        }
    }
}

TEST_F(LayoutTest, AbsoluteLeavesChildrenAlone) {
    Layout* layout = layoutOf(100, 100);
    Widget* child = box(10, 10);
    child->setPosition(GXPoint(33, 44));
    layout->addChild(child);
    layout->doLayout();
    expectPoint(child->getPosition(), 33, 44);
}

// ---- Relative layout ----

Widget* relative(Layout* layout, const char* name, RelativeAlign align, const char* to, const LayoutMargin& margin,
                 GXSize size = GXSize(10, 10)) {
    // The name is what siblings refer to in their own relative-to name. Alignments against the
    // parent pass an empty partner name. The child is already in the layout when it is returned,
    // so the order of calls is the widget order.
    Widget* child = box(size.width, size.height);
    RelativeLayoutParameter* parameter = RelativeLayoutParameter::create();
    parameter->setRelativeName(name);
    parameter->setRelativeToName(to);
    parameter->setAlign(align);
    parameter->setMargin(margin);
    child->setLayoutParameter(parameter);
    layout->addChild(child);
    return child;
}

TEST_F(LayoutTest, RelativeAgainstTheParentTable) {
    // Left gives x = 1, right gives 100 - 10 - 3 = 87, top gives y = 100 - 10 - 2 = 88 and bottom
    // gives 4. A centred axis is (100 - 10) / 2 = 45 and ignores the margins. No alignment acts
    // like top left, and a value outside the known ones puts the child at (0, 0) without margins.
    struct Case {
        RelativeAlign align;
        GXPoint expected;
    };
    // A 10 × 10 child (anchor 0, 0) in 100 × 100, margins left 1, top 2, right 3, bottom 4.
    const std::vector<Case> cases = {
        {RELATIVE_ALIGN_NONE, {1, 88}},
        {RELATIVE_ALIGN_PARENT_TOP_LEFT, {1, 88}},
        {RELATIVE_ALIGN_PARENT_TOP_CENTER_HORIZONTAL, {45, 88}},
        {RELATIVE_ALIGN_PARENT_TOP_RIGHT, {87, 88}},
        {RELATIVE_ALIGN_PARENT_LEFT_CENTER_VERTICAL, {1, 45}},
        {RELATIVE_CENTER_IN_PARENT, {45, 45}},
        {RELATIVE_ALIGN_PARENT_RIGHT_CENTER_VERTICAL, {87, 45}},
        {RELATIVE_ALIGN_PARENT_LEFT_BOTTOM, {1, 4}},
        {RELATIVE_ALIGN_PARENT_BOTTOM_CENTER_HORIZONTAL, {45, 4}},
        {RELATIVE_ALIGN_PARENT_RIGHT_BOTTOM, {87, 4}},
        {static_cast<RelativeAlign>(22), {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        Layout* layout = layoutOf(100, 100);
        layout->setLayoutType(LAYOUT_RELATIVE);
        Widget* child = relative(layout, "a", c.align, "", LayoutMargin(1, 2, 3, 4));
        // Starting from a place no case expects shows that the child really was moved, above all
        // in the case that expects (0, 0).
        child->setPosition(GXPoint(-50, -50));
        layout->doLayout();
        expectPoint(child->getPosition(), c.expected.x, c.expected.y);
    }
}

TEST_F(LayoutTest, RelativeWithoutItsPartnerSitsAtTheOriginPlusMargins) {
    // Margins left 1, top 2, right 3, bottom 4; the partner's name finds nobody.
    const GXPoint expected[12] = {{1, 4},  {0, 4}, {-3, 4}, {-3, -2}, {-3, 0}, {-3, 4},
                                  {1, -2}, {1, 0}, {1, 4},  {1, -2},  {0, -2}, {-3, -2}};
    // The loop goes over the alignment values that need a partner, and align - 10 picks the
    // expected point. The missing partner counts as an empty rectangle at the origin and the
    // child's own size is not subtracted: value 10 gives (+left, +bottom) = (1, 4) and value 13
    // gives (-right, -top) = (-3, -2). A centred axis stays 0.
    for (int align = 10; align <= 21; ++align) {
        SCOPED_TRACE(align);
        Layout* layout = layoutOf(100, 100);
        layout->setLayoutType(LAYOUT_RELATIVE);
        Widget* child = relative(layout, "a", static_cast<RelativeAlign>(align), "nobody", LayoutMargin(1, 2, 3, 4));
        layout->doLayout();
        expectPoint(child->getPosition(), expected[align - 10].x, expected[align - 10].y);
    }
}

TEST_F(LayoutTest, RelativeAgainstAPartnerTable) {
    // Above means y = 60 and below means 40 - 10 = 30; left of means x = 40 - 10 = 30 and right of
    // means 60. Along the shared side the child lines up with the near edge at 40, the far edge at
    // 60 - 10 = 50, or the middle at 40 + (20 - 10) / 2 = 45.
    struct Case {
        RelativeAlign align;
        GXPoint expected;
    };
    // Partner 20 × 20 centred in 100 × 100 (40..60 both ways); child 10 × 10, anchor 0, no margins.
    const std::vector<Case> cases = {
        {RELATIVE_LOCATION_ABOVE_LEFTALIGN, {40, 60}},      {RELATIVE_LOCATION_ABOVE_CENTER, {45, 60}},
        {RELATIVE_LOCATION_ABOVE_RIGHTALIGN, {50, 60}},     {RELATIVE_LOCATION_LEFT_OF_TOPALIGN, {30, 50}},
        {RELATIVE_LOCATION_LEFT_OF_CENTER, {30, 45}},       {RELATIVE_LOCATION_LEFT_OF_BOTTOMALIGN, {30, 40}},
        {RELATIVE_LOCATION_RIGHT_OF_TOPALIGN, {60, 50}},    {RELATIVE_LOCATION_RIGHT_OF_CENTER, {60, 45}},
        {RELATIVE_LOCATION_RIGHT_OF_BOTTOMALIGN, {60, 40}}, {RELATIVE_LOCATION_BELOW_LEFTALIGN, {40, 30}},
        {RELATIVE_LOCATION_BELOW_CENTER, {45, 30}},         {RELATIVE_LOCATION_BELOW_RIGHTALIGN, {50, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        Layout* layout = layoutOf(100, 100);
        layout->setLayoutType(LAYOUT_RELATIVE);
        // The child comes first in widget order: it waits for the partner's placement.
        Widget* child = relative(layout, "child", c.align, "partner", LayoutMargin());
        Widget* partner = relative(layout, "partner", RELATIVE_CENTER_IN_PARENT, "", LayoutMargin(), GXSize(20, 20));
        layout->doLayout();
        // The partner is checked first, since every expected child position is worked out from its
        // corner at (40, 40).
        expectPoint(partner->getPosition(), 40, 40);
        expectPoint(child->getPosition(), c.expected.x, c.expected.y);
    }
}

// Placement goes over the children again while some still wait for a partner. Here two name each
// other and can never be placed, so the loop has to stop once it gets no further, without holding
// up the children that can be placed.
TEST_F(LayoutTest, RelativeChildrenWaitingOnEachOtherEndThePassLoop) {
    Layout* layout = layoutOf(100, 100);
    layout->setLayoutType(LAYOUT_RELATIVE);
    Widget* a = relative(layout, "a", RELATIVE_LOCATION_RIGHT_OF_CENTER, "b", LayoutMargin());
    Widget* b = relative(layout, "b", RELATIVE_LOCATION_RIGHT_OF_CENTER, "a", LayoutMargin());
    Widget* free = relative(layout, "c", RELATIVE_ALIGN_PARENT_RIGHT_BOTTOM, "", LayoutMargin());
    // Waits on a grandchild name, which the layout never places.
    Widget* stranded = relative(layout, "d", RELATIVE_LOCATION_BELOW_CENTER, "a", LayoutMargin());
    // Distinct positions other than the origin make it visible that the stuck children keep what
    // they had and are not reset.
    a->setPosition(GXPoint(7, 8));
    b->setPosition(GXPoint(9, 10));
    stranded->setPosition(GXPoint(11, 12));
    layout->doLayout();
    // The mark is cleared even though three children were not placed, so the draw pass does not
    // try them again in each frame.
    EXPECT_FALSE(layout->isLayoutDirty());
    expectPoint(a->getPosition(), 7, 8);
    expectPoint(b->getPosition(), 9, 10);
    expectPoint(stranded->getPosition(), 11, 12);
    // The independent child was added after the stuck pair and still gets its place: 100 - 10 = 90
    // from the left, on the bottom edge.
    expectPoint(free->getPosition(), 90, 0);
}

// ---- Placement in the draw pass ----

TEST_F(LayoutGLTest, PlacementRunsInTheDrawPassOnlyWhenDirty) {
    Layout* layout = layoutOf(100, 100);
    layout->setLayoutType(LAYOUT_LINEAR_VERTICAL);
    Widget* child = box(10, 10);
    layout->addChild(child);
    m_scene->addChild(layout);
    // No explicit doLayout here: adding the child marked the layout, and drawing acts on that
    // mark.
    drawFrame();
    expectPoint(child->getPosition(), 0, 90);
    EXPECT_FALSE(layout->isLayoutDirty());
    // Moved by hand, it stays until something marks the layout.
    child->setPosition(GXPoint(5, 5));
    drawFrame();
    // Moving a child does not mark its parent, so an unmarked layout does not overwrite positions
    // set from outside.
    expectPoint(child->getPosition(), 5, 5);
    // A new size marks the layout, because the column hangs from the top edge: the child goes to
    // 200 - 10 = 190 and the manual position is lost.
    layout->setSize(GXSize(100, 200));
    drawFrame();
    expectPoint(child->getPosition(), 0, 190);
}

// ---- Background ----

TEST_F(LayoutGLTest, BackgroundColourLayers) {
    Layout* layout = layoutOf(100, 50);
    layout->setBackGroundColorType(LAYOUT_COLOR_SOLID);
    GXLayerColor* solid = layout->getColorRenderer();
    ASSERT_NE(solid, nullptr);
    // The colour layer lies below the background image, which sits at -1, and both lie below
    // children added at order 0 or higher.
    EXPECT_EQ(solid->getZOrder(), -2);
    EXPECT_FLOAT_EQ(solid->getContentSize().width, 100);
    // Setting the same type again must keep the existing layer rather than build a new one.
    layout->setBackGroundColorType(LAYOUT_COLOR_SOLID);
    EXPECT_EQ(layout->getColorRenderer(), solid);

    // Changing the type drops the layout's hold on the old layer. The extra reference keeps the
    // object alive so that its parent can still be asked for below; the release after that
    // balances it.
    solid->retain();
    layout->setBackGroundColorType(LAYOUT_COLOR_GRADIENT);
    EXPECT_EQ(layout->getColorRenderer(), nullptr);
    ASSERT_NE(layout->getGradientRenderer(), nullptr);
    EXPECT_EQ(solid->getParent(), nullptr);
    solid->release();

    // Sizes follow the layout; an unknown type makes no layer.
    layout->setSize(GXSize(30, 40));
    EXPECT_FLOAT_EQ(layout->getGradientRenderer()->getContentSize().height, 40);
    layout->setBackGroundColorType(static_cast<LayoutBackGroundColorType>(7));
    EXPECT_EQ(layout->getColorRenderer(), nullptr);
    EXPECT_EQ(layout->getGradientRenderer(), nullptr);
}

TEST_F(LayoutGLTest, GradientReadsBackFromStartToEnd) {
    Layout* layout = layoutOf(100, 100, 10, 10);
    // Colours and direction are set before any gradient layer exists, so the layout has to store
    // them and hand them over when the type creates the layer.
    layout->setBackGroundGradientColors(gxRED, gxGREEN);
    layout->setBackGroundColorVector(GXPoint(1, 0));
    layout->setBackGroundColorType(LAYOUT_COLOR_GRADIENT);
    m_scene->addChild(layout);
    // Nine-slice switched on before any image: an empty node that draws nothing.
    Layout* empty = layoutOf(50, 50, 200, 200);
    empty->setBackGroundImageScale9Enabled(true);
    ASSERT_NE(empty->getBackGroundImageNode(), nullptr);
    m_scene->addChild(empty);
    drawFrame();
    EXPECT_EQ(rgb(225, 225), kBlack);
    // The layout spans x from 10 to 110. Pixel 11 lies about 1.5 of 100 along, where red is still
    // about 251 and green about 4; pixel 108 is the mirror case. The limits of 240 and 15 leave
    // room for rounding.
    const Rgb left = rgb(11, 50);
    const Rgb right = rgb(108, 50);
    EXPECT_GT(left[0], 240);
    EXPECT_LT(left[1], 15);
    EXPECT_LT(right[0], 15);
    EXPECT_GT(right[1], 240);
    EXPECT_EQ(rgb(5, 50), kBlack);
}

TEST_F(LayoutGLTest, BackgroundImageIsCentredAndNineSliceFollowsTheSize) {
    const std::string file = solid("bg.png", 30, 30, kRed);
    Layout* layout = layoutOf(100, 60);
    layout->setBackGroundImage(file.c_str(), 0);
    GXNode* plain = layout->getBackGroundImageNode();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getZOrder(), -1);
    // The plain image is placed at the layout's centre, (100 / 2, 60 / 2).
    expectPoint(plain->getPosition(), 50, 30);
    EXPECT_FLOAT_EQ(layout->getBackGroundImageTextureSize().width, 30);

    // Switching the mode swaps the image node for one of another type while keeping the image
    // already set, so the node is fetched again below instead of reusing the earlier pointer.
    layout->setBackGroundImageScale9Enabled(true);
    // These insets leave a 10 pixel border on each side of the 30 × 30 image; only the middle
    // parts stretch when the node grows.
    layout->setBackGroundImageCapInsets(GXRect(10, 10, 10, 10));
    auto* scale9 = dynamic_cast<gx::extension::GXScale9Sprite*>(layout->getBackGroundImageNode());
    ASSERT_NE(scale9, nullptr);
    // The nine-slice node takes the layout's width at once, not the 30 of its texture.
    EXPECT_FLOAT_EQ(scale9->getContentSize().width, 100);
    layout->setSize(GXSize(200, 80));
    EXPECT_FLOAT_EQ(scale9->getContentSize().width, 200);
    EXPECT_FLOAT_EQ(scale9->getContentSize().height, 80);
    expectPoint(scale9->getPosition(), 100, 40);
    expectRect(scale9->getCapInsets(), 10, 10, 10, 10);

    // The stretched image draws across the whole layout.
    m_scene->addChild(layout);
    drawFrame();
    // Both samples sit just inside opposite corners of the 200 × 80 layout, which a 30 × 30 image
    // left unstretched at the centre would not reach.
    EXPECT_EQ(rgb(2, 2), kRed);
    EXPECT_EQ(rgb(197, 77), kRed);
    EXPECT_EQ(rgb(203, 40), kBlack);

    // An empty or missing name changes nothing.
    layout->setBackGroundImage("", 0);
    layout->setBackGroundImage(nullptr, 0);
    // The comparison is by pointer: the very same node is still in place, not an equal one built
    // anew.
    EXPECT_EQ(layout->getBackGroundImageNode(), scale9);
}

TEST_F(LayoutGLTest, CloneCopiesTheLayoutsOwnProperties) {
    Layout* model = layoutOf(40, 30);
    model->setBackGroundColorType(LAYOUT_COLOR_SOLID);
    model->setBackGroundColor(gxRED);
    model->setBackGroundColorOpacity(100);
    model->setLayoutType(LAYOUT_LINEAR_HORIZONTAL);
    // The clipping type, like the other values here, differs from what a new layout is given in
    // these tests, so a property left out of the copy would show.
    model->setClippingType(LAYOUT_CLIPPING_SCISSOR);
    model->setClippingEnabled(true);
    model->addChild(box(5, 5));
    auto* copy = dynamic_cast<Layout*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getLayoutType(), LAYOUT_LINEAR_HORIZONTAL);
    EXPECT_EQ(copy->getClippingType(), LAYOUT_CLIPPING_SCISSOR);
    EXPECT_TRUE(copy->isClippingEnabled());
    EXPECT_EQ(copy->getBackGroundColorType(), LAYOUT_COLOR_SOLID);
    ASSERT_NE(copy->getColorRenderer(), nullptr);
    // The colour is read from the copy's own layer, which shows that it reached the renderer and
    // not just the stored property.
    EXPECT_EQ(copy->getColorRenderer()->getColor().r, 255);
    EXPECT_EQ(copy->getColorRenderer()->getColor().g, 0);
    EXPECT_EQ(copy->getBackGroundColorOpacity(), 100);
    EXPECT_EQ(copy->getChildrenCount(), 1u);
    EXPECT_FLOAT_EQ(copy->getSize().width, 40);
}

// ---- Clipping ----

TEST_F(LayoutGLTest, StencilClippingDrawsOnlyInsideAndNestedLayoutsIntersect) {
    Layout* outer = layoutOf(100, 100, 50, 50);
    outer->setClippingEnabled(true);
    // Each nested stencil layout takes one bit of the stencil buffer, so eight is also the deepest
    // nesting that can clip.
    EXPECT_EQ(Layout::stencilBits(), 8);
    outer->addChild(filled(320, 480, -50, -50, gxRED));
    // Nested: 80..180 in world, cut by the outer 50..150.
    Layout* inner = layoutOf(100, 100, 30, 30);
    inner->setClippingEnabled(true);
    // The offset cancels both origins, 50 + 30 = 80, so this fill too would cover the whole
    // surface if nothing clipped it.
    inner->addChild(filled(320, 480, -80, -80, gxGREEN));
    outer->addChild(inner);
    m_scene->addChild(outer);
    drawFrame();

    // Both sides of each edge of the outer rectangle. The draw node's smoothed edge reaches
    // half a pixel past the shape, so the pixel just left of and below the rectangle may be in.
    EXPECT_EQ(rgb(48, 60), kBlack);
    // The rectangle is half open in pixels: 50 is the first column inside, 149 the last, and 150
    // is already outside. The same holds for the rows.
    EXPECT_EQ(rgb(50, 60), kRed);
    EXPECT_EQ(rgb(149, 60), kRed);
    EXPECT_EQ(rgb(150, 60), kBlack);
    EXPECT_EQ(rgb(60, 48), kBlack);
    EXPECT_EQ(rgb(60, 50), kRed);
    EXPECT_EQ(rgb(60, 149), kRed);
    EXPECT_EQ(rgb(60, 150), kBlack);
    // The inner one draws only where both rectangles are.
    EXPECT_EQ(rgb(78, 100), kRed);
    EXPECT_EQ(rgb(80, 100), kGreen);
    // The inner layout reaches 180 but the outer one ends at 150, so green stops at 149. At (160,
    // 160), inside the inner layout alone, nothing may be drawn.
    EXPECT_EQ(rgb(149, 149), kGreen);
    EXPECT_EQ(rgb(150, 149), kBlack);
    EXPECT_EQ(rgb(149, 150), kBlack);
    EXPECT_EQ(rgb(160, 160), kBlack);
    EXPECT_EQ(rgb(100, 78), kRed);

    // The stencil state is back as it was: a later sibling draws everywhere.
    m_scene->addChild(filled(20, 20, 250, 400, gxGREEN));
    drawFrame();
    EXPECT_EQ(rgb(260, 410), kGreen);
    EXPECT_EQ(rgb(100, 100), kGreen);
}

TEST_F(LayoutGLTest, StencilLayoutsPastTheLastBitDrawUnclipped) {
    // Eight nested stencil layouts over 0..200 use the eight bits; a ninth, small one inside
    // them no longer clips, while the eight still do.
    Layout* outermost = nullptr;
    Layout* parent = nullptr;
    // Each layout becomes the parent of the next and all sit at the origin, so the chain has one
    // shared rectangle of 0..200 and the fill inside it needs no offset.
    for (int i = 0; i < 8; ++i) {
        Layout* layout = layoutOf(200, 200);
        layout->setClippingEnabled(true);
        if (parent != nullptr) {
            parent->addChild(layout);
        } else {
            outermost = layout;
        }
        parent = layout;
    }
    Layout* ninth = layoutOf(10, 10);
    ninth->setClippingEnabled(true);
    ninth->addChild(filled(320, 480, 0, 0, gxRED));
    parent->addChild(ninth);
    m_scene->addChild(outermost);
    // A sibling after the whole tree shows the nesting counter came back down.
    Layout* after = layoutOf(50, 50, 250, 250);
    after->setClippingEnabled(true);
    after->addChild(filled(320, 480, -250, -250, gxGREEN));
    m_scene->addChild(after);
    // The second frame would differ if the nesting level did not return to its starting value at
    // the end of the first.
    for (int f = 0; f < 2; ++f) {
        drawFrame();
        EXPECT_EQ(rgb(5, 5), kRed);
        // This point is inside the eight layouts but far outside the 10 × 10 ninth, so red here
        // means the ninth did not clip. Black at (250, 100) shows that the outer ones did.
        EXPECT_EQ(rgb(100, 100), kRed);
        EXPECT_EQ(rgb(250, 100), kBlack);
        EXPECT_EQ(rgb(270, 270), kGreen);
        // Black left of the sibling's edge at 250 shows that it clips, which it can do only with a
        // free stencil bit.
        EXPECT_EQ(rgb(240, 270), kBlack);
    }
}

TEST_F(LayoutGLTest, StencilFollowsTheLayoutIntoTheScene) {
    Layout* layout = layoutOf(50, 50);
    layout->setClippingEnabled(true);
    GXDrawNode* stencil = layout->getClippingStencil();
    ASSERT_NE(stencil, nullptr);
    // The stencil exists as soon as clipping is on, but it starts running only when the layout
    // itself enters a running scene.
    EXPECT_FALSE(stencil->isRunning());
    m_scene->addChild(layout);
    drawFrame();
    EXPECT_TRUE(stencil->isRunning());
    layout->setClippingEnabled(false);
    EXPECT_EQ(layout->getClippingStencil(), nullptr);
    layout->setClippingEnabled(true);
    // The layout is already running, so no enter event will come for the new stencil; switching
    // clipping on has to start it right away.
    EXPECT_TRUE(layout->getClippingStencil()->isRunning());
    // Switching to scissor drops the stencil.
    layout->setClippingType(LAYOUT_CLIPPING_SCISSOR);
    EXPECT_TRUE(layout->isClippingEnabled());
    EXPECT_EQ(layout->getClippingStencil(), nullptr);
}

TEST_F(LayoutGLTest, ScissorRectanglesAreCutToTheParent) {
    Layout* parent = layoutOf(100, 100, 100, 100);
    parent->setClippingType(LAYOUT_CLIPPING_SCISSOR);
    parent->setClippingEnabled(true);
    // The child rectangle is relative to the parent at (100, 100); the expected one is in world
    // coordinates. The first case spans 80..280 × 70..270 and is cut to 100..200 on both axes.
    struct Case {
        const char* name;
        GXRect child;
        GXRect expected;
    };
    // A child with no overlap gets a size of zero, never a negative one. Beyond the right and top
    // its origin stays at 250; beyond the left and bottom, at 50 and 40, the origin is raised to
    // the parent's 100.
    const std::vector<Case> cases = {
        {"over every side", {-20, -30, 200, 200}, {100, 100, 100, 100}},
        {"inside", {10, 20, 30, 40}, {110, 120, 30, 40}},
        {"past the right and top", {150, 150, 10, 10}, {250, 250, 0, 0}},
        {"past the left and bottom", {-50, -60, 10, 10}, {100, 100, 0, 0}},
    };
    std::vector<Layout*> children;
    for (const Case& c : cases) {
        Layout* child = layoutOf(c.child.size.width, c.child.size.height, c.child.origin.x, c.child.origin.y);
        child->setClippingType(LAYOUT_CLIPPING_SCISSOR);
        child->setClippingEnabled(true);
        parent->addChild(child);
        children.push_back(child);
    }
    m_scene->addChild(parent);
    drawFrame();
    // With no clipping ancestor, the parent's rectangle is simply its own place in the world.
    expectRect(parent->getClippingRect(), 100, 100, 100, 100);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const GXRect r = children[i]->getClippingRect();
        expectRect(r, cases[i].expected.origin.x, cases[i].expected.origin.y, cases[i].expected.size.width,
                   cases[i].expected.size.height);
    }
}

TEST_F(LayoutGLTest, ScissorClippingDrawsInsideAndANestedOneRestoresTheOuterRectangle) {
    Layout* parent = layoutOf(100, 100, 100, 100);
    parent->setClippingType(LAYOUT_CLIPPING_SCISSOR);
    parent->setClippingEnabled(true);
    Layout* nested = layoutOf(20, 20, 0, 0);
    nested->setClippingType(LAYOUT_CLIPPING_SCISSOR);
    nested->setClippingEnabled(true);
    nested->addChild(filled(320, 480, -100, -100, gxGREEN));
    // The explicit order values fix the drawing order: the nested layout sets and leaves its
    // smaller rectangle before the red fill is drawn.
    parent->addChild(nested, 0);
    // Drawn after the nested layout: cut to the parent, not to the nested rectangle.
    parent->addChild(filled(320, 480, -100, -100, gxRED), 1);
    m_scene->addChild(parent);
    drawFrame();
    // The scissor cuts on whole pixels, so the pixel right next to the edge can be checked here,
    // unlike with the smoothed stencil shape.
    EXPECT_EQ(rgb(99, 150), kBlack);
    EXPECT_EQ(rgb(100, 150), kRed);
    EXPECT_EQ(rgb(199, 150), kRed);
    EXPECT_EQ(rgb(200, 150), kBlack);
    EXPECT_EQ(rgb(150, 99), kBlack);
    EXPECT_EQ(rgb(150, 199), kRed);
    EXPECT_EQ(rgb(150, 200), kBlack);
    // The nested rectangle covers only 100..120. Red at (180, 180) therefore needs the parent's
    // rectangle to be back in force.
    EXPECT_EQ(rgb(180, 180), kRed);
    // Leaving the outermost clipping layout has to switch the test off, or everything drawn later
    // would be cut as well.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

// The layout's origin is its lower-left corner whatever its anchor, so the scissor rectangle
// sits where the layout is drawn (and where its stencil would be).
TEST_F(LayoutGLTest, ScissorRectangleOfACentredLayoutCoversTheLayout) {
    for (LayoutClippingType type : {LAYOUT_CLIPPING_SCISSOR, LAYOUT_CLIPPING_STENCIL}) {
        SCOPED_TRACE(static_cast<int>(type));
        // The layout of the previous round would still draw red over the same area, so the scene
        // is emptied first.
        m_scene->removeAllChildren();
        Layout* layout = layoutOf(100, 100, 160, 240);  // 110..210 × 190..290
        // The position now names the centre, so the lower-left corner is (160 - 50, 240 - 50) =
        // (110, 190). Child coordinates still start from that corner, hence the fill offset of
        // (-110, -190).
        layout->setAnchorPoint(GXPoint(0.5f, 0.5f));
        layout->setClippingType(type);
        layout->setClippingEnabled(true);
        layout->addChild(filled(320, 480, -110, -190, gxRED));
        m_scene->addChild(layout);
        drawFrame();
        if (type == LAYOUT_CLIPPING_SCISSOR) expectRect(layout->getClippingRect(), 110, 190, 100, 100);
        // One set of samples serves both types. They keep off the pixels right at the edges, where
        // the smoothed stencil shape may differ from the scissor.
        EXPECT_EQ(rgb(108, 240), kBlack);
        EXPECT_EQ(rgb(111, 240), kRed);
        EXPECT_EQ(rgb(209, 240), kRed);
        EXPECT_EQ(rgb(211, 240), kBlack);
        EXPECT_EQ(rgb(160, 188), kBlack);
        EXPECT_EQ(rgb(160, 191), kRed);
        EXPECT_EQ(rgb(160, 289), kRed);
        EXPECT_EQ(rgb(160, 291), kBlack);
    }
}

TEST_F(LayoutGLTest, ATouchOutsideTheClippingLayoutMissesItsChild) {
    Layout* clip = layoutOf(100, 100, 50, 50);
    clip->setClippingEnabled(true);
    // This layout does not clip, so the search for a clipping ancestor has to go past the direct
    // parent. Its world origin is 50 - 50 = 0, which makes the child's positions inside it equal
    // to world positions.
    Layout* plain = layoutOf(300, 300, -50, -50);
    clip->addChild(plain);
    Widget* child = box(20, 20);
    child->setTouchEnabled(true);
    child->setPosition(GXPoint(170, 20));  // world 170..190 × 20..40: outside the clipping layout
    plain->addChild(child);
    m_scene->addChild(clip);
    drawFrame();
    // The hit test looks only at the child's own rectangle. Clipping is brought in when a touch
    // begins, so the same point can pass here and still be refused on the next line.
    EXPECT_TRUE(child->hitTest(GXPoint(180, 30)));
    EXPECT_FALSE(child->onTouchBegan(touchAt(180, 30), nullptr));
    // The flag tells that a clipping ancestor was found, and it is set even though the touch was
    // refused.
    EXPECT_TRUE(child->isAffectByClipping());
    EXPECT_FALSE(child->isHitted());

    child->setPosition(GXPoint(110, 110));  // world 110..130 × 110..130: inside
    EXPECT_TRUE(child->onTouchBegan(touchAt(120, 120), nullptr));
    EXPECT_TRUE(child->isHitted());
    // Without clipping the outside position is touchable again.
    child->setPosition(GXPoint(170, 20));
    clip->setClippingEnabled(false);
    EXPECT_TRUE(child->onTouchBegan(touchAt(180, 30), nullptr));
    // The flag is worked out afresh when a touch begins, so the earlier true does not survive once
    // clipping is off.
    EXPECT_FALSE(child->isAffectByClipping());
}

}  // namespace
