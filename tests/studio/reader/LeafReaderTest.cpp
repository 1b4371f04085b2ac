// The leaf widget readers of version-0300 files and the version-0250 reader on Mesa, with
// files from the GUI fixture writer and images written per test.
#include "studio/gui/GuiTestSupport.h"

#include "fixtures/studio/GuiFixtures.h"

#include "engine/GXArray.h"
#include "engine/GXDirector.h"
#include "studio/gui/Button.h"
#include "studio/gui/CheckBox.h"
#include "studio/gui/ImageView.h"
#include "studio/gui/Label.h"
#include "studio/gui/LabelAtlas.h"
#include "studio/gui/LabelBMFont.h"
#include "studio/gui/Layout.h"
#include "studio/gui/ListView.h"
#include "studio/gui/LoadingBar.h"
#include "studio/gui/ScrollView.h"
#include "studio/gui/Slider.h"
#include "studio/gui/TextField.h"
#include "studio/gui/TouchGroup.h"
#include "studio/reader/GUIReader.h"
#include "studio/reader/JsonFieldHelper.h"
#include "studio/reader/LeafReaders.h"
#include "studio/reader/WidgetPropertiesReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using namespace gx;
using namespace gx::extension;
using namespace studiofixtures;

namespace {

// Searches depth first and tests a widget before its children, so when a name occurs twice the
// first match in child order wins. A child that is no widget becomes null through the
// dynamic_cast, and the first line of the nested call then skips it with whatever hangs below it.
ui::Widget* named(ui::Widget* root, const std::string& name) {
    if (root == nullptr) return nullptr;
    if (name == root->getName()) return root;
    for (GXObject* child : *root->getChildren()) {
        if (ui::Widget* found = named(dynamic_cast<ui::Widget*>(child), name)) return found;
    }
    return nullptr;
}

// Gives null both when the name is absent and when the widget found is of another class, since a
// dynamic_cast of null is null too. A null result therefore does not tell a dropped entry from a
// wrong type.
template <typename T>
T* find(ui::Widget* root, const std::string& name) {
    return dynamic_cast<T*>(named(root, name));
}

// Builds a document, writes it into the test's directory and loads it back through GUIReader, so
// the tests cover the path lookup and the version choice as well as the property readers.
class LeafReaderTest : public guitest::GuiGLTest {
protected:
    // Loads a document whose root panel holds the given entries.
    ui::Widget* loadWith(std::initializer_list<GuiWidget> children, const std::string& version = "1.2.0.0") {
        GuiDocument doc;
        doc.version = version;
        doc.root = version == "1.2.0.0" ? widget("Panel", "root", 0, 0, 320, 480)
                                        : widget0250("Panel", "root", 0, 0, 320, 480);
        for (const GuiWidget& child : children) doc.root.add(child);
        return loadDocument(doc);
    }
    ui::Widget* loadDocument(const GuiDocument& doc) {
        // The counter gives each document of a test its own path, file0.json, then file1.json, so
        // a second load in the same test cannot meet the text of the first.
        const std::string path = (m_dir / ("file" + std::to_string(m_files++) + ".json")).string();
        writeGuiFile(path, doc.text());
        return GUIReader::sharedInstance()->loadWidgetFromJson(path.c_str());
    }
    // Joined as plain text because the expected file names are compared character by character:
    // the directory, one slash, then the name as the document wrote it. With an empty name it
    // yields the directory and its slash.
    std::string inDir(const std::string& name) const { return m_dir.string() + "/" + name; }

    // Number of documents this test has written so far. GoogleTest makes a new fixture object for
    // each test, so it starts at 0 again.
    int m_files = 0;
};

// ---- Version 0250 ----

TEST_F(LeafReaderTest, OldNamesOfTheSameClassGiveEqualWidgets) {
    GuiWidget button = widget0250("Button", "a", 10, 20, 40, 30);
    GuiWidget textButton = widget0250("TextButton", "b", 10, 20, 40, 30);
    // The loop goes through pointers so that the options land in the two locals. They must be set
    // before loadWith, because an initializer_list copies its elements.
    for (GuiWidget* w : {&button, &textButton}) {
        w->options.set("text", "OK").set("textColorG", 9).set("fontSize", 18).set("ignoreSize", false);
    }
    GuiWidget label = widget0250("Label", "c", 5, 5);
    GuiWidget area = widget0250("TextArea", "d", 5, 5);
    GuiWidget scroll = widget0250("ScrollView", "e", 0, 0, 50, 60);
    GuiWidget drag = widget0250("DragPanel", "f", 0, 0, 50, 60);
    ui::Widget* root = loadWith({button, textButton, label, area, scroll, drag}, "");
    ASSERT_NE(root, nullptr);

    auto* b1 = find<ui::Button>(root, "a");
    auto* b2 = find<ui::Button>(root, "b");
    ASSERT_NE(b1, nullptr);
    ASSERT_NE(b2, nullptr);
    for (ui::Button* b : {b1, b2}) {
        // The substr call keeps just the directory and its slash, the length of inDir(""), and the
        // file name is then appended. This is the one value in which the two buttons are meant to
        // differ: Button.png for "a", TextButton.png for "b".
        EXPECT_EQ(b->getNormalFileName(),
                  inDir("Button.png").substr(0, inDir("").size()) + (b == b1 ? "Button.png" : "TextButton.png"));
        EXPECT_EQ(b->getTitleText(), "OK");
        EXPECT_EQ(b->getTitleColor().g, 9);
        EXPECT_FLOAT_EQ(b->getTitleFontSize(), 18.0f);
        guitest::expectSize(b->getSize(), 40, 30);
        EXPECT_FLOAT_EQ(b->getPosition().x, 10.0f);
        EXPECT_FLOAT_EQ(b->getAnchorPoint().x, 0.5f);
    }

    auto* l1 = find<ui::Label>(root, "c");
    auto* l2 = find<ui::Label>(root, "d");
    ASSERT_NE(l1, nullptr);
    ASSERT_NE(l2, nullptr);
    EXPECT_STREQ(l1->getStringValue(), l2->getStringValue());
    EXPECT_EQ(l1->getFontSize(), l2->getFontSize());
    // The comparisons above would also pass for two labels that are both empty, so the text itself
    // is pinned down here.
    EXPECT_STREQ(l1->getStringValue(), "Text Label");

    auto* s1 = find<ui::ScrollView>(root, "e");
    auto* s2 = find<ui::ScrollView>(root, "f");
    ASSERT_NE(s1, nullptr);
    ASSERT_NE(s2, nullptr);
    for (ui::ScrollView* s : {s1, s2}) {
        guitest::expectSize(s->getSize(), 50, 60);
        // The view is 50 by 60 but its inner container is 50 by 120. A reader that gave the
        // container the size of the view would fail here.
        guitest::expectSize(s->getInnerContainerSize(), 50, 120);
        EXPECT_EQ(s->getDirection(), ui::SCROLLVIEW_DIR_VERTICAL);
        EXPECT_EQ(s->getBackGroundColor().g, 200);
        EXPECT_EQ(s->getWidgetParent(), root);  // a plain child of the panel
    }
}

TEST_F(LeafReaderTest, OldFilesKnowOnlyTheirClassTable) {
    // Built as a panel and then renamed, so the entry has the options of a readable panel and its
    // class name alone can be the reason for refusing it. The same holds for the "Layout" entry
    // below.
    GuiWidget list = widget0250("Panel", "x");
    list.className = "ListView";
    list.add(widget0250("Button", "inList"));
    GuiWidget layout = widget0250("Panel", "y");
    layout.className = "Layout";
    layout.add(widget0250("Button", "inLayout"));
    GuiWidget kept = widget0250("Panel", "kept");
    kept.add(widget0250("ScrollView", "nested"));
    ui::Widget* root = loadWith({list, layout, kept}, "0.2.4.9");
    ASSERT_NE(root, nullptr);
    // Three entries go in and one remains. A refused entry takes its children with it: the two
    // buttons must not turn up anywhere in the tree, not even moved up to the root.
    EXPECT_EQ(root->getChildrenCount(), 1u);
    EXPECT_EQ(named(root, "inList"), nullptr);
    EXPECT_EQ(named(root, "inLayout"), nullptr);
    auto* nested = find<ui::ScrollView>(root, "nested");
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->getWidgetParent(), named(root, "kept"));
}

TEST_F(LeafReaderTest, OldFileValues) {
    // The two buttons separate the default of a whole colour from the default of a channel. The
    // first has no colour keys at all; the second has green at 0, and its missing red and blue
    // must still become 255 by themselves.
    GuiWidget noRed = widget0250("Button", "noRed");
    noRed.options.erase("textColorR").erase("textColorG").erase("textColorB");
    GuiWidget onlyGreen = widget0250("Button", "onlyGreen");
    onlyGreen.options.erase("textColorR").erase("textColorB").set("textColorG", 0);
    GuiWidget merged = widget0250("Button", "merged");
    // Both buttons name the same picture. With useMergedTexture the name stays "btn.png" and the
    // resource type is 1; without it the directory is put in front and the type is 0. The empty
    // pressed name must stay empty in both, not turn into the bare directory.
    merged.options.set("useMergedTexture", true).set("normal", "btn.png").set("pressed", "");
    GuiWidget files = widget0250("Button", "files");
    files.options.set("normal", "btn.png").set("pressed", "");
    GuiWidget panel = widget0250("Panel", "panel");
    panel.options.set("bgColorOpacity", 300);
    GuiWidget white = widget0250("ImageView", "white");
    white.options.erase("colorR").erase("colorG").erase("colorB").erase("anchorPointX");
    ui::Widget* root = loadWith({noRed, onlyGreen, merged, files, panel, white}, "");
    ASSERT_NE(root, nullptr);

    EXPECT_EQ(find<ui::Button>(root, "noRed")->getTitleColor().r, 255);
    const gxColor3B g = find<ui::Button>(root, "onlyGreen")->getTitleColor();
    EXPECT_EQ((std::vector<int>{g.r, g.g, g.b}), (std::vector<int>{255, 0, 255}));

    auto* m = find<ui::Button>(root, "merged");
    EXPECT_EQ(m->getNormalFileName(), "btn.png");
    EXPECT_EQ(m->getNormalResourceType(), 1);
    EXPECT_EQ(m->getPressedFileName(), "");
    auto* f = find<ui::Button>(root, "files");
    EXPECT_EQ(f->getNormalFileName(), inDir("btn.png"));
    EXPECT_EQ(f->getNormalResourceType(), 0);
    EXPECT_EQ(f->getPressedFileName(), "");

    // The opacity is cut to one byte, not clamped: 300 - 256 = 44, where clamping would give 255.
    EXPECT_EQ(find<ui::Layout>(root, "panel")->getBackGroundColorOpacity(), 44);
    auto* w = find<ui::ImageView>(root, "white");
    EXPECT_EQ((std::vector<int>{w->getColor().r, w->getColor().g, w->getColor().b}), (std::vector<int>{255, 255, 255}));
    // The image view lost its anchorPointX and falls back to 0.5. The panel on the next line reads
    // 0, so the two classes must not share one fixed anchor.
    EXPECT_FLOAT_EQ(w->getAnchorPoint().x, 0.5f);
    EXPECT_FLOAT_EQ(find<ui::Layout>(root, "panel")->getAnchorPoint().x, 0.0f);
}

TEST_F(LeafReaderTest, OldPanelRootWithoutSizeGetsTheDesignSize) {
    // Built by hand because loadWith gives its root a size of 320 by 480. With both size keys
    // erased, the 480 by 320 expected below can come from no value in the document.
    GuiDocument doc;
    doc.version = "";
    doc.root = widget0250("Panel", "root");
    doc.root.options.erase("width").erase("height");
    ui::Widget* root = loadDocument(doc);
    ASSERT_NE(root, nullptr);
    guitest::expectSize(root->getSize(), 480, 320);
}

TEST_F(LeafReaderTest, OldAtlasCellsAreDividedByTheContentScale) {
    // Ten cells of 25 by 32 pixels, each with 20 red columns and 5 blue ones.
    png("digits.png", 250, 32, [](int x, int) { return x % 25 < 20 ? guitest::kRed : guitest::kBlue; });
    GuiWidget atlas = widget0250("LabelAtlas", "atlas");
    atlas.options.set("charMapFile", "digits.png").set("stringValue", "00").set("itemWidth", 25).set("itemHeight", 32);
    // Must be set before the load, since the cell size is divided while the document is read.
    m_director->setContentScaleFactor(2.0f);
    ui::Widget* root = loadWith({atlas}, "");
    ASSERT_NE(root, nullptr);
    auto* read = find<ui::LabelAtlas>(root, "atlas");
    ASSERT_NE(read, nullptr);

    // Builds a reference label by hand from the same picture and text. The cell height is fixed at
    // 16, which is 32 divided by the scale of 2, so the cell width is the one thing that varies
    // between calls.
    const auto widthWith = [&](int cell) {
        ui::LabelAtlas* made = ui::LabelAtlas::create();
        made->setProperties("00", inDir("digits.png"), cell, 16, "0");
        return made->getAtlasRenderer()->getContentSize().width;
    };
    // 25 / 2 is 12.5 and the cell becomes 12 pixels wide, so the label read from the file must
    // match the reference made with 12. The next check shows that 12 and 25 give different widths;
    // without it a match would prove nothing.
    EXPECT_FLOAT_EQ(read->getAtlasRenderer()->getContentSize().width, widthWith(12));
    EXPECT_NE(widthWith(12), widthWith(25));
    m_director->setContentScaleFactor(0.0f);  // refused
    EXPECT_FLOAT_EQ(m_director->getContentScaleFactor(), 2.0f);
}

// ---- Leaf readers of version-0300 files ----

TEST_F(LeafReaderTest, ButtonResourcesAndTitle) {
    GuiWidget frame = widget("Button", "frame");
    // Type 1 refers to a frame by name, so the path must come through unchanged, slash included.
    // The second button uses type 0, where the directory is put in front.
    frame.options.set("normalData", resource("sheet/btn.png", 1));
    GuiWidget file = widget("Button", "file");
    file.options.set("normalData", resource("btn.png", 0)).set("pressedData", resource("", 0));
    // Type 7 names no kind of resource, so the disabled picture must stay empty although its path
    // is filled in. The erased fontName brings out the reader's default font.
    file.options.set("disabledData", resource("btn.png", 7)).erase("fontName");
    GuiWidget nine = widget("Button", "nine", 0, 0, 70, 50);
    // The entry holds a scale9Width of 200 beside a width of 70. The size checked below is 70 by
    // 50, so the plain width and height win here.
    nine.options.set("scale9Enable", true).set("scale9Width", 200.0).erase("text");
    ui::Widget* root = loadWith({frame, file, nine});
    ASSERT_NE(root, nullptr);

    auto* f = find<ui::Button>(root, "frame");
    EXPECT_EQ(f->getNormalFileName(), "sheet/btn.png");
    EXPECT_EQ(f->getNormalResourceType(), 1);
    auto* d = find<ui::Button>(root, "file");
    EXPECT_EQ(d->getNormalFileName(), inDir("btn.png"));
    EXPECT_EQ(d->getNormalResourceType(), 0);
    EXPECT_EQ(d->getPressedFileName(), "");
    EXPECT_EQ(d->getDisabledFileName(), "");
    EXPECT_STREQ(d->getTitleFontName(), "微软雅黑");
    auto* n = find<ui::Button>(root, "nine");
    EXPECT_TRUE(n->isScale9Enabled());
    guitest::expectSize(n->getSize(), 70, 50);
}

TEST_F(LeafReaderTest, NineSliceDefaultsOfImageViewSliderAndLoadingBar) {
    solid("img.png", 30, 30, guitest::kRed);
    GuiWidget image = widget("ImageView", "image");
    image.options.set("fileNameData", resource("img.png")).set("scale9Enable", true);
    for (const char* key : {"capInsetsX", "capInsetsY", "capInsetsWidth", "capInsetsHeight"}) image.options.erase(key);
    GuiWidget nineSlider = widget("Slider", "nineSlider", 0, 0, 100, 12);
    // Nine-slice without a length: the width becomes the default of 290, over the 100 of the
    // entry, while the height of 12 stays. The plain slider below is the opposite case: it has a
    // length of 50, which must be ignored, so it keeps its width of 100.
    nineSlider.options.set("scale9Enable", true).erase("length");
    GuiWidget plainSlider = widget("Slider", "plainSlider", 0, 0, 100, 12);
    plainSlider.options.set("length", 50.0).set("ignoreSize", false);
    GuiWidget bar = widget("LoadingBar", "bar");
    bar.options.erase("percent");
    GuiWidget nineBar = widget("LoadingBar", "nineBar", 0, 0, 60, 8);
    nineBar.options.set("scale9Enable", true);
    for (const char* key : {"capInsetsX", "capInsetsY", "capInsetsWidth", "capInsetsHeight"})
        nineBar.options.erase(key);
    ui::Widget* root = loadWith({image, nineSlider, plainSlider, bar, nineBar});
    ASSERT_NE(root, nullptr);

    auto* i = find<ui::ImageView>(root, "image");
    guitest::expectSize(i->getSize(), 80, 80);
    // With the four inset keys erased the rectangle is 0, 0, 1, 1, not an empty one. The
    // nine-slice loading bar below must fall back to the same values.
    guitest::expectRect(i->getCapInsets(), 0, 0, 1, 1);
    EXPECT_FLOAT_EQ(find<ui::Slider>(root, "nineSlider")->getSize().width, 290.0f);
    EXPECT_FLOAT_EQ(find<ui::Slider>(root, "nineSlider")->getSize().height, 12.0f);
    EXPECT_FLOAT_EQ(find<ui::Slider>(root, "plainSlider")->getSize().width, 100.0f);
    EXPECT_EQ(find<ui::LoadingBar>(root, "bar")->getPercent(), 100);
    guitest::expectRect(find<ui::LoadingBar>(root, "nineBar")->getCapInsets(), 0, 0, 1, 1);
    guitest::expectSize(find<ui::LoadingBar>(root, "nineBar")->getSize(), 60, 8);
}

TEST_F(LeafReaderTest, LabelFontNamesAndAlignment) {
    struct Case {
        const char* font;
        bool directory;
    };
    // The directory is put in front when the name ends in ".ttf" in any mix of cases. "ttf" has no
    // dot, "a.TTF.bak" has the ending in the middle and "face.otf" has another one, so these are
    // passed on as plain font names.
    const Case cases[] = {{"Font.TTF", true},  {"font.ttf", true}, {"f.TtF", true},     {"Arial", false},
                          {"face.otf", false}, {"ttf", false},     {"a.TTF.bak", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        GuiWidget label = widget("Label", "label");
        label.options.set("fontName", c.font);
        ui::Widget* root = loadWith({label});
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(find<ui::Label>(root, "label")->getFontName(), c.directory ? inDir(c.font) : std::string(c.font));
    }

    ui::Label* label = ui::Label::create();
    // Set to 2 beforehand because the JSON below has no horizontal alignment: the value must
    // survive the reader, which shows that a missing key leaves it alone. Missing text and font
    // name are treated differently and do get defaults.
    label->setTextHorizontalAlignment(2);
    rapidjson::Document options;
    // 17 is the length of the JSON text in characters, so it must change together with the text.
    JsonFieldHelper::parseDocument(options, R"({"vAlignment": 9})", 17);
    LabelReader::sharedInstance()->applyJsonOptions(label, options);
    EXPECT_EQ(label->getTextHorizontalAlignment(), 2);
    EXPECT_EQ(label->getTextVerticalAlignment(), 0);  // a number that names no alignment
    EXPECT_STREQ(label->getStringValue(), "Text Label");
    EXPECT_EQ(label->getFontName(), "微软雅黑");
}

TEST_F(LeafReaderTest, TextFieldLimitsAndPassword) {
    GuiWidget unlimited = widget("TextField", "unlimited");
    unlimited.options.set("maxLengthEnable", false).set("maxLength", 5);
    GuiWidget limited = widget("TextField", "limited");
    limited.options.set("maxLengthEnable", true).set("maxLength", 5);
    GuiWidget secret = widget("TextField", "secret");
    secret.options.set("passwordEnable", true).erase("passwordStyleText");
    ui::Widget* root = loadWith({unlimited, limited, secret});
    ASSERT_NE(root, nullptr);
    // Taken from a fresh field, so the check does not depend on what the widget's default is. The
    // 5 in the "unlimited" entry must not reach the widget while maxLengthEnable is false.
    const int untouched = ui::TextField::create()->getMaxLength();
    EXPECT_FALSE(find<ui::TextField>(root, "unlimited")->isMaxLengthEnabled());
    EXPECT_EQ(find<ui::TextField>(root, "unlimited")->getMaxLength(), untouched);
    EXPECT_TRUE(find<ui::TextField>(root, "limited")->isMaxLengthEnabled());
    EXPECT_EQ(find<ui::TextField>(root, "limited")->getMaxLength(), 5);
    EXPECT_STREQ(find<ui::TextField>(root, "secret")->getTextFieldRenderer()->getPasswordStyleText(), "*");
    EXPECT_STREQ(find<ui::TextField>(root, "secret")->getStringValue(), "Text Field");
}

TEST_F(LeafReaderTest, FontAndMapReferencesOfOtherTypes) {
    GuiWidget bm = widget("LabelBMFont", "bm");
    // A bitmap font is not taken from a type 1 reference, so the font file stays empty, yet the
    // text is still set. The atlas label below differs: without a usable map its string stays
    // empty as well, and the "12" is lost.
    bm.options.set("fileNameData", resource("font.fnt", 1)).set("text", "abc");
    GuiWidget noPath = widget("LabelBMFont", "noPath");
    // A reference object that has a type but no path must end as an empty font file.
    noPath.options.set("fileNameData", Json::object().set("resourceType", 0));
    GuiWidget atlas = widget("LabelAtlas", "atlas");
    atlas.options.set("charMapFileData", resource("digits.png", 1)).set("stringValue", "12");
    GuiWidget area = widget("Label", "area");
    // The old class name in a new file: it must still give a Label. The customProperty value is
    // itself JSON text inside a string, with escaped quotes, and must not disturb the other
    // options.
    area.className = "TextArea";
    area.options.set("text", "fallback").set("customProperty", "{\"x\": 1}");
    ui::Widget* root = loadWith({bm, noPath, atlas, area});
    ASSERT_NE(root, nullptr);
    auto* b = find<ui::LabelBMFont>(root, "bm");
    EXPECT_EQ(b->getFntFile(), "");
    EXPECT_STREQ(b->getStringValue(), "abc");
    EXPECT_EQ(find<ui::LabelBMFont>(root, "noPath")->getFntFile(), "");
    EXPECT_STREQ(find<ui::LabelAtlas>(root, "atlas")->getStringValue(), "");
    auto* a = find<ui::Label>(root, "area");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->getStringValue(), "fallback");
}

TEST_F(LeafReaderTest, RefusedAtlasCellsDrawNothing) {
    // Every pixel is red, so any piece of a glyph that got drawn would show up, whichever part of
    // the picture it came from.
    png("digits.png", 240, 32, [](int, int) { return guitest::kRed; });
    GuiWidget atlas = widget("LabelAtlas", "atlas", 100, 100);
    atlas.options.set("charMapFileData", resource("digits.png")).set("stringValue", "0000");
    atlas.options.set("itemWidth", 0).set("itemHeight", -5);
    GuiDocument doc;
    doc.root = widget("Panel", "root", 0, 0, 320, 480);
    // The check below looks at the whole area of the root, so the panel must not paint a
    // background of its own.
    doc.root.options.set("colorType", 0);
    doc.root.add(atlas);
    ui::Widget* root = loadDocument(doc);
    ASSERT_NE(root, nullptr);
    ui::TouchGroup* group = ui::TouchGroup::create();
    group->addWidget(root);
    m_scene->addChild(group);
    drawFrame();
    EXPECT_FALSE(anyLit(0, 0, 320, 480));
}

TEST_F(LeafReaderTest, LeafWidgetsDrawAtTheirPlaces) {
    solid("red.png", 30, 30, guitest::kRed);
    solid("green.png", 100, 10, guitest::kGreen);
    GuiWidget button = widget("Button", "button", 60, 400, 60, 40);
    button.options.set("normalData", resource("red.png")).set("pressedData", resource("red.png"));
    // The insets mark the middle third of the 30 by 30 picture, 10 to 20 both ways, as the part
    // that stretches when the button is drawn at 60 by 40.
    button.options.set("scale9Enable", true).set("capInsetsX", 10.0).set("capInsetsY", 10.0);
    button.options.set("capInsetsWidth", 10.0).set("capInsetsHeight", 10.0);
    button.options.set("scale9Width", 60.0).set("scale9Height", 40.0).set("ignoreSize", false);
    GuiWidget label = widget("Label", "label", 160, 300);
    label.options.set("text", "Hello").set("fontSize", 30).set("ignoreSize", true);
    GuiWidget bar = widget("LoadingBar", "bar", 100, 105, 100, 10);  // centred: 50 to 150
    bar.options.set("textureData", resource("green.png")).set("percent", 30);
    GuiDocument doc;
    doc.root = widget("Panel", "root", 0, 0, 320, 480);
    doc.root.options.set("colorType", 0);
    doc.root.add(button);
    doc.root.add(label);
    doc.root.add(bar);
    ui::Widget* root = loadDocument(doc);
    ASSERT_NE(root, nullptr);
    ui::TouchGroup* group = ui::TouchGroup::create();
    group->addWidget(root);
    m_scene->addChild(group);
    drawFrame();

    // The button is centred on (60, 400) and measures 60 by 40, so it covers x 30 to 90 and y 380
    // to 420. (35, 385) lies just inside a corner and (95, 400) just outside the right edge.
    EXPECT_EQ(rgb(60, 400), guitest::kRed);
    EXPECT_EQ(rgb(35, 385), guitest::kRed);
    EXPECT_EQ(rgb(95, 400), guitest::kBlack);
    // Glyph shapes depend on the font, so the label is checked by area: something is lit around
    // its centre at (160, 300), and nothing in a box of the same size further down.
    EXPECT_TRUE(anyLit(120, 285, 80, 30));
    EXPECT_FALSE(anyLit(120, 200, 80, 30));
    // 30 percent of the 100 wide bar, which starts at x 50, reaches x 80. So 60 and 75 are green
    // and 90 is still black.
    EXPECT_EQ(rgb(60, 105), guitest::kGreen);
    EXPECT_EQ(rgb(75, 105), guitest::kGreen);
    EXPECT_EQ(rgb(90, 105), guitest::kBlack);
}

TEST_F(LeafReaderTest, VersionZeroThreeHundredSettersApplyOneWidget) {
    WidgetPropertiesReader0300 reader;
    rapidjson::Document options;
    const char* text =
        R"({"name": "b", "x": 4, "normalData": {"path": "x.png", "resourceType": 1}, "scale9Enable": true,
        "scale9Width": 30, "scale9Height": 20, "layoutParameter": {"type": 1, "gravity": 9}})";
    JsonFieldHelper::parseDocument(options, text, std::strlen(text));
    ui::Button* button = ui::Button::create();
    // Calls the setter without GUIReader and without a file. The entry has no width or height, so
    // the size comes from scale9Width and scale9Height, 30 by 20.
    reader.setButtonProps(button, options);
    EXPECT_STREQ(button->getName(), "b");
    EXPECT_EQ(button->getNormalFileName(), "x.png");
    guitest::expectSize(button->getSize(), 30, 20);
    auto* linear = dynamic_cast<ui::LinearLayoutParameter*>(button->getLayoutParameter(ui::LAYOUT_PARAMETER_LINEAR));
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(linear->getGravity(), ui::LINEAR_GRAVITY_NONE);  // 9 names no gravity

    ui::ListView* list = ui::ListView::create();
    // The direction is written with a fraction to show that a number that is not whole still names
    // a direction, here the horizontal one.
    const char* listText = R"({"width": 50, "height": 50, "direction": 2.7, "gravity": 1, "itemMargin": 3})";
    JsonFieldHelper::parseDocument(options, listText, std::strlen(listText));
    reader.setListViewProps(list, options);
    EXPECT_EQ(list->getDirection(), ui::SCROLLVIEW_DIR_HORIZONTAL);
    EXPECT_FLOAT_EQ(list->getItemMargin(), 3.0f);
    guitest::expectSize(list->getSize(), 50, 50);
}

TEST_F(LeafReaderTest, WriterTreesOfBothVersionsLoad) {
    for (const bool old : {false, true}) {
        SCOPED_TRACE(old ? "0250" : "0300");
        GuiDocument doc;
        doc.version = old ? "0.2.4.9" : "1.2.0.0";
        // The last argument must agree with the version string set above, since the tree's entries
        // are written in the old or the new form while the version picks the reader.
        doc.root = widgetTree(60, true, old);
        ui::Widget* root = loadDocument(doc);
        ASSERT_NE(root, nullptr);
        int sliders = 0;
        // A std::function, because the lambda calls itself by name and needs a declared type for
        // that. The static_cast relies on the children in these trees being widgets; named() above
        // makes no such assumption.
        std::function<void(ui::Widget*)> count = [&](ui::Widget* w) {
            if (dynamic_cast<ui::Slider*>(w) != nullptr) ++sliders;
            for (GXObject* child : *w->getChildren()) count(static_cast<ui::Widget*>(child));
        };
        count(root);
        // A root that loaded but lost its children would pass the null check, so the sliders found
        // at any depth are counted too.
        EXPECT_GE(sliders, 5);
    }
}

}  // namespace
