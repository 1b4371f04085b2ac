#pragma once
// The widget options the two GUI file versions read alike: the readers call these with the
// entry's "options" object, and each keeps its own keys for what differs.

#include <rapidjson/document.h>

namespace gx::ui {
class Button;
class Layout;
class ScrollView;
class Widget;
}  // namespace gx::ui

namespace gx::extension::readersupport {

// The widget options both file versions read alike, in this order: tag, action tag, touch, name,
// position, scale, rotation and visibility (each of the last four only when present), z order.
void applyJsonWidgetOptions(gx::ui::Widget* widget, const rapidjson::Value& options);

// The colour options of a widget entry: opacity (only when present), colour (white when
// absent), anchor (a container's defaults to its corner, any other widget's to its centre)
// and the two flips.
void applyJsonColourOptions(gx::ui::Widget* widget, const rapidjson::Value& options);

// The nine-slice size "scale9Width" × "scale9Height"; nothing unless both are present.
void applyJsonScale9Size(gx::ui::Widget* widget, const rapidjson::Value& options);

// A button entry's options after its textures: with nine-slice on, the insets then the size;
// the title's text (when present), colour (white when absent), font size and name (each only
// when present).
void applyJsonButtonOptions(gx::ui::Button* button, const rapidjson::Value& options, bool scale9);

// A layout entry's background before its image: clipping (not for scroll views, which clip
// always), nine-slice, the colour vector, type, gradient, solid colour and opacity. Returns
// whether nine-slice is on.
bool applyJsonLayoutBackground(gx::ui::Layout* layout, const rapidjson::Value& options);

// A scroll view entry's own options: inner size, direction and bouncing.
void applyJsonScrollOptions(gx::ui::ScrollView* view, const rapidjson::Value& options);

}  // namespace gx::extension::readersupport
