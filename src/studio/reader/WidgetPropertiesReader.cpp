/*
 * Turns a parsed GUI document, JSON or binary, into a widget tree and loads its animations. Both
 * forms follow the same path: load the sprite sheets, record the design size, build widgets
 * recursively from "widgetTree", then pass the root to ActionManager. For each entry the object
 * factory supplies a widget and a reader, the reader applies the options, and the children are
 * built and attached last. The file directory and the nesting depth are kept on the object during
 * the walk, and each successful enterEntry must be paired with leaveEntry.
 */
#include "studio/reader/WidgetPropertiesReader.h"

#include "engine/GXDirector.h"
#include "engine/platform/GXCommon.h"
#include "engine/platform/GXFileUtils.h"
#include "engine/sprites/GXSpriteFrameCache.h"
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
#include "studio/gui/Widget.h"
#include "studio/reader/ActionManager.h"
#include "studio/reader/GUIReader.h"
#include "studio/reader/GxbLoader.h"
#include "studio/reader/JsonFieldHelper.h"
#include "studio/reader/ObjectFactory.h"
#include "studio/reader/WidgetReader.h"

#include <map>

namespace gx::extension {

// Used by createWidgetByClassName, and so by the binary walk; the JSON walk gives the file's class
// name to the factory's instantiateWidget instead.
std::string WidgetPropertiesReader::widgetClassNameFor(const std::string& className) {
    if (className == "Panel") return "Layout";
    if (className == "TextArea") return "Label";
    if (className == "TextButton") return "Button";
    return className;
}

// The result is only a candidate name. "TextButton" becomes "ButtonReader", while a name outside
// the table just gets the suffix, so "Slider" becomes "SliderReader". When the factory has no
// reader under that name, the tree walk falls back on readerClassNameForWidget.
std::string WidgetPropertiesReader::readerClassNameFor(const std::string& className) {
    std::string name = className;
    if (name == "Panel") {
        name = "Layout";
    } else if (name == "LabelArea") {
        name = "Label";
    } else if (name == "TextButton") {
        name = "Button";
    }
    return name + "Reader";
}

gx::ui::Widget* WidgetPropertiesReader::createWidgetByClassName(const std::string& className) {
    // The cast gives null both for no object and for an object that is not a widget, so callers
    // need a single null test.
    return dynamic_cast<gx::ui::Widget*>(ObjectFactory::sharedInstance()->instantiate(widgetClassNameFor(className)));
}

// A null result is an ordinary outcome here: it is what sends the tree walk on to its fallback
// reader.
WidgetReaderProtocol* WidgetPropertiesReader::createReaderByName(const std::string& readerName) {
    return dynamic_cast<WidgetReaderProtocol*>(ObjectFactory::sharedInstance()->instantiate(readerName));
}

// Serves custom classes, whose own name leads to no reader: a widget derived from Button is still
// read by "ButtonReader". A dynamic_cast also succeeds for a base class, so a derived kind has to
// be tested before its base. Were Layout tested first, each class derived from it would get
// "LayoutReader". A new kind must go above the classes it derives from.
std::string WidgetPropertiesReader::readerClassNameForWidget(gx::ui::Widget* widget) {
    if (widget == nullptr) return {};
    if (dynamic_cast<gx::ui::Button*>(widget) != nullptr) return "ButtonReader";
    if (dynamic_cast<gx::ui::CheckBox*>(widget) != nullptr) return "CheckBoxReader";
    if (dynamic_cast<gx::ui::ImageView*>(widget) != nullptr) return "ImageViewReader";
    if (dynamic_cast<gx::ui::LabelAtlas*>(widget) != nullptr) return "LabelAtlasReader";
    if (dynamic_cast<gx::ui::LabelBMFont*>(widget) != nullptr) return "LabelBMFontReader";
    if (dynamic_cast<gx::ui::Label*>(widget) != nullptr) return "LabelReader";
    if (dynamic_cast<gx::ui::LoadingBar*>(widget) != nullptr) return "LoadingBarReader";
    if (dynamic_cast<gx::ui::Slider*>(widget) != nullptr) return "SliderReader";
    if (dynamic_cast<gx::ui::TextField*>(widget) != nullptr) return "TextFieldReader";
    if (dynamic_cast<gx::ui::ListView*>(widget) != nullptr) return "ListViewReader";
    if (dynamic_cast<gx::ui::PageView*>(widget) != nullptr) return "PageViewReader";
    if (dynamic_cast<gx::ui::ScrollView*>(widget) != nullptr) return "ScrollViewReader";
    if (dynamic_cast<gx::ui::Layout*>(widget) != nullptr) return "LayoutReader";
    return "WidgetReader";
}

bool WidgetPropertiesReader::enterEntry() {
    // The root enters at depth 0 and raises it to 1. Level 256 enters at depth 255, and level 257
    // finds 256 and is refused. A refusal leaves the counter as it is, so the caller must return
    // without calling leaveEntry.
    if (m_depth >= kMaxWidgetDepth) {
        if (!m_depthReported) {
            // The flag is not reset, so a file with many entries that are too deep logs this once
            // for the reader object.
            gx::printLog("GUI file nests widgets deeper than %d levels; the deeper ones are dropped", kMaxWidgetDepth);
            m_depthReported = true;
        }
        return false;
    }
    ++m_depth;
    return true;
}

gx::ui::Widget* WidgetPropertiesReader::buildDocumentFromJson(const rapidjson::Value& document,
                                                              const char* fileDirectory, const char* fileName) {
    JsonFieldHelper* json = JsonFieldHelper::sharedInstance();
    // The directory is joined to file names by plain concatenation, so it has to end with its
    // slash: "ui/" and "a.plist" give "ui/a.plist". Null becomes empty text because a std::string
    // cannot be made from a null pointer.
    m_fileDirectory = fileDirectory != nullptr ? fileDirectory : "";
    const char* name = fileName != nullptr ? fileName : "";

    // The sheets are loaded before the tree is built, so that options naming a sprite frame can
    // find it in the cache.
    const int textures = json->getArrayCount(document, "textures");
    for (int i = 0; i < textures; ++i) {
        const char* plist = json->getStringItem(document, "textures", i);
        if (plist == nullptr) continue;
        gx::GXSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile((m_fileDirectory + plist).c_str());
    }

    const float designWidth = json->getFloatValue(document, "designWidth");
    const float designHeight = json->getFloatValue(document, "designHeight");
    // Both sides must be positive. A file giving 960 by 0 has the window size recorded for it, not
    // a mix of the two. The size is recorded before the tree is built, so it is already there for
    // code that asks GUIReader for it meanwhile.
    if (designWidth > 0.0f && designHeight > 0.0f) {
        GUIReader::sharedInstance()->recordFileDesignSize(name, gx::GXSize(designWidth, designHeight));
    } else {
        gx::printLog("Read design size error!");
        GUIReader::sharedInstance()->recordFileDesignSize(name, gx::GXDirector::sharedDirector()->getWinSize());
    }

    gx::ui::Widget* root = widgetFromJsonValue(json->getMember(document, "widgetTree"));
    // Without a root there is nothing to animate, so the "animation" section is not looked at.
    if (root == nullptr) return nullptr;
    if (root->getContentSize().equals(gx::GXSizeZero)) root->setSize(gx::GXSize(designWidth, designHeight));

    // The actions come last because they are loaded against the finished tree.
    ActionManager::sharedInstance()->loadActionsFromJson(name, json->getMember(document, "animation"), root);
    return root;
}

// ---- Version 0300 ----

namespace {

// A built child joins its parent by the parent's kind: a page of a page view, an item of a
// list view, a plain child otherwise.
void attachChild(gx::ui::Widget* widget, gx::ui::Widget* child) {
    // The two special containers are asked for first, so that their children go through the page
    // and item calls; addChild is the general case.
    if (auto* pageView = dynamic_cast<gx::ui::PageView*>(widget)) {
        pageView->addPage(dynamic_cast<gx::ui::Layout*>(child));
    } else if (auto* listView = dynamic_cast<gx::ui::ListView*>(widget)) {
        listView->appendItem(child);
    } else {
        widget->addChild(child);
    }
}

}  // namespace

// This version adds nothing to the shared walk. Its own part comes in when that walk calls the
// virtual widgetFromJsonValue for the root.
gx::ui::Widget* WidgetPropertiesReader0300::buildFromJson(const rapidjson::Value& document, const char* fileDirectory,
                                                          const char* fileName) {
    return buildDocumentFromJson(document, fileDirectory, fileName);
}

// Works depth first: a widget gets its own options before its children are built, and each child
// is complete with its subtree before it is attached.
gx::ui::Widget* WidgetPropertiesReader0300::widgetFromJsonValue(const rapidjson::Value& entry) {
    // This return comes before the depth is raised, so it needs no leaveEntry.
    if (!enterEntry()) return nullptr;
    JsonFieldHelper* json = JsonFieldHelper::sharedInstance();
    const char* classText = json->getStringValue(entry, "classname");
    const std::string className = classText != nullptr ? classText : "";
    const rapidjson::Value& options = json->getMember(entry, "options");

    // The factory works on a copy, and className keeps the file's spelling for the reader and
    // custom property lookups below.
    std::string widgetName = className;
    auto* widget = dynamic_cast<gx::ui::Widget*>(ObjectFactory::sharedInstance()->instantiateWidget(widgetName));

    if (widget != nullptr) {
        // The reader named after the class wins, and then no custom property step runs. Only a
        // class without such a reader goes on to the one chosen by the widget's type.
        if (WidgetReaderProtocol* reader = createReaderByName(readerClassNameFor(className))) {
            applyReaderToJson(reader, widget, options);
        } else if (WidgetReaderProtocol* fallback = createReaderByName(readerClassNameForWidget(widget))) {
            applyReaderToJson(fallback, widget, options);
            // The custom properties are a string that itself holds JSON text, so they need a
            // second parse. The parsed document lives only in this block, so a parser callback
            // must copy what it wants to keep.
            if (const char* custom = json->getStringValue(options, "customProperty")) {
                rapidjson::Document properties;
                JsonFieldHelper::parseDocument(properties, custom, std::char_traits<char>::length(custom));
                applyCustomProperties(className, widget, properties);
            }
        }
    }

    const int children = json->getArrayCount(entry, "children");
    for (int i = 0; i < children; ++i) {
        gx::ui::Widget* child = widgetFromJsonValue(json->getArrayMemberItem(entry, "children", i));
        if (child == nullptr || widget == nullptr) continue;
        attachChild(widget, child);
    }
    // Every path after a successful enterEntry comes through here. A new early return above would
    // have to call leaveEntry too, or the depth would stay raised and later siblings would reach
    // the limit too soon.
    leaveEntry();
    return widget;
}

void WidgetPropertiesReader0300::applyReaderToJson(WidgetReaderProtocol* reader, gx::ui::Widget* widget,
                                                   const rapidjson::Value& options) {
    if (reader != nullptr && widget != nullptr) reader->applyJsonOptions(widget, options);
}

void WidgetPropertiesReader0300::applyCustomProperties(const std::string& className, gx::ui::Widget* widget,
                                                       const rapidjson::Value& customProperties) {
    GUIReader* guiReader = GUIReader::sharedInstance();
    // Copies: looking a name up must not add it to the reader's maps.
    std::map<std::string, gx::GXObject*> targets = guiReader->customWidgetTargets();
    std::map<std::string, SEL_ParseEvent> parsers = guiReader->customWidgetParsers();
    const auto target = targets.find(className);
    const auto parser = parsers.find(className);
    // The parser is a member function pointer and needs its target object to be called on, so a
    // class with only one of the two registered is passed over silently.
    if (target == targets.end() || parser == parsers.end() || target->second == nullptr || parser->second == nullptr) {
        return;
    }
    (target->second->*(parser->second))(className, widget, customProperties);
}

// Reads the root's members in two passes. The first goes in file order, so textures and design
// size count for the tree only when they stand before "widgetTree"; the second looks for the
// animation.
gx::ui::Widget* WidgetPropertiesReader0300::buildFromBinary(GxbLoader* loader, GxbNode* root, const char* fileName) {
    if (loader == nullptr || root == nullptr) return nullptr;
    const char* name = fileName != nullptr ? fileName : "";
    const std::string fullPath = gx::GXFileUtils::sharedFileUtils()->fullPathForFilename(name);
    const size_t slash = fullPath.rfind('/');
    // The slash is kept so that names can be appended directly: in "/data/ui/menu.gxb" the last
    // slash is at index 8, and the first 9 characters give "/data/ui/". A path without a slash
    // gives an empty directory.
    m_fileDirectory = slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);

    float designWidth = 0.0f;
    float designHeight = 0.0f;
    gx::ui::Widget* widget = nullptr;
    const int count = root->childCount(*loader);
    for (int i = 0; i < count; ++i) {
        const GxbNode* child = root->child(*loader, i);
        const std::string key = child->getName(*loader);
        if (key == "textures") {
            const int textures = child->childCount(*loader);
            for (int t = 0; t < textures; ++t) {
                const std::string plist = m_fileDirectory + child->child(*loader, t)->getValue(*loader);
                gx::GXSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(plist.c_str());
            }
        } else if (key == "designWidth") {
            // The node holds its value as text, so the number has to be converted here.
            designWidth = WidgetReader::valueToFloat(child->getValue(*loader));
        } else if (key == "designHeight") {
            designHeight = WidgetReader::valueToFloat(child->getValue(*loader));
        } else if (key == "widgetTree") {
            GUIReader::sharedInstance()->recordFileDesignSize(
                name, designWidth > 0.0f && designHeight > 0.0f ? gx::GXSize(designWidth, designHeight)
                                                                : gx::GXDirector::sharedDirector()->getWinSize());
            // A tree that is not an object builds no root (and a later one replaces nothing
            // built before).
            widget = child->getType(*loader) == GxbNode::kObject
                         ? widgetFromBinaryNode(loader, const_cast<GxbNode*>(child))
                         : nullptr;
            // Only a layout takes the design size; any other root keeps its own.
            if (auto* layout = dynamic_cast<gx::ui::Layout*>(widget);
                layout != nullptr && layout->getContentSize().equals(gx::GXSizeZero)) {
                layout->setSize(gx::GXSize(designWidth, designHeight));
            }
        }
    }
    // A separate pass lets the "animation" section stand before or after "widgetTree" in the file,
    // since the actions need the widget already built. Only the first such section is loaded.
    for (int i = 0; i < count; ++i) {
        const GxbNode* child = root->child(*loader, i);
        if (std::string(child->getName(*loader)) != "animation") continue;
        ActionManager::sharedInstance()->loadActionsFromBinary(name, widget, loader, child);
        break;
    }
    return widget;
}

void WidgetPropertiesReader0300::applyBinaryCustomProperty(const std::string& className, gx::ui::Widget* widget,
                                                           GxbLoader* loader, const GxbNode* options) {
    // An entry without options counts as having no members, so the loop is skipped and nothing is
    // parsed.
    const int optionCount = options != nullptr ? options->childCount(*loader) : 0;
    for (int i = 0; i < optionCount; ++i) {
        const GxbNode* child = options->child(*loader, i);
        // The name is wrapped in a std::string so that the text is compared, not the two pointers.
        if (std::string(child->getName(*loader)) != "customProperty") continue;
        const char* custom = child->getValue(*loader);
        rapidjson::Document properties;
        JsonFieldHelper::parseDocument(properties, custom, std::char_traits<char>::length(custom));
        applyCustomProperties(className, widget, properties);
        // Only the first "customProperty" member is used.
        break;
    }
}

void WidgetPropertiesReader0300::addBinaryChildren(gx::ui::Widget* widget, GxbLoader* loader, const GxbNode* children) {
    const int childCount = children->childCount(*loader);
    for (int i = 0; i < childCount; ++i) {
        const GxbNode* element = children->child(*loader, i);
        // Elements of any other type are skipped, and the rest of the array is still read.
        if (element->getType(*loader) != GxbNode::kObject) continue;
        gx::ui::Widget* child = widgetFromBinaryNode(loader, const_cast<GxbNode*>(element));
        // A child comes back null when its class gives no widget or when it lies beyond the depth
        // limit.
        if (child == nullptr || widget == nullptr) continue;
        attachChild(widget, child);
    }
}

// Collects the members first and applies them afterwards, because the class name, options and
// children may come in any order, while the options need the widget and the children need it set
// up.
gx::ui::Widget* WidgetPropertiesReader0300::widgetFromBinaryNode(GxbLoader* loader, GxbNode* node) {
    // The order of the tests matters: enterEntry comes last, so a null argument returns without
    // raising the depth.
    if (loader == nullptr || node == nullptr || !enterEntry()) return nullptr;
    std::string className;
    gx::ui::Widget* widget = nullptr;
    const GxbNode* children = nullptr;
    const GxbNode* options = nullptr;
    const int count = node->childCount(*loader);
    for (int i = 0; i < count; ++i) {
        const GxbNode* child = node->child(*loader, i);
        const std::string key = child->getName(*loader);
        if (key == "classname") {
            const char* value = child->getValue(*loader);
            // An empty class name creates nothing, and the entry then has no widget to return.
            if (value[0] != '\0') {
                className = value;
                widget = createWidgetByClassName(className);
            }
        } else if (key == "children") {
            // Children and options are only remembered here; if a key is repeated, the last one is
            // used.
            children = child;
        } else if (key == "options") {
            options = child;
        }
    }

    if (widget != nullptr) {
        // The reader interface takes a non-const node. This is null when the entry has no options,
        // and it is handed on as such.
        auto* optionsNode = const_cast<GxbNode*>(options);
        if (WidgetReaderProtocol* reader = createReaderByName(readerClassNameFor(className))) {
            applyReaderToBinary(reader, widget, loader, optionsNode);
        } else if (WidgetReaderProtocol* fallback = createReaderByName(readerClassNameForWidget(widget))) {
            // As in the JSON walk, custom properties are applied only on the fallback path and
            // only after the reader, so they can change what it has set.
            applyReaderToBinary(fallback, widget, loader, optionsNode);
            applyBinaryCustomProperty(className, widget, loader, options);
        }
    }

    // A "children" member that is not an array is ignored, and the widget then simply has no
    // children from the file.
    if (children != nullptr && children->getType(*loader) == GxbNode::kArray)
        addBinaryChildren(widget, loader, children);
    leaveEntry();
    return widget;
}

void WidgetPropertiesReader0300::applyReaderToBinary(WidgetReaderProtocol* reader, gx::ui::Widget* widget,
                                                     GxbLoader* loader, GxbNode* options) {
    if (reader != nullptr && widget != nullptr) reader->applyBinaryOptions(widget, loader, options);
}

}  // namespace gx::extension
