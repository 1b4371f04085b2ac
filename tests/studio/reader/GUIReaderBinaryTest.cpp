// The gxb form of GUI files on Mesa: every JSON fixture against its gxb twin (equal trees but
// for the binary form's own defaults), the pending values of the binary passes, the document
// walk and its failures, and the timeline section in gxb form.
#include "studio/gui/GuiTestSupport.h"

#include "fixtures/studio/GuiFixtures.h"
#include "fixtures/studio/GxbWriter.h"

#include "engine/GXArray.h"
#include "engine/GXDictionary.h"
#include "engine/GXString.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "studio/gui/Button.h"
#include "studio/gui/CheckBox.h"
#include "studio/gui/ImageView.h"
#include "studio/gui/Label.h"
#include "studio/gui/LabelAtlas.h"
#include "studio/gui/Layout.h"
#include "studio/gui/ListView.h"
#include "studio/gui/LoadingBar.h"
#include "studio/gui/PageView.h"
#include "studio/gui/ScrollView.h"
#include "studio/gui/Slider.h"
#include "studio/gui/TextField.h"
#include "studio/gui/TouchGroup.h"
#include "studio/reader/ActionFrame.h"
#include "studio/reader/ActionManager.h"
#include "studio/reader/ActionNode.h"
#include "studio/reader/ActionObject.h"
#include "studio/reader/GUIReader.h"
#include "studio/reader/GxbLoader.h"
#include "studio/reader/TimelineActionData.h"
#include "studio/reader/WidgetReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <typeinfo>
#include <utility>

using namespace gx;
using namespace gx::extension;
using namespace studiofixtures;

namespace {

// Loads GUI files in gxb form and checks the widget trees and timelines that come out. Most cases
// build a document with the fixture helpers, turn its text into gxb bytes, write them into the
// test directory and load them through the shared GUIReader. For twin checks the same text is also
// written as JSON, and describe() turns both trees into text that can be compared as a whole. The
// reader, its widget readers and the action manager keep state between loads, so within a case the
// order of loads can matter.
const char* const kClasses[] = {"Panel",       "ScrollView", "ListView", "PageView", "Button",
                                "CheckBox",    "ImageView",  "Label",    "TextArea", "LabelAtlas",
                                "LabelBMFont", "LoadingBar", "Slider",   "TextField"};

// The stream's default format keeps six significant digits and drops trailing zeros, so expected
// strings read like "(0.5,0.25)" and tiny rounding differences do not show.
std::string point(const GXPoint& p) {
    std::ostringstream out;
    out << "(" << p.x << "," << p.y << ")";
    return out.str();
}
std::string size(const GXSize& s) { return point(GXPoint(s.width, s.height)); }
// The channels go through std::to_string because a byte sent straight to a stream would print as a
// character and not as a number.
std::string colour(const gxColor3B& c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// What a widget tree shows of its options, one line per widget; the label's font name and the
// user object are left to the cases that look at them.
void describe(ui::Widget* widget, std::ostringstream& out, int depth = 0) {
    // The type name is only compared with another one from the same run, so its compiler-specific
    // spelling does not matter. The opacity is cast to int to be printed as a number.
    out << std::string(depth * 2, ' ') << typeid(*widget).name() << " '" << widget->getName() << "' tag "
        << widget->getTag() << "/" << widget->getActionTag() << " at " << point(widget->getPosition()) << " size "
        << size(widget->getSize()) << " anchor " << point(widget->getAnchorPoint()) << " scale " << widget->getScaleX()
        << "," << widget->getScaleY() << " rot " << widget->getRotation() << " vis " << widget->isVisible() << " z "
        << widget->getZOrder() << " op " << int(widget->getOpacity()) << " col " << colour(widget->getColor())
        << " flip " << widget->isFlipX() << widget->isFlipY() << " types " << widget->getSizeType()
        << widget->getPositionType() << " touch " << widget->isTouchEnabled();
    // These checks are separate and not an else chain, so a widget that is several of these types
    // at once gets the part for each of them.
    if (auto* button = dynamic_cast<ui::Button*>(widget)) {
        out << " title '" << button->getTitleText() << "' " << colour(button->getTitleColor()) << " "
            << button->getTitleFontSize() << " '" << button->getTitleFontName() << "' 9 " << button->isScale9Enabled()
            << " " << button->getNormalFileName();
    }
    if (auto* label = dynamic_cast<ui::Label*>(widget)) {
        out << " text '" << label->getStringValue() << "' " << label->getFontSize() << " area "
            << size(label->getTextAreaSize());
    }
    if (auto* atlas = dynamic_cast<ui::LabelAtlas*>(widget)) {
        out << " atlas '" << atlas->getStringValue() << "' " << atlas->getAtlasRenderer()->getItemWidth();
    }
    if (auto* image = dynamic_cast<ui::ImageView*>(widget)) out << " image " << image->getFileName();
    if (auto* bar = dynamic_cast<ui::LoadingBar*>(widget))
        out << " bar " << bar->getPercent() << " " << bar->getDirection();
    if (auto* slider = dynamic_cast<ui::Slider*>(widget)) out << " slider " << slider->getPercent();
    if (auto* field = dynamic_cast<ui::TextField*>(widget)) {
        out << " field '" << field->getStringValue() << "' '" << field->getPlaceHolder() << "' "
            << field->isMaxLengthEnabled() << field->isPasswordEnabled();
        // The binary form stores a limit that is switched off; JSON leaves it alone.
        if (field->isMaxLengthEnabled()) out << " max " << field->getMaxLength();
    }
    if (auto* layout = dynamic_cast<ui::Layout*>(widget)) {
        out << " layout " << layout->getBackGroundColorType() << " " << colour(layout->getBackGroundColor()) << " "
            << int(layout->getBackGroundColorOpacity()) << " " << layout->getLayoutType() << " clip "
            << layout->isClippingEnabled();
    }
    if (auto* view = dynamic_cast<ui::ScrollView*>(widget)) {
        out << " inner " << size(view->getInnerContainerSize()) << " dir " << view->getDirection();
    }
    if (auto* list = dynamic_cast<ui::ListView*>(widget)) out << " gravity " << list->getGravity();
    out << "\n";
    // Children that are not widgets are left out. The order of the children is part of the text,
    // so two trees with the same widgets in another order differ.
    for (GXObject* child : *widget->getChildren()) {
        if (auto* w = dynamic_cast<ui::Widget*>(child)) describe(w, out, depth + 1);
    }
}

std::string describe(ui::Widget* root) {
    std::ostringstream out;
    describe(root, out);
    return out.str();
}

// Searches depth first and returns the first widget of that name, the root included. A null root
// gives null, which lets the recursion pass on the result of a failed cast unchecked.
ui::Widget* named(ui::Widget* root, const std::string& name) {
    if (root == nullptr) return nullptr;
    if (root->getName() == name) return root;
    for (GXObject* child : *root->getChildren()) {
        if (ui::Widget* found = named(dynamic_cast<ui::Widget*>(child), name)) return found;
    }
    return nullptr;
}

// Stops at the first widget that carries a user object. Unlike named() it needs a non-null widget,
// so the cast is checked before the recursion.
bool anyUserObject(ui::Widget* widget) {
    if (widget->getUserObject() != nullptr) return true;
    for (GXObject* child : *widget->getChildren()) {
        auto* w = dynamic_cast<ui::Widget*>(child);
        if (w != nullptr && anyUserObject(w)) return true;
    }
    return false;
}

// Adds pictures for the fixture widgets and short ways to write and load both file forms. json()
// takes the base path without an extension, while binary() takes the full path.
class GUIReaderBinaryTest : public guitest::GuiGLTest {
protected:
    void SetUp() override {
        guitest::GuiGLTest::SetUp();
        if (HasFatalFailure()) return;
        // Each class gets a small picture under its own name. The loop also covers LabelAtlas, so
        // the larger sheet on the next line has to be written after it to be the one that stays.
        for (const char* name : kClasses) solid(std::string(name) + ".png", 16, 16, guitest::kRed);
        png("LabelAtlas.png", 240, 32, [](int, int) { return guitest::kGreen; });
    }
    // Writes the document as JSON ("<name>.json") and as its gxb twin ("<name>.gxb").
    std::string writeTwins(const std::string& name, const std::string& text, bool compress = false) {
        // Both files come from one text, so a difference between the trees can only arise on the
        // way through the two forms. The returned base has no extension.
        const std::string base = (m_dir / name).string();
        writeGuiFile(base + ".json", text);
        writeGuiFile(base + ".gxb", gxb(text, compress));
        return base;
    }
    // Takes finished bytes and not a document, so the same helper also writes empty or broken
    // files.
    std::string writeBinary(const std::string& name, const std::string& bytes) {
        const std::string path = (m_dir / name).string();
        writeGuiFile(path, bytes);
        return path;
    }
    ui::Widget* json(const std::string& base) {
        return GUIReader::sharedInstance()->loadWidgetFromJson((base + ".json").c_str());
    }
    ui::Widget* binary(const std::string& path) {
        return GUIReader::sharedInstance()->loadWidgetFromBinary(path.c_str());
    }
    std::string designSize(const std::string& name) {
        // Design sizes are looked up by the path the file was loaded with. A missing entry becomes
        // "(none)", so a comparison fails with a readable text and no null is followed.
        const GXString* text = GUIReader::sharedInstance()->getFileDesignSizes()->valueForKey(name);
        return text != nullptr ? text->getString() : "(none)";
    }
    // A document whose panel root holds one widget of the class (a page view gets a page).
    static GuiDocument oneWidget(const GuiWidget& entry) {
        GuiDocument doc;
        doc.root = widget("Panel", "root", 0, 0, 480, 320);
        doc.root.add(entry);
        return doc;
    }
};

TEST_F(GUIReaderBinaryTest, EveryFixtureBuildsTheSameTreeAsItsTwin) {
    // Each class runs once with a plain and once with a zlib-compressed body, and the result has
    // to be the same.
    for (bool compress : {false, true}) {
        for (const char* className : kClasses) {
            SCOPED_TRACE(std::string(className) + (compress ? " zlib" : " plain"));
            GuiWidget entry = widget(className, "it", 12, 34, 50, 60);
            // Each option set here appears in the text from describe(), so a key that one reader
            // drops or reads differently shows up as a difference between the trees.
            entry.options.set("tag", 7).set("actiontag", 3).set("ZOrder", 2).set("opacity", 200);
            entry.options.set("colorR", 10).set("colorG", 20).set("colorB", 30).set("rotation", 15.0);
            entry.options.set("anchorPointX", 0.25).set("anchorPointY", 0.75).set("touchAble", true);
            if (std::string(className) == "Label" || std::string(className) == "TextArea") {
                entry.options.set("fontName", "");  // the binary label puts the directory in front
            }
            if (std::string(className) == "PageView") entry.add(widget("Panel", "page", 0, 0, 50, 60));
            // The "-z" ending keeps the compressed files apart from the plain ones, since both
            // rounds write into the same directory.
            const std::string base =
                writeTwins(std::string(className) + (compress ? "-z" : ""), oneWidget(entry).text(), compress);
            ui::Widget* fromJson = json(base);
            ui::Widget* fromBinary = binary(base + ".gxb");
            ASSERT_NE(fromJson, nullptr);
            ASSERT_NE(fromBinary, nullptr);
            std::string expected = describe(fromJson);
            std::string actual = describe(fromBinary);
            if (std::string(className) == "Label" || std::string(className) == "TextArea") {
                auto* label = dynamic_cast<ui::Label*>(named(fromBinary, "it"));
                ASSERT_NE(label, nullptr);
                // The font name was set to the empty string, so the directory put in front of it
                // is all that remains. The text from describe() has no font name, which is why
                // this is checked separately.
                EXPECT_EQ(label->getFontName(), GUIReader::sharedInstance()->fileDirectory());
            }
            EXPECT_EQ(actual, expected);
            // The JSON reader leaves a user object on the widget and the binary reader leaves none
            // anywhere in the tree. This is a known difference that describe() does not print.
            EXPECT_FALSE(anyUserObject(fromBinary));
            EXPECT_NE(named(fromJson, "it")->getUserObject(), nullptr);
            EXPECT_EQ(designSize(base + ".gxb"), "{480.000000,320.000000}");
        }
    }
}

TEST_F(GUIReaderBinaryTest, BinaryDefaultsThatDifferFromJson) {
    // Each case changes the options of a fixture widget before it is encoded, then looks at the
    // widget that was built.
    struct Case {
        const char* what;
        const char* className;
        std::function<void(Json&)> edit;
        std::function<void(ui::Widget*)> check;
    };
    // Several cases rest on one default: a missing colour channel reads as 255, so colorR 10 alone
    // gives (10,255,255), and a missing anchor coordinate stays at 0.5. The word "true" makes a
    // widget invisible, because a flag is true only as "1".
    const Case cases[] = {
        {"panel without background keys", "Panel",
         [](Json& o) {
             // With the colour keys and colorType gone, the panel must end up with no background
             // colour at all.
             for (const char* key :
                  {"bgColorR", "bgColorG", "bgColorB", "bgColorOpacity", "colorType", "bgStartColorR", "bgStartColorG",
                   "bgStartColorB", "bgEndColorR", "bgEndColorG", "bgEndColorB", "vectorX", "vectorY"}) {
                 o.erase(key);
             }
         },
         [](ui::Widget* w) {
             // The cast is not checked, so the case counts on the class name having built the
             // matching widget type.
             EXPECT_EQ(dynamic_cast<ui::Layout*>(w)->getBackGroundColorType(), ui::LAYOUT_COLOR_NONE);
         }},
        {"scroll view without inner sizes", "ScrollView", [](Json& o) { o.erase("innerWidth").erase("innerHeight"); },
         [](ui::Widget* w) { guitest::expectSize(dynamic_cast<ui::ScrollView*>(w)->getInnerContainerSize(), 50, 60); }},
        {"empty name", "Button", [](Json& o) { o.set("name", ""); },
         [](ui::Widget* w) { EXPECT_STREQ(w->getName(), "default"); }},
        {"visible of the word true", "Button", [](Json& o) { o.set("visible", "true"); },
         [](ui::Widget* w) { EXPECT_FALSE(w->isVisible()); }},
        {"colorR alone", "Button", [](Json& o) { o.set("colorR", 10).erase("colorG").erase("colorB"); },
         [](ui::Widget* w) { EXPECT_EQ(colour(w->getColor()), "(10,255,255)"); }},
        {"missing anchor key", "Button", [](Json& o) { o.erase("anchorPointX").set("anchorPointY", 0.25); },
         [](ui::Widget* w) { EXPECT_EQ(point(w->getAnchorPoint()), "(0.5,0.25)"); }},
        {"nine-slice button without nine-slice size", "Button",
         [](Json& o) { o.set("scale9Enable", true).erase("scale9Width").erase("scale9Height"); },
         [](ui::Widget* w) { guitest::expectSize(w->getSize(), 0, 0); }},
        {"button without text colours", "Button",
         [](Json& o) { o.set("text", "go").erase("textColorR").erase("textColorG").erase("textColorB"); },
         [](ui::Widget* w) { EXPECT_EQ(colour(dynamic_cast<ui::Button*>(w)->getTitleColor()), "(255,255,255)"); }},
        {"image view nine-slice size under width", "ImageView",
         [](Json& o) {
             // The nine-slice width of 200 and the plain width of 100 disagree, and the plain
             // width has to win.
             o.set("scale9Enable", true).set("scale9Width", 200.0).set("scale9Height", 20.0).set("width", 100.0);
         },
         [](ui::Widget* w) { EXPECT_FLOAT_EQ(w->getSize().width, 100.0f); }},
        {"atlas cell width cut", "LabelAtlas", [](Json& o) { o.set("itemWidth", 24.9); },
         [](ui::Widget* w) { EXPECT_EQ(dynamic_cast<ui::LabelAtlas*>(w)->getAtlasRenderer()->getItemWidth(), 24u); }},
        {"label font name", "Label", [](Json& o) { o.set("fontName", "Sans"); },
         [](ui::Widget* w) {
             // The directory is put in front of a plain font name too, so "Sans" does not come
             // through as written.
             EXPECT_EQ(dynamic_cast<ui::Label*>(w)->getFontName(),
                       GUIReader::sharedInstance()->fileDirectory() + "Sans");
         }},
        {"loading bar without percent", "LoadingBar", [](Json& o) { o.erase("percent"); },
         [](ui::Widget* w) { EXPECT_EQ(dynamic_cast<ui::LoadingBar*>(w)->getPercent(), 0); }},
        {"nine-slice slider without length", "Slider", [](Json& o) { o.set("scale9Enable", true).erase("length"); },
         [](ui::Widget* w) { EXPECT_FLOAT_EQ(w->getSize().width, 0.0f); }},
        {"text field limit off", "TextField", [](Json& o) { o.set("maxLengthEnable", 0).set("maxLength", 5); },
         [](ui::Widget* w) {
             // The limit is stored although it is switched off. This is the difference that
             // describe() steps around by printing the limit only when it is enabled.
             auto* field = dynamic_cast<ui::TextField*>(w);
             EXPECT_FALSE(field->isMaxLengthEnabled());
             EXPECT_EQ(field->getMaxLength(), 5);
         }},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GuiWidget entry = widget(c.className, "it", 0, 0, 50, 60);
        c.edit(entry.options);
        // The running number gives each case a file of its own.
        const std::string path = writeBinary("case" + std::to_string(i++) + ".gxb", gxb(oneWidget(entry).text()));
        ui::Widget* root = binary(path);
        ASSERT_NE(root, nullptr);
        // The count is checked first, so a root that lost its child gives null and a clean
        // failure, and not an access past the end of the list.
        ui::Widget* it = root->getChildren()->count() > 0
                             ? dynamic_cast<ui::Widget*>(root->getChildren()->objectAtIndex(0))
                             : nullptr;
        ASSERT_NE(it, nullptr);
        c.check(it);
    }
}

TEST_F(GUIReaderBinaryTest, PendingValuesCarryOverToTheNextWidgetOfTheReader) {
    // The readers outlive a single widget, and values they have read stay pending until another
    // widget of the same reader sets them again. The buttons show this with a size, the loading
    // bars with the adapt flag.
    GuiDocument doc;
    doc.root = widget("Panel", "root", 0, 0, 480, 320);
    doc.root.add(widget("Button", "first", 0, 0, 70, 30));
    GuiWidget second = widget("Button", "second", 5, 5);
    // Without its own width and height the second button gets the 70 by 30 of the first. Its
    // position was given, so that is its own (5,5).
    second.options.erase("width").erase("height");
    doc.root.add(second);
    // As the readers keep them: the adapt flag stays with the reader's next widget.
    GuiWidget adapt = widget("LoadingBar", "adapt", 0, 0, 10, 10);
    adapt.options.set("adaptScreen", 1);
    doc.root.add(adapt);
    GuiWidget next = widget("LoadingBar", "next", 0, 0, 10, 10);
    doc.root.add(next);
    ui::Widget* root = binary(writeBinary("pending.gxb", gxb(doc.text())));
    ASSERT_NE(root, nullptr);
    guitest::expectSize(named(root, "second")->getSize(), 70, 30);
    EXPECT_EQ(point(named(root, "second")->getPosition()), "(5,5)");
    // The adapt flag replaces a bar's own 10 by 10 with the window size. The bar after it never
    // asked for that and gets the window size all the same.
    const GXSize win = GXDirector::sharedDirector()->getWinSize();
    guitest::expectSize(named(root, "adapt")->getSize(), win.width, win.height);
    guitest::expectSize(named(root, "next")->getSize(), win.width, win.height);
    // Another document resets what it sets.
    GuiDocument reset;
    GuiWidget bar = widget("LoadingBar", "bar", 0, 0, 10, 10);
    // The pending flag outlives the document as well, so it takes an explicit 0 to make the bar
    // keep its own size again.
    bar.options.set("adaptScreen", 0);
    reset.root.add(bar);
    root = binary(writeBinary("reset.gxb", gxb(reset.text())));
    ASSERT_NE(root, nullptr);
    guitest::expectSize(named(root, "bar")->getSize(), 10, 10);
}

TEST_F(GUIReaderBinaryTest, DocumentLevel) {
    // Builds a small document with the given version. The extra object adds further top-level keys
    // and is empty in the calls below.
    const auto document = [](const std::string& version, const Json& extra) {
        GuiDocument doc;
        doc.version = version;
        doc.root = widget("Panel", "root", 0, 0, 30, 40);
        doc.extra = extra;
        return doc;
    };
    // "widgetTree" before the design size: the window size, and a zero-size root its design size.
    {
        Json tree = widget("Panel", "root", 0, 0, 0, 0).toJson();
        // Keys are stored in the order they are set and the binary walk meets them in that order,
        // so here the tree is built before either design value has been read.
        const std::string text = Json::object()
                                     .set("version", "1.2.0.0")
                                     .set("widgetTree", tree)
                                     .set("designWidth", 480.0)
                                     .set("designHeight", 320.0)
                                     .dump();
        const std::string path = writeBinary("late.gxb", gxb(text));
        ui::Widget* root = binary(path);
        ASSERT_NE(root, nullptr);
        const GXSize win = GXDirector::sharedDirector()->getWinSize();
        char expected[64];
        // Design sizes are written with six decimals, and %f gives the same form for the window
        // size.
        std::snprintf(expected, sizeof expected, "{%f,%f}", static_cast<double>(win.width),
                      static_cast<double>(win.height));
        EXPECT_EQ(designSize(path), expected);
        guitest::expectSize(root->getSize(), 0, 0);  // the design size read so far: none
    }
    // A zero-size layout root takes the design size; a zero-size root of another kind keeps its own.
    {
        GuiDocument doc;
        doc.root = widget("Panel", "root", 0, 0, 0, 0);
        ui::Widget* root = binary(writeBinary("zero.gxb", gxb(doc.text())));
        ASSERT_NE(root, nullptr);
        guitest::expectSize(root->getSize(), 480, 320);
        // The same document is used again with a label as its root, to show that filling in the
        // design size depends on the root being a layout.
        doc.root = widget("Label", "root", 0, 0, 0, 0);
        doc.root.options.set("text", "");
        root = binary(writeBinary("zero-label.gxb", gxb(doc.text())));
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(dynamic_cast<ui::Layout*>(root), nullptr);
        // Only the design width is ruled out, because the label's own size depends on its text and
        // font.
        EXPECT_NE(root->getContentSize().width, 480.0f);
    }
    // Versions: at most 249, or none, build nothing from binary files.
    for (const char* version : {"0.2.4.9", ""}) {
        SCOPED_TRACE(version);
        EXPECT_EQ(
            binary(writeBinary(std::string("v") + version + ".gxb", gxb(document(version, Json::object()).text()))),
            nullptr);
    }
    EXPECT_NE(binary(writeBinary("v250.gxb", gxb(document("0.2.5.0", Json::object()).text()))), nullptr);
    // A "widgetTree" that is not an object gives null.
    EXPECT_EQ(
        binary(writeBinary("tree-array.gxb",
                           gxb(Json::object().set("version", "1.2.0.0").set("widgetTree", Json::array()).dump()))),
        nullptr);
    EXPECT_EQ(binary(writeBinary("tree-text.gxb",
                                 gxb(Json::object().set("version", "1.2.0.0").set("widgetTree", "x").dump()))),
              nullptr);
    // A root neither object nor array: its node made a plain value.
    {
        // The node is changed between gxbImage() and gxbFile(), while the body can still be
        // reached by offset. The rest of the document stays as the helper wrote it.
        GxbImage image = gxbImage(document("1.2.0.0", Json::object()).text());
        poke16(image.body, image.nodeAreaOffset, 0xFFFF);
        poke16(image.body, image.nodeAreaOffset + 2, 0);
        EXPECT_EQ(binary(writeBinary("plain-root.gxb", gxbFile(image))), nullptr);
    }
    // Files that cannot be read or that the loader refuses.
    EXPECT_EQ(binary((m_dir / "missing.gxb").string()), nullptr);
    // A missing file, an empty one and 40 bytes of text fail at different points, and all three
    // must end in a null widget.
    EXPECT_EQ(binary(writeBinary("empty.gxb", "")), nullptr);
    EXPECT_EQ(binary(writeBinary("short.gxb", std::string(40, 'x'))), nullptr);
}

TEST_F(GUIReaderBinaryTest, ResourcesAndChildrenReadByPosition) {
    // The four image views differ only in their file resource. The panels and the button added
    // after them differ in how their children or class name are written.
    GuiDocument doc;
    doc.root = widget("Panel", "root", 0, 0, 480, 320);
    GuiWidget shortName = widget("ImageView", "short", 0, 0, 10, 10);
    // The two-letter path is too short to count as a file name and leaves the image without one.
    shortName.options.set("fileNameData", resource("ab"));
    doc.root.add(shortName);
    GuiWidget cut = widget("ImageView", "cut", 0, 0, 10, 10);
    cut.options.set("fileNameData", Json::object().set("path", "ImageView.png"));  // no type child
    doc.root.add(cut);
    GuiWidget frame = widget("ImageView", "frame", 0, 0, 10, 10);
    // With 1 as its type the resource keeps its bare name, while the default fixture resource gets
    // the file's directory in front.
    frame.options.set("fileNameData", resource("ImageView.png", 1));
    doc.root.add(frame);
    GuiWidget full = widget("ImageView", "full", 0, 0, 10, 10);
    doc.root.add(full);
    // Children that are not an array, and elements that are not objects, are skipped.
    Json tree = doc.root.toJson();
    Json odd = widget("Panel", "odd", 0, 0, 10, 10).toJson();
    // The children are a single object and not an array, so the panel is built but the button
    // inside is not.
    odd.set("children", widget("Button", "lost").toJson());
    tree.at("children").push(odd);
    Json mixed = widget("Panel", "mixed", 0, 0, 10, 10).toJson();
    // Of the three elements only the object makes a widget. The number and the text are passed
    // over without ending the walk, so the button after them is still built.
    mixed.set("children", Json::array({Json(3), Json("x"), widget("Button", "kept").toJson()}));
    tree.at("children").push(mixed);
    Json empty = widget("Button", "noclass").toJson();
    // An entry with an empty class name builds nothing, and its siblings are not affected.
    empty.set("classname", "");
    tree.at("children").push(empty);
    const std::string text = Json::object()
                                 .set("version", "1.2.0.0")
                                 .set("designWidth", 480.0)
                                 .set("designHeight", 320.0)
                                 .set("widgetTree", tree)
                                 .dump();
    ui::Widget* root = binary(writeBinary("ui/resources.gxb", gxb(text)));
    ASSERT_NE(root, nullptr);
    const std::string dir = GUIReader::sharedInstance()->fileDirectory();
    // The file lies in a subdirectory, so the directory used for resources is taken from the path
    // of the file and ends with a slash.
    EXPECT_EQ(dir, (m_dir / "ui").string() + "/");
    EXPECT_EQ(dynamic_cast<ui::ImageView*>(named(root, "short"))->getFileName(), "");
    EXPECT_EQ(dynamic_cast<ui::ImageView*>(named(root, "cut"))->getFileName(), dir + "ImageView.png");
    EXPECT_EQ(dynamic_cast<ui::ImageView*>(named(root, "frame"))->getFileName(), "ImageView.png");
    EXPECT_EQ(dynamic_cast<ui::ImageView*>(named(root, "full"))->getFileName(), dir + "ImageView.png");
    ASSERT_NE(named(root, "odd"), nullptr);
    EXPECT_EQ(named(root, "odd")->getChildren()->count(), 0u);
    EXPECT_EQ(named(root, "lost"), nullptr);
    ASSERT_NE(named(root, "mixed"), nullptr);
    EXPECT_EQ(named(root, "mixed")->getChildren()->count(), 1u);
    EXPECT_NE(named(root, "kept"), nullptr);
    EXPECT_EQ(named(root, "noclass"), nullptr);
}

TEST_F(GUIReaderBinaryTest, AtlasWithoutMapStillSetsItsProperties) {
    GuiWidget entry = widget("LabelAtlas", "it", 0, 0, 50, 60);
    entry.options.erase("charMapFileData");
    const std::string path = writeBinary("atlas.gxb", gxb(oneWidget(entry).text()));
    // The capture has to exist before the load, because the message is written while the tree is
    // being built.
    platform::LogCapture log;
    ASSERT_NE(binary(path), nullptr);
    // The empty map name reaches the renderer, which refuses it.
    EXPECT_TRUE(log.contains("a texture and a non-zero cell size are needed"));
}

TEST_F(GUIReaderBinaryTest, NestingWithinTheLoaderLimits) {
    // Each widget level is two levels of the file (the entry and its "children"), so the
    // loader's depth limit comes before the walk's widget limit.
    for (const auto& [depth, loads] : {std::pair{100, true}, std::pair{200, false}}) {
        SCOPED_TRACE(depth);
        GuiDocument doc;
        doc.root = nestedPanels(depth);
        ui::Widget* root = binary(writeBinary("deep" + std::to_string(depth) + ".gxb", gxb(doc.text())));
        // Compares whether there is a tree with whether there should be one, so the loop serves
        // both outcomes and goes on only where there is a tree to count.
        ASSERT_EQ(root != nullptr, loads);
        if (root == nullptr) continue;
        // The count starts at one for the root and goes up with each first child, so 100 panels
        // must give exactly 100.
        int levels = 1;
        for (ui::Widget* w = root; w->getChildren()->count() > 0; ++levels) {
            w = dynamic_cast<ui::Widget*>(w->getChildren()->objectAtIndex(0));
            ASSERT_NE(w, nullptr);
        }
        EXPECT_EQ(levels, depth);
    }
}

TEST(GUIReaderBinaryValueTest, ValueConversions) {
    // Whole numbers skip leading blanks and stop at the first character that does not fit. Text
    // without digits gives 0, and a value too large for an int ends at the largest one.
    EXPECT_EQ(WidgetReader::valueToInt("  -12x"), -12);
    EXPECT_EQ(WidgetReader::valueToInt("abc"), 0);
    EXPECT_EQ(WidgetReader::valueToInt("99999999999"), 2147483647);
    // Only the exact text "1" is true. That is why the word "true" switches a flag off in a binary
    // file.
    EXPECT_TRUE(WidgetReader::valueToBool("1"));
    EXPECT_FALSE(WidgetReader::valueToBool("true"));
    EXPECT_FALSE(WidgetReader::valueToBool("2"));
    EXPECT_FALSE(WidgetReader::valueToBool(""));
    // The exponent belongs to the number, so 2.5e1 reads as 25 and only the z is left over.
    EXPECT_FLOAT_EQ(WidgetReader::valueToFloat("2.5e1z"), 25.0f);
    EXPECT_FLOAT_EQ(WidgetReader::valueToFloat("z"), 0.0f);
}

// ---- The timeline section ----

class GUIReaderBinaryTimelineTest : public GUIReaderBinaryTest {
protected:
    // Replaces the running clock before SetUp() starts the director, so no time passes by itself
    // in the timeline cases.
    platform::ScopedManualClock m_clock;
};

TEST_F(GUIReaderBinaryTimelineTest, TintEntriesUnitTimeAndLoop) {
    GuiDocument doc;
    doc.root = widget("Panel", "root", 0, 0, 100, 100);
    // The first entry has colorr only. The missing channels must come out as 255, the binary
    // form's default, where the JSON form gives 0.
    Json tint = Json::object().set("frameid", 0).set("tweenType", 0).set("colorr", 10);
    // The channels are written in another order than red, green, blue, so the result (3,1,2) shows
    // that they are matched by key.
    Json later = Json::object().set("frameid", 4).set("colorg", 1).set("colorb", 2).set("colorr", 3);
    Json node = Json::object().set("ActionTag", 5).set("actionframelist", Json::array({tint, later}));
    // The loop flag is the word "true", which reads as false in this form. There is no unit time
    // either, so the object has to fall back to 0.1 s.
    Json action = Json::object().set("name", "fade").set("loop", "true").set("actionnodelist", Json::array({node}));
    doc.animation = animationSection({action});
    const std::string path = writeBinary("tint.gxb", gxb(doc.text()));
    ASSERT_NE(binary(path), nullptr);
    // The full path is passed here, and the manager finds the entry from it.
    GXArray* actions = ActionManager::sharedInstance()->actionsForFile(path);
    ASSERT_NE(actions, nullptr);
    ASSERT_EQ(actions->count(), 1u);
    auto* object = dynamic_cast<ActionObject*>(actions->objectAtIndex(0));
    ASSERT_NE(object, nullptr);
    EXPECT_FALSE(object->getLoop());
    EXPECT_FLOAT_EQ(object->getUnitTime(), 0.1f);
    EXPECT_EQ(object->getName(), "fade");
    auto* actionNode = dynamic_cast<ActionNode*>(object->getActionNodes()->objectAtIndex(0));
    ASSERT_NE(actionNode, nullptr);
    GXArray* tints = actionNode->getFrameList(kKeyframeTint);
    ASSERT_EQ(tints->count(), 2u);
    auto* first = dynamic_cast<ActionTintFrame*>(tints->objectAtIndex(0));
    auto* second = dynamic_cast<ActionTintFrame*>(tints->objectAtIndex(1));
    EXPECT_EQ(colour(first->getColor()), "(10,255,255)");
    EXPECT_EQ(colour(second->getColor()), "(3,1,2)");
    EXPECT_EQ(second->getFrameIndex(), 4);
    EXPECT_EQ(actionNode->getTarget(), nullptr);  // no widget of action tag 5
}

TEST_F(GUIReaderBinaryTimelineTest, AnimationPlaysAsItsJsonTwin) {
    GuiDocument doc;
    doc.root = widget("Panel", "root", 0, 0, 100, 100);
    GuiWidget mover = widget("Button", "mover", 0, 0, 20, 20);
    // Both spellings of the key carry 9, the tag that the timeline node below refers to.
    mover.options.set("actionTag", 9).set("actiontag", 9);
    doc.root.add(mover);
    // Frames 0 and 4 at 0.5 s each make a move of 2 s from (0,0) to (40,20), so the widget should
    // be at (20,10) after one second.
    doc.animation = animationSection(
        {timelineAction("move", 0.5f, {timelineNode(9, {moveFrame(0, 0, 0), moveFrame(4, 40, 20)})}, true)});
    const std::string base = writeTwins("anim", doc.text());
    ui::Widget* fromJson = json(base);
    ui::Widget* fromBinary = binary(base + ".gxb");
    ASSERT_NE(fromJson, nullptr);
    ASSERT_NE(fromBinary, nullptr);
    // The two lists do not replace each other, because the extension is part of the name they are
    // stored under.
    GXArray* jsonActions = ActionManager::sharedInstance()->actionsForFile(base + ".json");
    GXArray* binaryActions = ActionManager::sharedInstance()->actionsForFile(base + ".gxb");
    ASSERT_NE(jsonActions, nullptr);
    ASSERT_NE(binaryActions, nullptr);
    auto* jsonObject = dynamic_cast<ActionObject*>(jsonActions->objectAtIndex(0));
    auto* binaryObject = dynamic_cast<ActionObject*>(binaryActions->objectAtIndex(0));
    EXPECT_EQ(binaryObject->getLoop(), jsonObject->getLoop());
    EXPECT_FLOAT_EQ(binaryObject->getUnitTime(), jsonObject->getUnitTime());
    EXPECT_FLOAT_EQ(binaryObject->getTotalTime(), jsonObject->getTotalTime());
    auto* jsonNode = dynamic_cast<ActionNode*>(jsonObject->getActionNodes()->objectAtIndex(0));
    auto* binaryNode = dynamic_cast<ActionNode*>(binaryObject->getActionNodes()->objectAtIndex(0));
    // Both trees have a widget named mover with the same tag. Each timeline must be bound to the
    // one in its own tree and not to its twin.
    EXPECT_EQ(jsonNode->getTarget(), named(fromJson, "mover"));
    EXPECT_EQ(binaryNode->getTarget(), named(fromBinary, "mover"));
    // The times cover the start, the middle, three quarters of the way and the last frame.
    for (float time : {0.0f, 1.0f, 1.5f, 2.0f}) {
        SCOPED_TRACE(time);
        // Both nodes have to be set to the same time before the positions are compared, because
        // the calls in this line are what moves the two widgets.
        EXPECT_EQ(binaryNode->updateToTime(time), jsonNode->updateToTime(time));
        EXPECT_EQ(point(binaryNode->getTarget()->getPosition()), point(jsonNode->getTarget()->getPosition()));
    }
}

}  // namespace
