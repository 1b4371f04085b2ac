/*
 * Keeps a label's one renderer node in step with its widget: a size change runs through
 * onSizeChanged into fitRendererToSize, while anchor, colour and opacity are passed straight on.
 */
#include "studio/gui/NodeLabel.h"

#include "studio/gui/TextureRenderer.h"

namespace gx::ui {

void NodeLabel::adoptRenderer(GXNode* renderer) {
    m_pRenderer = renderer;
    // The qualified call skips any addChild override further down the class chain.
    GXNodeRGBA::addChild(m_pRenderer, kRendererZ, kRendererTag);
}

void NodeLabel::fitRendererToSize() {
    if (m_bIgnoreSize) {
        m_pRenderer->setScale(1.0f);
        m_size = m_pRenderer->getContentSize();
        return;
    }
    renderer::stretch(m_pRenderer, false, m_size, nullptr);
}

void NodeLabel::onSizeChanged() {
    Widget::onSizeChanged();
    fitRendererToSize();
}

void NodeLabel::setAnchorPoint(const GXPoint& anchor) {
    Widget::setAnchorPoint(anchor);
    // The pointer stays null until adoptRenderer has run, and an anchor may be set before that.
    if (m_pRenderer != nullptr) m_pRenderer->setAnchorPoint(anchor);
}

const GXSize& NodeLabel::getContentSize() { return m_pRenderer->getContentSize(); }

GXNode* NodeLabel::getRendererNode() { return m_pRenderer; }

void NodeLabel::applyColorToRenderer() { pushColorToNode(m_pRenderer); }
void NodeLabel::applyOpacityToRenderer() { pushOpacityToNode(m_pRenderer); }
void NodeLabel::applyColorAndOpacityToRenderer() { pushColorAndOpacityToNode(m_pRenderer); }

}  // namespace gx::ui
