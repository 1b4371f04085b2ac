/*
 * Turns class names from editor files into objects through a map from name to creator function.
 * The first call to sharedInstance copies the built-in table into that map; later additions go
 * through addType, either directly or from the two-argument TypeEntry constructor.
 * instantiateWidget first maps old editor names to current ones and passes the result to
 * instantiate, which looks up the creator and calls it. The map has no lock, and even instantiate
 * may write to it.
 */
#include "studio/reader/ObjectFactory.h"

#include "engine/GXObject.h"
#include "studio/components/GXComAttribute.h"
#include "studio/components/GXComAudio.h"
#include "studio/components/GXComController.h"
#include "studio/components/GXComRender.h"
#include "studio/gui/Button.h"
#include "studio/gui/CheckBox.h"
#include "studio/gui/ImageView.h"
#include "studio/gui/Label.h"
#include "studio/gui/LabelAtlas.h"
#include "studio/gui/LabelBMFont.h"
#include "studio/gui/Layout.h"
#include "studio/gui/ListView.h"
#include "studio/gui/LoadingBar.h"
#include "studio/gui/PageView.h"
#include "studio/gui/ScrollView.h"
#include "studio/gui/Slider.h"
#include "studio/gui/TextField.h"
#include "studio/reader/ContainerReaders.h"
#include "studio/reader/LeafReaders.h"
#include "studio/reader/WidgetReader.h"

namespace gx::extension {

namespace {

// One row of the built-in table. The name is a bare pointer, so it must outlive the table, as the
// string literals below do.
struct BuiltInType {
    const char* className;
    ObjectFactory::Instance creator;
};

// Creators for the table: a new widget or component (constructed, initialised, autoreleased;
// null when init fails) and a reader's shared instance.
template <typename T>
gx::GXObject* createObject() {
    // The wrapper gives creators of different classes the one signature Instance requires;
    // converting to the base pointer needs T's full definition, hence the class headers above.
    return T::create();
}

template <typename T>
gx::GXObject* sharedReader() {
    return T::sharedInstance();
}

// Every widget, reader and component class of the studio, by its editor class name. The
// plain widget is not here: editor files never name it.
const std::vector<BuiltInType>& builtInTypes() {
    // Built on the first call, so the table is ready even when another file's static initialiser
    // asks for the factory before main.
    static const std::vector<BuiltInType> types = {
        // Lines of the form {"Button", &createObject<gx::ui::Button>} and
        // {"ButtonReader", &sharedReader<ButtonReader>} go here as the classes land.
        {"Button", &createObject<gx::ui::Button>},
        {"CheckBox", &createObject<gx::ui::CheckBox>},
        {"ImageView", &createObject<gx::ui::ImageView>},
        {"Label", &createObject<gx::ui::Label>},
        {"LabelAtlas", &createObject<gx::ui::LabelAtlas>},
        {"LabelBMFont", &createObject<gx::ui::LabelBMFont>},
        {"Layout", &createObject<gx::ui::Layout>},
        {"ScrollView", &createObject<gx::ui::ScrollView>},
        {"ListView", &createObject<gx::ui::ListView>},
        {"PageView", &createObject<gx::ui::PageView>},
        {"LoadingBar", &createObject<gx::ui::LoadingBar>},
        {"Slider", &createObject<gx::ui::Slider>},
        {"TextField", &createObject<gx::ui::TextField>},
        {"WidgetReader", &sharedReader<WidgetReader>},
        {"ButtonReader", &sharedReader<ButtonReader>},
        {"CheckBoxReader", &sharedReader<CheckBoxReader>},
        {"ImageViewReader", &sharedReader<ImageViewReader>},
        {"LabelReader", &sharedReader<LabelReader>},
        {"LabelAtlasReader", &sharedReader<LabelAtlasReader>},
        {"LabelBMFontReader", &sharedReader<LabelBMFontReader>},
        {"LoadingBarReader", &sharedReader<LoadingBarReader>},
        {"SliderReader", &sharedReader<SliderReader>},
        {"TextFieldReader", &sharedReader<TextFieldReader>},
        {"LayoutReader", &sharedReader<LayoutReader>},
        {"ScrollViewReader", &sharedReader<ScrollViewReader>},
        {"ListViewReader", &sharedReader<ListViewReader>},
        {"PageViewReader", &sharedReader<PageViewReader>},
        {"GXComAttribute", &createObject<GXComAttribute>},
        {"GXComAudio", &createObject<GXComAudio>},
        {"GXComRender", &createObject<GXComRender>},
        {"GXComController", &createObject<GXComController>},
    };
    return types;
}

}  // namespace

// Reaching the factory through sharedInstance loads the built-in table first, so registering
// "Button" this way leaves the built-in creator in place.
ObjectFactory::TypeEntry::TypeEntry(const std::string& name, Instance fn) : className(name), creator(fn) {
    ObjectFactory::sharedInstance()->addType(*this);
}

ObjectFactory::TypeEntry::~TypeEntry() {
    className.clear();
    creator = nullptr;
}

ObjectFactory* ObjectFactory::sharedInstance() {
    // Never destroyed, so lookups stay valid however late in the process they come.
    static ObjectFactory* const factory = [] {
        auto* made = new ObjectFactory();
        for (const BuiltInType& type : builtInTypes()) {
            // Filled field by field because the two-argument constructor calls sharedInstance,
            // which would re-enter the initialisation of this same static.
            TypeEntry entry;
            entry.className = type.className;
            entry.creator = type.creator;
            made->addType(entry);
        }
        return made;
    }();
    return factory;
}

std::vector<std::string> ObjectFactory::builtInTypeNames() {
    std::vector<std::string> names;
    // Reads the table and not the map, so names added later through addType do not appear here.
    for (const BuiltInType& type : builtInTypes()) names.emplace_back(type.className);
    return names;
}

void ObjectFactory::addType(const TypeEntry& entry) { m_typeMap.try_emplace(entry.className, entry); }

gx::GXObject* ObjectFactory::instantiate(const std::string& name) {
    // operator[] may insert: after a first request for an unknown "Foo", typeCount is one higher
    // and findType("Foo") returns an entry whose creator is null.
    const TypeEntry entry = m_typeMap[name];
    return entry.creator != nullptr ? entry.creator() : nullptr;
}

// The caller's string keeps the new name even when creation returns null. Matching is exact and
// case-sensitive, and other names pass through unchanged.
gx::GXObject* ObjectFactory::instantiateWidget(std::string& name) {
    if (name == "Panel") {
        name = "Layout";
    } else if (name == "TextArea") {
        name = "Label";
    } else if (name == "TextButton") {
        name = "Button";
    }
    return instantiate(name);
}

const ObjectFactory::TypeEntry* ObjectFactory::findType(const std::string& name) const {
    const auto it = m_typeMap.find(name);
    // The pointer stays valid as more types are added, since std::map does not move its elements
    // and nothing in this class erases them.
    return it != m_typeMap.end() ? &it->second : nullptr;
}

}  // namespace gx::extension
