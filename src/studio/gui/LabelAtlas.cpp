/*
 * Draws text from a character map through an atlas label that can exist before it has a map. The
 * widget creates that empty renderer first; setProperties later stores the map's description,
 * initialises the same renderer in place and restores the colour, anchor and fit. The stored
 * values are what a clone is built from.
 */
#include "studio/gui/LabelAtlas.h"

#include "engine/GXMacros.h"

namespace gx::ui {

// ---- UIGXLabelAtlas ----

UIGXLabelAtlas* UIGXLabelAtlas::create() {
    auto* label = new UIGXLabelAtlas();
    label->autorelease();
    return label;
}

void UIGXLabelAtlas::draw() {
    // Without a map there is no texture atlas for the base class to draw from.
    if (m_pTextureAtlas == nullptr) return;
    GXLabelAtlas::draw();
}

void UIGXLabelAtlas::updateDisplayedOpacity(unsigned char parentOpacity) { GXAtlasNode::setOpacity(parentOpacity); }

// ---- LabelAtlas ----

LabelAtlas* LabelAtlas::create() {
    return gxCreateWith(new LabelAtlas(), [](LabelAtlas* label) { return label->init(); });
}

void LabelAtlas::createRenderer() { adoptRenderer(UIGXLabelAtlas::create()); }

// The cast relies on createRenderer adopting no other kind of node.
UIGXLabelAtlas* LabelAtlas::getAtlasRenderer() const { return static_cast<UIGXLabelAtlas*>(m_pRenderer); }

void LabelAtlas::setProperties(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                               int itemHeight, const std::string& startCharMap) {
    m_strStringValue = stringValue;
    m_strCharMapFileName = charMapFile;
    m_nItemWidth = itemWidth;
    m_nItemHeight = itemHeight;
    m_strStartCharMap = startCharMap;
    // '0' gives 48 and an empty string 0. A byte from 0x80 up turns negative and wraps in the
    // unsigned conversion below: 0x80 becomes −128, then 4294967168 with 32-bit integers.
    const auto start = static_cast<signed char>(startCharMap.empty() ? '\0' : startCharMap[0]);
    // Negative sizes are no sizes: the map then does not load and nothing is drawn.
    getAtlasRenderer()->initWithString(
        stringValue.c_str(), charMapFile.c_str(), static_cast<unsigned int>(itemWidth > 0 ? itemWidth : 0),
        static_cast<unsigned int>(itemHeight > 0 ? itemHeight : 0), static_cast<unsigned int>(static_cast<int>(start)));
    // Initialising the map resets the renderer's colour; the widget's stays in force.
    pushColorAndOpacityToNode(m_pRenderer);
    refreshAnchorPoint();
    // Comes last, since the size to fit is known only after the map and text are in place.
    fitRendererToSize();
}

void LabelAtlas::setStringValue(const std::string& value) {
    m_strStringValue = value;
    getAtlasRenderer()->setString(value.c_str());
    fitRendererToSize();
}

const char* LabelAtlas::getStringValue() { return getAtlasRenderer()->getString(); }

std::string LabelAtlas::getDescription() const { return "LabelAtlas"; }

Widget* LabelAtlas::newCloneInstance() { return LabelAtlas::create(); }

void LabelAtlas::copyOwnProperties(Widget* model) {
    auto* other = dynamic_cast<LabelAtlas*>(model);
    if (other == nullptr) return;
    // Going through setProperties makes the copy load the map into its own renderer.
    setProperties(other->m_strStringValue, other->m_strCharMapFileName, other->m_nItemWidth, other->m_nItemHeight,
                  other->m_strStartCharMap);
}

}  // namespace gx::ui
