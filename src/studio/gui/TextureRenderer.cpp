/*
 * Drives a widget's picture node through free functions that keep no state, whether it is a plain
 * sprite or a nine-slice one. The caller passes the node and its mode flag, and the two must
 * agree. Where a sprite's own method is needed, a dynamic cast guards it, so a node of another
 * class is skipped. Plain pictures are fitted by node scale, nine-slice ones by preferred size,
 * and flipping differs for that reason.
 */
#include "studio/gui/TextureRenderer.h"

#include "engine/sprites/GXSprite.h"
#include "studio/gui/GXScale9Sprite.h"
#include "studio/gui/Widget.h"

using gx::extension::GXScale9Sprite;

namespace gx::ui::renderer {

void load(GXNode* renderer, bool scale9, const char* file, int resourceType) {
    if (renderer == nullptr || file == nullptr || *file == '\0') return;
    if (scale9) {
        auto* sprite = dynamic_cast<GXScale9Sprite*>(renderer);
        if (sprite == nullptr) return;
        if (resourceType == 0) {
            sprite->initWithFile(file);
        } else if (resourceType == 1) {
            sprite->initWithSpriteFrameName(file);
        }
        return;
    }
    auto* sprite = dynamic_cast<GXSprite*>(renderer);
    if (sprite == nullptr) return;
    if (resourceType == 0) {
        sprite->initWithFile(file);
    } else if (resourceType == 1) {
        sprite->initWithSpriteFrameName(file);
    }
}

void load(GXNode* renderer, bool scale9, const char* file, int resourceType, const GXRect& capInsets) {
    // The name is tested here too: the inner load would just return on an empty one, and the
    // insets would still be changed.
    if (renderer == nullptr || file == nullptr || *file == '\0') return;
    load(renderer, scale9, file, resourceType);
    if (scale9) setCapInsets(renderer, capInsets);
}

bool stretch(GXNode* renderer, bool scale9, const GXSize& size, GXPoint* scale) {
    if (renderer == nullptr) return false;
    if (scale9) {
        if (auto* sprite = dynamic_cast<GXScale9Sprite*>(renderer)) sprite->setPreferredSize(size);
        if (scale != nullptr) *scale = GXPoint(1.0f, 1.0f);
        return true;
    }
    // A plain 50 by 20 picture fitted to 100 by 60 gets scales 2 and 3. Without width or height
    // there is nothing to divide by, and `scale` is left unwritten.
    const GXSize content = renderer->getContentSize();
    if (content.width <= 0.0f || content.height <= 0.0f) {
        renderer->setScale(1.0f);
        return false;
    }
    const GXPoint fitted(size.width / content.width, size.height / content.height);
    renderer->setScaleX(fitted.x);
    renderer->setScaleY(fitted.y);
    if (scale != nullptr) *scale = fitted;
    return true;
}

void flipX(GXNode* renderer, bool scale9, bool flip) {
    if (renderer == nullptr) return;
    if (scale9) {
        // Overwriting the scale is possible here because nine-slice fitting does not use it; a
        // plain sprite needs it for its fit.
        renderer->setScaleX(flip ? -1.0f : 1.0f);
    } else if (auto* sprite = dynamic_cast<GXSprite*>(renderer)) {
        sprite->setFlipX(flip);
    }
}

void flipY(GXNode* renderer, bool scale9, bool flip) {
    if (renderer == nullptr) return;
    if (scale9) {
        renderer->setScaleY(flip ? -1.0f : 1.0f);
    } else if (auto* sprite = dynamic_cast<GXSprite*>(renderer)) {
        sprite->setFlipY(flip);
    }
}

GXNode* make(bool scale9) {
    if (scale9) return GXScale9Sprite::create();
    return GXSprite::create();
}

void cutPlainSprite(GXNode* renderer, float width) {
    auto* sprite = dynamic_cast<GXSprite*>(renderer);
    if (sprite == nullptr) return;
    const GXRect& current = sprite->getTextureRect();
    // The width is not limited by the present one, so a picture cut from 200 to 50 can be widened
    // to 150 later.
    const GXRect rect(current.origin.x, current.origin.y, width, current.size.height);
    sprite->setTextureRect(rect, sprite->isTextureRectRotated(), rect.size);
}

void setCapInsets(GXNode* renderer, const GXRect& insets) {
    if (auto* sprite = dynamic_cast<GXScale9Sprite*>(renderer)) sprite->setCapInsets(insets);
}

void setPreferredSize(GXNode* renderer, const GXSize& size) {
    if (auto* sprite = dynamic_cast<GXScale9Sprite*>(renderer)) sprite->setPreferredSize(size);
}

void switchIgnoreSize(Widget* widget, bool scale9, bool* previous) {
    if (scale9) {
        // Call this only on a real change of mode: a second call with scale9 true would note the
        // false set by the first.
        const bool before = widget->isIgnoreContentAdaptWithSize();
        widget->setIgnoreSize(false);
        *previous = before;
    } else {
        widget->setIgnoreSize(*previous);
    }
}

}  // namespace gx::ui::renderer
