// The object factory's table: first registration wins, inserting lookups, the old editor
// names, and the built-in types every program gets without registering anything.
#include "engine/scene/SceneTestSupport.h"
#include "studio/gui/Widget.h"
#include "studio/reader/ObjectFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <typeinfo>

using gx::extension::ObjectFactory;

namespace {

class FirstWidget : public gx::ui::Widget {
public:
    static gx::GXObject* make() {
        return gx::gxCreateWith(new FirstWidget(), [](FirstWidget* w) { return w->init(); });
    }
};

class SecondWidget : public gx::ui::Widget {
public:
    static gx::GXObject* make() {
        return gx::gxCreateWith(new SecondWidget(), [](SecondWidget* w) { return w->init(); });
    }
};

// A reader-style class: one shared instance, never released by callers.
class SharedThing : public gx::GXObject {
public:
    static gx::GXObject* sharedInstance() {
        static SharedThing* const instance = new SharedThing();
        return instance;
    }
};

// Registers without keeping the record: the factory holds its own copy.
void registerType(const std::string& name, ObjectFactory::Instance creator) {
    const ObjectFactory::TypeEntry entry(name, creator);
}

// The built-in widgets make sprites and clipping stencils, which need GL.
using ObjectFactoryTest = scenetest::DirectorGLTest;

TEST_F(ObjectFactoryTest, FirstRegistrationOfANameStays) {
    ObjectFactory* factory = ObjectFactory::sharedInstance();
    ASSERT_EQ(factory, ObjectFactory::sharedInstance());
    {
        ObjectFactory::TypeEntry first("TestFirstWins", &FirstWidget::make);
        ObjectFactory::TypeEntry second("TestFirstWins", &SecondWidget::make);
        ObjectFactory::TypeEntry copy(first);
        EXPECT_EQ(copy.className, "TestFirstWins");
        EXPECT_EQ(copy.creator, &FirstWidget::make);
    }
    // The records are gone; the factory's copy is not.
    const ObjectFactory::TypeEntry* entry = factory->findType("TestFirstWins");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->creator, &FirstWidget::make);
    gx::GXObject* made = factory->instantiate("TestFirstWins");
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<FirstWidget*>(made), nullptr);
}

TEST_F(ObjectFactoryTest, ReaderCreatorsShareOneObjectWidgetCreatorsMakeNewOnes) {
    registerType("TestSharedReader", &SharedThing::sharedInstance);
    registerType("TestNewWidget", &FirstWidget::make);
    ObjectFactory* factory = ObjectFactory::sharedInstance();

    gx::GXObject* reader1 = factory->instantiate("TestSharedReader");
    gx::GXObject* reader2 = factory->instantiate("TestSharedReader");
    ASSERT_NE(reader1, nullptr);
    EXPECT_EQ(reader1, reader2);

    gx::GXObject* widget1 = factory->instantiate("TestNewWidget");
    gx::GXObject* widget2 = factory->instantiate("TestNewWidget");
    ASSERT_NE(widget1, nullptr);
    ASSERT_NE(widget2, nullptr);
    EXPECT_NE(widget1, widget2);
    // Autoreleased: the pool holds the only reference.
    for (gx::GXObject* widget : {widget1, widget2}) {
        EXPECT_EQ(widget->retainCount(), 1u);
        EXPECT_EQ(widget->autoreleaseCount(), 1u);
    }
}

TEST_F(ObjectFactoryTest, UnknownNameGivesNullAndKeepsGivingNull) {
    ObjectFactory* factory = ObjectFactory::sharedInstance();
    // The factory keeps every name it was asked for and cannot forget one: each run asks for a
    // name of its own, so that the case holds when the program runs it again.
    static int run = 0;
    const std::string name = "TestNeverRegistered" + std::to_string(++run);
    const size_t before = factory->typeCount();
    EXPECT_EQ(factory->findType(name), nullptr);
    EXPECT_EQ(factory->instantiate(name), nullptr);
    // The lookup inserted an empty entry under the name.
    const ObjectFactory::TypeEntry* entry = factory->findType(name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->creator, nullptr);
    EXPECT_EQ(factory->typeCount(), before + 1);
    // That entry is the first one, so a later registration is ignored.
    registerType(name, &FirstWidget::make);
    EXPECT_EQ(factory->instantiate(name), nullptr);
}

TEST_F(ObjectFactoryTest, InstantiateWidgetRenamesTheOldEditorClasses) {
    ObjectFactory* factory = ObjectFactory::sharedInstance();
    // Stand-ins registered under the widget names; the real classes' entries win where they exist.
    registerType("Layout", &FirstWidget::make);
    registerType("Label", &SecondWidget::make);
    registerType("Button", &FirstWidget::make);
    struct Case {
        const char* given;
        const char* becomes;
    };
    const Case cases[] = {
        {"Panel", "Layout"},  {"TextArea", "Label"}, {"TextButton", "Button"},
        {"Layout", "Layout"}, {"Button", "Button"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        std::string name = c.given;
        gx::GXObject* made = factory->instantiateWidget(name);
        EXPECT_EQ(name, c.becomes);
        gx::GXObject* direct = factory->instantiate(c.becomes);
        ASSERT_NE(made, nullptr);
        ASSERT_NE(direct, nullptr);
        EXPECT_NE(made, direct);
        EXPECT_EQ(typeid(*made), typeid(*direct));
    }
    std::string unknown = "LabelArea";
    EXPECT_EQ(factory->instantiateWidget(unknown), nullptr);
    EXPECT_EQ(unknown, "LabelArea");
}

// Nothing registered by this test: whatever the factory knows here, every program knows.
TEST_F(ObjectFactoryTest, BuiltInTypesArePresentWithoutRegistering) {
    static const std::set<std::string> editorNames = {
        "Button",           "CheckBox",       "ImageView",        "Label",
        "LabelAtlas",       "LabelBMFont",    "LoadingBar",       "Slider",
        "TextField",        "Layout",         "ScrollView",       "ListView",
        "PageView",         "WidgetReader",   "ButtonReader",     "CheckBoxReader",
        "ImageViewReader",  "LabelReader",    "LabelAtlasReader", "LabelBMFontReader",
        "LoadingBarReader", "SliderReader",   "TextFieldReader",  "LayoutReader",
        "ScrollViewReader", "ListViewReader", "PageViewReader",   "GXComAttribute",
        "GXComAudio",       "GXComRender",    "GXComController",
    };
    ASSERT_EQ(editorNames.size(), 31u);
    ObjectFactory* factory = ObjectFactory::sharedInstance();
    const std::vector<std::string> builtIn = ObjectFactory::builtInTypeNames();
    EXPECT_EQ(std::set<std::string>(builtIn.begin(), builtIn.end()).size(), builtIn.size()) << "a name twice";
    for (const std::string& name : builtIn) {
        SCOPED_TRACE(name);
        EXPECT_EQ(editorNames.count(name), 1u) << "not an editor class name";
        const ObjectFactory::TypeEntry* entry = factory->findType(name);
        ASSERT_NE(entry, nullptr);
        EXPECT_NE(entry->creator, nullptr);
        EXPECT_NE(factory->instantiate(name), nullptr);
    }
}

}  // namespace
