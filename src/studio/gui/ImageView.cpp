/*
 * Keeps one renderer node, plain or nine-slice, in step with the widget's size, anchor, flips,
 * colour and opacity. Loading an image fills the renderer, records the image's size and then runs
 * the fit, which either gives the widget the image's size or stretches the renderer to the
 * widget's. Switching the mode replaces the node, so the stored image and insets are applied again
 * to the new one.
 */
#include "studio/gui/ImageView.h"

#include "engine/GXMacros.h"
#include "studio/gui/GXScale9Sprite.h"
#include "studio/gui/TextureRenderer.h"

namespace gx::ui {

namespace {

constexpr int kRendererZ = -1;
constexpr int kRendererTag = -1;

}  // namespace

ImageView* ImageView::create() {
    return gxCreateWith(new ImageView(), [](ImageView* view) { return view->init(); });
}

void ImageView::createRenderer() {
    m_pImageRenderer = renderer::make(false);
    GXNodeRGBA::addChild(m_pImageRenderer, kRendererZ, kRendererTag);
}

void ImageView::loadTexture(const char* fileName, int resourceType) {
    if (fileName == nullptr || *fileName == '\0') return;
    // setScale9Enabled passes the buffer of m_textureFile itself, so the name is copied before
    // that string is assigned.
    const std::string copy(fileName);
    m_textureFile = copy;
    m_imageTexType = resourceType;
    renderer::load(m_pImageRenderer, m_bScale9Enabled, copy.c_str(), resourceType, m_capInsets);
    m_imageTextureSize = m_pImageRenderer->getContentSize();
    // Runs after the image size is recorded, because the fit copies that size into m_size when the
    // widget ignores its own.
    imageTextureScaleChangedWithSize();
    refreshAnchorPoint();
    applyFlipX();
    applyFlipY();
    pushColorAndOpacityToNode(m_pImageRenderer);
}

void ImageView::setScale9Enabled(bool enabled) {
    if (enabled == m_bScale9Enabled) return;
    m_bScale9Enabled = enabled;
    GXNodeRGBA::removeChild(m_pImageRenderer, true);
    // The pointer is replaced straight after the removal, before anything else can use the old
    // node.
    m_pImageRenderer = renderer::make(enabled);
    loadTexture(m_textureFile.c_str(), m_imageTexType);
    GXNodeRGBA::addChild(m_pImageRenderer, kRendererZ, kRendererTag);
    renderer::switchIgnoreSize(this, m_bScale9Enabled, &m_bPrevIgnoreSize);
    setCapInsets(m_capInsets);
}

void ImageView::setCapInsets(const GXRect& capInsets) {
    m_capInsets = capInsets;
    // The cast holds only because setScale9Enabled changes the flag and the kind of node together.
    if (m_bScale9Enabled) static_cast<extension::GXScale9Sprite*>(m_pImageRenderer)->setCapInsets(capInsets);
}

void ImageView::setIgnoreSize(bool ignore) {
    if (m_bScale9Enabled && ignore) return;
    Widget::setIgnoreSize(ignore);
    m_bPrevIgnoreSize = ignore;
}

void ImageView::imageTextureScaleChangedWithSize() {
    if (m_bIgnoreSize) {
        // Nine-slice mode has no natural size to take over, so scale and m_size stay untouched.
        if (m_bScale9Enabled) return;
        m_pImageRenderer->setScale(1.0f);
        // A 64×32 image makes the widget 64×32 at scale 1.
        m_size = m_imageTextureSize;
        return;
    }
    renderer::stretch(m_pImageRenderer, m_bScale9Enabled, m_size, nullptr);
}

void ImageView::onSizeChanged() {
    Widget::onSizeChanged();
    imageTextureScaleChangedWithSize();
}

void ImageView::setAnchorPoint(const GXPoint& anchor) {
    Widget::setAnchorPoint(anchor);
    // The anchor can be set before createRenderer has run.
    if (m_pImageRenderer != nullptr) m_pImageRenderer->setAnchorPoint(anchor);
}

const GXSize& ImageView::getContentSize() { return m_imageTextureSize; }

GXNode* ImageView::getRendererNode() { return m_pImageRenderer; }

std::string ImageView::getDescription() const { return "ImageView"; }

void ImageView::applyColorToRenderer() { pushColorToNode(m_pImageRenderer); }
void ImageView::applyOpacityToRenderer() { pushOpacityToNode(m_pImageRenderer); }
void ImageView::applyColorAndOpacityToRenderer() { pushColorAndOpacityToNode(m_pImageRenderer); }

void ImageView::applyFlipX() { renderer::flipX(m_pImageRenderer, m_bScale9Enabled, m_bFlipX); }
void ImageView::applyFlipY() { renderer::flipY(m_pImageRenderer, m_bScale9Enabled, m_bFlipY); }

Widget* ImageView::newCloneInstance() { return ImageView::create(); }

void ImageView::copyOwnProperties(Widget* model) {
    auto* other = dynamic_cast<ImageView*>(model);
    if (other == nullptr) return;
    // The mode comes first because it replaces the renderer; image and insets then go to the right
    // kind of node.
    setScale9Enabled(other->m_bScale9Enabled);
    // After the switch, which records the copied (nine-slice) ignore-size as the earlier one.
    m_bPrevIgnoreSize = other->m_bPrevIgnoreSize;
    loadTexture(other->m_textureFile.c_str(), other->m_imageTexType);
    setCapInsets(other->m_capInsets);
}

}  // namespace gx::ui
