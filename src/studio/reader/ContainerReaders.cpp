/*
 * Fills layouts, scroll views, list views and page views from a widget's options, given either as
 * JSON or as a node of the binary form. Each reader runs its base reader first and then, if it has
 * keys of its own, casts the widget to its class and applies them, so a list view goes through the
 * widget, layout, scroll view and list view steps in that order. The JSON path asks for keys by
 * name and supplies defaults. The binary path walks the children in stored order, collecting
 * values that must be set together until the walk ends.
 */
#include "studio/reader/ContainerReaders.h"

#include "engine/GXDirector.h"
#include "studio/gui/Layout.h"
#include "studio/gui/ListView.h"
#include "studio/gui/PageView.h"
#include "studio/gui/ScrollView.h"
#include "studio/reader/BinarySupport.h"
#include "studio/reader/GUIReader.h"
#include "studio/reader/JsonFieldHelper.h"
#include "studio/reader/ReaderSupport.h"

#include <cmath>
#include <limits>

namespace gx::extension {

namespace {

using readersupport::lowByte;

// Each channel falls back on its own: a plain layout with only "bgColorR" = 10 gets (10, 200,
// 255), not the whole fallback colour.
gx::gxColor3B jsonColor(const rapidjson::Value& options, const char* r, const char* g, const char* b,
                        const gx::gxColor3B& fallback) {
    JsonFieldHelper* json = JsonFieldHelper::sharedInstance();
    return gx::gxColor3B{lowByte(json->getIntValue(options, r, fallback.r)),
                         lowByte(json->getIntValue(options, g, fallback.g)),
                         lowByte(json->getIntValue(options, b, fallback.b))};
}

// Background colour, gradient start and gradient end defaults by the layout's class.
struct ColourDefaults {
    gx::gxColor3B colour;
    gx::gxColor3B start;
    gx::gxColor3B end;
};

// The choice follows the widget's real class, not the reader that runs, since all container
// readers share LayoutReader's pass. The narrower classes are tested first: a list view that is
// also a scroll view would otherwise take the scroll view's colours.
ColourDefaults colourDefaults(gx::ui::Layout* layout) {
    if (dynamic_cast<gx::ui::PageView*>(layout) != nullptr) return {{150, 150, 100}, {255, 255, 255}, {255, 150, 100}};
    if (dynamic_cast<gx::ui::ListView*>(layout) != nullptr) return {{150, 150, 255}, {255, 255, 255}, {150, 150, 255}};
    if (dynamic_cast<gx::ui::ScrollView*>(layout) != nullptr)
        return {{255, 150, 100}, {255, 255, 255}, {255, 150, 100}};
    return {{150, 200, 255}, {255, 255, 255}, {150, 200, 255}};
}

// A file's number truncated toward zero as a scroll direction; numbers that name no
// direction (and ones beyond the int range) become 0, which no view acts on.
gx::ui::ScrollDirection jsonDirection(const rapidjson::Value& options, float fallback) {
    const float value = JsonFieldHelper::sharedInstance()->getFloatValue(options, "direction", fallback);
    // The test is written as a negated "less than" so that NaN, which fails every comparison, also
    // ends here. Converting NaN or a float beyond the int range to int is undefined, and 1e9 stays
    // below the int limit. A value of 1.9 passes and becomes 1.
    if (!(std::fabs(value) < 1e9f)) return static_cast<gx::ui::ScrollDirection>(0);
    return static_cast<gx::ui::ScrollDirection>(static_cast<int>(value));
}

}  // namespace

// The static is initialised once, on the first call, and the reader is never deleted, so the
// pointer stays valid until the process ends. The other readers below do the same.
LayoutReader* LayoutReader::sharedInstance() {
    static LayoutReader* const instance = new LayoutReader();
    return instance;
}

// Returns the shared reader rather than a new one, so every call yields the same pointer and no
// caller owns it.
gx::GXObject* LayoutReader::createInstance() { return sharedInstance(); }

void LayoutReader::applyJsonOptions(gx::ui::Widget* widget, const rapidjson::Value& options) {
    // Runs before the cast, so a widget that is not a layout still gets its common options.
    WidgetReader::applyJsonOptions(widget, options);
    auto* layout = dynamic_cast<gx::ui::Layout*>(widget);
    if (layout == nullptr) return;
    JsonFieldHelper* json = JsonFieldHelper::sharedInstance();

    // With "adaptScreen" set, the file's "width" and "height" are not read here at all.
    if (json->getBoolValue(options, "adaptScreen")) {
        layout->setSize(gx::GXDirector::sharedDirector()->getWinSize());
    } else {
        layout->setSize(gx::GXSize(json->getFloatValue(options, "width"), json->getFloatValue(options, "height")));
    }
    layout->setClippingEnabled(json->getBoolValue(options, "clipAble"));
    const bool scale9 = json->getBoolValue(options, "backGroundScale9Enable");
    layout->setBackGroundImageScale9Enabled(scale9);

    const ColourDefaults defaults = colourDefaults(layout);
    const gx::gxColor3B colour = jsonColor(options, "bgColorR", "bgColorG", "bgColorB", defaults.colour);
    const gx::gxColor3B start = jsonColor(options, "bgStartColorR", "bgStartColorG", "bgStartColorB", defaults.start);
    const gx::gxColor3B end = jsonColor(options, "bgEndColorR", "bgEndColorG", "bgEndColorB", defaults.end);
    layout->setBackGroundColorVector(
        gx::GXPoint(json->getFloatValue(options, "vectorX"), json->getFloatValue(options, "vectorY", -0.5f)));
    // Absent keys give opacity 100 and colour type 1 here, while the binary form leaves both at 0.
    // A file without these keys therefore looks different in the two forms.
    const int colourOpacity = json->getIntValue(options, "bgColorOpacity", 100);
    const int colourType = json->getIntValue(options, "colorType", 1);
    layout->setBackGroundColorType(static_cast<gx::ui::LayoutBackGroundColorType>(colourType));
    layout->setBackGroundGradientColors(start, end);
    layout->setBackGroundColor(colour);
    layout->setBackGroundColorOpacity(lowByte(colourOpacity));

    const rapidjson::Value& image = json->getMember(options, "backGroundImageData");
    const int imageType = json->getIntValue(image, "resourceType");
    const char* path = json->getStringValue(image, "path");
    // Type 1 hands the path on as it stands. Type 0 is relative to the GUI file: directory "ui/"
    // and path "bg.png" give "ui/bg.png". An empty path is skipped for type 0 because the prefix
    // would turn it into the bare directory. Other types set no image.
    if (imageType == 1 && path != nullptr) {
        layout->setBackGroundImage(path, 1);
    } else if (imageType == 0 && path != nullptr && path[0] != '\0') {
        // The directory already ends in a slash, so plain joining is enough. The temporary string
        // lives until the call returns, which keeps c_str() valid for its duration.
        layout->setBackGroundImage((GUIReader::sharedInstance()->fileDirectory() + path).c_str(), 0);
    }

    // The image's tint and opacity come from the plain "colorR" and "opacity" keys; the "bg" keys
    // above feed the colour layer behind it.
    layout->setBackGroundImageColor(jsonColor(options, "colorR", "colorG", "colorB", gx::gxWHITE));
    layout->setBackGroundImageOpacity(lowByte(json->getIntValue(options, "opacity", 255)));
    // Cap insets are read only for a scale-9 background. Absent width and height become 1 here,
    // but 0 in the binary form.
    if (scale9) {
        layout->setBackGroundImageCapInsets(gx::GXRect(json->getFloatValue(options, "capInsetsX"),
                                                       json->getFloatValue(options, "capInsetsY"),
                                                       json->getFloatValue(options, "capInsetsWidth", 1.0f),
                                                       json->getFloatValue(options, "capInsetsHeight", 1.0f)));
    }
    layout->setLayoutType(static_cast<gx::ui::LayoutType>(json->getIntValue(options, "layoutType")));
    applyJsonColorAndAnchor(layout, options);
}

namespace {

// A layout's background as a binary file gives it, key by key; collected values start at 0 for
// every widget (no colour keys give no colour layer).
struct BinaryBackground {
    // Raw numbers in red, green, blue order; they are narrowed to bytes only in applyTo.
    int colour[3] = {0, 0, 0};
    int start[3] = {0, 0, 0};
    int end[3] = {0, 0, 0};
    gx::GXPoint vector;
    int colourOpacity = 0;
    int colourType = 0;
    float insets[4] = {0.0f, 0.0f, 0.0f, 0.0f};

    // Whether the key is one of the background's values (then taken).
    bool take(const std::string& key, const char* value) {
        // The row selects the colour and the column the channel: "bgStartColorG" is row 1, column
        // 1, and lands in start[1].
        static const char* const kChannels[3][3] = {{"bgColorR", "bgColorG", "bgColorB"},
                                                    {"bgStartColorR", "bgStartColorG", "bgStartColorB"},
                                                    {"bgEndColorR", "bgEndColorG", "bgEndColorB"}};
        // Must keep the row order of kChannels, or values would land in the wrong colour.
        int* const colours[3] = {colour, start, end};
        for (int c = 0; c < 3; ++c) {
            for (int channel = 0; channel < 3; ++channel) {
                if (key == kChannels[c][channel]) {
                    colours[c][channel] = WidgetReader::valueToInt(value);
                    return true;
                }
            }
        }
        if (binarysupport::takeCapInset(key, value, insets)) return true;
        if (key == "vectorX") {
            vector.x = WidgetReader::valueToFloat(value);
        } else if (key == "vectorY") {
            vector.y = WidgetReader::valueToFloat(value);
        } else if (key == "bgColorOpacity") {
            colourOpacity = WidgetReader::valueToInt(value);
        } else if (key == "colorType") {
            colourType = WidgetReader::valueToInt(value);
        } else {
            // Tells the caller that the key is still free, so it can try its own keys.
            return false;
        }
        return true;
    }

    // Meant to run once, after the whole walk. A colour arrives as three separate keys in whatever
    // order the file stores them, so it can be set only when all children have been seen.
    void applyTo(gx::ui::Layout* layout, const gx::gxColor3B& imageColor, int imageOpacity) const {
        const auto rgb = [](const int* c) { return gx::gxColor3B{lowByte(c[0]), lowByte(c[1]), lowByte(c[2])}; };
        layout->setBackGroundColorVector(vector);
        layout->setBackGroundColorType(static_cast<gx::ui::LayoutBackGroundColorType>(colourType));
        layout->setBackGroundGradientColors(rgb(start), rgb(end));
        layout->setBackGroundColor(rgb(colour));
        layout->setBackGroundColorOpacity(lowByte(colourOpacity));
        layout->setBackGroundImageColor(imageColor);
        layout->setBackGroundImageOpacity(lowByte(imageOpacity));
        // Reads the flag back from the layout instead of keeping a copy. This works because the
        // walk has already applied "backGroundScale9Enable", wherever it stood among the children.
        if (layout->isBackGroundImageScale9Enabled()) {
            layout->setBackGroundImageCapInsets(gx::GXRect(insets[0], insets[1], insets[2], insets[3]));
        }
    }
};

}  // namespace

void LayoutReader::applyBinaryOptions(gx::ui::Widget* widget, GxbLoader* loader, GxbNode* options) {
    if (widget == nullptr || loader == nullptr) return;
    auto* layout = dynamic_cast<gx::ui::Layout*>(widget);
    WidgetReader::applyBinaryOptions(widget, loader, options);
    // Opens the base reader's common pass, which endBinaryCommon closes. The pending values are
    // members of a shared reader, so one widget's pass has to finish before the next one starts on
    // the same reader.
    beginBinaryCommon(widget);
    BinaryBackground background;
    int layoutType = 0;
    binarysupport::forEachChild(loader, options, [&](const std::string& key, const char* value, const GxbNode* child) {
        // The common keys have first claim, and a key taken there never reaches the background.
        // For a widget that is not a layout, the remaining keys are dropped here, so the code
        // below can use `layout` without a check.
        if (applyBinaryCommonKey(widget, loader, child) || layout == nullptr) return;
        if (background.take(key, value)) return;
        if (key == "clipAble") {
            layout->setClippingEnabled(valueToBool(value));
        } else if (key == "backGroundScale9Enable") {
            layout->setBackGroundImageScale9Enabled(valueToBool(value));
        } else if (key == "backGroundImageData") {
            binarysupport::loadResource(loader, child, [&](const char* f, int t) { layout->setBackGroundImage(f, t); });
        } else if (key == "layoutType") {
            // Only remembered here; it is applied after the common pass has closed.
            layoutType = valueToInt(value);
        }
    });
    // Must follow the walk, which gathers the background, and comes before endBinaryCommon, while
    // the common pass that holds the pending colour and opacity is still open.
    if (layout != nullptr) background.applyTo(layout, m_pendingColor, m_pendingOpacity);
    endBinaryCommon(widget);
    // Set last, after endBinaryCommon, as the JSON path sets it after size and background. Without
    // a "layoutType" key the layout gets type 0.
    if (layout != nullptr) layout->setLayoutType(static_cast<gx::ui::LayoutType>(layoutType));
}

ScrollViewReader* ScrollViewReader::sharedInstance() {
    static ScrollViewReader* const instance = new ScrollViewReader();
    return instance;
}

gx::GXObject* ScrollViewReader::createInstance() { return sharedInstance(); }

void ScrollViewReader::applyJsonOptions(gx::ui::Widget* widget, const rapidjson::Value& options) {
    LayoutReader::applyJsonOptions(widget, options);
    auto* view = dynamic_cast<gx::ui::ScrollView*>(widget);
    if (view == nullptr) return;
    JsonFieldHelper* json = JsonFieldHelper::sharedInstance();
    // Each side falls back to 200 on its own, so a file with only "innerWidth" = 500 gives 500 by
    // 200.
    view->setInnerContainerSize(gx::GXSize(json->getFloatValue(options, "innerWidth", 200.0f),
                                           json->getFloatValue(options, "innerHeight", 200.0f)));
    view->setDirection(jsonDirection(options, 1.0f));
    view->setBounceEnabled(json->getBoolValue(options, "bounceEnable"));
    // LayoutReader has already applied this; it runs again once the inner size, direction and
    // bounce are set.
    applyJsonColorAndAnchor(view, options);
}

// Walks the children a second time, after the layout's own walk, and picks out just the scroll
// view's keys.
void ScrollViewReader::applyBinaryOptions(gx::ui::Widget* widget, GxbLoader* loader, GxbNode* options) {
    LayoutReader::applyBinaryOptions(widget, loader, options);
    auto* view = dynamic_cast<gx::ui::ScrollView*>(widget);
    if (view == nullptr || loader == nullptr) return;
    // Width and height are separate keys but are set in one call, so they are collected here and
    // applied after the walk, even if neither was present.
    gx::GXSize inner;
    binarysupport::forEachChild(loader, options, [&](const std::string& key, const char* value, const GxbNode*) {
        if (key == "innerWidth") {
            inner.width = valueToFloat(value);
        } else if (key == "innerHeight") {
            inner.height = valueToFloat(value);
        } else if (key == "direction") {
            // Without a "direction" key the view keeps the direction it had, whereas the JSON path
            // always sets one.
            view->setDirection(static_cast<gx::ui::ScrollDirection>(valueToInt(value)));
        } else if (key == "bounceEnable") {
            view->setBounceEnabled(valueToBool(value));
        }
    });
    view->setInnerContainerSize(inner);
}

ListViewReader* ListViewReader::sharedInstance() {
    static ListViewReader* const instance = new ListViewReader();
    return instance;
}

gx::GXObject* ListViewReader::createInstance() { return sharedInstance(); }

void ListViewReader::applyJsonOptions(gx::ui::Widget* widget, const rapidjson::Value& options) {
    ScrollViewReader::applyJsonOptions(widget, options);
    auto* list = dynamic_cast<gx::ui::ListView*>(widget);
    if (list == nullptr) return;
    JsonFieldHelper* json = JsonFieldHelper::sharedInstance();
    // Replaces the direction the scroll view step has just set. That step falls back to 1 and this
    // one to 2, so an absent key ends as 2, while a given value is simply set twice.
    list->setDirection(jsonDirection(options, 2.0f));
    list->setGravity(static_cast<gx::ui::ListViewGravity>(json->getIntValue(options, "gravity", 3)));
    list->setItemMargin(json->getFloatValue(options, "itemMargin"));
}

// Absent keys leave the list's gravity and item margin untouched; the JSON path sets both every
// time, with gravity 3 as its default.
void ListViewReader::applyBinaryOptions(gx::ui::Widget* widget, GxbLoader* loader, GxbNode* options) {
    ScrollViewReader::applyBinaryOptions(widget, loader, options);
    auto* list = dynamic_cast<gx::ui::ListView*>(widget);
    if (list == nullptr || loader == nullptr) return;
    binarysupport::forEachChild(loader, options, [&](const std::string& key, const char* value, const GxbNode*) {
        if (key == "direction") {
            list->setDirection(static_cast<gx::ui::ScrollDirection>(valueToInt(value)));
        } else if (key == "gravity") {
            list->setGravity(static_cast<gx::ui::ListViewGravity>(valueToInt(value)));
        } else if (key == "itemMargin") {
            list->setItemMargin(valueToFloat(value));
        }
    });
}

PageViewReader* PageViewReader::sharedInstance() {
    static PageViewReader* const instance = new PageViewReader();
    return instance;
}

gx::GXObject* PageViewReader::createInstance() { return sharedInstance(); }

// Nothing is added here, yet a page view still differs from a plain layout: colourDefaults
// recognises its class and gives it (150, 150, 100) as the default background.
void PageViewReader::applyJsonOptions(gx::ui::Widget* widget, const rapidjson::Value& options) {
    LayoutReader::applyJsonOptions(widget, options);
}

void PageViewReader::applyBinaryOptions(gx::ui::Widget* widget, GxbLoader* loader, GxbNode* options) {
    LayoutReader::applyBinaryOptions(widget, loader, options);
}

}  // namespace gx::extension
