#include "studio/gui/LabelAtlas.h"

#include "engine/GXMacros.h"

namespace gx::ui {

namespace {

constexpr int kRendererZ = -1;
constexpr int kRendererTag = -1;

}  // namespace

// ---- UIGXLabelAtlas ----

UIGXLabelAtlas* UIGXLabelAtlas::create() {
    auto* label = new UIGXLabelAtlas();
    label->autorelease();
    return label;
}

void UIGXLabelAtlas::draw() {
    if (m_pTextureAtlas == nullptr) return;
    GXLabelAtlas::draw();
}

void UIGXLabelAtlas::updateDisplayedOpacity(unsigned char parentOpacity) { GXAtlasNode::setOpacity(parentOpacity); }

// ---- LabelAtlas ----

LabelAtlas* LabelAtlas::create() {
    return gxCreateWith(new LabelAtlas(), [](LabelAtlas* label) { return label->init(); });
}

void LabelAtlas::createRenderer() {
    m_pLabelAtlasRenderer = UIGXLabelAtlas::create();
    GXNodeRGBA::addChild(m_pLabelAtlasRenderer, kRendererZ, kRendererTag);
}

void LabelAtlas::setProperties(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                               int itemHeight, const std::string& startCharMap) {
    m_strStringValue = stringValue;
    m_strCharMapFileName = charMapFile;
    m_nItemWidth = itemWidth;
    m_nItemHeight = itemHeight;
    m_strStartCharMap = startCharMap;
    const auto start = static_cast<signed char>(startCharMap.empty() ? '\0' : startCharMap[0]);
    // Negative sizes are no sizes: the map then does not load and nothing is drawn.
    m_pLabelAtlasRenderer->initWithString(
        stringValue.c_str(), charMapFile.c_str(), static_cast<unsigned int>(itemWidth > 0 ? itemWidth : 0),
        static_cast<unsigned int>(itemHeight > 0 ? itemHeight : 0), static_cast<unsigned int>(static_cast<int>(start)));
    // Initialising the map resets the renderer's colour; the widget's stays in force.
    pushColorAndOpacityToNode(m_pLabelAtlasRenderer);
    refreshAnchorPoint();
    labelAtlasScaleChangedWithSize();
}

void LabelAtlas::setStringValue(const std::string& value) {
    m_strStringValue = value;
    m_pLabelAtlasRenderer->setString(value.c_str());
    labelAtlasScaleChangedWithSize();
}

const char* LabelAtlas::getStringValue() { return m_pLabelAtlasRenderer->getString(); }

void LabelAtlas::labelAtlasScaleChangedWithSize() {
    if (m_bIgnoreSize) {
        m_pLabelAtlasRenderer->setScale(1.0f);
        m_size = m_pLabelAtlasRenderer->getContentSize();
        return;
    }
    const GXSize& content = m_pLabelAtlasRenderer->getContentSize();
    if (content.width <= 0.0f || content.height <= 0.0f) {
        m_pLabelAtlasRenderer->setScale(1.0f);
        return;
    }
    m_pLabelAtlasRenderer->setScaleX(m_size.width / content.width);
    m_pLabelAtlasRenderer->setScaleY(m_size.height / content.height);
}

void LabelAtlas::onSizeChanged() {
    Widget::onSizeChanged();
    labelAtlasScaleChangedWithSize();
}

void LabelAtlas::setAnchorPoint(const GXPoint& anchor) {
    Widget::setAnchorPoint(anchor);
    if (m_pLabelAtlasRenderer != nullptr) m_pLabelAtlasRenderer->setAnchorPoint(anchor);
}

const GXSize& LabelAtlas::getContentSize() { return m_pLabelAtlasRenderer->getContentSize(); }

GXNode* LabelAtlas::getRendererNode() { return m_pLabelAtlasRenderer; }

std::string LabelAtlas::getDescription() const { return "LabelAtlas"; }

void LabelAtlas::applyColorToRenderer() { pushColorToNode(m_pLabelAtlasRenderer); }
void LabelAtlas::applyOpacityToRenderer() { pushOpacityToNode(m_pLabelAtlasRenderer); }
void LabelAtlas::applyColorAndOpacityToRenderer() { pushColorAndOpacityToNode(m_pLabelAtlasRenderer); }

Widget* LabelAtlas::newCloneInstance() { return LabelAtlas::create(); }

void LabelAtlas::copyOwnProperties(Widget* model) {
    auto* other = dynamic_cast<LabelAtlas*>(model);
    if (other == nullptr) return;
    setProperties(other->m_strStringValue, other->m_strCharMapFileName, other->m_nItemWidth, other->m_nItemHeight,
                  other->m_strStartCharMap);
}

}  // namespace gx::ui
