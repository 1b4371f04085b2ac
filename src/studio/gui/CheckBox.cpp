/*
 * Builds a tick box from five overlaid sprites and turns a finger release into a change of
 * selection. Textures go through loadInto, which remembers each name and resource type, so
 * copyOwnProperties can load the same ones into a clone, and then fits the sprite to the widget.
 * The press state swaps the backgrounds, while m_bIsSelected decides about the cross. The sprites
 * must exist before textures, selection or looks are set, because those methods use them without a
 * null check.
 */
#include "studio/gui/CheckBox.h"

#include "engine/GXMacros.h"
#include "engine/GXTouch.h"
#include "engine/sprites/GXSprite.h"
#include "studio/gui/TextureRenderer.h"

namespace gx::ui {

namespace {

constexpr int kRendererZ = -1;
constexpr int kRendererTag = -1;

}  // namespace

CheckBox* CheckBox::create() {
    return gxCreateWith(new CheckBox(), [](CheckBox* box) { return box->init(); });
}

bool CheckBox::init() {
    if (!Widget::init()) return false;
    // The field starts as true, so this call gets past the early return in setSelectedState and
    // really hides the cross of a new box.
    if (m_bIsSelected) setSelectedState(false);
    setTouchEnabled(true);
    return true;
}

void CheckBox::createRenderer() {
    m_pBackGroundBoxRenderer = GXSprite::create();
    m_pBackGroundSelectedBoxRenderer = GXSprite::create();
    m_pFrontCrossRenderer = GXSprite::create();
    m_pBackGroundBoxDisabledRenderer = GXSprite::create();
    m_pFrontCrossDisabledRenderer = GXSprite::create();
    // All five get the same z, so the order of addition decides what is drawn on top. They also
    // share one tag, so a lookup by tag cannot tell them apart.
    for (GXSprite* sprite : allRenderers()) {
        GXNodeRGBA::addChild(sprite, kRendererZ, kRendererTag);
    }
}

// Reads the fields at the time of the call, so before createRenderer has run the array holds five
// null pointers.
std::array<GXSprite*, 5> CheckBox::allRenderers() const {
    return {m_pBackGroundBoxRenderer, m_pBackGroundSelectedBoxRenderer, m_pFrontCrossRenderer,
            m_pBackGroundBoxDisabledRenderer, m_pFrontCrossDisabledRenderer};
}

// ---- Textures ----

void CheckBox::loadTextures(const char* backGround, const char* backGroundSelected, const char* cross,
                            const char* backGroundDisabled, const char* frontCrossDisabled, int resourceType) {
    loadTextureBackGround(backGround, resourceType);
    loadTextureBackGroundSelected(backGroundSelected, resourceType);
    loadTextureFrontCross(cross, resourceType);
    loadTextureBackGroundDisabled(backGroundDisabled, resourceType);
    loadTextureFrontCrossDisabled(frontCrossDisabled, resourceType);
}

void CheckBox::loadTextureBackGround(const char* file, int resourceType) {
    loadInto(m_pBackGroundBoxRenderer, &m_backGroundFileName, &m_eBackGroundTexType, file, resourceType);
}

void CheckBox::loadTextureBackGroundSelected(const char* file, int resourceType) {
    loadInto(m_pBackGroundSelectedBoxRenderer, &m_backGroundSelectedFileName, &m_eBackGroundSelectedTexType, file,
             resourceType);
}

void CheckBox::loadTextureFrontCross(const char* file, int resourceType) {
    loadInto(m_pFrontCrossRenderer, &m_frontCrossFileName, &m_eFrontCrossTexType, file, resourceType);
}

void CheckBox::loadTextureBackGroundDisabled(const char* file, int resourceType) {
    loadInto(m_pBackGroundBoxDisabledRenderer, &m_backGroundDisabledFileName, &m_eBackGroundDisabledTexType, file,
             resourceType);
}

void CheckBox::loadTextureFrontCrossDisabled(const char* file, int resourceType) {
    loadInto(m_pFrontCrossDisabledRenderer, &m_frontCrossDisabledFileName, &m_eFrontCrossDisabledTexType, file,
             resourceType);
}

void CheckBox::loadInto(GXSprite* sprite, std::string* name, int* type, const char* file, int resourceType) {
    if (file == nullptr || *file == '\0') return;
    // The caller may pass a pointer into *name itself, and the assignment below can replace that
    // buffer. The load therefore reads from the copy.
    const std::string copy(file);
    *name = copy;
    *type = resourceType;
    renderer::load(sprite, false, copy.c_str(), resourceType, GXRectZero);
    // The new texture may differ in size from the old one, so the scale, and for the background
    // perhaps m_size, must be worked out again.
    fit(sprite);
    refreshAnchorPoint();
    applyFlipX();
    applyFlipY();
    pushColorAndOpacityToNode(sprite);
}

void CheckBox::fit(GXSprite* sprite) {
    // With ignore-size on, the sprites keep their natural size and the background alone sets the
    // widget's size: a 40×40 background with a 60×60 cross gives 40×40. Otherwise m_size is the
    // input and the sprite is stretched to it.
    if (m_bIgnoreSize) {
        sprite->setScale(1.0f);
        if (sprite == m_pBackGroundBoxRenderer) m_size = sprite->getContentSize();
        return;
    }
    renderer::stretch(sprite, false, m_size, nullptr);
}

// With ignore-size on, fitting the background writes its texture size back to m_size, so a size
// set from outside does not last.
void CheckBox::onSizeChanged() {
    Widget::onSizeChanged();
    for (GXSprite* sprite : allRenderers()) {
        fit(sprite);
    }
}

// ---- Selection ----

void CheckBox::setSelectedState(bool selected) {
    if (selected == m_bIsSelected) return;
    // Stored before showDisabledState runs, because that method reads the field to decide on the
    // disabled cross.
    m_bIsSelected = selected;
    m_pFrontCrossRenderer->setVisible(selected);
    // In the disabled look the line above may just have shown the normal cross. This hides it
    // again and shows or hides the disabled one instead.
    if (!m_bBright) showDisabledState();
}

void CheckBox::addEventListenerCheckBox(GXObject* target, SEL_SelectedStateEvent selector) {
    m_pSelectedStateEventListener = target;
    m_pfnSelectedStateEventSelector = selector;
}

// Called after setSelectedState, so a listener that asks for the selection gets the new value.
void CheckBox::selectedEvent() {
    if (m_pSelectedStateEventListener != nullptr && m_pfnSelectedStateEventSelector != nullptr) {
        (m_pSelectedStateEventListener->*m_pfnSelectedStateEventSelector)(this, CHECKBOX_STATE_EVENT_SELECTED);
    }
}

void CheckBox::unselectedEvent() {
    if (m_pSelectedStateEventListener != nullptr && m_pfnSelectedStateEventSelector != nullptr) {
        (m_pSelectedStateEventListener->*m_pfnSelectedStateEventSelector)(this, CHECKBOX_STATE_EVENT_UNSELECTED);
    }
}

// A release without focus toggles nothing, but still clears the focus and is passed on to the
// parent.
void CheckBox::onTouchEnded(GXTouch* touch, GXEvent*) {
    if (touch == nullptr) return;
    m_touchEndPos = touch->getLocation();
    if (m_bFocus) {
        // Reported before the toggle, so whatever this calls still reads the old selection.
        reportTouchEnded();
        if (m_bIsSelected) {
            setSelectedState(false);
            unselectedEvent();
        } else {
            setSelectedState(true);
            selectedEvent();
        }
    }
    setFocused(false);
    if (Widget* parent = getWidgetParent()) parent->onChildTouchEvent(TOUCH_EVENT_ENDED, this, m_touchEndPos);
}

// ---- Node and widget overrides ----

void CheckBox::setAnchorPoint(const GXPoint& anchor) {
    Widget::setAnchorPoint(anchor);
    // The anchor can be set before the sprites exist. The sprite tested is the last one
    // createRenderer makes, so when it is there the other four are too.
    if (m_pFrontCrossDisabledRenderer == nullptr) return;
    for (GXSprite* sprite : allRenderers()) {
        sprite->setAnchorPoint(anchor);
    }
}

// This is the sprite's own size, not m_size; the two can differ once ignore-size is off.
const GXSize& CheckBox::getContentSize() { return m_pBackGroundBoxRenderer->getContentSize(); }

// Stays the normal background even while the pressed or disabled look hides it.
GXNode* CheckBox::getRendererNode() { return m_pBackGroundBoxRenderer; }

std::string CheckBox::getDescription() const { return "CheckBox"; }

// ---- Press states ----

void CheckBox::showNormalState() {
    m_pBackGroundBoxRenderer->setVisible(true);
    m_pBackGroundSelectedBoxRenderer->setVisible(false);
    m_pBackGroundBoxDisabledRenderer->setVisible(false);
    m_pFrontCrossDisabledRenderer->setVisible(false);
}

// Leaves the normal cross as it is, so pressing a selected box swaps the background under a cross
// that stays visible.
void CheckBox::showPressedState() {
    m_pBackGroundBoxRenderer->setVisible(false);
    m_pBackGroundSelectedBoxRenderer->setVisible(true);
    m_pBackGroundBoxDisabledRenderer->setVisible(false);
    m_pFrontCrossDisabledRenderer->setVisible(false);
}

void CheckBox::showDisabledState() {
    m_pBackGroundBoxRenderer->setVisible(false);
    m_pBackGroundSelectedBoxRenderer->setVisible(false);
    m_pBackGroundBoxDisabledRenderer->setVisible(true);
    m_pFrontCrossRenderer->setVisible(false);
    m_pFrontCrossDisabledRenderer->setVisible(m_bIsSelected);
}

// ---- Colour, opacity, flips ----

void CheckBox::applyColorToRenderer() {
    for (GXSprite* sprite : allRenderers()) {
        pushColorToNode(sprite);
    }
}

void CheckBox::applyOpacityToRenderer() {
    for (GXSprite* sprite : allRenderers()) {
        pushOpacityToNode(sprite);
    }
}

void CheckBox::applyColorAndOpacityToRenderer() {
    for (GXSprite* sprite : allRenderers()) {
        pushColorAndOpacityToNode(sprite);
    }
}

void CheckBox::applyFlipX() {
    for (GXSprite* sprite : allRenderers()) {
        sprite->setFlipX(m_bFlipX);
    }
}

void CheckBox::applyFlipY() {
    for (GXSprite* sprite : allRenderers()) {
        sprite->setFlipY(m_bFlipY);
    }
}

// ---- Cloning ----

Widget* CheckBox::newCloneInstance() { return CheckBox::create(); }

// Names that were never set are empty, and loadInto skips them. The selection is copied without a
// listener call, and the listener itself is not copied.
void CheckBox::copyOwnProperties(Widget* model) {
    auto* other = dynamic_cast<CheckBox*>(model);
    if (other == nullptr) return;
    loadTextureBackGround(other->m_backGroundFileName.c_str(), other->m_eBackGroundTexType);
    loadTextureBackGroundSelected(other->m_backGroundSelectedFileName.c_str(), other->m_eBackGroundSelectedTexType);
    loadTextureFrontCross(other->m_frontCrossFileName.c_str(), other->m_eFrontCrossTexType);
    loadTextureBackGroundDisabled(other->m_backGroundDisabledFileName.c_str(), other->m_eBackGroundDisabledTexType);
    loadTextureFrontCrossDisabled(other->m_frontCrossDisabledFileName.c_str(), other->m_eFrontCrossDisabledTexType);
    setSelectedState(other->m_bIsSelected);
}

}  // namespace gx::ui
