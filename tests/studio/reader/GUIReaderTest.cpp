// The GUI file reader on Mesa: version choice, the document walk (textures, design size,
// root, animation), the version-0300 tree walk with its container readers, the common keys
// of the widget reader, and failing files. Every file comes from the GUI fixture writer.
#include "studio/gui/GuiTestSupport.h"

#include "fixtures/studio/ArmatureFixtures.h"
#include "fixtures/studio/GuiFixtures.h"

#include "engine/GXArray.h"
#include "engine/GXDictionary.h"
#include "engine/GXString.h"
#include "engine/sprites/GXSpriteFrame.h"
#include "engine/sprites/GXSpriteFrameCache.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "studio/gui/Button.h"
#include "studio/gui/Label.h"
#include "studio/gui/Layout.h"
#include "studio/gui/ListView.h"
#include "studio/gui/PageView.h"
#include "studio/gui/ScrollView.h"
#include "studio/gui/TouchGroup.h"
#include "studio/reader/ActionManager.h"
#include "studio/reader/ActionNode.h"
#include "studio/reader/ActionObject.h"
#include "studio/reader/ContainerReaders.h"
#include "studio/reader/GUIReader.h"
#include "studio/reader/JsonFieldHelper.h"
#include "studio/reader/ObjectFactory.h"
#include "studio/reader/TimelineActionData.h"
#include "studio/reader/WidgetPropertiesReader.h"
#include "studio/reader/WidgetReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

using namespace gx;
using namespace gx::extension;
using namespace studiofixtures;

namespace {

// The tests built on this fixture need a GL context because they create or draw real widgets. The
// version and class-name tests use plain TEST instead and touch nothing but the readers and the
// factory.
class GUIReaderTest : public guitest::GuiGLTest {
protected:
    // Writes the document beside the test's images; returns the path to load.
    std::string write(const std::string& name, const std::string& text) {
        // The name may hold a folder, as in "ui/containers.json". The container test relies on
        // this call to create that folder before it moves files there.
        const std::string path = (m_dir / name).string();
        writeGuiFile(path, text);
        return path;
    }
    ui::Widget* load(const std::string& path) { return GUIReader::sharedInstance()->loadWidgetFromJson(path.c_str()); }
    // Sizes are recorded under the exact path given to load(), so a test must pass the same string
    // here. A missing record comes back as "(none)", which makes a readable mismatch instead of a
    // null dereference.
    std::string designSize(const std::string& name) {
        const GXString* text = GUIReader::sharedInstance()->getFileDesignSizes()->valueForKey(name);
        return text != nullptr ? text->getString() : "(none)";
    }
    // Shows the root in a touch group of the scene.
    void show(ui::Widget* root) {
        ui::TouchGroup* group = ui::TouchGroup::create();
        group->addWidget(root);
        m_scene->addChild(group);
    }
    // The clock moves first, so the frame drawn next sees the new time. Seconds are cut to whole
    // nanoseconds: 0.5 becomes 500000000.
    void frame(double seconds) {
        m_clock->advance(std::chrono::nanoseconds(static_cast<long long>(seconds * 1e9)));
        drawFrame();
    }

    // Time stands still unless frame() advances it, so an animation's position depends on the
    // steps a test asks for and not on the speed of the machine.
    platform::ScopedManualClock m_clock;
};

TEST(GUIReaderVersionTest, VersionChoosesTheReader) {
    GUIReader* reader = GUIReader::sharedInstance();
    struct Case {
        const char* version;
        int number;
        bool newer;
    };
    const Case cases[] = {
        {"0.2.4.9", 249, false},
        {"0.2.5.0", 250, true},
        {"1.2.0.0", 1200, true},
        {"1.2.300", 4230, true},
        {"0.2.5", 0, false},
        {"1.5.0.0.7", 1500, true},
        {" 1.x2.-3.4y", 1000 + 0 - 30 + 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(reader->versionToInteger(c.version), c.number);
        // The caller owns the reader it gets here, unlike those from createReaderByName, so it is
        // held in a unique_ptr.
        std::unique_ptr<WidgetPropertiesReader> chosen(reader->createReaderForVersion(c.version));
        // Both casts are checked because exactly one may succeed. The test would fail if the 0300
        // reader derived from the 0250 one, as the older check would then pass for new versions
        // too.
        EXPECT_EQ(dynamic_cast<WidgetPropertiesReader0300*>(chosen.get()) != nullptr, c.newer);
        EXPECT_EQ(dynamic_cast<WidgetPropertiesReader0250*>(chosen.get()) != nullptr, !c.newer);
    }
    // A null version must be accepted and end at the older reader, like any number below 250.
    std::unique_ptr<WidgetPropertiesReader> none(reader->createReaderForVersion(nullptr));
    EXPECT_NE(dynamic_cast<WidgetPropertiesReader0250*>(none.get()), nullptr);
    // A group too large for an int is held at the largest int, and the sum must not wrap to a
    // negative number, which would choose the older reader.
    EXPECT_EQ(reader->versionToInteger("99999999999.1.1.1"), 2147483647);
}

// The two tables differ on purpose-built names. TextArea becomes a Label widget but asks for
// "TextAreaReader", a name under which no reader is found. LabelArea maps to LabelReader but keeps
// its own name as a widget class, and no widget can be created from it. Other tests below lean on
// both gaps.
TEST(GUIReaderVersionTest, ClassNameTables) {
    EXPECT_EQ(WidgetPropertiesReader::readerClassNameFor("TextArea"), "TextAreaReader");
    EXPECT_EQ(WidgetPropertiesReader::readerClassNameFor("LabelArea"), "LabelReader");
    EXPECT_EQ(WidgetPropertiesReader::readerClassNameFor("Panel"), "LayoutReader");
    EXPECT_EQ(WidgetPropertiesReader::readerClassNameFor("TextButton"), "ButtonReader");
    EXPECT_EQ(WidgetPropertiesReader::readerClassNameFor("Slider"), "SliderReader");
    EXPECT_EQ(WidgetPropertiesReader::widgetClassNameFor("TextArea"), "Label");
    EXPECT_EQ(WidgetPropertiesReader::widgetClassNameFor("LabelArea"), "LabelArea");
    EXPECT_EQ(WidgetPropertiesReader::widgetClassNameFor("Panel"), "Layout");
    EXPECT_EQ(WidgetPropertiesReader::widgetClassNameFor("TextButton"), "Button");
}

TEST(GUIReaderVersionTest, SharedReaderLeavesTheFactoryAsItWas) {
    ObjectFactory* factory = ObjectFactory::sharedInstance();
    // Count and creator are taken before the shared reader is fetched, so a type added by that
    // call, or a creator it replaced, would show in the comparison.
    const size_t before = factory->typeCount();
    const ObjectFactory::TypeEntry* layout = factory->findType("LayoutReader");
    ASSERT_NE(layout, nullptr);
    const ObjectFactory::Instance creator = layout->creator;
    GUIReader* reader = GUIReader::sharedInstance();
    EXPECT_EQ(reader, GUIReader::sharedInstance());
    EXPECT_EQ(factory->typeCount(), before);
    EXPECT_EQ(factory->findType("LayoutReader")->creator, creator);
    EXPECT_TRUE(reader->customWidgetTargets().empty());
    EXPECT_TRUE(reader->customWidgetParsers().empty());

    // Readers found by name are the shared singletons themselves, so callers must not delete them.
    // A name without a reader gives null, which callers have to expect.
    EXPECT_EQ(WidgetPropertiesReader::createReaderByName("LayoutReader"), LayoutReader::sharedInstance());
    EXPECT_EQ(WidgetPropertiesReader::createReaderByName("WidgetReader"), WidgetReader::sharedInstance());
    EXPECT_EQ(WidgetPropertiesReader::createReaderByName("TextAreaReader"), nullptr);
}

// The answer must follow the most specific type of the widget: a ListView gives ListViewReader
// even though more general container readers exist. A change to the order of the type checks would
// show here.
TEST_F(GUIReaderTest, ReaderNamesByWidgetType) {
    EXPECT_EQ(WidgetPropertiesReader::readerClassNameForWidget(ui::ListView::create()), "ListViewReader");
    EXPECT_EQ(WidgetPropertiesReader::readerClassNameForWidget(ui::ScrollView::create()), "ScrollViewReader");
    EXPECT_EQ(WidgetPropertiesReader::readerClassNameForWidget(ui::PageView::create()), "PageViewReader");
    EXPECT_EQ(WidgetPropertiesReader::readerClassNameForWidget(ui::Layout::create()), "LayoutReader");
    EXPECT_EQ(WidgetPropertiesReader::readerClassNameForWidget(ui::Widget::create()), "WidgetReader");
    EXPECT_EQ(WidgetPropertiesReader::readerClassNameForWidget(ui::Button::create()), "ButtonReader");
    EXPECT_EQ(WidgetPropertiesReader::readerClassNameForWidget(ui::Label::create()), "LabelReader");
    // No widget gives an empty name rather than a crash.
    EXPECT_EQ(WidgetPropertiesReader::readerClassNameForWidget(nullptr), "");
    EXPECT_NE(dynamic_cast<ui::Layout*>(WidgetPropertiesReader::createWidgetByClassName("Panel")), nullptr);
    EXPECT_EQ(WidgetPropertiesReader::createWidgetByClassName("LabelArea"), nullptr);
    EXPECT_EQ(WidgetPropertiesReader::createReaderByName("Button"), nullptr);  // a widget, not a reader
}

// The document of the reader's main case: two sheets, a 480 × 320 design, a panel holding a
// list view of three panel items, a page view of three pages, a scroll view and a clipped red
// panel.
GuiDocument containerDocument() {
    // Keys are removed or bent on chosen widgets so that the test can tell a reader's default from
    // a value in the file. ContainersOfAVersion0300File holds the matching expectations, so the
    // two must be changed together.
    GuiDocument doc;
    doc.version = "1.2.0.0";
    doc.textures = {"a.plist", "b.plist"};
    doc.root = widget("Panel", "root", 0, 0, 320, 480);
    // Only a frame of the second sheet: there before the root is built.
    doc.root.options.set("backGroundImageData", resource("b0.png", 1));

    GuiWidget list = widget("ListView", "list", 0, 0, 100, 100);
    // Without these keys the list must fall back to the horizontal direction and gravity 3.
    list.options.erase("direction").erase("gravity");
    for (int i = 0; i < 3; ++i) list.add(widget("Panel", "item" + std::to_string(i), 0, 0, 100, 20));
    doc.root.add(list);

    GuiWidget pages = widget("PageView", "pages", 0, 100, 100, 100);
    for (int i = 0; i < 3; ++i) pages.add(widget("Panel", "page" + std::to_string(i), 0, 0, 100, 100));
    doc.root.add(pages);

    GuiWidget vertical = widget("ListView", "vertical", 0, 0, 50, 50);
    // A fractional number must still yield a whole direction. It has to come out as vertical,
    // which also differs from the horizontal that a missing key gives.
    vertical.options.set("direction", 1.9);
    doc.root.add(vertical);

    GuiWidget scroll = widget("ScrollView", "scroll", 0, 0, 100, 50);
    // With no inner size in the file, the reader's default of 200 by 200 applies. The view itself
    // is 100 by 50, so the check cannot pass by taking the view's own size.
    scroll.options.erase("innerWidth").erase("innerHeight");
    doc.root.add(scroll);

    GuiWidget plain = widget("Panel", "plain", 0, 0, 10, 10);
    // Every key removed here has a default in the layout reader: a solid colour of 150, 200, 255
    // at opacity 100, with a vector whose y is -0.5.
    for (const char* key : {"bgColorR", "bgColorG", "bgColorB", "bgColorOpacity", "colorType", "bgStartColorR",
                            "bgEndColorR", "vectorX", "vectorY", "backGroundImageData"}) {
        plain.options.erase(key);
    }
    doc.root.add(plain);

    GuiWidget red = widget("Panel", "red", 150, 200, 40, 40);
    red.options.set("clipAble", true).set("bgColorR", 255).set("bgColorG", 0).set("bgColorB", 0);
    // Full opacity keeps blending out of the pixel checks; the default of 100 would mix the red
    // with what lies behind.
    red.options.set("bgColorOpacity", 255);
    red.add(widget("Panel", "inside", 0, 0, 100, 100));  // reaches past the clipped parent
    doc.root.add(red);
    return doc;
}

// Searches depth first and tests a widget before its children, so the first match wins when names
// repeat. Children that are not widgets turn into null in the cast and end at the check above.
// Null also means not found, so callers assert the result before using it.
ui::Widget* named(ui::Widget* root, const char* name) {
    if (root == nullptr) return nullptr;
    if (std::string(root->getName()) == name) return root;
    for (GXObject* child : *root->getChildren()) {
        if (ui::Widget* found = named(dynamic_cast<ui::Widget*>(child), name)) return found;
    }
    return nullptr;
}

TEST_F(GUIReaderTest, ContainersOfAVersion0300File) {
    // Both sheets hold "shared.png", first in one and second in the other. The frame's x origin
    // therefore tells which sheet it came from: 0 means sheet a.
    studiofixtures::writeSpriteSheet(m_dir, "a", {"shared.png", "a1.png"});
    studiofixtures::writeSpriteSheet(m_dir, "b", {"b0.png", "shared.png"});
    // The empty text is a placeholder: this call makes the "ui" folder that the renames below
    // need. The real document replaces it once the sheets are in place.
    const std::string path = write("ui/containers.json", "");
    // The sheets move beside the document because the file names them without a folder, and the
    // reader must look in the document's own directory.
    std::filesystem::rename(m_dir / "a.plist", m_dir / "ui" / "a.plist");
    std::filesystem::rename(m_dir / "a.png", m_dir / "ui" / "a.png");
    std::filesystem::rename(m_dir / "b.plist", m_dir / "ui" / "b.plist");
    std::filesystem::rename(m_dir / "b.png", m_dir / "ui" / "b.png");
    writeGuiFile(path, containerDocument().text());

    ui::Widget* root = load(path);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(GUIReader::sharedInstance()->fileDirectory(), (m_dir / "ui").string() + "/");
    EXPECT_EQ(designSize(path), "{480.000000,320.000000}");

    // The first sheet came first (the cache keeps a name's first frame), and both before the
    // root, whose background is a frame of the second.
    GXSpriteFrame* shared = GXSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("shared.png");
    ASSERT_NE(shared, nullptr);
    EXPECT_FLOAT_EQ(shared->getRect().origin.x, 0.0f);
    auto* layout = dynamic_cast<ui::Layout*>(root);
    ASSERT_NE(layout, nullptr);
    // The frame measures 16 by 16. This size appears only if sheet b was in the cache by the time
    // the root read its background.
    guitest::expectSize(layout->getBackGroundImageTextureSize(), 16, 16);

    auto* list = dynamic_cast<ui::ListView*>(named(root, "list"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItems()->count(), 3u);
    // The list's item and the widget found by walking the tree must be the same object, so items
    // are registered with the list in file order and not copied or left as plain children.
    EXPECT_EQ(list->getItems()->objectAtIndex(2), named(root, "item2"));
    EXPECT_EQ(list->getDirection(), ui::SCROLLVIEW_DIR_HORIZONTAL);
    EXPECT_EQ(list->getGravity(), static_cast<ui::ListViewGravity>(3));
    auto* vertical = dynamic_cast<ui::ListView*>(named(root, "vertical"));
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(vertical->getDirection(), ui::SCROLLVIEW_DIR_VERTICAL);

    auto* pages = dynamic_cast<ui::PageView*>(named(root, "pages"));
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->getPages()->count(), 3u);
    EXPECT_EQ(pages->getPages()->objectAtIndex(1), named(root, "page1"));

    auto* scroll = dynamic_cast<ui::ScrollView*>(named(root, "scroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_GE(scroll->getInnerContainerSize().width, 200.0f);
    EXPECT_GE(scroll->getInnerContainerSize().height, 200.0f);

    auto* plain = dynamic_cast<ui::Layout*>(named(root, "plain"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getBackGroundColorType(), ui::LAYOUT_COLOR_SOLID);
    EXPECT_EQ(plain->getBackGroundColor().r, 150);
    EXPECT_EQ(plain->getBackGroundColor().g, 200);
    EXPECT_EQ(plain->getBackGroundColor().b, 255);
    EXPECT_EQ(plain->getBackGroundColorOpacity(), 100);
    EXPECT_FLOAT_EQ(plain->getBackGroundColorVector().y, -0.5f);

    // The clipped red panel shows at its place and clips its oversized child.
    root->setVisible(true);
    // The siblings overlap or surround the tested area, so they are hidden to leave the red panel
    // alone. Their pointers were asserted above, which makes the direct use of named() valid here.
    for (const char* other : {"list", "pages", "vertical", "scroll", "plain"}) named(root, other)->setVisible(false);
    // With its colour and image gone, the root draws nothing, and black at a pixel means that no
    // panel covers it.
    layout->setBackGroundColorType(ui::LAYOUT_COLOR_NONE);
    layout->removeBackGroundImage();
    auto* inside = dynamic_cast<ui::Layout*>(named(root, "inside"));
    ASSERT_NE(inside, nullptr);
    // An opaque green sets the child apart from its red parent; its default colour would blend
    // with it.
    inside->setBackGroundColor(gxColor3B{0, 255, 0});
    inside->setBackGroundColorOpacity(255);
    show(root);
    drawFrame();
    // The red panel spans x 150 to 190 and y 200 to 240, and its child would reach 250 and 300.
    // Point 170, 220 lies in both. Point 200, 250 lies in the child alone, so only clipping makes
    // it black. Point 140, 190 lies before both and shows that the panel is not shifted.
    EXPECT_EQ(rgb(170, 220), guitest::kGreen);  // the child over the red panel, inside the clip
    EXPECT_EQ(rgb(200, 250), guitest::kBlack);  // the child's part beyond the clip
    EXPECT_EQ(rgb(140, 190), guitest::kBlack);
}

TEST_F(GUIReaderTest, CommonKeys) {
    struct Case {
        const char* name;
        const char* options;
        std::function<void(ui::Widget*)> check;
        // Set for cases that need a Layout instead of a plain Widget, because the default anchor
        // depends on the type.
        bool layout = false;
    };
    // A null key is not always the same as an absent one. A null name falls back to "default", but
    // a null "visible" reads as false where an absent one leaves the widget shown. Opacity keeps
    // its low eight bits, so 256 becomes 0.
    const Case cases[] = {
        {"name absent", "{}", [](ui::Widget* w) { EXPECT_STREQ(w->getName(), "default"); }},
        {"name null", R"({"name": null})", [](ui::Widget* w) { EXPECT_STREQ(w->getName(), "default"); }},
        {"name empty", R"({"name": ""})", [](ui::Widget* w) { EXPECT_STREQ(w->getName(), ""); }},
        {"visible null", R"({"visible": null})", [](ui::Widget* w) { EXPECT_FALSE(w->isVisible()); }},
        {"visible absent", "{}", [](ui::Widget* w) { EXPECT_TRUE(w->isVisible()); }},
        {"opacity 256", R"({"opacity": 256})", [](ui::Widget* w) { EXPECT_EQ(w->getOpacity(), 0); }},
        {"two colour keys", R"({"colorR": 10, "colorG": 20})",
         [](ui::Widget* w) {
             // Colour is applied only when all three channels are present; with blue missing, the
             // given red and green are dropped too and the widget stays white.
             EXPECT_EQ(w->getColor().r, 255);
             EXPECT_EQ(w->getColor().g, 255);
         }},
        {"three colour keys", R"({"colorR": 266, "colorG": 20, "colorB": 30})",
         [](ui::Widget* w) {
             // Channels keep their low eight bits: 266 - 256 = 10.
             EXPECT_EQ(w->getColor().r, 10);
             EXPECT_EQ(w->getColor().b, 30);
         }},
        {"plain widget anchors", "{}",
         [](ui::Widget* w) {
             EXPECT_FLOAT_EQ(w->getAnchorPoint().x, 0.5f);
             EXPECT_FLOAT_EQ(w->getAnchorPoint().y, 0.5f);
         }},
        {"layout anchors", "{}",
         [](ui::Widget* w) {
             EXPECT_FLOAT_EQ(w->getAnchorPoint().x, 0.0f);
             EXPECT_FLOAT_EQ(w->getAnchorPoint().y, 0.0f);
         },
         true},
        {"null anchor", R"({"anchorPointX": null, "anchorPointY": 0.25})",
         [](ui::Widget* w) {
             // A null anchor counts as present and reads as 0, not as the plain widget's default
             // of 0.5.
             EXPECT_FLOAT_EQ(w->getAnchorPoint().x, 0.0f);
             EXPECT_FLOAT_EQ(w->getAnchorPoint().y, 0.25f);
         }},
        {"no actionTag", "{}",
         [](ui::Widget* w) {
             auto* data = dynamic_cast<studio::timeline::TimelineActionData*>(w->getUserObject());
             // The timeline data is attached even when the file has no tag, so later code can look
             // it up on each widget read. A failed ASSERT leaves just this lambda, and the loop
             // goes on to the next case.
             ASSERT_NE(data, nullptr);
             EXPECT_EQ(data->getActionTag(), 0);
             EXPECT_EQ(w->getActionTag(), 0);
         }},
        {"both action tags", R"({"actiontag": 7, "actionTag": 9})",
         [](ui::Widget* w) {
             // The two keys differ only in case but fill different places: "actiontag" goes to the
             // widget and "actionTag" to its timeline data. Merging them would break one of the
             // two lookups.
             EXPECT_EQ(w->getActionTag(), 7);
             EXPECT_EQ(dynamic_cast<studio::timeline::TimelineActionData*>(w->getUserObject())->getActionTag(), 9);
         }},
        {"geometry", R"({"x": 3, "y": 4, "scaleX": 2, "rotation": 30, "tag": 5, "ZOrder": 2, "flipX": true})",
         [](ui::Widget* w) {
             EXPECT_FLOAT_EQ(w->getPosition().x, 3);
             EXPECT_FLOAT_EQ(w->getPosition().y, 4);
             EXPECT_FLOAT_EQ(w->getScaleX(), 2);
             EXPECT_FLOAT_EQ(w->getScaleY(), 1);
             EXPECT_FLOAT_EQ(w->getRotation(), 30);
             EXPECT_EQ(w->getTag(), 5);
             EXPECT_EQ(w->getZOrder(), 2);
             EXPECT_TRUE(w->isFlipX());
             EXPECT_FALSE(w->isFlipY());
         }},
        {"layout parameter type 0", R"({"layoutParameter": {"type": 0, "marginLeft": 3}})",
         [](ui::Widget* w) {
             // Only types 1 and 2 create a parameter. For 0 and 3 the whole object is ignored,
             // margins included.
             EXPECT_EQ(w->getLayoutParameter(ui::LAYOUT_PARAMETER_LINEAR), nullptr);
             EXPECT_EQ(w->getLayoutParameter(ui::LAYOUT_PARAMETER_RELATIVE), nullptr);
         }},
        {"layout parameter type 3", R"({"layoutParameter": {"type": 3, "gravity": 2}})",
         [](ui::Widget* w) {
             EXPECT_EQ(w->getLayoutParameter(ui::LAYOUT_PARAMETER_LINEAR), nullptr);
             EXPECT_EQ(w->getLayoutParameter(ui::LAYOUT_PARAMETER_RELATIVE), nullptr);
         }},
        {"linear parameter", R"({"layoutParameter": {"type": 1, "gravity": 2, "marginTop": 4}})",
         [](ui::Widget* w) {
             auto* p = dynamic_cast<ui::LinearLayoutParameter*>(w->getLayoutParameter(ui::LAYOUT_PARAMETER_LINEAR));
             ASSERT_NE(p, nullptr);
             EXPECT_EQ(p->getGravity(), ui::LINEAR_GRAVITY_TOP);
             EXPECT_FLOAT_EQ(p->getMargin().top, 4);
         }},
        {"relative parameter without names", R"({"layoutParameter": {"type": 2, "align": 99}})",
         [](ui::Widget* w) {
             auto* p = dynamic_cast<ui::RelativeLayoutParameter*>(w->getLayoutParameter(ui::LAYOUT_PARAMETER_RELATIVE));
             ASSERT_NE(p, nullptr);
             // Missing names must arrive as empty strings and not as null, since they are handled
             // as C strings. The out-of-range align does not stop the parameter from being
             // created.
             EXPECT_STREQ(p->getRelativeName(), "");
             EXPECT_STREQ(p->getRelativeToName(), "");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rapidjson::Document options;
        JsonFieldHelper::parseDocument(options, c.options, std::strlen(c.options));
        ui::Widget* w = c.layout ? static_cast<ui::Widget*>(ui::Layout::create()) : ui::Widget::create();
        // Both calls run for each case, so an entry in the table need not know which of them reads
        // its key.
        WidgetReader::sharedInstance()->applyJsonOptions(w, options);
        WidgetReader::sharedInstance()->applyJsonColorAndAnchor(w, options);
        c.check(w);
    }

    // "visible" and "ignoreSize" only when present: absent keys leave what the widget had.
    ui::Widget* hidden = ui::Widget::create();
    // Both flags start as false, the opposite of a default write. The "visible absent" case above
    // would still pass if the reader wrote true for a missing key; this one would not.
    hidden->setVisible(false);
    hidden->setIgnoreSize(false);
    rapidjson::Document empty;
    JsonFieldHelper::parseDocument(empty, "{}", 2);
    WidgetReader::sharedInstance()->applyJsonOptions(hidden, empty);
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_FALSE(hidden->isIgnoreContentAdaptWithSize());
}

TEST_F(GUIReaderTest, RelativeParameterPlacesTheChild) {
    GuiDocument doc;
    doc.root = widget("Panel", "root", 0, 0, 200, 200);
    // Layout type 3 on the parent goes with the child's parameter of type 2, the relative one.
    doc.root.options.set("layoutType", 3);
    GuiWidget child = widget("Panel", "child", 0, 0, 20, 20);
    child.options.set("layoutParameter", Json::object()
                                             .set("type", 2)
                                             .set("align", 1)
                                             .set("relativeName", "c")
                                             .set("marginLeft", 10)
                                             .set("marginTop", 5));
    doc.root.add(child);
    ui::Widget* root = load(write("relative.json", doc.text()));
    ASSERT_NE(root, nullptr);
    show(root);
    drawFrame();
    ui::Widget* placed = named(root, "child");
    ASSERT_NE(placed, nullptr);
    EXPECT_FLOAT_EQ(placed->getPosition().x, 10.0f);
    // The y axis points up and the child's anchor is its lower left corner, so a top margin of 5
    // gives 200 - 5 - 20 = 175. The left margin gives x = 10 directly.
    EXPECT_FLOAT_EQ(placed->getPosition().y, 175.0f);
}

TEST_F(GUIReaderTest, UnreadableFilesReturnNothing) {
    std::filesystem::create_directories(m_dir / "sub");
    const std::string zero = (m_dir / "sub" / "zero.json").string();
    // The length is passed because the literal begins with a zero byte and would otherwise make an
    // empty string. The file has three bytes on disk but is empty when read as a C string.
    studiofixtures::writeFile(zero, std::string("\0{}", 3));
    platform::LogCapture log;
    EXPECT_EQ(load(zero), nullptr);
    EXPECT_TRUE(log.contains("read json file[" + zero + "] error!"));
    // The directory is recorded before the content is judged, so it changes even though the load
    // fails.
    EXPECT_EQ(GUIReader::sharedInstance()->fileDirectory(), (m_dir / "sub").string() + "/");

    log.clear();
    const std::string missing = (m_dir / "sub" / "missing.json").string();
    EXPECT_EQ(load(missing), nullptr);
    EXPECT_TRUE(log.contains("read json file[" + missing + "] error!"));

    const std::string emptyFile = (m_dir / "sub" / "empty.json").string();
    studiofixtures::writeFile(emptyFile, "");
    EXPECT_EQ(load(emptyFile), nullptr);
}

TEST_F(GUIReaderTest, DocumentsWithoutARootReturnNothing) {
    GuiDocument noTree;
    noTree.hasRoot = false;
    GuiDocument unknown;
    // LabelArea has a reader name but no widget class, so the root cannot be created although its
    // options are complete.
    unknown.root = GuiWidget{"LabelArea", classOptions("Label"), {}};
    GuiDocument noClass;
    noClass.root.className = "";
    const std::pair<const char*, std::string> cases[] = {
        {"not json", "{\"version\": \"1.2.0.0\", \"widgetTree\": {"},
        {"not an object", "[1, 2, 3]"},
        {"no widget tree", noTree.text()},
        {"unknown root class", unknown.text()},
        {"no class name", noClass.text()},
    };
    // Each text fails at a different stage, from parsing to creating the root, yet all must end in
    // null with the directory already set.
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const std::string path = write(std::string("broken/") + name + ".json", text);
        EXPECT_EQ(load(path), nullptr);
        EXPECT_EQ(GUIReader::sharedInstance()->fileDirectory(), (m_dir / "broken").string() + "/");
    }
}

TEST_F(GUIReaderTest, InvalidDesignSizeRecordsTheWindowSize) {
    GuiDocument doc;
    // One zero dimension is enough to make the design size invalid; the width keeps its normal
    // value of 480.
    doc.designHeight = 0;
    doc.root = widget("Panel", "root", 0, 0, 0, 0);
    const std::string path = write("nosize.json", doc.text());
    platform::LogCapture log;
    ui::Widget* root = load(path);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(log.contains("Read design size error!"));
    // The record falls back to the window's 320 by 480 instead of the file's pair.
    EXPECT_EQ(designSize(path), "{320.000000,480.000000}");
    // The root has no size, so it takes the size written in the file, 480 by 0, and not the window
    // size recorded above. The two fallbacks are separate.
    guitest::expectSize(root->getSize(), 480, 0);

    // A root with a size of its own keeps it.
    GuiDocument sized;
    sized.root = widget("Panel", "root", 0, 0, 100, 50);
    ui::Widget* kept = load(write("sized.json", sized.text()));
    ASSERT_NE(kept, nullptr);
    guitest::expectSize(kept->getSize(), 100, 50);
}

TEST_F(GUIReaderTest, DeepNestingStopsAtTheDepthLimit) {
    GuiDocument doc;
    doc.root = nestedPanels(300);
    const std::string path = write("deep.json", doc.text());
    platform::LogCapture log;
    ui::Widget* root = load(path);
    ASSERT_NE(root, nullptr);
    // Counting starts at 1 for the root and adds one for each step down, so the result is the
    // number of levels built. Of 300 nested panels, those past the limit are missing.
    int depth = 1;
    for (ui::Widget* w = root; w->getChildrenCount() > 0; ++depth) {
        w = static_cast<ui::Widget*>(w->getChildren()->objectAtIndex(0));
    }
    EXPECT_EQ(depth, WidgetPropertiesReader::kMaxWidgetDepth);
    // The walk stops at the first panel that is too deep, so the 44 left out cause one message and
    // not one each.
    EXPECT_EQ(log.count("deeper than 256 levels"), 1u);

    // The limit is per file: the next file is read whole again.
    log.clear();
    GuiDocument shallow;
    shallow.root = nestedPanels(5);
    ASSERT_NE(load(write("shallow.json", shallow.text())), nullptr);
    EXPECT_EQ(log.count("deeper than"), 0u);
}

TEST_F(GUIReaderTest, UnknownClassesAndCustomPropertiesInTheTree) {
    GuiDocument doc;
    doc.root = widget("Panel", "root", 0, 0, 100, 100);
    // No widget can be made from this class, so it is skipped with its whole subtree: "orphan"
    // must not be attached to the root instead.
    GuiWidget unknown{"LabelArea", classOptions("Label", "lost"), {}};
    unknown.add(widget("Panel", "orphan"));
    doc.root.add(unknown);
    GuiWidget area = widget("TextArea", "area");
    area.options.set("customProperty", "{\"a\": [1, 2}");  // not even valid: parsed, then unused
    doc.root.add(area);
    doc.root.add(widget("Button", "button"));
    ui::Widget* root = load(write("unknown.json", doc.text()));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(named(root, "orphan"), nullptr);
    EXPECT_EQ(root->getChildrenCount(), 2u);
    // Skipping the first of three children moves the others up, so the text area, built as a
    // Label, is at index 0 and the button at 1.
    EXPECT_NE(dynamic_cast<ui::Label*>(root->getChildren()->objectAtIndex(0)), nullptr);
    EXPECT_NE(dynamic_cast<ui::Button*>(root->getChildren()->objectAtIndex(1)), nullptr);
    EXPECT_TRUE(GUIReader::sharedInstance()->customWidgetTargets().empty());
    EXPECT_TRUE(GUIReader::sharedInstance()->customWidgetParsers().empty());
}

TEST_F(GUIReaderTest, AnimationSectionBindsToTheBuiltWidgets) {
    GuiDocument doc;
    doc.root = widget("Panel", "root", 0, 0, 320, 480);
    // The root's tag differs from the mover's, so the animation node for tag 7 can match only one
    // widget.
    doc.root.options.set("actiontag", 1);
    GuiWidget mover = widget("Panel", "mover", 10, 20, 10, 10);
    mover.options.set("actiontag", 7).set("actionTag", 7);
    doc.root.add(mover);
    // Ten frames at 0.1 seconds each make the total of 1.0 checked below. The move runs from 10,
    // 20 to 110, 70.
    doc.animation = animationSection(
        {timelineAction("go", 0.1f, {timelineNode(7, {moveFrame(0, 10, 20), moveFrame(10, 110, 70)})})});
    const std::string path = write("anim/moving.json", doc.text());
    ui::Widget* root = load(path);
    ASSERT_NE(root, nullptr);
    show(root);
    drawFrame();

    // Actions are filed under the bare file name, without the folder that load() was given.
    GXArray* actions = ActionManager::sharedInstance()->actionsForFile("moving.json");
    ASSERT_NE(actions, nullptr);
    ASSERT_EQ(actions->count(), 1u);
    auto* action = static_cast<ActionObject*>(actions->objectAtIndex(0));
    EXPECT_EQ(action->getName(), "go");
    EXPECT_FLOAT_EQ(action->getTotalTime(), 1.0f);
    auto* node = static_cast<ActionNode*>(action->getActionNodes()->objectAtIndex(0));
    ui::Widget* target = named(root, "mover");
    ASSERT_EQ(node->getTarget(), target);
    node->play();
    // The step of zero gives the action its first update before time passes. The next two add up
    // to 1.1 seconds, past the end, so the widget must rest on the last frame: running on at the
    // same rate would put x at 120.
    frame(0.0);
    frame(0.5);
    frame(0.6);
    EXPECT_FLOAT_EQ(target->getPosition().x, 110.0f);
    EXPECT_FLOAT_EQ(target->getPosition().y, 70.0f);
}

TEST_F(GUIReaderTest, ManyWidgetsFromTheWriter) {
    GuiDocument doc;
    doc.root = widgetTree(300, false);
    // Checks the generator first, so that the lower bound at the end is measured against a known
    // 300 widgets.
    ASSERT_EQ(widgetCount(doc.root), 300);
    ui::Widget* root = load(write("many.json", doc.text()));
    ASSERT_NE(root, nullptr);
    int built = 0;
    // The type is spelled out as std::function because the lambda calls itself by name, which an
    // auto variable would not allow.
    std::function<void(ui::Widget*)> count = [&](ui::Widget* w) {
        ++built;
        for (GXObject* child : *w->getChildren()) count(static_cast<ui::Widget*>(child));
    };
    count(root);
    // Scroll views keep their children in their inner container: walk by the file's count.
    EXPECT_GE(built, 290);
}

}  // namespace
