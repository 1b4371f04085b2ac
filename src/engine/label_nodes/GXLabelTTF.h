#pragma once
// A label drawn with the platform's font renderer: the whole text is rendered into one
// texture, shown as a sprite. Every change of text or style renders the texture again (a
// style change only while there is text). Main thread only.

#include "engine/GXTypes.h"
#include "engine/label_nodes/GXLabelProtocol.h"
#include "engine/sprites/GXSprite.h"

#include <string>

namespace gx {

class GXLabelTTF : public GXSprite, public GXLabelProtocol {
public:
    GXLabelTTF() = default;
    ~GXLabelTTF() override = default;

    // An empty text in "Helvetica" at 12 points, fitted box, left and top alignment.
    static GXLabelTTF* create();
    static GXLabelTTF* create(const char* string, const char* fontName, float fontSize);
    static GXLabelTTF* create(const char* string, const char* fontName, float fontSize, const GXSize& dimensions,
                              GXTextAlignment hAlignment, GXVerticalTextAlignment vAlignment);

    bool init() override;
    // Fitted box, left and top alignment.
    bool initWithString(const char* string, const char* fontName, float fontSize);
    bool initWithString(const char* string, const char* fontName, float fontSize, const GXSize& dimensions,
                        GXTextAlignment hAlignment, GXVerticalTextAlignment vAlignment);

    // Nothing when the text is unchanged; a null text is the empty text.
    void setString(const char* label) override;
    const char* getString() override { return m_string.c_str(); }

    GXTextAlignment getHorizontalAlignment() const { return m_hAlignment; }
    void setHorizontalAlignment(GXTextAlignment alignment);
    GXVerticalTextAlignment getVerticalAlignment() const { return m_vAlignment; }
    void setVerticalAlignment(GXVerticalTextAlignment alignment);
    // 0 × 0 fits the box to the text.
    const GXSize& getDimensions() const { return m_tDimensions; }
    void setDimensions(const GXSize& dimensions);
    float getFontSize() const { return m_fFontSize; }
    void setFontSize(float fontSize);
    const char* getFontName() const { return m_pFontName.c_str(); }
    void setFontName(const char* fontName);

    // The render request for the current text and style; sizes scaled by the director's
    // content scale factor when asked.
    _gxFontDefinition prepareTextDefinition(bool adjustForResolution);

protected:
    // Renders the text into a new texture and shows it.
    bool updateTexture();

    GXSize m_tDimensions;
    GXTextAlignment m_hAlignment = kGXTextAlignmentCenter;
    GXVerticalTextAlignment m_vAlignment = kGXVerticalTextAlignmentTop;
    std::string m_pFontName;
    float m_fFontSize = 0.0f;
    std::string m_string;
    bool m_shadowEnabled = false;
    GXSize m_shadowOffset;
    float m_shadowOpacity = 0.0f;
    float m_shadowBlur = 0.0f;
    bool m_strokeEnabled = false;
    _gxColorRGB m_strokeColor{};
    float m_strokeSize = 0.0f;
    _gxColorRGB m_textFillColor = gxWHITE;
};

}  // namespace gx
