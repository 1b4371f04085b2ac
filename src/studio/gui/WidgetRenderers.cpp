/*
 * Creates and adjusts renderer nodes through the base node type, so a widget can hold either kind
 * of sprite behind one pointer. The adjusting helpers find the concrete class with a dynamic cast
 * and do nothing when it fails.
 */
#include "studio/gui/WidgetRenderers.h"

#include "engine/sprites/GXSprite.h"
#include "studio/gui/GXScale9Sprite.h"

namespace gx::ui::renderers {

using gx::extension::GXScale9Sprite;

GXNode* makeRenderer(bool scale9) {
    if (scale9) return GXScale9Sprite::create();
    return GXSprite::create();
}

void loadRenderer(GXNode* renderer, bool scale9, const std::string& name, int resourceType) {
    if (renderer == nullptr || name.empty()) return;
    if (scale9) {
        // The flag has to agree with how the node was made, since a failed cast returns with
        // nothing loaded.
        auto* sprite = dynamic_cast<GXScale9Sprite*>(renderer);
        if (sprite == nullptr) return;
        if (resourceType == 0) {
            sprite->initWithFile(name.c_str());
        } else if (resourceType == 1) {
            sprite->initWithSpriteFrameName(name.c_str());
        }
        return;
    }
    auto* sprite = dynamic_cast<GXSprite*>(renderer);
    if (sprite == nullptr) return;
    if (resourceType == 0) {
        sprite->initWithFile(name.c_str());
    } else if (resourceType == 1) {
        sprite->initWithSpriteFrameName(name.c_str());
    }
}

void cutPlainSprite(GXNode* renderer, float width) {
    auto* sprite = dynamic_cast<GXSprite*>(renderer);
    if (sprite == nullptr) return;
    // Only the width changes: (10, 20, 100, 30) cut to 40 gives (10, 20, 40, 30). The sprite then
    // no longer holds the old width, so a caller that needs it must keep it.
    const GXRect& current = sprite->getTextureRect();
    const GXRect rect(current.origin.x, current.origin.y, width, current.size.height);
    sprite->setTextureRect(rect, sprite->isTextureRectRotated(), rect.size);
}

void setCapInsets(GXNode* renderer, const GXRect& insets) {
    if (auto* sprite = dynamic_cast<GXScale9Sprite*>(renderer)) sprite->setCapInsets(insets);
}

void setPreferredSize(GXNode* renderer, const GXSize& size) {
    if (auto* sprite = dynamic_cast<GXScale9Sprite*>(renderer)) sprite->setPreferredSize(size);
}

}  // namespace gx::ui::renderers
