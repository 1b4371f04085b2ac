#include "studio/reader/WidgetReader.h"

#include "studio/gui/LayoutParameter.h"
#include "studio/gui/Widget.h"
#include "studio/reader/GUIReader.h"
#include "studio/reader/JsonFieldHelper.h"
#include "studio/reader/ReaderSupport.h"
#include "studio/reader/TimelineActionData.h"

namespace gx::extension {

namespace {

using readersupport::enumFrom;
using readersupport::lowByte;

void applyJsonLayoutParameter(gx::ui::Widget* widget, const rapidjson::Value& parameter) {
    JsonFieldHelper* json = JsonFieldHelper::sharedInstance();
    gx::ui::LayoutParameter* made = nullptr;
    switch (json->getIntValue(parameter, "type")) {
        case 1: {
            gx::ui::LinearLayoutParameter* linear = gx::ui::LinearLayoutParameter::create();
            linear->setGravity(enumFrom<gx::ui::LinearGravity>(json->getIntValue(parameter, "gravity"),
                                                                gx::ui::LINEAR_GRAVITY_CENTER_HORIZONTAL));
            made = linear;
            break;
        }
        case 2: {
            gx::ui::RelativeLayoutParameter* relative = gx::ui::RelativeLayoutParameter::create();
            relative->setRelativeName(json->getStringValue(parameter, "relativeName", ""));
            relative->setRelativeToName(json->getStringValue(parameter, "relativeToName", ""));
            relative->setAlign(enumFrom<gx::ui::RelativeAlign>(json->getIntValue(parameter, "align"),
                                                               gx::ui::RELATIVE_LOCATION_BELOW_RIGHTALIGN));
            made = relative;
            break;
        }
        default: return;
    }
    made->setMargin(gx::ui::LayoutMargin(json->getFloatValue(parameter, "marginLeft"), json->getFloatValue(parameter, "marginTop"),
                                         json->getFloatValue(parameter, "marginRight"),
                                         json->getFloatValue(parameter, "marginDown")));
    widget->setLayoutParameter(made);
}

}  // namespace

WidgetReader* WidgetReader::sharedInstance() {
    static WidgetReader* const instance = new WidgetReader();
    return instance;
}

gx::GXObject* WidgetReader::createInstance() { return sharedInstance(); }

void WidgetReader::applyJsonOptions(gx::ui::Widget* widget, const rapidjson::Value& options) {
    if (widget == nullptr) return;
    JsonFieldHelper* json = JsonFieldHelper::sharedInstance();
    if (json->hasMember(options, "ignoreSize")) widget->setIgnoreSize(json->getBoolValue(options, "ignoreSize"));
    widget->setSizeType(enumFrom<gx::ui::SizeType>(json->getIntValue(options, "sizeType"), gx::ui::SIZE_PERCENT));
    widget->setPositionType(
        enumFrom<gx::ui::PositionType>(json->getIntValue(options, "positionType"), gx::ui::POSITION_PERCENT));
    widget->setSizePercent(
        gx::GXPoint(json->getFloatValue(options, "sizePercentX"), json->getFloatValue(options, "sizePercentY")));
    widget->setPositionPercent(
        gx::GXPoint(json->getFloatValue(options, "positionPercentX"), json->getFloatValue(options, "positionPercentY")));
    widget->setSize(gx::GXSize(json->getFloatValue(options, "width"), json->getFloatValue(options, "height")));
    widget->setTag(json->getIntValue(options, "tag"));
    widget->setActionTag(json->getIntValue(options, "actiontag"));
    widget->setUserObject(studio::timeline::TimelineActionData::create(json->getIntValue(options, "actionTag")));
    widget->setTouchEnabled(json->getBoolValue(options, "touchAble"));
    widget->setName(json->getStringValue(options, "name", "default"));
    widget->setPosition(gx::GXPoint(json->getFloatValue(options, "x"), json->getFloatValue(options, "y")));
    widget->setScaleX(json->getFloatValue(options, "scaleX", 1.0f));
    widget->setScaleY(json->getFloatValue(options, "scaleY", 1.0f));
    widget->setRotation(json->getFloatValue(options, "rotation"));
    if (json->hasMember(options, "visible")) widget->setVisible(json->getBoolValue(options, "visible"));
    widget->setZOrder(json->getIntValue(options, "ZOrder"));
    if (json->hasMember(options, "layoutParameter")) {
        applyJsonLayoutParameter(widget, json->getMember(options, "layoutParameter"));
    }
}

void WidgetReader::applyJsonColorAndAnchor(gx::ui::Widget* widget, const rapidjson::Value& options) {
    if (widget == nullptr) return;
    JsonFieldHelper* json = JsonFieldHelper::sharedInstance();
    widget->setOpacity(lowByte(json->getIntValue(options, "opacity", 255)));
    if (json->hasMember(options, "colorR") && json->hasMember(options, "colorG") && json->hasMember(options, "colorB")) {
        widget->setColor(gx::gxColor3B{lowByte(json->getIntValue(options, "colorR")),
                                       lowByte(json->getIntValue(options, "colorG")),
                                       lowByte(json->getIntValue(options, "colorB"))});
    }
    const float missing = widget->getWidgetType() == gx::ui::WidgetTypeContainer ? 0.0f : 0.5f;
    const auto anchor = [&](const char* key) {
        return json->hasMember(options, key) ? json->getFloatValue(options, key) : missing;
    };
    widget->setAnchorPoint(gx::GXPoint(anchor("anchorPointX"), anchor("anchorPointY")));
    widget->setFlipX(json->getBoolValue(options, "flipX"));
    widget->setFlipY(json->getBoolValue(options, "flipY"));
}

void WidgetReader::applyBinaryOptions(gx::ui::Widget*, GxbLoader*, GxbNode*) {}

std::string WidgetReader::jsonResourcePath(const rapidjson::Value& resource, int* type) {
    JsonFieldHelper* json = JsonFieldHelper::sharedInstance();
    const int resourceType = json->getIntValue(resource, "resourceType");
    if (type != nullptr) *type = resourceType;
    const char* path = json->getStringValue(resource, "path");
    if (path == nullptr) return {};
    switch (resourceType) {
        case 0: return GUIReader::sharedInstance()->fileDirectory() + path;
        case 1: return path;
        default: return {};
    }
}

}  // namespace gx::extension
