#pragma once
// Helpers shared by the widgets whose renderers are either plain sprites or nine-slice
// sprites. Main thread only.

#include "engine/GXGeometry.h"

namespace gx {
class GXNode;
}

namespace gx::ui {
class Widget;
}

namespace gx::ui::renderer {

// Resource type 0 loads an image file through the texture cache, 1 a sprite frame by name;
// any other type loads nothing. Null renderer or empty name does nothing. The insets are
// left as they are.
void load(GXNode* renderer, bool scale9, const char* file, int resourceType);
// As above; in nine-slice mode the insets are then applied whatever the type (a nine-slice
// renderer without parts ignores them).
void load(GXNode* renderer, bool scale9, const char* file, int resourceType, const GXRect& capInsets);

// Nine-slice renderer: the preferred size; plain renderer: the scales that stretch its
// content to `size`. True with the scales the renderer now has in `scale` (1 in nine-slice
// mode); false when a plain renderer's content has no width or height (its scale becomes 1).
bool stretch(GXNode* renderer, bool scale9, const GXSize& size, GXPoint* scale);

// A plain sprite takes the flag; a nine-slice renderer shows it by a scale of −1.
void flipX(GXNode* renderer, bool scale9, bool flip);
void flipY(GXNode* renderer, bool scale9, bool flip);

// A new empty renderer of the mode, autoreleased.
GXNode* make(bool scale9);

// A plain sprite keeps its texture rectangle's origin and height and gets this width (its
// rotated flag kept, the rectangle's size as untrimmed size): the sprite is cut, not squeezed.
void cutPlainSprite(GXNode* renderer, float width);
// Nine-slice sprites take the insets; plain sprites ignore them.
void setCapInsets(GXNode* renderer, const GXRect& insets);
// Nine-slice preferred size; plain sprites ignore it.
void setPreferredSize(GXNode* renderer, const GXSize& size);

// Entering nine-slice mode the widget keeps its size (its ignore-size flag noted in `previous`);
// leaving it, the noted flag comes back.
void switchIgnoreSize(Widget* widget, bool scale9, bool* previous);

}  // namespace gx::ui::renderer
