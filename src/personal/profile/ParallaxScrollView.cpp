/*
 * Keeps one layer behind the scrolled content and recomputes its frame from the stored base frame
 * whenever the offset changes, so the moves never add up.
 */
#include "personal/profile/ParallaxScrollView.h"

using namespace platform::ui;

std::shared_ptr<ParallaxScrollView> ParallaxScrollView::make(const Rect& frame) {
    return std::make_shared<ParallaxScrollView>(frame);
}

void ParallaxScrollView::setParallaxView(const std::shared_ptr<View>& view, const Rect& frame) {
    if (m_layer) m_layer->removeFromSuperview();
    m_layer = view;
    m_layerFrame = frame;
    if (!m_layer) return;
    insertSubviewAtIndex(m_layer, 0);
    contentOffsetChanged();
}

void ParallaxScrollView::contentOffsetChanged() {
    const double offset = contentOffset().y;
    m_factorY = offset <= 0 ? kPullFactor : 0;
    if (!m_layer) return;
    // At offset -40 the layer sits 20 higher in the content, so on screen it drops 20.
    Rect frame = m_layerFrame;
    // Pulled down by -offset: the layer follows only (1 - factor) of the pull.
    if (offset < 0) frame.origin.y += offset * m_factorY;
    m_layer->setFrame(frame);
}
