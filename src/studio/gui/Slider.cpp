/*
 * Keeps a bar, a progress bar and a ball in step with one whole percent and one bar length. A
 * touch is converted to node space, turned into a percent by percentAt and passed to setPercent,
 * which places the ball and cuts the progress bar; the touch handler then reports to the listener.
 * Changes of bar texture, widget size or nine-slice mode end in one or both of the
 * ScaleChangedWithSize methods, which refresh the length and scales and normally finish with
 * setPercent. The bar's method has to run before the progress bar's, which reads the length and
 * size it sets. Textures, percent and looks need the nodes that createRenderer makes.
 */
#include "studio/gui/Slider.h"

#include "engine/GXTouch.h"
#include "engine/sprites/GXSprite.h"
#include "studio/gui/TextureRenderer.h"

namespace gx::ui {

namespace {
// Stacking order from bottom to top: the progress bar covers the bar and the ball covers both.
constexpr int kBarZ = -3;
constexpr int kProgressBarZ = -2;
constexpr int kBallZ = -1;
constexpr int kRendererTag = -1;

// The ball looks are plain sprites even in nine-slice mode. The sprite is initialised in place, so
// it stays a child of the ball node; a resource type other than 0 or 1 leaves it as it was.
void loadBall(GXSprite* sprite, const std::string& name, int resourceType) {
    if (resourceType == 0) {
        sprite->initWithFile(name.c_str());
    } else if (resourceType == 1) {
        sprite->initWithSpriteFrameName(name.c_str());
    }
}
}  // namespace

Slider* Slider::create() {
    return gxCreateWith(new Slider(), [](Slider* slider) { return slider->init(); });
}

bool Slider::init() {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    return true;
}

void Slider::createRenderer() {
    m_pBarRenderer = GXSprite::create();
    m_pProgressBarRenderer = GXSprite::create();
    // Anchored at the middle of its left edge, so that a change of width moves only the right end.
    m_pProgressBarRenderer->setAnchorPoint(GXPoint(0.0f, 0.5f));
    addNode(m_pBarRenderer, kBarZ, kRendererTag);
    addNode(m_pProgressBarRenderer, kProgressBarZ, kRendererTag);
    m_pSlidBallNormalRenderer = GXSprite::create();
    m_pSlidBallPressedRenderer = GXSprite::create();
    m_pSlidBallPressedRenderer->setVisible(false);
    m_pSlidBallDisabledRenderer = GXSprite::create();
    m_pSlidBallDisabledRenderer->setVisible(false);
    // An empty parent node for the three looks: setPercent moves this one node, while the show
    // methods choose which sprite in it is visible.
    m_pSlidBallRenderer = GXNode::create();
    m_pSlidBallRenderer->addChild(m_pSlidBallNormalRenderer);
    m_pSlidBallRenderer->addChild(m_pSlidBallPressedRenderer);
    m_pSlidBallRenderer->addChild(m_pSlidBallDisabledRenderer);
    addNode(m_pSlidBallRenderer, kBallZ, kRendererTag);
}

// ---- Textures ----

void Slider::loadBarTexture(const char* fileName, int resourceType) {
    // Names that were never set end here too, so setScale9Enabled and copyOwnProperties can pass
    // the stored names on without testing them.
    if (fileName == nullptr || *fileName == '\0') return;
    m_strTextureFile = fileName;
    m_eBarTexType = resourceType;
    // Loads from the stored copy, because fileName may point into that same string when
    // setScale9Enabled reloads the texture.
    renderer::load(m_pBarRenderer, m_bScale9Enabled, m_strTextureFile.c_str(), resourceType);
    pushColorAndOpacityToNode(m_pBarRenderer);
    // The bar goes first: it sets m_fBarLength and, when the size is ignored, m_size, and the
    // progress bar is fitted to both.
    barRendererScaleChangedWithSize();
    progressBarRendererScaleChangedWithSize();
}

void Slider::loadProgressBarTexture(const char* fileName, int resourceType) {
    if (fileName == nullptr || *fileName == '\0') return;
    m_strProgressBarTextureFile = fileName;
    m_eProgressBarTexType = resourceType;
    renderer::load(m_pProgressBarRenderer, m_bScale9Enabled, m_strProgressBarTextureFile.c_str(), resourceType);
    pushColorAndOpacityToNode(m_pProgressBarRenderer);
    m_pProgressBarRenderer->setAnchorPoint(GXPoint(0.0f, 0.5f));
    // Measured right after loading, while the whole texture is shown. setPercent later cuts the
    // sprite and takes its fraction from this stored width, not from a width that is already cut.
    m_progressBarTextureSize = m_pProgressBarRenderer->getContentSize();
    progressBarRendererScaleChangedWithSize();
}

void Slider::loadBallTextureNormal(const char* normal, int resourceType) {
    if (normal == nullptr || *normal == '\0') return;
    m_strSlidBallNormalTextureFile = normal;
    m_eBallNTexType = resourceType;
    loadBall(m_pSlidBallNormalRenderer, m_strSlidBallNormalTextureFile, resourceType);
    pushColorAndOpacityToNode(m_pSlidBallNormalRenderer);
}

void Slider::loadBallTexturePressed(const char* pressed, int resourceType) {
    if (pressed == nullptr || *pressed == '\0') return;
    m_strSlidBallPressedTextureFile = pressed;
    m_eBallPTexType = resourceType;
    loadBall(m_pSlidBallPressedRenderer, m_strSlidBallPressedTextureFile, resourceType);
    pushColorAndOpacityToNode(m_pSlidBallPressedRenderer);
}

void Slider::loadBallTextureDisabled(const char* disabled, int resourceType) {
    if (disabled == nullptr || *disabled == '\0') return;
    m_strSlidBallDisabledTextureFile = disabled;
    m_eBallDTexType = resourceType;
    loadBall(m_pSlidBallDisabledRenderer, m_strSlidBallDisabledTextureFile, resourceType);
    pushColorAndOpacityToNode(m_pSlidBallDisabledRenderer);
}

// Each name is checked on its own, so passing null for one look keeps that look's present texture
// and still loads the others.
void Slider::loadBallTextures(const char* normal, const char* pressed, const char* disabled, int resourceType) {
    loadBallTextureNormal(normal, resourceType);
    loadBallTexturePressed(pressed, resourceType);
    loadBallTextureDisabled(disabled, resourceType);
}

void Slider::setScale9Enabled(bool enabled) {
    if (enabled == m_bScale9Enabled) return;
    m_bScale9Enabled = enabled;
    // Both pointers must be replaced before anything is loaded: loadBarTexture goes on to
    // setPercent, which works on the progress bar as well and would otherwise reach the removed
    // node.
    removeNode(m_pBarRenderer);
    removeNode(m_pProgressBarRenderer);
    m_pBarRenderer = renderer::make(m_bScale9Enabled);
    m_pProgressBarRenderer = renderer::make(m_bScale9Enabled);
    m_pProgressBarRenderer->setAnchorPoint(GXPoint(0.0f, 0.5f));
    loadBarTexture(m_strTextureFile.c_str(), m_eBarTexType);
    loadProgressBarTexture(m_strProgressBarTextureFile.c_str(), m_eProgressBarTexType);
    addNode(m_pBarRenderer, kBarZ, kRendererTag);
    addNode(m_pProgressBarRenderer, kProgressBarZ, kRendererTag);
    renderer::switchIgnoreSize(this, m_bScale9Enabled, &m_bPrevIgnoreSize);
    // The new renderers know nothing of the stored cap insets, so these are applied again. With
    // nine-slice off the two calls merely store the values they already have.
    setCapInsetsBarRenderer(m_capInsetsBarRenderer);
    setCapInsetsProgressBarRenderer(m_capInsetsProgressBarRenderer);
}

// The insets are remembered in plain mode too and take effect once nine-slice mode is switched on.
void Slider::setCapInsetsBarRenderer(const GXRect& capInsets) {
    m_capInsetsBarRenderer = capInsets;
    if (m_bScale9Enabled) renderer::setCapInsets(m_pBarRenderer, capInsets);
}

void Slider::setCapInsetsProgressBarRenderer(const GXRect& capInsets) {
    m_capInsetsProgressBarRenderer = capInsets;
    if (m_bScale9Enabled) renderer::setCapInsets(m_pProgressBarRenderer, capInsets);
}

// ---- Percent ----

void Slider::setPercent(int percent) {
    // Sends no event, so code that sets the percent does not trigger the listener; the touch
    // handlers report by themselves.
    if (percent > 100) percent = 100;
    if (percent < 0) percent = 0;
    m_nPercent = percent;
    const float fraction = static_cast<float>(percent) / 100.0f;
    // The origin is the middle of the bar, so the ball runs from minus half to plus half the
    // length. With length 200 and 25 percent it sits at -100 + 50 = -50.
    m_pSlidBallRenderer->setPosition(GXPoint(m_fBarLength * -0.5f + fraction * m_fBarLength, 0.0f));
    if (m_bScale9Enabled) {
        renderer::setPreferredSize(m_pProgressBarRenderer,
                                   GXSize(fraction * m_fBarLength, m_progressBarTextureSize.height));
    } else {
        // Cut in texture pixels, because the node's scale stretches the result to the bar. An 80
        // wide texture on a bar of 200 has scale 2.5; 25 percent keeps 20 pixels, shown 50 wide,
        // so the right end meets the ball at -50.
        renderer::cutPlainSprite(m_pProgressBarRenderer, fraction * m_progressBarTextureSize.width);
    }
}

int Slider::percentAt(float x) const {
    // A bar without length has no percent to give; the touch then changes nothing.
    if (m_fBarLength <= 0.0f) return -1;
    // The inverse of the ball position in setPercent: with length 200, x = 49 gives 149 / 200 *
    // 100 = 74.5, so 74. Points beyond the ends give values outside 0 to 100, which setPercent
    // clamps.
    return static_cast<int>((x + m_fBarLength * 0.5f) / m_fBarLength * 100.0f);
}

void Slider::addEventListenerSlider(GXObject* target, SEL_SlidPercentChangedEvent selector) {
    m_pSliderEventListener = target;
    m_pfnSliderEventSelector = selector;
}

void Slider::percentChangedEvent() {
    if (m_pSliderEventListener != nullptr && m_pfnSliderEventSelector != nullptr) {
        (m_pSliderEventListener->*m_pfnSliderEventSelector)(this, SLIDER_PERCENTCHANGED);
    }
}

// ---- Touches ----

bool Slider::onTouchBegan(GXTouch* touch, GXEvent* event) {
    // The base goes first, because m_bHitted and m_touchStartPos are read after it. The length is
    // tested before percentAt, whose -1 would be clamped to 0 and move the ball.
    const bool pass = Widget::onTouchBegan(touch, event);
    if (m_bHitted && m_fBarLength > 0.0f) {
        const GXPoint local = convertToNodeSpace(m_touchStartPos);
        // Truncated towards zero, then clamped by setPercent.
        setPercent(percentAt(local.x));
        // Sent for a touch on the bar even when the percent comes out the same as before.
        percentChangedEvent();
    }
    return pass;
}

void Slider::onTouchMoved(GXTouch* touch, GXEvent*) {
    // There is no hit test here, so a drag keeps steering the slider after the finger has left the
    // widget.
    if (touch == nullptr) return;
    m_touchMovePos = touch->getLocation();
    if (m_fBarLength <= 0.0f) return;
    const GXPoint local = convertToNodeSpace(m_touchMovePos);
    m_pSlidBallRenderer->setPosition(GXPoint(local.x, 0.0f));
    // Places the ball again, now on a whole percent and inside the bar: with length 200, x = 130
    // gives 115, clamped to 100, and the ball stops at 100.
    setPercent(percentAt(local.x));
    percentChangedEvent();
}

void Slider::onTouchEnded(GXTouch* touch, GXEvent* event) { Widget::onTouchEnded(touch, event); }

void Slider::onTouchCancelled(GXTouch* touch, GXEvent* event) { Widget::onTouchCancelled(touch, event); }

// ---- Size ----

const GXSize& Slider::getContentSize() { return m_pBarRenderer->getContentSize(); }

void Slider::setIgnoreSize(bool ignore) {
    // In nine-slice mode the widget's size shapes the bar, so a request to follow the texture size
    // is dropped and m_bPrevIgnoreSize keeps its value.
    if (m_bScale9Enabled && ignore) return;
    Widget::setIgnoreSize(ignore);
    m_bPrevIgnoreSize = ignore;
}

GXNode* Slider::getRendererNode() { return m_pBarRenderer; }

std::string Slider::getDescription() const { return "Slider"; }

void Slider::onSizeChanged() {
    Widget::onSizeChanged();
    barRendererScaleChangedWithSize();
    progressBarRendererScaleChangedWithSize();
}

void Slider::barRendererScaleChangedWithSize() {
    if (m_pBarRenderer == nullptr) return;
    // Ignoring the size means that the widget takes the bar texture's size and the bar is drawn
    // unscaled. Otherwise the widget's size is fixed and the bar is stretched to it.
    if (m_bIgnoreSize) {
        m_pBarRenderer->setScale(1.0f);
        m_size = m_pBarRenderer->getContentSize();
        m_fBarLength = m_size.width;
    } else {
        m_fBarLength = m_size.width;
        if (m_bScale9Enabled) {
            renderer::setPreferredSize(m_pBarRenderer, m_size);
        } else {
            const GXSize& content = m_pBarRenderer->getContentSize();
            // Without a texture there is no size to divide by. With one, a widget of 300 by 20 and
            // a texture of 150 by 10 give a scale of 2 both ways.
            if (content.width <= 0.0f || content.height <= 0.0f) {
                m_pBarRenderer->setScale(1.0f);
                return;
            }
            m_pBarRenderer->setScaleX(m_size.width / content.width);
            m_pBarRenderer->setScaleY(m_size.height / content.height);
        }
    }
    setPercent(m_nPercent);
}

void Slider::progressBarRendererScaleChangedWithSize() {
    if (m_pProgressBarRenderer == nullptr) return;
    const GXSize& texture = m_progressBarTextureSize;
    if (!m_bIgnoreSize) {
        if (m_bScale9Enabled) {
            // Stretched to the full size first, to learn the height that setPercent keeps while it
            // varies the width. The local reference sees the new value, since it refers to the
            // same member.
            renderer::setPreferredSize(m_pProgressBarRenderer, m_size);
            m_progressBarTextureSize = m_pProgressBarRenderer->getContentSize();
        } else {
            if (texture.width <= 0.0f || texture.height <= 0.0f) {
                m_pProgressBarRenderer->setScale(1.0f);
                return;
            }
            m_pProgressBarRenderer->setScaleX(m_size.width / texture.width);
            m_pProgressBarRenderer->setScaleY(m_size.height / texture.height);
        }
    } else if (!m_bScale9Enabled) {
        // Without a progress texture there is nothing to scale: scale 1 rather than a
        // division by zero.
        if (texture.width <= 0.0f || texture.height <= 0.0f) {
            m_pProgressBarRenderer->setScale(1.0f);
        } else {
            // With the size ignored, m_size is the bar texture's size, so the progress texture is
            // stretched to match the bar: 100 wide on a bar of 200 gives scale 2.
            m_pProgressBarRenderer->setScaleX(m_size.width / texture.width);
            m_pProgressBarRenderer->setScaleY(m_size.height / texture.height);
        }
    }
    // The left-edge anchor goes on the bar's left end. setPercent then has to run again, because
    // the length, scale or nine-slice size it works from may have changed above.
    m_pProgressBarRenderer->setPosition(GXPoint(m_fBarLength * -0.5f, 0.0f));
    setPercent(m_nPercent);
}

// ---- Look ----

void Slider::showNormalState() {
    // This and the next two methods set all three flags, so exactly one look is visible whatever
    // was shown before.
    m_pSlidBallNormalRenderer->setVisible(true);
    m_pSlidBallPressedRenderer->setVisible(false);
    m_pSlidBallDisabledRenderer->setVisible(false);
}

void Slider::showPressedState() {
    m_pSlidBallNormalRenderer->setVisible(false);
    m_pSlidBallPressedRenderer->setVisible(true);
    m_pSlidBallDisabledRenderer->setVisible(false);
}

void Slider::showDisabledState() {
    m_pSlidBallNormalRenderer->setVisible(false);
    m_pSlidBallPressedRenderer->setVisible(false);
    m_pSlidBallDisabledRenderer->setVisible(true);
}

void Slider::applyColorToRenderer() {
    // Hidden looks are included, so a later change of state shows the right colour. The casts give
    // the list a single element type, which the range-based loop needs.
    for (GXNode* node :
         {m_pBarRenderer, m_pProgressBarRenderer, static_cast<GXNode*>(m_pSlidBallNormalRenderer),
          static_cast<GXNode*>(m_pSlidBallPressedRenderer), static_cast<GXNode*>(m_pSlidBallDisabledRenderer)}) {
        pushColorToNode(node);
    }
}

void Slider::applyOpacityToRenderer() {
    for (GXNode* node :
         {m_pBarRenderer, m_pProgressBarRenderer, static_cast<GXNode*>(m_pSlidBallNormalRenderer),
          static_cast<GXNode*>(m_pSlidBallPressedRenderer), static_cast<GXNode*>(m_pSlidBallDisabledRenderer)}) {
        pushOpacityToNode(node);
    }
}

void Slider::applyColorAndOpacityToRenderer() {
    for (GXNode* node :
         {m_pBarRenderer, m_pProgressBarRenderer, static_cast<GXNode*>(m_pSlidBallNormalRenderer),
          static_cast<GXNode*>(m_pSlidBallPressedRenderer), static_cast<GXNode*>(m_pSlidBallDisabledRenderer)}) {
        pushColorAndOpacityToNode(node);
    }
}

// ---- Cloning ----

Widget* Slider::newCloneInstance() { return Slider::create(); }

void Slider::copyOwnProperties(Widget* model) {
    auto* other = dynamic_cast<Slider*>(model);
    // A null model or one of another type copies nothing.
    if (other == nullptr) return;
    m_bPrevIgnoreSize = other->m_bPrevIgnoreSize;
    // Nine-slice mode comes before the textures, so that they load into renderers of the right
    // kind. The percent comes last, when the bar length and texture size it uses are in place.
    setScale9Enabled(other->m_bScale9Enabled);
    loadBarTexture(other->m_strTextureFile.c_str(), other->m_eBarTexType);
    loadProgressBarTexture(other->m_strProgressBarTextureFile.c_str(), other->m_eProgressBarTexType);
    loadBallTextureNormal(other->m_strSlidBallNormalTextureFile.c_str(), other->m_eBallNTexType);
    loadBallTexturePressed(other->m_strSlidBallPressedTextureFile.c_str(), other->m_eBallPTexType);
    loadBallTextureDisabled(other->m_strSlidBallDisabledTextureFile.c_str(), other->m_eBallDTexType);
    setPercent(other->m_nPercent);
}

}  // namespace gx::ui
