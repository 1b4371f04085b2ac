/*
 * Shows text in a bitmap font and replaces the renderer each time a font file is set. Text and
 * font may arrive in either order: setText stores the string and passes it on only once
 * m_bFntFileHasInit is set, and setFntFile finishes by replaying the stored string.
 */
#include "studio/gui/LabelBMFont.h"

#include "engine/GXMacros.h"
#include "engine/label_nodes/GXLabelBMFont.h"

namespace gx::ui {

LabelBMFont* LabelBMFont::create() {
    return gxCreateWith(new LabelBMFont(), [](LabelBMFont* label) { return label->init(); });
}

void LabelBMFont::createRenderer() { adoptRenderer(GXLabelBMFont::create()); }

GXLabelBMFont* LabelBMFont::getBMFontRenderer() const { return static_cast<GXLabelBMFont*>(m_pRenderer); }

void LabelBMFont::setFntFile(const char* fileName) {
    if (fileName == nullptr || *fileName == '\0') return;
    m_strFntFileName = fileName;
    GXNodeRGBA::removeChild(m_pRenderer, true);
    createRenderer();
    // A file that does not load leaves the fresh renderer without a font: it lays out nothing.
    getBMFontRenderer()->initWithString("", m_strFntFileName.c_str(), -1.0f, kGXTextAlignmentLeft, GXPointZero);
    // The widget's colour and opacity carry over to the fresh renderer.
    pushColorAndOpacityToNode(m_pRenderer);
    refreshAnchorPoint();
    fitRendererToSize();
    // Must be set before the setText call below, which would otherwise only store the text.
    m_bFntFileHasInit = true;
    // The copy keeps setText from assigning the string from its own buffer.
    const std::string text = m_strStringValue;
    setText(text.c_str());
}

void LabelBMFont::setText(const char* value) {
    if (value == nullptr) return;
    m_strStringValue = value;
    if (!m_bFntFileHasInit) return;
    getBMFontRenderer()->setString(m_strStringValue.c_str());
    fitRendererToSize();
}

std::string LabelBMFont::getDescription() const { return "LabelBMFont"; }

Widget* LabelBMFont::newCloneInstance() { return LabelBMFont::create(); }

void LabelBMFont::copyOwnProperties(Widget* model) {
    auto* other = dynamic_cast<LabelBMFont*>(model);
    if (other == nullptr) return;
    // With no font name in the model this returns early, and the text is then stored for a later
    // font.
    setFntFile(other->m_strFntFileName.c_str());
    setText(other->m_strStringValue.c_str());
}

}  // namespace gx::ui
