/*
 * Draws a percentage by showing part of a bar texture, either by cutting a plain sprite or by
 * resizing a nine-slice one. loadTexture records the texture size, and
 * barRendererScaleChangedWithSize then derives m_fTotalLength from it or from the widget size;
 * setPercent works from that length, so it must come after them. Direction sets the anchor at the
 * fixed end, and the position puts that end half the length from the middle.
 */
#include "studio/gui/LoadingBar.h"

#include "engine/sprites/GXSprite.h"
#include "studio/gui/TextureRenderer.h"

namespace gx::ui {

namespace {
constexpr int kBarRendererZ = -1;
constexpr int kRendererTag = -1;
}  // namespace

LoadingBar* LoadingBar::create() {
    return gxCreateWith(new LoadingBar(), [](LoadingBar* bar) { return bar->init(); });
}

void LoadingBar::createRenderer() {
    m_pBarRenderer = GXSprite::create();
    addNode(m_pBarRenderer, kBarRendererZ, kRendererTag);
    // Matches the initial left direction until applyDirectionLook first runs.
    m_pBarRenderer->setAnchorPoint(GXPoint(0.0f, 0.5f));
}

void LoadingBar::applyDirectionLook() {
    auto* sprite = m_bScale9Enabled ? nullptr : dynamic_cast<GXSprite*>(m_pBarRenderer);
    if (m_nBarType == LoadingBarTypeRight) {
        m_pBarRenderer->setAnchorPoint(GXPoint(1.0f, 0.5f));
        if (sprite != nullptr) sprite->setFlipX(true);
    } else if (m_nBarType == LoadingBarTypeLeft) {
        m_pBarRenderer->setAnchorPoint(GXPoint(0.0f, 0.5f));
        if (sprite != nullptr) sprite->setFlipX(false);
    }
}

void LoadingBar::setDirection(int direction) {
    if (direction == m_nBarType) return;
    m_nBarType = direction;
    if (m_nBarType == LoadingBarTypeRight) {
        m_pBarRenderer->setPosition(GXPoint(m_fTotalLength * 0.5f, 0.0f));
    } else if (m_nBarType == LoadingBarTypeLeft) {
        m_pBarRenderer->setPosition(GXPoint(m_fTotalLength * -0.5f, 0.0f));
    }
    applyDirectionLook();
}

void LoadingBar::loadTexture(const char* texture, int resourceType) {
    if (texture == nullptr || *texture == '\0') return;
    m_eRenderBarTexType = resourceType;
    // When setScale9Enabled reloads, texture points into m_strTextureFile itself, so the load
    // reads the member, which is valid after the assignment.
    m_strTextureFile = texture;
    renderer::load(m_pBarRenderer, m_bScale9Enabled, m_strTextureFile.c_str(), resourceType);
    if (m_bScale9Enabled && (resourceType == 0 || resourceType == 1)) {
        renderer::setCapInsets(m_pBarRenderer, m_capInsets);
    }
    pushColorAndOpacityToNode(m_pBarRenderer);
    // Read after the load and before the fit, which divides by this size or takes it as the
    // length.
    m_barRendererTextureSize = m_pBarRenderer->getContentSize();
    applyDirectionLook();
    barRendererScaleChangedWithSize();
}

void LoadingBar::setScale9Enabled(bool enabled) {
    if (enabled == m_bScale9Enabled) return;
    // The flag changes first because the calls below read it to pick the kind of renderer.
    m_bScale9Enabled = enabled;
    removeNode(m_pBarRenderer);
    m_pBarRenderer = renderer::make(m_bScale9Enabled);
    loadTexture(m_strTextureFile.c_str(), m_eRenderBarTexType);
    addNode(m_pBarRenderer, kBarRendererZ, kRendererTag);
    // With no texture file loadTexture returns at once, so the new renderer gets its anchor here.
    applyDirectionLook();
    renderer::switchIgnoreSize(this, m_bScale9Enabled, &m_bPrevIgnoreSize);
    setCapInsets(m_capInsets);
    setPercent(m_nPercent);
}

void LoadingBar::setCapInsets(const GXRect& capInsets) {
    m_capInsets = capInsets;
    if (m_bScale9Enabled) renderer::setCapInsets(m_pBarRenderer, capInsets);
}

void LoadingBar::setPercent(int percent) {
    // Compared as unsigned, so a negative value is out of range too.
    if (static_cast<unsigned int>(percent) > 100u) return;
    if (m_fTotalLength <= 0.0f) return;
    m_nPercent = percent;
    const float fraction = static_cast<float>(percent) / 100.0f;
    if (m_bScale9Enabled) {
        renderer::setPreferredSize(m_pBarRenderer, GXSize(m_fTotalLength * fraction, m_size.height));
    } else {
        // The cut is in texture units, before scaling: a texture 80 wide at 25 percent is cut to
        // 20, and a scale of 2.5 in a widget 200 wide shows it as 50.
        renderer::cutPlainSprite(m_pBarRenderer, fraction * m_barRendererTextureSize.width);
    }
}

const GXSize& LoadingBar::getContentSize() { return m_barRendererTextureSize; }

void LoadingBar::setIgnoreSize(bool ignore) {
    if (m_bScale9Enabled && ignore) return;
    Widget::setIgnoreSize(ignore);
    m_bPrevIgnoreSize = ignore;
}

GXNode* LoadingBar::getRendererNode() { return m_pBarRenderer; }

std::string LoadingBar::getDescription() const { return "LoadingBar"; }

void LoadingBar::onSizeChanged() {
    Widget::onSizeChanged();
    barRendererScaleChangedWithSize();
}

void LoadingBar::barRendererScaleChangedWithSize() {
    if (m_pBarRenderer == nullptr) return;
    if (!m_bIgnoreSize) {
        m_fTotalLength = m_size.width;
        if (m_bScale9Enabled) {
            renderer::setPreferredSize(m_pBarRenderer,
                                       GXSize(m_fTotalLength * static_cast<float>(m_nPercent) / 100.0f, m_size.height));
        } else {
            const GXSize& texture = m_barRendererTextureSize;
            // Avoids dividing by zero; the return also leaves the position as it was.
            if (texture.width <= 0.0f || texture.height <= 0.0f) {
                m_pBarRenderer->setScale(1.0f);
                return;
            }
            m_pBarRenderer->setScaleX(m_size.width / texture.width);
            m_pBarRenderer->setScaleY(m_size.height / texture.height);
        }
    } else if (!m_bScale9Enabled) {
        // The widget takes the texture's size. Assigning m_size directly does not call
        // onSizeChanged, which would come back into this method.
        m_fTotalLength = m_barRendererTextureSize.width;
        m_pBarRenderer->setScale(1.0f);
        m_size = m_barRendererTextureSize;
    }
    // A length of 200 puts the left bar's fixed end at -100 and the right bar's at 100.
    if (m_nBarType == LoadingBarTypeRight) {
        m_pBarRenderer->setPosition(GXPoint(m_fTotalLength * 0.5f, 0.0f));
    } else if (m_nBarType == LoadingBarTypeLeft) {
        m_pBarRenderer->setPosition(GXPoint(m_fTotalLength * -0.5f, 0.0f));
    }
}

void LoadingBar::applyColorToRenderer() { pushColorToNode(m_pBarRenderer); }
void LoadingBar::applyOpacityToRenderer() { pushOpacityToNode(m_pBarRenderer); }
void LoadingBar::applyColorAndOpacityToRenderer() { pushColorAndOpacityToNode(m_pBarRenderer); }

Widget* LoadingBar::newCloneInstance() { return LoadingBar::create(); }

void LoadingBar::copyOwnProperties(Widget* model) {
    auto* other = dynamic_cast<LoadingBar*>(model);
    if (other == nullptr) return;
    // Set first, since setScale9Enabled passes it to switchIgnoreSize. The texture then loads into
    // the right kind of renderer, and the percent follows it because setPercent drops values while
    // the length is 0.
    m_bPrevIgnoreSize = other->m_bPrevIgnoreSize;
    setScale9Enabled(other->m_bScale9Enabled);
    loadTexture(other->m_strTextureFile.c_str(), other->m_eRenderBarTexType);
    setCapInsets(other->m_capInsets);
    setPercent(other->m_nPercent);
    setDirection(other->m_nBarType);
}

}  // namespace gx::ui
