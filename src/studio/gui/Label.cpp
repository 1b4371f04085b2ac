/*
 * Wraps a system-font label and refits it whenever text, font, alignment or widget size changes.
 * Each such setter writes to the renderer and then calls labelScaleChangedWithSize, which either
 * takes the text's natural size as the widget's or scales the text to fill the widget. The fit
 * also stores the resulting scales, and the normal and pressed states start from these. Text,
 * alignments and text box are not stored in the widget but read back from the renderer.
 */
#include "studio/gui/Label.h"

#include "engine/GXMacros.h"
#include "engine/label_nodes/GXLabelTTF.h"

namespace gx::ui {

namespace {

constexpr int kRendererZ = -1;
constexpr int kRendererTag = -1;

}  // namespace

Label* Label::create() {
    return gxCreateWith(new Label(), [](Label* label) { return label->init(); });
}

bool Label::init() { return Widget::init(); }

void Label::createRenderer() {
    m_pLabelRenderer = GXLabelTTF::create();
    GXNodeRGBA::addChild(m_pLabelRenderer, kRendererZ, kRendererTag);
}

void Label::setText(const std::string& text) {
    m_pLabelRenderer->setString(text.c_str());
    // New text measures differently, so the size or scale from the last fit no longer holds.
    labelScaleChangedWithSize();
}

const char* Label::getStringValue() { return m_pLabelRenderer->getString(); }

void Label::setFontSize(int size) {
    m_nFontSize = size;
    m_pLabelRenderer->setFontSize(static_cast<float>(size));
    labelScaleChangedWithSize();
}

void Label::setFontName(const std::string& name) {
    m_sFontName = name;
    m_pLabelRenderer->setFontName(name.c_str());
    labelScaleChangedWithSize();
}

void Label::setTextAreaSize(const GXSize& size) {
    m_pLabelRenderer->setDimensions(size);
    labelScaleChangedWithSize();
}

const GXSize& Label::getTextAreaSize() { return m_pLabelRenderer->getDimensions(); }

void Label::setTextHorizontalAlignment(int alignment) {
    m_pLabelRenderer->setHorizontalAlignment(static_cast<GXTextAlignment>(alignment));
    labelScaleChangedWithSize();
}

int Label::getTextHorizontalAlignment() { return m_pLabelRenderer->getHorizontalAlignment(); }

void Label::setTextVerticalAlignment(int alignment) {
    m_pLabelRenderer->setVerticalAlignment(static_cast<GXVerticalTextAlignment>(alignment));
    labelScaleChangedWithSize();
}

int Label::getTextVerticalAlignment() { return m_pLabelRenderer->getVerticalAlignment(); }

void Label::labelScaleChangedWithSize() {
    if (m_bIgnoreSize) {
        // A zero box removes the limits on the text, so the content size read below is its natural
        // size.
        m_pLabelRenderer->setDimensions(GXSizeZero);
        m_pLabelRenderer->setScale(1.0f);
        m_size = m_pLabelRenderer->getContentSize();
        m_fNormalScaleValueX = m_fNormalScaleValueY = 1.0f;
        return;
    }
    // The box is set before measuring, as the content size depends on it.
    m_pLabelRenderer->setDimensions(m_size);
    const GXSize& content = m_pLabelRenderer->getContentSize();
    // An empty measure would make the divisions below divide by zero.
    if (content.width <= 0.0f || content.height <= 0.0f) {
        m_pLabelRenderer->setScale(1.0f);
        return;
    }
    // A 200×50 widget around content of 100×50 gets scales 2 and 1; the axes are independent, so
    // the text may be distorted.
    m_fNormalScaleValueX = m_size.width / content.width;
    m_fNormalScaleValueY = m_size.height / content.height;
    m_pLabelRenderer->setScaleX(m_fNormalScaleValueX);
    m_pLabelRenderer->setScaleY(m_fNormalScaleValueY);
}

void Label::onSizeChanged() {
    Widget::onSizeChanged();
    labelScaleChangedWithSize();
}

void Label::showNormalState() {
    if (!m_bTouchScaleChangeEnabled) return;
    // Returns to the scales of the last fit, which need not be 1.
    m_pLabelRenderer->setScaleX(m_fNormalScaleValueX);
    m_pLabelRenderer->setScaleY(m_fNormalScaleValueY);
}

void Label::showPressedState() {
    if (!m_bTouchScaleChangeEnabled) return;
    // The offset is added, not multiplied: a fitted scale of 1 becomes 1.5 and one of 2 becomes
    // 2.5. The stored scales stay unchanged, so repeated presses do not add up.
    m_pLabelRenderer->setScaleX(m_fNormalScaleValueX + m_fOnSelectedScaleOffset);
    m_pLabelRenderer->setScaleY(m_fNormalScaleValueY + m_fOnSelectedScaleOffset);
}

// Disabling the label leaves its current scale alone.
void Label::showDisabledState() {}

void Label::setAnchorPoint(const GXPoint& anchor) {
    Widget::setAnchorPoint(anchor);
    if (m_pLabelRenderer != nullptr) m_pLabelRenderer->setAnchorPoint(anchor);
}

// The renderer's own size before its scale is applied, so it can differ from m_size when the text
// is stretched.
const GXSize& Label::getContentSize() { return m_pLabelRenderer->getContentSize(); }

GXNode* Label::getRendererNode() { return m_pLabelRenderer; }

std::string Label::getDescription() const { return "Label"; }

void Label::applyColorToRenderer() { pushColorToNode(m_pLabelRenderer); }
void Label::applyOpacityToRenderer() { pushOpacityToNode(m_pLabelRenderer); }
void Label::applyColorAndOpacityToRenderer() { pushColorAndOpacityToNode(m_pLabelRenderer); }

void Label::applyFlipX() { m_pLabelRenderer->setFlipX(m_bFlipX); }
void Label::applyFlipY() { m_pLabelRenderer->setFlipY(m_bFlipY); }

Widget* Label::newCloneInstance() { return Label::create(); }

void Label::copyOwnProperties(Widget* model) {
    auto* other = dynamic_cast<Label*>(model);
    if (other == nullptr) return;
    // The stored name, but the renderer's own font: a model whose font was never set draws
    // in the renderer's default, and so must the copy.
    m_sFontName = other->m_sFontName;
    m_pLabelRenderer->setFontName(other->m_pLabelRenderer->getFontName());
    labelScaleChangedWithSize();
    // Taken from the renderer, since a new label's stored size has not been pushed to it; the cast
    // drops fractions, so 12.5 becomes 12.
    setFontSize(static_cast<int>(other->m_pLabelRenderer->getFontSize()));
    setText(other->m_pLabelRenderer->getString());
    setTouchScaleChangeEnabled(other->m_bTouchScaleChangeEnabled);
    setTextHorizontalAlignment(other->m_pLabelRenderer->getHorizontalAlignment());
    setTextVerticalAlignment(other->m_pLabelRenderer->getVerticalAlignment());
    // The setter ends in a fit, so the box that remains follows this widget's own size mode rather
    // than the model's box.
    setTextAreaSize(other->m_pLabelRenderer->getDimensions());
}

}  // namespace gx::ui
