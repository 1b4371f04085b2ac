/*
 * Turns a text and its style settings into a single texture that the sprite base shows. The create
 * functions lead into initWithString, which stores the style and hands the text to setString.
 * Later changes arrive through the setters, which compare, store and then call updateTexture, and
 * that asks prepareTextDefinition for a request built from the current members. The members are
 * thus the one record of the style, and a render can be repeated from them at any moment.
 */
#include "engine/label_nodes/GXLabelTTF.h"

#include "engine/GXDirector.h"
#include "engine/GXMacros.h"
#include "engine/shaders/GXShaderCache.h"
#include "engine/textures/GXTexture2D.h"

namespace gx {

GXLabelTTF* GXLabelTTF::create() {
    return gxCreateWith(new GXLabelTTF(), [](GXLabelTTF* label) { return label->init(); });
}

GXLabelTTF* GXLabelTTF::create(const char* string, const char* fontName, float fontSize) {
    return gxCreateWith(new GXLabelTTF(),
                        [&](GXLabelTTF* label) { return label->initWithString(string, fontName, fontSize); });
}

GXLabelTTF* GXLabelTTF::create(const char* string, const char* fontName, float fontSize, const GXSize& dimensions,
                               GXTextAlignment hAlignment, GXVerticalTextAlignment vAlignment) {
    return gxCreateWith(new GXLabelTTF(), [&](GXLabelTTF* label) {
        return label->initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment);
    });
}

// On a new label m_string is already empty, so the setString("") reached from here returns early
// and nothing is rendered until a real text is set.
bool GXLabelTTF::init() { return initWithString("", "Helvetica", 12); }

bool GXLabelTTF::initWithString(const char* string, const char* fontName, float fontSize) {
    return initWithString(string, fontName, fontSize, GXSizeZero, kGXTextAlignmentLeft, kGXVerticalTextAlignmentTop);
}

bool GXLabelTTF::initWithString(const char* string, const char* fontName, float fontSize, const GXSize& dimensions,
                                GXTextAlignment hAlignment, GXVerticalTextAlignment vAlignment) {
    if (!GXSprite::init()) return false;
    setShaderProgram(GXShaderCache::sharedShaderCache()->programForKey(kShader_PositionTextureColor));
    m_tDimensions = dimensions;
    m_hAlignment = hAlignment;
    m_vAlignment = vAlignment;
    m_pFontName = fontName != nullptr ? fontName : "";
    m_fFontSize = fontSize;
    // Comes last because the render it starts reads the box, alignments, font and size stored
    // above.
    setString(string);
    return true;
}

void GXLabelTTF::setString(const char* label) {
    // Neither the comparison nor the assignment to a std::string may be given null, so it is
    // replaced first.
    const char* text = label != nullptr ? label : "";
    if (m_string == text) return;
    m_string = text;
    // Clearing a text renders too: going from "Hi" to "" swaps out the old texture, which would
    // otherwise stay on screen.
    updateTexture();
}

void GXLabelTTF::setHorizontalAlignment(GXTextAlignment alignment) {
    if (alignment == m_hAlignment) return;
    m_hAlignment = alignment;
    // Without text the new value is only stored; the render for the next non-empty text picks it
    // up. The other style setters work the same way.
    if (!m_string.empty()) updateTexture();
}

void GXLabelTTF::setVerticalAlignment(GXVerticalTextAlignment alignment) {
    if (alignment == m_vAlignment) return;
    m_vAlignment = alignment;
    if (!m_string.empty()) updateTexture();
}

void GXLabelTTF::setDimensions(const GXSize& dimensions) {
    if (dimensions.width == m_tDimensions.width && dimensions.height == m_tDimensions.height) return;
    m_tDimensions = dimensions;
    if (!m_string.empty()) updateTexture();
}

void GXLabelTTF::setFontSize(float fontSize) {
    if (fontSize == m_fFontSize) return;
    m_fFontSize = fontSize;
    if (!m_string.empty()) updateTexture();
}

void GXLabelTTF::setFontName(const char* fontName) {
    const char* name = fontName != nullptr ? fontName : "";
    if (m_pFontName == name) return;
    m_pFontName = name;
    if (!m_string.empty()) updateTexture();
}

bool GXLabelTTF::updateTexture() {
    auto* texture = new GXTexture2D();
    const _gxFontDefinition definition = prepareTextDefinition(true);
    // A failed render leaves the texture empty: the label then shows nothing.
    texture->initWithString(m_string.c_str(), definition);
    setTexture(texture);
    // Gives up the reference held since new. The size read below relies on the sprite having taken
    // its own reference in setTexture, so the release must not move ahead of that call.
    texture->release();
    const GXSize size = texture->getContentSize();
    // The rectangle has to follow each new texture, since another text or font gives another size.
    setTextureRect(GXRect(0, 0, size.width, size.height));
    return true;
}

_gxFontDefinition GXLabelTTF::prepareTextDefinition(bool adjustForResolution) {
    const float scale = adjustForResolution ? GXDirector::sharedDirector()->getContentScaleFactor() : 1.0f;
    _gxFontDefinition definition;
    // The cast drops the fraction after scaling: 12.5 points at scale 1 ask for 12, at scale 2 for
    // 25.
    definition.m_fontSize = static_cast<int>(m_fFontSize * scale);
    definition.m_fontName = m_pFontName;
    definition.m_alignment = m_hAlignment;
    definition.m_vertAlignment = m_vAlignment;
    // A 0 × 0 box stays 0 × 0 at any scale, so a fitted label remains fitted; 100 × 50 at scale 2
    // becomes 200 × 100.
    definition.m_dimensions = GXSize(m_tDimensions.width * scale, m_tDimensions.height * scale);
    if (m_strokeEnabled) {
        definition.m_stroke.m_strokeEnabled = true;
        definition.m_stroke.m_strokeColor = m_strokeColor;
        definition.m_stroke.m_strokeSize = m_strokeSize * scale;
    } else {
        definition.m_stroke.m_strokeEnabled = false;
    }
    if (m_shadowEnabled) {
        definition.m_shadow.m_shadowEnabled = true;
        definition.m_shadow.m_shadowBlur = m_shadowBlur;
        definition.m_shadow.m_shadowOpacity = m_shadowOpacity;
        definition.m_shadow.m_shadowOffset = GXSize(m_shadowOffset.width * scale, m_shadowOffset.height * scale);
    } else {
        definition.m_shadow.m_shadowEnabled = false;
    }
    definition.m_fontFillColor = m_textFillColor;
    return definition;
}

}  // namespace gx
