#pragma once
// Helpers shared by the widgets whose renderers are a plain sprite or a nine-slice sprite.

#include "engine/GXGeometry.h"

#include <string>

namespace gx {
class GXNode;
}

namespace gx::ui::renderers {

// A new empty renderer: a nine-slice sprite or a plain sprite. Autoreleased.
GXNode* makeRenderer(bool scale9);
// Loads the renderer from an image file (type 0) or a sprite-frame name (type 1); other
// types load nothing. Null renderer or empty name does nothing.
void loadRenderer(GXNode* renderer, bool scale9, const std::string& name, int resourceType);
// A plain sprite keeps its texture rectangle's origin and height and gets this width (its
// rotated flag kept, the rectangle's size as untrimmed size): the sprite is cut, not squeezed.
void cutPlainSprite(GXNode* renderer, float width);
// Nine-slice sprites take the insets; plain sprites ignore them.
void setCapInsets(GXNode* renderer, const GXRect& insets);
// Nine-slice preferred size; plain sprites ignore it.
void setPreferredSize(GXNode* renderer, const GXSize& size);

}  // namespace gx::ui::renderers
