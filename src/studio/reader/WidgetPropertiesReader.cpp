#include "studio/reader/WidgetPropertiesReader.h"

#include "engine/GXDirector.h"
#include "engine/platform/GXCommon.h"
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
#include "studio/reader/JsonFieldHelper.h"
#include "studio/reader/ObjectFactory.h"
#include "studio/reader/WidgetReader.h"

#include <map>

namespace gx::extension {

std::string WidgetPropertiesReader::widgetClassNameFor(const std::string& className) {
    if (className == "Panel") return "Layout";
    if (className == "TextArea") return "Label";
    if (className == "TextButton") return "Button";
    return className;
}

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
    return dynamic_cast<gx::ui::Widget*>(ObjectFactory::sharedInstance()->instantiate(widgetClassNameFor(className)));
}

WidgetReaderProtocol* WidgetPropertiesReader::createReaderByName(const std::string& readerName) {
    return dynamic_cast<WidgetReaderProtocol*>(ObjectFactory::sharedInstance()->instantiate(readerName));
}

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
    if (m_depth >= kMaxWidgetDepth) {
        if (!m_depthReported) {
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
    m_fileDirectory = fileDirectory != nullptr ? fileDirectory : "";
    const char* name = fileName != nullptr ? fileName : "";

    const int textures = json->getArrayCount(document, "textures");
    for (int i = 0; i < textures; ++i) {
        const char* plist = json->getStringItem(document, "textures", i);
        if (plist == nullptr) continue;
        gx::GXSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile((m_fileDirectory + plist).c_str());
    }

    const float designWidth = json->getFloatValue(document, "designWidth");
    const float designHeight = json->getFloatValue(document, "designHeight");
    if (designWidth > 0.0f && designHeight > 0.0f) {
        GUIReader::sharedInstance()->recordFileDesignSize(name, gx::GXSize(designWidth, designHeight));
    } else {
        gx::printLog("Read design size error!");
        GUIReader::sharedInstance()->recordFileDesignSize(name, gx::GXDirector::sharedDirector()->getWinSize());
    }

    gx::ui::Widget* root = widgetFromJsonValue(json->getMember(document, "widgetTree"));
    if (root == nullptr) return nullptr;
    if (root->getContentSize().equals(gx::GXSizeZero)) root->setSize(gx::GXSize(designWidth, designHeight));

    ActionManager::sharedInstance()->loadActionsFromJson(name, json->getMember(document, "animation"), root);
    return root;
}

// ---- Version 0300 ----

gx::ui::Widget* WidgetPropertiesReader0300::buildFromJson(const rapidjson::Value& document, const char* fileDirectory,
                                                          const char* fileName) {
    return buildDocumentFromJson(document, fileDirectory, fileName);
}

gx::ui::Widget* WidgetPropertiesReader0300::widgetFromJsonValue(const rapidjson::Value& entry) {
    if (!enterEntry()) return nullptr;
    JsonFieldHelper* json = JsonFieldHelper::sharedInstance();
    const char* classText = json->getStringValue(entry, "classname");
    const std::string className = classText != nullptr ? classText : "";
    const rapidjson::Value& options = json->getMember(entry, "options");

    std::string widgetName = className;
    auto* widget = dynamic_cast<gx::ui::Widget*>(ObjectFactory::sharedInstance()->instantiateWidget(widgetName));

    if (widget != nullptr) {
        if (WidgetReaderProtocol* reader = createReaderByName(readerClassNameFor(className))) {
            applyReaderToJson(reader, widget, options);
        } else if (WidgetReaderProtocol* fallback = createReaderByName(readerClassNameForWidget(widget))) {
            applyReaderToJson(fallback, widget, options);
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
        if (auto* pageView = dynamic_cast<gx::ui::PageView*>(widget)) {
            pageView->addPage(dynamic_cast<gx::ui::Layout*>(child));
        } else if (auto* listView = dynamic_cast<gx::ui::ListView*>(widget)) {
            listView->appendItem(child);
        } else {
            widget->addChild(child);
        }
    }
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
    if (target == targets.end() || parser == parsers.end() || target->second == nullptr || parser->second == nullptr) {
        return;
    }
    (target->second->*(parser->second))(className, widget, customProperties);
}

gx::ui::Widget* WidgetPropertiesReader0300::buildFromBinary(GxbLoader*, GxbNode*, const char*) { return nullptr; }

gx::ui::Widget* WidgetPropertiesReader0300::widgetFromBinaryNode(GxbLoader*, GxbNode*) { return nullptr; }

void WidgetPropertiesReader0300::applyReaderToBinary(WidgetReaderProtocol* reader, gx::ui::Widget* widget,
                                                     GxbLoader* loader, GxbNode* options) {
    if (reader != nullptr && widget != nullptr) reader->applyBinaryOptions(widget, loader, options);
}

}  // namespace gx::extension
