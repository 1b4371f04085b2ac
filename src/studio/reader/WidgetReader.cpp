/*
 * Applies the options common to all widgets, from JSON objects or from the nodes of a binary file.
 * The JSON side reads keys by name in applyJsonOptions and applyJsonColorAndAnchor. The binary
 * side walks child nodes in file order, either writing straight to the widget in
 * applyBinaryOptions or collecting values through beginBinaryCommon, applyBinaryCommonKey and
 * endBinaryCommon, called in that order. The collected values are members of the reader, so one
 * widget must be finished before the next begins. Two further methods turn resource entries into
 * paths and types.
 */
#include "studio/reader/WidgetReader.h"

#include "engine/GXDirector.h"
#include "studio/gui/LayoutParameter.h"
#include "studio/gui/Widget.h"
#include "studio/reader/GUIReader.h"
#include "studio/reader/GxbLoader.h"
#include "studio/reader/JsonFieldHelper.h"
#include "studio/reader/ReaderSupport.h"
#include "studio/reader/TimelineActionData.h"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace gx::extension {

namespace {

using readersupport::enumFrom;
using readersupport::lowByte;

// Builds the layout parameter named by the type key, 1 for linear and 2 for relative, and hands it
// to the widget with its margins. For another type the widget keeps what it has.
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
    // Reached only with made assigned, since the default case has returned. Both kinds take their
    // margins from the same four keys, marginDown being the bottom.
    made->setMargin(gx::ui::LayoutMargin(
        json->getFloatValue(parameter, "marginLeft"), json->getFloatValue(parameter, "marginTop"),
        json->getFloatValue(parameter, "marginRight"), json->getFloatValue(parameter, "marginDown")));
    widget->setLayoutParameter(made);
}

}  // namespace

// Creates the reader on the first call. The language runs the initialisation of a local static
// once, even with several threads, and the object is not deleted here, so the pointer stays usable
// until the process ends.
WidgetReader* WidgetReader::sharedInstance() {
    static WidgetReader* const instance = new WidgetReader();
    return instance;
}

// Despite the name this hands out the shared reader, not a new one. Callers that get it also share
// its pending values.
gx::GXObject* WidgetReader::createInstance() { return sharedInstance(); }

// Sets size, position, identity, scale and order from JSON. A null widget is ignored. Most values
// are written whether or not the key exists, while ignoreSize, visible and layoutParameter change
// the widget only when present.
void WidgetReader::applyJsonOptions(gx::ui::Widget* widget, const rapidjson::Value& options) {
    if (widget == nullptr) return;
    JsonFieldHelper* json = JsonFieldHelper::sharedInstance();
    if (json->hasMember(options, "ignoreSize")) widget->setIgnoreSize(json->getBoolValue(options, "ignoreSize"));
    widget->setSizeType(enumFrom<gx::ui::SizeType>(json->getIntValue(options, "sizeType"), gx::ui::SIZE_PERCENT));
    widget->setPositionType(
        enumFrom<gx::ui::PositionType>(json->getIntValue(options, "positionType"), gx::ui::POSITION_PERCENT));
    widget->setSizePercent(
        gx::GXPoint(json->getFloatValue(options, "sizePercentX"), json->getFloatValue(options, "sizePercentY")));
    widget->setPositionPercent(gx::GXPoint(json->getFloatValue(options, "positionPercentX"),
                                           json->getFloatValue(options, "positionPercentY")));
    widget->setSize(gx::GXSize(json->getFloatValue(options, "width"), json->getFloatValue(options, "height")));
    widget->setTag(json->getIntValue(options, "tag"));
    widget->setActionTag(json->getIntValue(options, "actiontag"));
    widget->setUserObject(studio::timeline::TimelineActionData::create(json->getIntValue(options, "actionTag")));
    widget->setTouchEnabled(json->getBoolValue(options, "touchAble"));
    // A widget without a name key is called "default", as is one with an empty name in the binary
    // format.
    widget->setName(json->getStringValue(options, "name", "default"));
    widget->setPosition(gx::GXPoint(json->getFloatValue(options, "x"), json->getFloatValue(options, "y")));
    // Scale falls back to 1, so a file that leaves it out shows the widget at its normal size
    // instead of collapsing it.
    widget->setScaleX(json->getFloatValue(options, "scaleX", 1.0f));
    widget->setScaleY(json->getFloatValue(options, "scaleY", 1.0f));
    widget->setRotation(json->getFloatValue(options, "rotation"));
    if (json->hasMember(options, "visible")) widget->setVisible(json->getBoolValue(options, "visible"));
    widget->setZOrder(json->getIntValue(options, "ZOrder"));
    if (json->hasMember(options, "layoutParameter")) {
        applyJsonLayoutParameter(widget, json->getMember(options, "layoutParameter"));
    }
}

// Second half of the JSON options: opacity, colour, anchor point and flipping. Opacity falls back
// to 255 when it is missing.
void WidgetReader::applyJsonColorAndAnchor(gx::ui::Widget* widget, const rapidjson::Value& options) {
    if (widget == nullptr) return;
    JsonFieldHelper* json = JsonFieldHelper::sharedInstance();
    widget->setOpacity(lowByte(json->getIntValue(options, "opacity", 255)));
    // The colour is applied only when all three channels exist. With only colorR and colorG in the
    // file, the widget keeps its present colour.
    if (json->hasMember(options, "colorR") && json->hasMember(options, "colorG") &&
        json->hasMember(options, "colorB")) {
        widget->setColor(gx::gxColor3B{lowByte(json->getIntValue(options, "colorR")),
                                       lowByte(json->getIntValue(options, "colorG")),
                                       lowByte(json->getIntValue(options, "colorB"))});
    }
    // A missing anchor coordinate depends on the kind of widget: containers use 0 and others 0.5.
    // The axes are filled separately, so a non-container with only anchorPointX of 1 is anchored
    // at (1, 0.5).
    const float missing = widget->getWidgetType() == gx::ui::WidgetTypeContainer ? 0.0f : 0.5f;
    const auto anchor = [&](const char* key) {
        return json->hasMember(options, key) ? json->getFloatValue(options, key) : missing;
    };
    widget->setAnchorPoint(gx::GXPoint(anchor("anchorPointX"), anchor("anchorPointY")));
    widget->setFlipX(json->getBoolValue(options, "flipX"));
    widget->setFlipY(json->getBoolValue(options, "flipY"));
}

// Parses a decimal integer without failing. It skips leading white space, takes one optional sign
// and stops at the first character that is not a digit, so " -12px" gives -12 and "abc" gives 0.
// Null gives 0, and values out of range end at INT_MAX or INT_MIN.
int WidgetReader::valueToInt(const char* text) {
    if (text == nullptr) return 0;
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        value = value * 10 + (*p - '0');
        // Holds the sum at one above INT_MAX, which keeps long digit strings from overflowing the
        // long long. The extra one matters for negative input: "-2147483648" reaches 2147483648
        // here and becomes exactly INT_MIN.
        if (value > INT_MAX) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// Only text that parses to exactly 1 is true. "1" and "01" count, while "2" and "true" do not, the
// latter because it parses to 0.
bool WidgetReader::valueToBool(const char* text) { return valueToInt(text) == 1; }

// Text without a leading number gives 0, and characters after the number are ignored, so "1.5x"
// gives 1.5. strtod follows the C locale of the process, which decides the decimal separator.
float WidgetReader::valueToFloat(const char* text) {
    if (text == nullptr) return 0.0f;
    return static_cast<float>(std::strtod(text, nullptr));
}

// Reads a resource node by position: child 0 holds the name and child 2 the type, with a missing
// type counting as 0. Type 0 gives a path under the file directory, type 1 the bare name, and
// others an empty string. The type is reported even if the path comes back empty; for a null
// loader or resource it is 0.
std::string WidgetReader::binaryResourcePath(GxbLoader* loader, const GxbNode* resource, int* type) {
    if (type != nullptr) *type = 0;
    if (loader == nullptr || resource == nullptr) return {};
    const GxbNode* nameNode = resource->child(*loader, 0);
    const GxbNode* typeNode = resource->child(*loader, 2);
    const int resourceType = typeNode != nullptr ? valueToInt(typeNode->getValue(*loader)) : 0;
    if (type != nullptr) *type = resourceType;
    const std::string name = nameNode != nullptr ? nameNode->getValue(*loader) : "";
    // Names under three characters count as no resource: "ab" gives an empty path, while "a.b" is
    // kept.
    if (name.size() < 3) return {};
    switch (resourceType) {
        case 0: return GUIReader::sharedInstance()->fileDirectory() + name;
        case 1: return name;
        default: return {};
    }
}

// Fills a linear and a relative parameter side by side, because the type key may come after the
// keys that depend on it. Only the one matching the final type is given to the widget.
void WidgetReader::applyBinaryLayoutParameter(gx::ui::Widget* widget, GxbLoader* loader, const GxbNode* parameter) {
    gx::ui::LinearLayoutParameter* linear = gx::ui::LinearLayoutParameter::create();
    gx::ui::RelativeLayoutParameter* relative = gx::ui::RelativeLayoutParameter::create();
    gx::ui::LayoutMargin margin;
    // Stays -1 if there is no type key, and then neither parameter is attached.
    int type = -1;
    const int count = parameter->childCount(*loader);
    for (int i = 0; i < count; ++i) {
        const GxbNode* child = parameter->child(*loader, i);
        const std::string key = child->getName(*loader);
        const char* value = child->getValue(*loader);
        if (key == "type") {
            type = valueToInt(value);
        } else if (key == "gravity") {
            linear->setGravity(
                enumFrom<gx::ui::LinearGravity>(valueToInt(value), gx::ui::LINEAR_GRAVITY_CENTER_HORIZONTAL));
        } else if (key == "relativeName") {
            relative->setRelativeName(value);
        } else if (key == "relativeToName") {
            relative->setRelativeToName(value);
        } else if (key == "align") {
            relative->setAlign(
                enumFrom<gx::ui::RelativeAlign>(valueToInt(value), gx::ui::RELATIVE_LOCATION_BELOW_RIGHTALIGN));
        } else if (key == "marginLeft") {
            margin.left = valueToFloat(value);
        } else if (key == "marginTop") {
            margin.top = valueToFloat(value);
        } else if (key == "marginRight") {
            margin.right = valueToFloat(value);
        } else if (key == "marginDown") {
            margin.bottom = valueToFloat(value);
        }
    }
    // Margins are collected first and copied once all keys are read, so their position in the file
    // does not matter.
    linear->setMargin(margin);
    relative->setMargin(margin);
    if (type == 2) {
        widget->setLayoutParameter(relative);
    } else if (type == 1) {
        widget->setLayoutParameter(linear);
    }
}

// Writes each key to the widget as it is met. Keys such as opacity, colorR or anchorPointX match
// nothing here and are passed over; applyBinaryCommonKey handles those. A null argument makes the
// call do nothing.
void WidgetReader::applyBinaryOptions(gx::ui::Widget* widget, GxbLoader* loader, GxbNode* options) {
    if (widget == nullptr || loader == nullptr || options == nullptr) return;
    const int count = options->childCount(*loader);
    for (int i = 0; i < count; ++i) {
        const GxbNode* child = options->child(*loader, i);
        const std::string key = child->getName(*loader);
        const char* value = child->getValue(*loader);
        if (applyBinaryWidgetKey(widget, loader, child, key, value)) {
            continue;
        } else if (key == "sizePercentX") {
            // Paired values arrive as separate keys, so each one is combined with the half the
            // widget already holds. The same pattern serves position percentages, size and
            // position below.
            widget->setSizePercent(gx::GXPoint(valueToFloat(value), widget->getSizePercent().y));
        } else if (key == "sizePercentY") {
            widget->setSizePercent(gx::GXPoint(widget->getSizePercent().x, valueToFloat(value)));
        } else if (key == "positionPercentX") {
            widget->setPositionPercent(gx::GXPoint(valueToFloat(value), widget->getPositionPercent().y));
        } else if (key == "positionPercentY") {
            widget->setPositionPercent(gx::GXPoint(widget->getPositionPercent().x, valueToFloat(value)));
        } else if (key == "width") {
            widget->setSize(gx::GXSize(valueToFloat(value), widget->getSize().height));
        } else if (key == "height") {
            widget->setSize(gx::GXSize(widget->getSize().width, valueToFloat(value)));
        } else if (key == "x") {
            widget->setPosition(gx::GXPoint(valueToFloat(value), widget->getPosition().y));
        } else if (key == "y") {
            widget->setPosition(gx::GXPoint(widget->getPosition().x, valueToFloat(value)));
        }
    }
}

// Handles the keys that both binary routes write directly to the widget. It returns true when the
// key was used, so the callers go on to their own keys only after false. The value must not be
// null, since the name branch reads its first character.
bool WidgetReader::applyBinaryWidgetKey(gx::ui::Widget* widget, GxbLoader* loader, const GxbNode* child,
                                        const std::string& key, const char* value) {
    if (key == "ignoreSize") {
        widget->setIgnoreSize(valueToBool(value));
    } else if (key == "sizeType") {
        widget->setSizeType(enumFrom<gx::ui::SizeType>(valueToInt(value), gx::ui::SIZE_PERCENT));
    } else if (key == "positionType") {
        widget->setPositionType(enumFrom<gx::ui::PositionType>(valueToInt(value), gx::ui::POSITION_PERCENT));
    } else if (key == "tag") {
        widget->setTag(valueToInt(value));
    } else if (key == "actiontag") {
        widget->setActionTag(valueToInt(value));
    } else if (key == "touchAble") {
        widget->setTouchEnabled(valueToBool(value));
    } else if (key == "name") {
        widget->setName(value[0] != '\0' ? value : "default");
    } else if (key == "scaleX") {
        widget->setScaleX(valueToFloat(value));
    } else if (key == "scaleY") {
        widget->setScaleY(valueToFloat(value));
    } else if (key == "rotation") {
        widget->setRotation(valueToFloat(value));
    } else if (key == "visible") {
        widget->setVisible(valueToBool(value));
    } else if (key == "ZOrder") {
        widget->setZOrder(valueToInt(value));
    } else if (key == "layoutParameter") {
        // The only key that needs the node itself, because its settings are stored in child nodes
        // rather than in the value.
        applyBinaryLayoutParameter(widget, loader, child);
    } else {
        return false;
    }
    return true;
}

// Must run before the first applyBinaryCommonKey for a widget. Position, opacity and anchor point
// start from the widget's present values, so endBinaryCommon writes them back unchanged when the
// file has no key for them.
void WidgetReader::beginBinaryCommon(gx::ui::Widget* widget) {
    m_pendingPosition = widget->getPosition();
    // Colour starts at white, not at the widget's own colour. A file with only colorR of 10
    // therefore ends with (10, 255, 255), whereas the JSON route ignores an incomplete colour.
    m_pendingColor = gx::gxColor3B{255, 255, 255};
    widget->setColor(m_pendingColor);
    m_pendingOpacity = widget->getOpacity();
    m_pendingAnchorPoint = widget->getAnchorPoint();
}

// Writes the collected values to the widget in one go, after the last key. Until then the widget
// does not show them.
void WidgetReader::endBinaryCommon(gx::ui::Widget* widget) {
    widget->setPositionPercent(m_pendingPositionPercent);
    widget->setSizePercent(m_pendingSizePercent);
    // Decided here and not while reading, so adaptScreen wins over width and height wherever it
    // stands in the file. It must come before setSize.
    if (m_pendingAdaptScreen) m_pendingSize = gx::GXDirector::sharedDirector()->getWinSize();
    widget->setOpacity(lowByte(m_pendingOpacity));
    widget->setColor(m_pendingColor);
    widget->setSize(m_pendingSize);
    widget->setAnchorPoint(m_pendingAnchorPoint);
    widget->setPosition(m_pendingPosition);
}

// Takes one child node and returns whether its key was known, which lets a caller try further keys
// of its own after false. Direct keys go to the widget at once; the pending ones wait for
// endBinaryCommon, so halves such as x and y can come in either order.
bool WidgetReader::applyBinaryCommonKey(gx::ui::Widget* widget, GxbLoader* loader, const GxbNode* child) {
    const std::string key = child->getName(*loader);
    const char* value = child->getValue(*loader);
    if (applyBinaryWidgetKey(widget, loader, child, key, value)) {
        return true;
    } else if (key == "sizePercentX") {
        m_pendingSizePercent.x = valueToFloat(value);
    } else if (key == "sizePercentY") {
        m_pendingSizePercent.y = valueToFloat(value);
    } else if (key == "positionPercentX") {
        m_pendingPositionPercent.x = valueToFloat(value);
    } else if (key == "positionPercentY") {
        m_pendingPositionPercent.y = valueToFloat(value);
    } else if (key == "adaptScreen") {
        m_pendingAdaptScreen = valueToBool(value);
    } else if (key == "width") {
        m_pendingSize.width = valueToFloat(value);
    } else if (key == "height") {
        m_pendingSize.height = valueToFloat(value);
    } else if (key == "x") {
        m_pendingPosition.x = valueToFloat(value);
    } else if (key == "y") {
        m_pendingPosition.y = valueToFloat(value);
    } else if (key == "opacity") {
        m_pendingOpacity = valueToInt(value);
    } else if (key == "colorR") {
        // Each channel replaces only its own part of the pending colour, and the others keep what
        // they had.
        m_pendingColor.r = lowByte(valueToInt(value));
    } else if (key == "colorG") {
        m_pendingColor.g = lowByte(valueToInt(value));
    } else if (key == "colorB") {
        m_pendingColor.b = lowByte(valueToInt(value));
    } else if (key == "flipX") {
        widget->setFlipX(valueToBool(value));
    } else if (key == "flipY") {
        widget->setFlipY(valueToBool(value));
    } else if (key == "anchorPointX") {
        m_pendingAnchorPoint.x = valueToFloat(value);
    } else if (key == "anchorPointY") {
        m_pendingAnchorPoint.y = valueToFloat(value);
    } else {
        return false;
    }
    return true;
}

// The JSON counterpart of binaryResourcePath, with named keys in place of child positions and no
// minimum length for the path. Type 0 is joined to the file directory, type 1 is returned as it
// stands, and other types or a missing path give an empty string.
std::string WidgetReader::jsonResourcePath(const rapidjson::Value& resource, int* type) {
    JsonFieldHelper* json = JsonFieldHelper::sharedInstance();
    const int resourceType = json->getIntValue(resource, "resourceType");
    // Written before the path is looked at, so the caller learns the type even when the result is
    // empty. A caller that does not need it may pass null.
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
