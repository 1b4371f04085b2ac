/*
 * Draws a button as three stacked texture renderers, for the normal, pressed and disabled looks,
 * under a title label. Loading a texture stores its name, type and size, fits it to the widget,
 * then reapplies anchor, flips, colour and opacity. The press looks choose which renderers are
 * visible and scale or tint them, starting from the scales that fitting recorded. Switching
 * nine-slice mode replaces the texture renderers and reloads them from the stored names, so the
 * mode flag and the kind of renderer must change together.
 */
#include "studio/gui/Button.h"

#include "engine/GXMacros.h"
#include "engine/actions/GXScaleTo.h"
#include "engine/label_nodes/GXLabelTTF.h"
#include "studio/gui/GXScale9Sprite.h"
#include "studio/gui/TextureRenderer.h"

namespace gx::ui {

namespace {

constexpr int kTextureZ = -2;
constexpr int kTitleZ = -1;
constexpr int kRendererTag = -1;
constexpr float kPressedActionDuration = 0.05f;
constexpr float kPressedScaleOffset = 0.1f;
const _gxColorRGB kPressedGrey{166, 166, 166};

}  // namespace

Button* Button::create() {
    return gxCreateWith(new Button(), [](Button* button) { return button->init(); });
}

bool Button::init() {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    return true;
}

// The title is created last, so a title pointer that is not null tells setAnchorPoint that the
// texture renderers exist too. At z -1 the title draws over the textures at -2, and both stay
// under children added at 0 or above.
void Button::createRenderer() {
    m_pButtonNormalRenderer = renderer::make(false);
    m_pButtonClickedRenderer = renderer::make(false);
    m_pButtonDisableRenderer = renderer::make(false);
    m_pTitleRenderer = GXLabelTTF::create();
    addTextureRenderers();
    GXNodeRGBA::addChild(m_pTitleRenderer, kTitleZ, kRendererTag);
}

void Button::addTextureRenderers() {
    GXNodeRGBA::addChild(m_pButtonNormalRenderer, kTextureZ, kRendererTag);
    GXNodeRGBA::addChild(m_pButtonClickedRenderer, kTextureZ, kRendererTag);
    GXNodeRGBA::addChild(m_pButtonDisableRenderer, kTextureZ, kRendererTag);
}

GXNode*& Button::rendererOf(State state) {
    switch (state) {
        case State::Pressed: return m_pButtonClickedRenderer;
        case State::Disabled: return m_pButtonDisableRenderer;
        case State::Normal:
        default: return m_pButtonNormalRenderer;
    }
}

// ---- Textures ----

void Button::loadTextures(const char* normal, const char* pressed, const char* disabled, int resourceType) {
    loadTextureNormal(normal, resourceType);
    loadTexturePressed(pressed, resourceType);
    loadTextureDisabled(disabled, resourceType);
}

void Button::loadTextureNormal(const char* normal, int resourceType) {
    loadTexture(State::Normal, normal, resourceType);
}

void Button::loadTexturePressed(const char* pressed, int resourceType) {
    loadTexture(State::Pressed, pressed, resourceType);
}

void Button::loadTextureDisabled(const char* disabled, int resourceType) {
    loadTexture(State::Disabled, disabled, resourceType);
}

void Button::loadTexture(State state, const char* file, int resourceType) {
    // An empty or null name leaves the state's texture, stored name and loaded flag as they are,
    // so loadTextures can set one look and leave the others alone.
    if (file == nullptr || *file == '\0') return;
    std::string* name = &m_normalFileName;
    int* type = &m_normalTexType;
    const GXRect* insets = &m_capInsetsNormal;
    GXSize* textureSize = &m_normalTextureSize;
    bool* loaded = &m_bNormalTextureLoaded;
    if (state == State::Pressed) {
        name = &m_clickedFileName;
        type = &m_pressedTexType;
        insets = &m_capInsetsPressed;
        textureSize = &m_pressedTextureSize;
        loaded = &m_bPressedTextureLoaded;
    } else if (state == State::Disabled) {
        name = &m_disabledFileName;
        type = &m_disabledTexType;
        insets = &m_capInsetsDisabled;
        textureSize = &m_disabledTextureSize;
        loaded = &m_bDisabledTextureLoaded;
    }
    // The name may be our own stored one (a rebuild reloads it): copy before storing.
    const std::string file_(file);
    *name = file_;
    *type = resourceType;
    GXNode* target = rendererOf(state);
    renderer::load(target, m_bScale9Enabled, file_.c_str(), resourceType, *insets);
    *textureSize = target->getContentSize();
    // The order from here matters. Fitting reads the texture size just stored and may change
    // m_size, and the title position set by the anchor refresh depends on m_size. The flips come
    // after fitting because in nine-slice mode the sign of the scale carries the flip.
    fitRenderer(state);
    refreshAnchorPoint();
    applyFlipX();
    applyFlipY();
    pushColorAndOpacityToNode(target);
    *loaded = true;
}

// Only the normal and pressed scales are recorded, since the press looks start from them; the
// disabled renderer is fitted without a record. The two pointers are set as a pair, so testing
// scaleX covers both.
void Button::fitRenderer(State state) {
    GXNode* target = rendererOf(state);
    float* scaleX = nullptr;
    float* scaleY = nullptr;
    if (state == State::Normal) {
        scaleX = &m_fNormalTextureScaleXInSize;
        scaleY = &m_fNormalTextureScaleYInSize;
    } else if (state == State::Pressed) {
        scaleX = &m_fPressedTextureScaleXInSize;
        scaleY = &m_fPressedTextureScaleYInSize;
    }
    if (m_bIgnoreSize) {
        if (m_bScale9Enabled) return;
        target->setScale(1.0f);
        // Only the normal texture decides the widget's size: a 120 by 40 normal texture makes
        // m_size 120 by 40, whatever size the pressed one has.
        if (state == State::Normal) m_size = m_normalTextureSize;
        if (scaleX != nullptr) *scaleX = *scaleY = 1.0f;
        return;
    }
    GXPoint scale;
    if (renderer::stretch(target, m_bScale9Enabled, m_size, &scale) && scaleX != nullptr) {
        *scaleX = scale.x;
        *scaleY = scale.y;
    }
}

void Button::onSizeChanged() {
    Widget::onSizeChanged();
    fitRenderer(State::Normal);
    fitRenderer(State::Pressed);
    fitRenderer(State::Disabled);
    // The title stays in the middle when the size changes under a fixed anchor.
    refreshAnchorPoint();
}

// ---- Cap insets and nine-slice mode ----

void Button::setCapInsets(const GXRect& capInsets) {
    setCapInsetsNormalRenderer(capInsets);
    setCapInsetsPressedRenderer(capInsets);
    setCapInsetsDisabledRenderer(capInsets);
}

void Button::setCapInsetsNormalRenderer(const GXRect& capInsets) {
    // The insets are stored in either mode, so they are ready when nine-slice mode is switched on.
    // The cast is unchecked and relies on m_bScale9Enabled matching the kind of renderer held.
    m_capInsetsNormal = capInsets;
    if (m_bScale9Enabled) static_cast<extension::GXScale9Sprite*>(m_pButtonNormalRenderer)->setCapInsets(capInsets);
}

void Button::setCapInsetsPressedRenderer(const GXRect& capInsets) {
    m_capInsetsPressed = capInsets;
    if (m_bScale9Enabled) static_cast<extension::GXScale9Sprite*>(m_pButtonClickedRenderer)->setCapInsets(capInsets);
}

void Button::setCapInsetsDisabledRenderer(const GXRect& capInsets) {
    m_capInsetsDisabled = capInsets;
    if (m_bScale9Enabled) static_cast<extension::GXScale9Sprite*>(m_pButtonDisableRenderer)->setCapInsets(capInsets);
}

// The flag and all three renderers change before any texture is loaded, because each load also
// refreshes the anchor and flips on all three, and must not reach removed nodes or nodes of the
// other kind. A state without a stored name skips its load and keeps a blank renderer. The title
// label is not replaced.
void Button::setScale9Enabled(bool enabled) {
    if (enabled == m_bScale9Enabled) return;
    m_eBrightStyle = BRIGHT_NONE;
    m_bScale9Enabled = enabled;
    GXNodeRGBA::removeChild(m_pButtonNormalRenderer, true);
    GXNodeRGBA::removeChild(m_pButtonClickedRenderer, true);
    GXNodeRGBA::removeChild(m_pButtonDisableRenderer, true);
    m_pButtonNormalRenderer = renderer::make(enabled);
    m_pButtonClickedRenderer = renderer::make(enabled);
    m_pButtonDisableRenderer = renderer::make(enabled);
    loadTextureNormal(m_normalFileName.c_str(), m_normalTexType);
    loadTexturePressed(m_clickedFileName.c_str(), m_pressedTexType);
    loadTextureDisabled(m_disabledFileName.c_str(), m_disabledTexType);
    addTextureRenderers();
    renderer::switchIgnoreSize(this, m_bScale9Enabled, &m_bPrevIgnoreSize);
    setCapInsetsNormalRenderer(m_capInsetsNormal);
    setCapInsetsPressedRenderer(m_capInsetsPressed);
    setCapInsetsDisabledRenderer(m_capInsetsDisabled);
    setBright(m_bBright);
}

void Button::setIgnoreSize(bool ignore) {
    // In nine-slice mode a request to ignore the size is dropped whole, so m_bPrevIgnoreSize keeps
    // its value too.
    if (m_bScale9Enabled && ignore) return;
    Widget::setIgnoreSize(ignore);
    m_bPrevIgnoreSize = ignore;
}

// ---- Title ----

void Button::setTitleText(const std::string& text) { m_pTitleRenderer->setString(text.c_str()); }

const std::string Button::getTitleText() const { return m_pTitleRenderer->getString(); }

void Button::setTitleColor(const _gxColorRGB& color) {
    m_titleColor = color;
    m_pTitleRenderer->updateDisplayedColor(color);
}

void Button::setTitleFontSize(float size) { m_pTitleRenderer->setFontSize(size); }

float Button::getTitleFontSize() const { return m_pTitleRenderer->getFontSize(); }

void Button::setTitleFontName(const char* fontName) { m_pTitleRenderer->setFontName(fontName); }

const char* Button::getTitleFontName() const { return m_pTitleRenderer->getFontName(); }

// ---- Node and widget overrides ----

void Button::setAnchorPoint(const GXPoint& anchor) {
    Widget::setAnchorPoint(anchor);
    if (m_pTitleRenderer == nullptr) return;
    m_pButtonNormalRenderer->setAnchorPoint(anchor);
    m_pButtonClickedRenderer->setAnchorPoint(anchor);
    m_pButtonDisableRenderer->setAnchorPoint(anchor);
    // Puts the title in the middle by its offset from the anchor. For a size of 200 by 80, anchor
    // (0, 0) gives (100, 40), anchor (0.5, 0.5) gives (0, 0) and anchor (1, 1) gives (-100, -40).
    m_pTitleRenderer->setPosition(GXPoint(m_size.width * (0.5f - anchor.x), m_size.height * (0.5f - anchor.y)));
}

// This is the normal texture's size, not m_size, so stretching the button does not change it.
const GXSize& Button::getContentSize() { return m_normalTextureSize; }

GXNode* Button::getRendererNode() {
    // A button that is not bright gives the disabled renderer whatever its style. A bright one
    // whose style is neither normal nor highlight gives null, so callers must allow for that.
    if (!m_bBright) return m_pButtonDisableRenderer;
    switch (m_eBrightStyle) {
        case BRIGHT_NORMAL: return m_pButtonNormalRenderer;
        case BRIGHT_HIGHLIGHT: return m_pButtonClickedRenderer;
        default: return nullptr;
    }
}

std::string Button::getDescription() const { return "Button"; }

// ---- Press states ----

// A nine-slice renderer shows a flip as a negative scale; the press looks keep it.
void Button::scaleRenderer(GXNode* renderer, float x, float y) {
    renderer->setScaleX(m_bScale9Enabled && m_bFlipX ? -x : x);
    renderer->setScaleY(m_bScale9Enabled && m_bFlipY ? -y : y);
}

// The animated counterpart of scaleRenderer, with the same sign rule: in nine-slice mode with only
// X flipped, a target of (1.1, 1.1) becomes (-1.1, 1.1).
void Button::runScaleTo(GXNode* renderer, float x, float y) {
    renderer->runAction(GXScaleTo::create(kPressedActionDuration, m_bScale9Enabled && m_bFlipX ? -x : x,
                                          m_bScale9Enabled && m_bFlipY ? -y : y));
}

// Undoes the look that showPressedState chose, by the same tests. With a pressed texture and the
// press action on, the normal renderer eases back to its fitted scale while the hidden pressed one
// is reset at once. Without a pressed texture, nine-slice mode puts the widget's colour back over
// the grey, and plain mode resets the scale.
void Button::showNormalState() {
    m_pButtonNormalRenderer->setVisible(true);
    m_pButtonClickedRenderer->setVisible(false);
    m_pButtonDisableRenderer->setVisible(false);
    if (m_bPressedTextureLoaded) {
        if (m_bPressedActionEnabled) {
            m_pButtonNormalRenderer->stopAllActions();
            m_pButtonClickedRenderer->stopAllActions();
            runScaleTo(m_pButtonNormalRenderer, m_fNormalTextureScaleXInSize, m_fNormalTextureScaleYInSize);
            scaleRenderer(m_pButtonClickedRenderer, m_fPressedTextureScaleXInSize, m_fPressedTextureScaleYInSize);
        }
    } else if (m_bScale9Enabled) {
        applyColorAndOpacityToRenderer();
    } else {
        m_pButtonNormalRenderer->stopAllActions();
        scaleRenderer(m_pButtonNormalRenderer, m_fNormalTextureScaleXInSize, m_fNormalTextureScaleYInSize);
    }
}

void Button::showPressedState() {
    if (m_bPressedTextureLoaded) {
        m_pButtonNormalRenderer->setVisible(false);
        m_pButtonClickedRenderer->setVisible(true);
        m_pButtonDisableRenderer->setVisible(false);
        if (m_bPressedActionEnabled) {
            m_pButtonNormalRenderer->stopAllActions();
            m_pButtonClickedRenderer->stopAllActions();
            // For a fitted scale of 1.0 the pressed renderer grows to 1.1 within 0.05 seconds. The
            // hidden normal renderer takes the same enlarged scale at once, so that
            // showNormalState can shrink it from there.
            const float x = m_fPressedTextureScaleXInSize + kPressedScaleOffset;
            const float y = m_fPressedTextureScaleYInSize + kPressedScaleOffset;
            runScaleTo(m_pButtonClickedRenderer, x, y);
            scaleRenderer(m_pButtonNormalRenderer, x, y);
        }
        return;
    }
    // Without a pressed texture the normal renderer has to show the press itself: grey in
    // nine-slice mode, otherwise 0.1 larger, set at once whether or not the press action is
    // enabled.
    m_pButtonNormalRenderer->setVisible(true);
    m_pButtonClickedRenderer->setVisible(true);
    m_pButtonDisableRenderer->setVisible(false);
    if (m_bScale9Enabled) {
        if (auto* rgba = dynamic_cast<GXRGBAProtocol*>(m_pButtonNormalRenderer)) rgba->setColor(kPressedGrey);
    } else {
        m_pButtonNormalRenderer->stopAllActions();
        scaleRenderer(m_pButtonNormalRenderer, m_fNormalTextureScaleXInSize + kPressedScaleOffset,
                      m_fNormalTextureScaleYInSize + kPressedScaleOffset);
    }
}

void Button::showDisabledState() {
    m_pButtonNormalRenderer->setVisible(false);
    m_pButtonClickedRenderer->setVisible(false);
    m_pButtonDisableRenderer->setVisible(true);
    // The two hidden renderers are set to their fitted scales; the disabled one has no press look
    // and keeps the scale fitRenderer gave it.
    scaleRenderer(m_pButtonNormalRenderer, m_fNormalTextureScaleXInSize, m_fNormalTextureScaleYInSize);
    scaleRenderer(m_pButtonClickedRenderer, m_fPressedTextureScaleXInSize, m_fPressedTextureScaleYInSize);
}

// ---- Colour, opacity, flips ----

void Button::applyColorToRenderer() {
    pushColorToNode(m_pButtonNormalRenderer);
    pushColorToNode(m_pButtonClickedRenderer);
    pushColorToNode(m_pButtonDisableRenderer);
}

void Button::applyOpacityToRenderer() {
    pushOpacityToNode(m_pButtonNormalRenderer);
    pushOpacityToNode(m_pButtonClickedRenderer);
    pushOpacityToNode(m_pButtonDisableRenderer);
}

void Button::applyColorAndOpacityToRenderer() {
    pushColorAndOpacityToNode(m_pButtonNormalRenderer);
    pushColorAndOpacityToNode(m_pButtonClickedRenderer);
    pushColorAndOpacityToNode(m_pButtonDisableRenderer);
}

void Button::applyFlipX() {
    // The label flips through its own setting in both modes, while the texture renderers are told
    // the mode because a nine-slice one flips by scale.
    m_pTitleRenderer->setFlipX(m_bFlipX);
    renderer::flipX(m_pButtonNormalRenderer, m_bScale9Enabled, m_bFlipX);
    renderer::flipX(m_pButtonClickedRenderer, m_bScale9Enabled, m_bFlipX);
    renderer::flipX(m_pButtonDisableRenderer, m_bScale9Enabled, m_bFlipX);
}

void Button::applyFlipY() {
    m_pTitleRenderer->setFlipY(m_bFlipY);
    renderer::flipY(m_pButtonNormalRenderer, m_bScale9Enabled, m_bFlipY);
    renderer::flipY(m_pButtonClickedRenderer, m_bScale9Enabled, m_bFlipY);
    renderer::flipY(m_pButtonDisableRenderer, m_bScale9Enabled, m_bFlipY);
}

// ---- Cloning ----

Widget* Button::newCloneInstance() { return Button::create(); }

void Button::copyOwnProperties(Widget* model) {
    auto* other = dynamic_cast<Button*>(model);
    if (other == nullptr) return;
    // The mode is copied first because it decides which kind of renderer the textures are loaded
    // into; switching after the loads would rebuild the renderers and load everything again.
    setScale9Enabled(other->m_bScale9Enabled);
    // After the switch, which records the copied (nine-slice) ignore-size as the earlier one.
    m_bPrevIgnoreSize = other->m_bPrevIgnoreSize;
    // Names that are empty in the model are skipped by loadTexture, so those looks stay as they
    // were here.
    loadTextureNormal(other->m_normalFileName.c_str(), other->m_normalTexType);
    loadTexturePressed(other->m_clickedFileName.c_str(), other->m_pressedTexType);
    loadTextureDisabled(other->m_disabledFileName.c_str(), other->m_disabledTexType);
    setCapInsetsNormalRenderer(other->m_capInsetsNormal);
    setCapInsetsPressedRenderer(other->m_capInsetsPressed);
    setCapInsetsDisabledRenderer(other->m_capInsetsDisabled);
    setTitleText(other->getTitleText());
    setTitleFontName(other->getTitleFontName());
    setTitleFontSize(other->getTitleFontSize());
    setTitleColor(other->m_pTitleRenderer->getColor());
    m_bPressedActionEnabled = other->m_bPressedActionEnabled;
}

}  // namespace gx::ui
