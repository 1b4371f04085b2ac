/*
 * Carries values from a parsed JSON options object onto a widget through the widget's own setters,
 * keeping no state between calls. Keys guarded by a presence test leave the widget's current value
 * alone when absent, while the unguarded ones are written on each call, with a fallback if need
 * be. The button function runs the nine-slice size step itself when its flag is set, and the
 * layout function hands its flag back to the caller instead.
 */
#include "studio/reader/ReaderWidgetOptions.h"

#include "studio/gui/Button.h"
#include "studio/gui/ScrollView.h"
#include "studio/reader/ReaderSupport.h"

namespace gx::extension::readersupport {

void applyJsonWidgetOptions(gx::ui::Widget* widget, const rapidjson::Value& options) {
    widget->setTag(json()->getIntValue(options, "tag"));
    widget->setActionTag(json()->getIntValue(options, "actiontag"));
    widget->setTouchEnabled(json()->getBoolValue(options, "touchAble"));
    widget->setName(json()->getStringValue(options, "name", "default"));
    widget->setPosition(gx::GXPoint(json()->getFloatValue(options, "x"), json()->getFloatValue(options, "y")));
    // The presence tests here matter because a missing key must not overwrite the scale, rotation
    // or visibility the widget already has with a fallback value.
    if (json()->hasMember(options, "scaleX")) widget->setScaleX(json()->getFloatValue(options, "scaleX"));
    if (json()->hasMember(options, "scaleY")) widget->setScaleY(json()->getFloatValue(options, "scaleY"));
    if (json()->hasMember(options, "rotation")) widget->setRotation(json()->getFloatValue(options, "rotation"));
    if (json()->hasMember(options, "visible")) widget->setVisible(json()->getBoolValue(options, "visible"));
    widget->setZOrder(json()->getIntValue(options, "ZOrder"));
}

void applyJsonColourOptions(gx::ui::Widget* widget, const rapidjson::Value& options) {
    if (json()->hasMember(options, "opacity")) widget->setOpacity(lowByte(json()->getIntValue(options, "opacity")));
    widget->setColor(colour(options, "colorR", "colorG", "colorB", 255));
    // The default is used for each axis by itself: a button with only "anchorPointX" set to 1 ends
    // up with the anchor (1, 0.5).
    const float anchor = widget->getWidgetType() == gx::ui::WidgetTypeContainer ? 0.0f : 0.5f;
    widget->setAnchorPoint(gx::GXPoint(json()->getFloatValue(options, "anchorPointX", anchor),
                                       json()->getFloatValue(options, "anchorPointY", anchor)));
    widget->setFlipX(json()->getBoolValue(options, "flipX"));
    widget->setFlipY(json()->getBoolValue(options, "flipY"));
}

void applyJsonScale9Size(gx::ui::Widget* widget, const rapidjson::Value& options) {
    // With just one side given the size stays as it was, since the other side would have to be
    // made up.
    if (hasBoth(options, "scale9Width", "scale9Height")) {
        widget->setSize(
            gx::GXSize(json()->getFloatValue(options, "scale9Width"), json()->getFloatValue(options, "scale9Height")));
    }
}

void applyJsonButtonOptions(gx::ui::Button* button, const rapidjson::Value& options, bool scale9) {
    if (scale9) {
        button->setCapInsets(capInsets(options));
        applyJsonScale9Size(button, options);
    }
    // A null title means the key gave no text, and the button then keeps the title it has.
    if (const char* title = json()->getStringValue(options, "text")) button->setTitleText(title);
    button->setTitleColor(colour(options, "textColorR", "textColorG", "textColorB", 255));
    if (json()->hasMember(options, "fontSize")) {
        button->setTitleFontSize(static_cast<float>(json()->getIntValue(options, "fontSize")));
    }
    if (json()->hasMember(options, "fontName"))
        button->setTitleFontName(json()->getStringValue(options, "fontName", ""));
}

bool applyJsonLayoutBackground(gx::ui::Layout* layout, const rapidjson::Value& options) {
    // The cast also matches classes derived from ScrollView, so their clipping is left alone too.
    if (dynamic_cast<gx::ui::ScrollView*>(layout) == nullptr) {
        layout->setClippingEnabled(json()->getBoolValue(options, "clipAble"));
    }
    const bool scale9 = json()->getBoolValue(options, "backGroundScale9Enable");
    layout->setBackGroundImageScale9Enabled(scale9);
    const gx::gxColor3B solid = colour(options, "bgColorR", "bgColorG", "bgColorB", 0);
    const gx::gxColor3B start = colour(options, "bgStartColorR", "bgStartColorG", "bgStartColorB", 0);
    const gx::gxColor3B end = colour(options, "bgEndColorR", "bgEndColorG", "bgEndColorB", 0);
    layout->setBackGroundColorVector(
        gx::GXPoint(json()->getFloatValue(options, "vectorX"), json()->getFloatValue(options, "vectorY")));
    const int opacity = json()->getIntValue(options, "bgColorOpacity");
    // The file's number is cast straight to the enum, so renumbering the enum would change how
    // existing files read.
    layout->setBackGroundColorType(
        static_cast<gx::ui::LayoutBackGroundColorType>(json()->getIntValue(options, "colorType")));
    layout->setBackGroundGradientColors(start, end);
    layout->setBackGroundColor(solid);
    layout->setBackGroundColorOpacity(lowByte(opacity));
    return scale9;
}

void applyJsonScrollOptions(gx::ui::ScrollView* view, const rapidjson::Value& options) {
    view->setInnerContainerSize(
        gx::GXSize(json()->getFloatValue(options, "innerWidth"), json()->getFloatValue(options, "innerHeight")));
    // The direction is read as a float and cut to an integer before the enum cast, so 2 and 2.0
    // mean the same.
    view->setDirection(static_cast<gx::ui::ScrollDirection>(cutToInt(json()->getFloatValue(options, "direction"))));
    view->setBounceEnabled(json()->getBoolValue(options, "bounceEnable"));
}

}  // namespace gx::extension::readersupport
