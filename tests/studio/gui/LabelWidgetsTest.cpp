// The text widgets: the system-font label's press feedback and text box, the bitmap-font
// label's text kept until a font exists and its missing-font path, the atlas label before and
// after its properties, flips that change nothing, and cloning. Also the factory names of
// the leaf widgets.
#include "GuiTestSupport.h"

#include "engine/label_nodes/GXLabelBMFont.h"
#include "engine/label_nodes/GXLabelTTF.h"
#include "studio/gui/Button.h"
#include "studio/gui/CheckBox.h"
#include "studio/gui/ImageView.h"
#include "studio/gui/Label.h"
#include "studio/gui/LabelAtlas.h"
#include "studio/gui/LabelBMFont.h"
#include "studio/reader/ObjectFactory.h"

using namespace gx;
using namespace gx::ui;
using namespace guitest;

namespace {

class LabelWidgetsTest : public GuiGLTest {
protected:
    // A bitmap font: a 64 × 16 page whose glyphs 'A', 'B' and space are 8 × 10 white cells
    // advancing 10, line height 12.
    std::string font() {
        // The font file names its page without a folder, so the page is written to the same
        // folder. The three cells fill columns 0 to 23, and the space is as white as the letters.
        png("page.png", 64, 16, [](int x, int y) { return y < 10 && x < 24 ? Rgb{255, 255, 255} : kBlack; });
        std::string text =
            "info face=\"Test\" size=10 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
            "padding=0,0,0,0 spacing=1,1\n"
            "common lineHeight=12 base=10 scaleW=64 scaleH=16 pages=1 packed=0\n"
            "page id=0 file=\"page.png\"\n"
            "chars count=3\n";
        const char* ids[] = {"65", "66", "32"};
        for (int i = 0; i < 3; ++i) {
            // Glyph i starts at column 8 × i of the page. Each advances 10 for a width of 8, which
            // leaves a gap of 2 pixels, so "AB" measures 20 × 12.
            text += "char id=" + std::string(ids[i]) + " x=" + std::to_string(i * 8) +
                    " y=0 width=8 height=10 xoffset=0 yoffset=1 xadvance=10 page=0 chnl=15\n";
        }
        const std::filesystem::path path = m_dir / "font.fnt";
        spritetest::writeText(path, text);
        return path.string();
    }
    // A character map of ten 12 × 16 cells for '0'…'9', cell k in its own colour.
    std::string charMap() {
        return png("digits.png", 120, 16, [](int x, int) {
            // Cell 3, for example, covers columns 36 to 47 and gets (75, 175, 100). With k at most
            // 9, both changing channels stay between 0 and 250, and no cell is black.
            const int k = x / 12;
            return Rgb{static_cast<unsigned char>(25 * k), static_cast<unsigned char>(250 - 25 * k), 100};
        });
    }
    // Returns the widget under its own type, so a test can create, place and keep it in one
    // statement. The anchor at zero makes (x, y) the lower left corner.
    template <typename W>
    W* placed(W* widget, float x, float y) {
        widget->setAnchorPoint(GXPointZero);
        widget->setPosition(GXPoint(x, y));
        m_scene->addChild(widget);
        return widget;
    }
};

TEST_F(LabelWidgetsTest, FactoryCreatesEachLeafWidgetByName) {
    auto* factory = extension::ObjectFactory::sharedInstance();
    // Each name must also come back as the widget's description, which ties the factory's names to
    // those the widgets report.
    for (const char* name : {"Button", "CheckBox", "ImageView", "Label", "LabelAtlas", "LabelBMFont"}) {
        SCOPED_TRACE(name);
        auto* widget = dynamic_cast<Widget*>(factory->instantiate(name));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->getDescription(), name);
    }
    std::string old = "TextButton";
    // The name "TextButton" also has to produce a Button.
    auto* button = dynamic_cast<Button*>(factory->instantiateWidget(old));
    EXPECT_NE(button, nullptr);
}

// The widget reports its own default font and size while the renderer draws with others. Until a
// font is set, getFontName therefore does not tell which font is on screen.
TEST_F(LabelWidgetsTest, NewLabelKeepsItsStoredFontOffTheRenderer) {
    Label* label = Label::create();
    EXPECT_EQ(label->getFontName(), "Thonburi");
    EXPECT_EQ(label->getFontSize(), 10);
    EXPECT_STREQ(label->getLabelRenderer()->getFontName(), "Helvetica");
    EXPECT_FLOAT_EQ(label->getLabelRenderer()->getFontSize(), 12);
    EXPECT_FALSE(label->isTouchEnabled());
    EXPECT_EQ(label->getDescription(), "Label");
}

TEST_F(LabelWidgetsTest, TouchScaleChangeGrowsTheLabelWhilePressed) {
    Label* label = placed(Label::create(), 40, 40);
    label->setText("AB");
    // A new label has touch off, so it is switched on before the press.
    label->setTouchEnabled(true);
    label->setTouchScaleChangeEnabled(true);
    drawFrame();
    const GXSize size = label->getSize();
    ASSERT_GT(size.width, 0);
    GXNode* renderer = label->getRendererNode();
    EXPECT_FLOAT_EQ(renderer->getScaleX(), 1.0f);
    // The anchor is at the corner, so adding half the size gives the label's centre, a point
    // inside it whatever the font measures.
    const float x = 40 + size.width / 2;
    const float y = 40 + size.height / 2;
    ASSERT_TRUE(label->onTouchBegan(touchAt(x, y), nullptr));
    // The press adds half to the normal scale of 1 on both axes, and the release takes the
    // renderer back to exactly 1.
    EXPECT_FLOAT_EQ(renderer->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(renderer->getScaleY(), 1.5f);
    label->onTouchEnded(touchAt(x, y), nullptr);
    EXPECT_FLOAT_EQ(renderer->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(renderer->getScaleY(), 1.0f);
}

TEST_F(LabelWidgetsTest, TextAreaOfALabelThatIgnoresItsSizeLeavesTheTextUnwrapped) {
    Label* label = Label::create();
    label->setFontName("DejaVu Sans");
    label->setFontSize(14);
    label->setText("a rather long line of text");
    const GXSize unwrapped = label->getSize();
    // The text has to be wider than the 40-pixel box set next; otherwise a box wrongly applied
    // might not wrap it, and the size check would prove nothing.
    ASSERT_GT(unwrapped.width, 40);
    label->setTextAreaSize(GXSize(40, 200));
    // While the label ignores its size, the box is not taken up: it reads as zero and the measured
    // size stays as it was.
    expectSize(label->getTextAreaSize(), 0, 0);
    expectSize(label->getSize(), unwrapped.width, unwrapped.height);
    // Following a custom size, the box is the widget size and the text wraps inside it.
    label->setIgnoreSize(false);
    label->setSize(GXSize(60, 200));
    expectSize(label->getTextAreaSize(), 60, 200);
}

TEST_F(LabelWidgetsTest, BitmapFontTextBeforeTheFontIsShownOnceTheFontIsSet) {
    LabelBMFont* label = placed(LabelBMFont::create(), 40, 40);
    label->setText("AB");
    // The widget keeps the text itself, so it can be read back although there is no font to
    // measure or draw it with.
    EXPECT_STREQ(label->getStringValue(), "AB");
    expectSize(label->getSize(), 0, 0);
    drawFrame();
    EXPECT_FALSE(anyLit(30, 30, 60, 40));

    label->setFntFile(font().c_str());
    auto* renderer = dynamic_cast<GXLabelBMFont*>(label->getRendererNode());
    ASSERT_NE(renderer, nullptr);
    EXPECT_STREQ(renderer->getString(), "AB");
    // Two glyphs advancing 10 each give a width of 20, and the line height gives 12.
    expectSize(label->getSize(), 20, 12);
    drawFrame();
    EXPECT_TRUE(anyLit(40, 40, 20, 12));
    EXPECT_EQ(label->getDescription(), "LabelBMFont");
}

TEST_F(LabelWidgetsTest, ColourSetBeforeTheFontOrMapIsKept) {
    LabelBMFont* bitmap = placed(LabelBMFont::create(), 40, 40);
    bitmap->setColor(_gxColorRGB{255, 0, 0});
    bitmap->setText("A");
    bitmap->setFntFile(font().c_str());
    LabelAtlas* atlas = placed(LabelAtlas::create(), 40, 100);
    // The cell for '0' is (0, 250, 100), so the atlas comes out black only if the colour set
    // before the map is applied to it.
    atlas->setColor(_gxColorRGB{0, 0, 0});
    atlas->setProperties("0", charMap(), 12, 16, "0");
    drawFrame();
    // The glyph is white, so red here can only come from the tint set before the font.
    EXPECT_EQ(rgb(44, 45), kRed);
    EXPECT_FALSE(anyLit(40, 100, 12, 16));
}

TEST_F(LabelWidgetsTest, MissingFontFileShowsNothingAndStillTakesText) {
    LabelBMFont* label = placed(LabelBMFont::create(), 40, 40);
    label->setText("AB");
    label->setFntFile((m_dir / "missing.fnt").c_str());
    label->setText("BA");
    // Null leaves the text alone, so "BA" from the call before is still there.
    label->setText(nullptr);
    EXPECT_STREQ(label->getStringValue(), "BA");
    expectSize(label->getSize(), 0, 0);
    drawFrame();
    EXPECT_FALSE(anyLit(30, 30, 60, 40));
    // A font file whose page image is missing loads no glyph images either.
    spritetest::writeText(m_dir / "nopage.fnt",
                          "common lineHeight=12 base=10 scaleW=64 scaleH=16 pages=1\n"
                          "page id=0 file=\"nopage.png\"\nchar id=65 x=0 y=0 width=8 height=10 xoffset=0 "
                          "yoffset=0 xadvance=10 page=0\n");
    // The same label is used again, so this also covers setting a second font after the first
    // failed to load.
    label->setFntFile((m_dir / "nopage.fnt").c_str());
    label->setText("AAA");
    drawFrame();
    EXPECT_FALSE(anyLit(30, 30, 60, 40));
}

TEST_F(LabelWidgetsTest, AtlasLabelWithoutPropertiesDrawsNothing) {
    LabelAtlas* label = placed(LabelAtlas::create(), 40, 40);
    // Colour and opacity are set with no map loaded; the calls must work without one and leave the
    // whole surface black.
    label->setColor(_gxColorRGB{255, 0, 0});
    label->setOpacity(128);
    drawFrame();
    EXPECT_FALSE(anyLit(0, 0, 320, 480));
    expectSize(label->getSize(), 0, 0);
    EXPECT_EQ(label->getDescription(), "LabelAtlas");

    label->setProperties("0123", charMap(), 12, 16, "0");
    // A colour set before the properties carries over to the map, so opacity and colour go back to
    // neutral before the cells' own values are read.
    label->setOpacity(255);
    label->setColor(gxWHITE);
    // Four characters of 12 × 16 give 48 × 16.
    expectSize(label->getSize(), 48, 16);
    drawFrame();
    EXPECT_EQ(rgb(45, 45), (Rgb{0, 250, 100}));
    // Pixel 81 is 41 into the label, and 41 / 12 = 3, so it lies in the fourth character, '3',
    // with the colour of cell 3.
    EXPECT_EQ(rgb(81, 45), (Rgb{75, 175, 100}));
}

TEST_F(LabelWidgetsTest, AtlasWithNegativeCellSizeDrawsNothing) {
    LabelAtlas* label = placed(LabelAtlas::create(), 40, 40);
    // One call has a negative width and the other a negative height, so each is tried by itself.
    // The same label must still accept valid properties afterwards.
    label->setProperties("0123", charMap(), -12, 16, "0");
    label->setProperties("0123", charMap(), 12, -16, "0");
    drawFrame();
    EXPECT_FALSE(anyLit(0, 0, 320, 480));
    // An empty start character counts as code 0.
    label->setProperties("\x01", charMap(), 12, 16, "");
    drawFrame();
    // Code 1 minus start code 0 selects cell 1, coloured (25, 225, 100).
    EXPECT_EQ(rgb(45, 45), (Rgb{25, 225, 100}));
}

TEST_F(LabelWidgetsTest, AtlasStartCharacterIsASignedByte) {
    // A start character above 127 must not send the cell lookup out of the map.
    LabelAtlas* label = placed(LabelAtlas::create(), 40, 40);
    // As signed bytes the text is -55 and -54 and the start -56, which gives cells 1 and 2.
    // Reading only one side as unsigned would put the difference about 256 off, far outside the
    // ten cells.
    label->setProperties("\xC9\xCA", charMap(), 12, 16, "\xC8");
    drawFrame();
    EXPECT_EQ(rgb(45, 45), (Rgb{25, 225, 100}));
    EXPECT_EQ(rgb(57, 45), (Rgb{50, 200, 100}));
}

// Both node labels stretch their renderer to a custom size, and back at scale 1 give the widget
// the renderer's size; the anchor goes to the renderer.
TEST_F(LabelWidgetsTest, AtlasAndBitmapFontRenderersFitTheWidgetsSize) {
    LabelAtlas* atlas = placed(LabelAtlas::create(), 40, 40);
    atlas->setProperties("01", charMap(), 12, 16, "0");
    LabelBMFont* bitmap = placed(LabelBMFont::create(), 40, 100);
    bitmap->setFntFile(font().c_str());
    bitmap->setText("AB");
    // The content sizes follow from the two characters each label shows: 2 × 12 by 16 for the
    // atlas, 2 × 10 by 12 for the bitmap font.
    const struct {
        Widget* label;
        GXSize content;
    } cases[] = {{atlas, GXSize(24, 16)}, {bitmap, GXSize(20, 12)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label->getDescription());
        GXNode* renderer = c.label->getRendererNode();
        ASSERT_NE(renderer, nullptr);
        expectSize(c.label->getSize(), c.content.width, c.content.height);
        c.label->setIgnoreSize(false);
        c.label->setSize(GXSize(48, 36));
        // The atlas must scale by 48 / 24 = 2 and 36 / 16 = 2.25, the bitmap font by 2.4 and 3.
        // The factors differ between the axes, so a uniform scale would fail.
        EXPECT_FLOAT_EQ(renderer->getScaleX(), 48 / c.content.width);
        EXPECT_FLOAT_EQ(renderer->getScaleY(), 36 / c.content.height);
        // Unequal anchor values show up any exchange of x and y on the way to the renderer.
        c.label->setAnchorPoint(GXPoint(0.25f, 0.75f));
        EXPECT_FLOAT_EQ(renderer->getAnchorPoint().x, 0.25f);
        EXPECT_FLOAT_EQ(renderer->getAnchorPoint().y, 0.75f);
        c.label->setIgnoreSize(true);
        EXPECT_FLOAT_EQ(renderer->getScaleX(), 1);
        EXPECT_FLOAT_EQ(renderer->getScaleY(), 1);
        expectSize(c.label->getSize(), c.content.width, c.content.height);
    }
}

TEST_F(LabelWidgetsTest, FlippingAtlasOrBitmapFontLabelsChangesNoPixel) {
    LabelAtlas* atlas = placed(LabelAtlas::create(), 40, 40);
    // The digits have four different colours in an order that is not symmetric, so a mirrored
    // label would change the picture.
    atlas->setProperties("0918", charMap(), 12, 16, "0");
    LabelBMFont* bitmap = placed(LabelBMFont::create(), 40, 100);
    bitmap->setFntFile(font().c_str());
    bitmap->setText("ABA");
    drawFrame();
    const std::vector<unsigned char> before = block(0, 0, 200, 200);
    // Both labels must be visible beforehand, since two black frames would also compare equal.
    // Their widths are 4 × 12 = 48 and 3 × 10 = 30.
    ASSERT_TRUE(anyLit(40, 40, 48, 16));
    ASSERT_TRUE(anyLit(40, 100, 30, 12));
    // The element type is spelled out because the two pointers have different types and the list
    // could not deduce Widget* by itself.
    for (Widget* widget : std::initializer_list<Widget*>{atlas, bitmap}) {
        widget->setFlipX(true);
        widget->setFlipY(true);
        // The flags are stored and reported as set even though the drawing ignores them.
        EXPECT_TRUE(widget->isFlipX());
        EXPECT_TRUE(widget->isFlipY());
    }
    drawFrame();
    EXPECT_EQ(block(0, 0, 200, 200), before);
}

TEST_F(LabelWidgetsTest, ClonesDrawLikeTheirModels) {
    Label* label = placed(Label::create(), 20, 20);
    label->setFontName("DejaVu Sans");
    label->setFontSize(16);
    label->setText("AB ab");
    label->setColor(_gxColorRGB{255, 200, 0});
    // Never given a font: it draws in the renderer's default, and so must its copy.
    Label* plain = placed(Label::create(), 20, 140);
    plain->setText("AB ab");
    LabelAtlas* atlas = placed(LabelAtlas::create(), 20, 60);
    atlas->setProperties("2468", charMap(), 12, 16, "0");
    atlas->setIgnoreSize(false);
    // The text measures 48 × 16, so this size stretches it by 2 and 1.25, and the copy has to
    // reproduce the stretch.
    atlas->setSize(GXSize(96, 20));
    LabelBMFont* bitmap = placed(LabelBMFont::create(), 20, 100);
    bitmap->setFntFile(font().c_str());
    bitmap->setText("BAB");
    for (Widget* model : std::initializer_list<Widget*>{label, atlas, bitmap, plain}) {
        SCOPED_TRACE(model->getDescription());
        Widget* copy = model->clone();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getDescription(), model->getDescription());
        if (auto* text = dynamic_cast<Label*>(model)) {
            auto* copied = static_cast<Label*>(copy);
            // For the label without a font, the renderer's name and the widget's stored name
            // differ. Both are compared, because a copy that pushed the stored name to its
            // renderer would draw in another font.
            EXPECT_STREQ(copied->getLabelRenderer()->getFontName(), text->getLabelRenderer()->getFontName());
            EXPECT_EQ(copied->getFontName(), text->getFontName());
        }
        // The models stand 40 apart, from 20 to 140, so copies placed 200 higher start at 220 and
        // overlap none of them.
        copy->setPosition(model->getPosition() + GXPoint(0, 200));
        m_scene->addChild(copy);
    }
    drawFrame();
    for (const int y : {20, 60, 100, 140}) {
        SCOPED_TRACE(y);
        // Checked before the comparison, so a model and a copy that both drew nothing do not pass
        // as alike.
        EXPECT_TRUE(anyLit(20, y, 100, 24));
        EXPECT_EQ(block(20, y, 100, 24), block(20, y + 200, 100, 24));
    }
}

}  // namespace
