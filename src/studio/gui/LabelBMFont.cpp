#include "studio/gui/LabelBMFont.h"

#include "engine/GXMacros.h"
#include "engine/label_nodes/GXLabelBMFont.h"

namespace gx::ui {

namespace {

constexpr int kRendererZ = -1;
constexpr int kRendererTag = -1;

}  // namespace

LabelBMFont* LabelBMFont::create() {
    return gxCreateWith(new LabelBMFont(), [](LabelBMFont* label) { return label->init(); });
}

void LabelBMFont::createRenderer() {
    m_pLabelBMFontRenderer = GXLabelBMFont::create();
    GXNodeRGBA::addChild(m_pLabelBMFontRenderer, kRendererZ, kRendererTag);
}

void LabelBMFont::setFntFile(const char* fileName) {
    if (fileName == nullptr || *fileName == '\0') return;
    m_strFntFileName = fileName;
    GXNodeRGBA::removeChild(m_pLabelBMFontRenderer, true);
    createRenderer();
    // A file that does not load leaves the fresh renderer without a font: it lays out nothing.
    m_pLabelBMFontRenderer->initWithString("", m_strFntFileName.c_str(), -1.0f, kGXTextAlignmentLeft, GXPointZero);
    // The widget's colour and opacity carry over to the fresh renderer.
    pushColorAndOpacityToNode(m_pLabelBMFontRenderer);
    refreshAnchorPoint();
    labelBMFontScaleChangedWithSize();
    m_bFntFileHasInit = true;
    const std::string text = m_strStringValue;
    setText(text.c_str());
}

void LabelBMFont::setText(const char* value) {
    if (value == nullptr) return;
    m_strStringValue = value;
    if (!m_bFntFileHasInit) return;
    m_pLabelBMFontRenderer->setString(m_strStringValue.c_str());
    labelBMFontScaleChangedWithSize();
}

void LabelBMFont::labelBMFontScaleChangedWithSize() {
    if (m_bIgnoreSize) {
        m_pLabelBMFontRenderer->setScale(1.0f);
        m_size = m_pLabelBMFontRenderer->getContentSize();
        return;
    }
    const GXSize& content = m_pLabelBMFontRenderer->getContentSize();
    if (content.width <= 0.0f || content.height <= 0.0f) {
        m_pLabelBMFontRenderer->setScale(1.0f);
        return;
    }
    m_pLabelBMFontRenderer->setScaleX(m_size.width / content.width);
    m_pLabelBMFontRenderer->setScaleY(m_size.height / content.height);
}

void LabelBMFont::onSizeChanged() {
    Widget::onSizeChanged();
    labelBMFontScaleChangedWithSize();
}

void LabelBMFont::setAnchorPoint(const GXPoint& anchor) {
    Widget::setAnchorPoint(anchor);
    if (m_pLabelBMFontRenderer != nullptr) m_pLabelBMFontRenderer->setAnchorPoint(anchor);
}

const GXSize& LabelBMFont::getContentSize() { return m_pLabelBMFontRenderer->getContentSize(); }

GXNode* LabelBMFont::getRendererNode() { return m_pLabelBMFontRenderer; }

std::string LabelBMFont::getDescription() const { return "LabelBMFont"; }

void LabelBMFont::applyColorToRenderer() { pushColorToNode(m_pLabelBMFontRenderer); }
void LabelBMFont::applyOpacityToRenderer() { pushOpacityToNode(m_pLabelBMFontRenderer); }
void LabelBMFont::applyColorAndOpacityToRenderer() { pushColorAndOpacityToNode(m_pLabelBMFontRenderer); }

Widget* LabelBMFont::newCloneInstance() { return LabelBMFont::create(); }

void LabelBMFont::copyOwnProperties(Widget* model) {
    auto* other = dynamic_cast<LabelBMFont*>(model);
    if (other == nullptr) return;
    setFntFile(other->m_strFntFileName.c_str());
    setText(other->m_strStringValue.c_str());
}

}  // namespace gx::ui
