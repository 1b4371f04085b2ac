#pragma once
// A label drawn from a bitmap font: a sprite batch node on the font's page image whose
// children are one sprite per laid-out character, tagged with the character's index in the
// displayed text. The text is laid out in lines with kerning, broken to a maximum width when
// one is set (measured in the label's scaled units), and aligned left, centre or right.
// Sprites are hidden and shown again by tag, never removed. Main thread only.

#include "engine/GXRGBAProtocol.h"
#include "engine/label_nodes/GXBMFontConfiguration.h"
#include "engine/label_nodes/GXLabelProtocol.h"
#include "engine/sprites/GXSpriteBatchNode.h"

#include <string>
#include <vector>

namespace gx {

class GXSprite;

class GXLabelBMFont : public GXSpriteBatchNode, public GXLabelProtocol, public GXRGBAProtocol {
public:
    GXLabelBMFont() = default;
    ~GXLabelBMFont() override;

    // An empty label without a font file.
    static GXLabelBMFont* create();
    // Null when the font file or its page image cannot be loaded.
    static GXLabelBMFont* create(const char* str, const char* fntFile, float width = -1,
                                 GXTextAlignment alignment = kGXTextAlignmentLeft,
                                 const GXPoint& imageOffset = GXPointZero);
    // Empties the shared cache of font configurations.
    static void purgeCachedData();

    bool init() override;
    // Width ≤ 0 means no line breaking. False when the font file cannot be loaded or the
    // batch node cannot be set up.
    bool initWithString(const char* str, const char* fntFile, float width, GXTextAlignment alignment,
                        const GXPoint& imageOffset);

    void setString(const char* newString) override;
    // With needUpdateLabel the text becomes the label's text and is laid out with line
    // breaking and alignment; without, it only becomes the displayed text.
    virtual void setString(const char* newString, bool needUpdateLabel);
    const char* getString() override { return m_sInitialStringUTF8.c_str(); }
    virtual void setCString(const char* label);
    virtual void updateLabel();
    virtual void setAlignment(GXTextAlignment alignment);
    virtual void setWidth(float width);
    virtual void setLineBreakWithoutSpace(bool breakWithoutSpace);

    bool isOpacityModifyRGB() override { return m_bIsOpacityModifyRGB; }
    void setOpacityModifyRGB(bool value) override;
    unsigned char getOpacity() override { return m_cRealOpacity; }
    unsigned char getDisplayedOpacity() override { return m_cDisplayedOpacity; }
    void setOpacity(unsigned char opacity) override;
    void updateDisplayedOpacity(unsigned char parentOpacity) override;
    // Always false: the label pushes colour and opacity to its sprites itself.
    bool isCascadeOpacityEnabled() override { return false; }
    void setCascadeOpacityEnabled(bool enabled) override { m_bCascadeOpacityEnabled = enabled; }
    const _gxColorRGB& getColor() override { return m_tRealColor; }
    const _gxColorRGB& getDisplayedColor() override { return m_tDisplayedColor; }
    void setColor(const _gxColorRGB& color) override;
    void updateDisplayedColor(const _gxColorRGB& parentColor) override;
    bool isCascadeColorEnabled() override { return false; }
    void setCascadeColorEnabled(bool enabled) override { m_bCascadeColorEnabled = enabled; }
    // A null text is the empty text.
    virtual void setString(const unsigned short* newString, bool needUpdateLabel);

    void setAnchorPoint(const GXPoint& point) override;
    using GXNode::setScale;
    void setScale(float scale) override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;

    // The kerning between two characters, 0 without a pair.
    int kerningAmountForFirst(unsigned short first, unsigned short second);
    // Lays out the displayed text (no line breaking, no alignment).
    void createFontChars();

    const char* getFntFile() const { return m_sFntFile.c_str(); }
    GXBMFontConfiguration* getConfiguration() const { return m_pConfiguration; }
    GXTextAlignment getAlignment() const { return m_pAlignment; }
    float getWidth() const { return m_fWidth; }
    bool isLineBreakWithoutSpace() const { return m_bLineBreakWithoutSpaces; }
    // The text as laid out (line breaks included), without the terminator.
    const std::u16string& getDisplayedString() const { return m_sString; }

protected:
    // Index from a tag to the child that bears it (tags are character indices).
    void indexChildrenByTag(std::vector<GXSprite*>* byTag);
    // A glyph's rectangle in the font texture, in points.
    GXRect glyphRect(const gxBMFontDef& definition, float scale) const;
    // The sprite of the character at an index: the one already there shown again, or a new child.
    GXSprite* glyphSprite(const std::vector<GXSprite*>& byTag, size_t index, const GXRect& rect);
    // Breaks the laid-out text into lines no wider than the label's width.
    void wrapToWidth();
    // Shifts each line to the label's alignment.
    void alignLines();

    std::u16string m_sString;
    std::string m_sFntFile;
    std::u16string m_sInitialString;
    std::string m_sInitialStringUTF8;
    GXTextAlignment m_pAlignment = kGXTextAlignmentCenter;
    float m_fWidth = -1.0f;
    GXBMFontConfiguration* m_pConfiguration = nullptr;
    bool m_bLineBreakWithoutSpaces = false;
    GXPoint m_tImageOffset;
    GXSprite* m_pReusedChar = nullptr;
    unsigned char m_cDisplayedOpacity = 255;
    unsigned char m_cRealOpacity = 255;
    _gxColorRGB m_tDisplayedColor = gxWHITE;
    _gxColorRGB m_tRealColor = gxWHITE;
    bool m_bCascadeColorEnabled = true;
    bool m_bCascadeOpacityEnabled = true;
    bool m_bIsOpacityModifyRGB = false;
};

}  // namespace gx
