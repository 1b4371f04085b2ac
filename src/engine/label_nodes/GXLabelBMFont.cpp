/*
 * Lays out text as one sprite per glyph and finds line breaks by measuring those sprites. A new
 * text goes into m_sInitialString; updateLabel lays it out, wrapToWidth reads the sprite positions
 * and lays out the broken text, and alignLines then moves the sprites of each line. The order
 * matters because each stage measures what the one before it placed. Changes of width, alignment,
 * scale or anchor start again from the initial text, so old breaks do not accumulate. Colour and
 * opacity go straight to the existing sprites without a new layout.
 */
#include "engine/label_nodes/GXLabelBMFont.h"

#include "engine/GXArray.h"
#include "engine/GXDirector.h"
#include "engine/GXMacros.h"
#include "engine/platform/GXCommon.h"
#include "engine/sprites/GXSprite.h"
#include "engine/support/gxUTF8.h"
#include "engine/textures/GXTexture2D.h"
#include "engine/textures/GXTextureCache.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace gx {

namespace {

constexpr char16_t kNewline = u'\n';

bool isSpace(char16_t unit) { return gx_is_unicode_space(static_cast<unsigned short>(unit)); }

void trimTrailingSpace(std::u16string* text) {
    while (!text->empty() && isSpace(text->back())) text->pop_back();
}

std::u16string fromUnits(const unsigned short* units) {
    std::u16string text;
    if (units == nullptr) return text;
    for (const unsigned short* p = units; *p != 0; ++p) text.push_back(static_cast<char16_t>(*p));
    return text;
}

}  // namespace

GXLabelBMFont::~GXLabelBMFont() {
    GX_SAFE_RELEASE(m_pReusedChar);
    GX_SAFE_RELEASE(m_pConfiguration);
}

GXLabelBMFont* GXLabelBMFont::create() {
    return gxCreateWith(new GXLabelBMFont(), [](GXLabelBMFont* label) { return label->init(); });
}

GXLabelBMFont* GXLabelBMFont::create(const char* str, const char* fntFile, float width, GXTextAlignment alignment,
                                     const GXPoint& imageOffset) {
    return gxCreateWith(new GXLabelBMFont(), [&](GXLabelBMFont* label) {
        return label->initWithString(str, fntFile, width, alignment, imageOffset);
    });
}

// Labels in use keep their font, since each holds its own reference to its configuration.
void GXLabelBMFont::purgeCachedData() { FNTConfigRemoveCache(); }

bool GXLabelBMFont::init() { return initWithString(nullptr, nullptr, -1, kGXTextAlignmentLeft, GXPointZero); }

bool GXLabelBMFont::initWithString(const char* str, const char* fntFile, float width, GXTextAlignment alignment,
                                   const GXPoint& imageOffset) {
    GXTexture2D* texture = nullptr;
    if (fntFile != nullptr) {
        GXBMFontConfiguration* configuration = FNTConfigLoadFile(fntFile);
        if (configuration == nullptr) {
            printLog("GXLabelBMFont: cannot load the font file %s", fntFile);
            return false;
        }
        // Retain comes first so that the configuration survives the release when old and new are
        // the same cached object.
        configuration->retain();
        GX_SAFE_RELEASE(m_pConfiguration);
        m_pConfiguration = configuration;
        m_sFntFile = fntFile;
        texture = GXTextureCache::sharedTextureCache()->addImage(m_pConfiguration->m_sAtlasName.c_str());
        if (texture == nullptr) printLog("GXLabelBMFont: cannot load the page image of %s", fntFile);
    } else {
        texture = new GXTexture2D();
        texture->autorelease();
    }

    const char* text = str != nullptr ? str : "";
    // The UTF-8 byte count serves as the capacity: a text never has more UTF-16 units than UTF-8
    // bytes, so it covers one sprite per unit.
    if (!GXSpriteBatchNode::initWithTexture(texture, static_cast<unsigned int>(std::strlen(text)))) return false;

    m_fWidth = width;
    m_pAlignment = alignment;
    m_cDisplayedOpacity = m_cRealOpacity = 255;
    m_tDisplayedColor = m_tRealColor = gxWHITE;
    m_bCascadeOpacityEnabled = true;
    m_bCascadeColorEnabled = true;
    m_obContentSize = GXSizeZero;
    m_bIsOpacityModifyRGB = texture->hasPremultipliedAlpha();
    // The base version is called directly because the label's own setAnchorPoint would run
    // updateLabel before the setup is complete.
    GXNode::setAnchorPoint(GXPoint(0.5f, 0.5f));
    m_tImageOffset = imageOffset;

    GX_SAFE_RELEASE(m_pReusedChar);
    m_pReusedChar = new GXSprite();
    m_pReusedChar->initWithTexture(texture, GXRectZero, false);
    m_pReusedChar->setBatchNode(this);

    setString(text, true);
    return true;
}

// ---- Text ----

void GXLabelBMFont::setString(const char* newString) { setString(newString, true); }

void GXLabelBMFont::setCString(const char* label) { setString(label); }

void GXLabelBMFont::setString(const char* newString, bool needUpdateLabel) {
    const char* text = newString != nullptr ? newString : "";
    if (needUpdateLabel) m_sInitialStringUTF8 = text;
    unsigned short* units = gx_utf8_to_utf16(text);
    if (units == nullptr && *text != '\0') printLog("GXLabelBMFont: the text is not UTF-8; it is shown empty");
    setString(units, needUpdateLabel);
    delete[] units;
}

// Hides every sprite and lays out m_sString, which shows again the sprites it needs. With
// needUpdateLabel only m_sInitialString has changed by then; updateLabel calls back with false,
// which copies the initial text to m_sString and lays that out. Passing false there is what ends
// the recursion.
void GXLabelBMFont::setString(const unsigned short* newString, bool needUpdateLabel) {
    if (needUpdateLabel) {
        m_sInitialString = fromUnits(newString);
    } else {
        m_sString = fromUnits(newString);
    }
    if (m_pChildren != nullptr) {
        for (GXObject* object : *m_pChildren) static_cast<GXNode*>(object)->setVisible(false);
    }
    createFontChars();
    if (needUpdateLabel) updateLabel();
}

int GXLabelBMFont::kerningAmountForFirst(unsigned short first, unsigned short second) {
    if (m_pConfiguration == nullptr) return 0;
    // For 'A' (65) before 'V' (86) the key is 65 * 65536 + 86 = 4259926.
    return m_pConfiguration->kerningAmountForKey((static_cast<unsigned int>(first) << 16) | second);
}

// Builds a table as long as the highest tag plus one, with null for unused tags. Children with
// negative tags are left out, and the first child wins when two share a tag. The children must be
// GXSprite objects, because the cast is unchecked.
void GXLabelBMFont::indexChildrenByTag(std::vector<GXSprite*>* byTag) {
    byTag->clear();
    if (m_pChildren == nullptr) return;
    for (GXObject* object : *m_pChildren) {
        auto* sprite = static_cast<GXSprite*>(object);
        const int tag = sprite->getTag();
        if (tag < 0) continue;
        if (static_cast<size_t>(tag) >= byTag->size()) byTag->resize(static_cast<size_t>(tag) + 1, nullptr);
        if ((*byTag)[static_cast<size_t>(tag)] == nullptr) (*byTag)[static_cast<size_t>(tag)] = sprite;
    }
}

namespace {

// Lines of a text; a newline at its very end opens none.
int64_t lineCount(const std::u16string& text) {
    int64_t lines = 1;
    // Written as i + 1 < size so that an empty text does not wrap around; "ab\ncd\n" gives 2
    // lines.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == kNewline) ++lines;
    }
    return lines;
}

// Where a glyph's sprite is centred, in points: pen x and the top of its line in font pixels.
GXPoint glyphCentre(const gxBMFontDef& definition, const GXRect& rect, int64_t penX, int64_t lineTop, int kerning,
                    float scale) {
    const int64_t y = lineTop - definition.yOffset;
    // rect is already in points, so its height is multiplied back, while definition.rect still
    // holds font pixels. With pen 10, offset 1, width 8 and kerning -1 the centre lies at 10 + 1 +
    // 4 - 1 = 14 font pixels, or 7 points at scale 2.
    const GXPoint fontPos(
        static_cast<float>(penX + definition.xOffset) + definition.rect.size.width * 0.5f + static_cast<float>(kerning),
        static_cast<float>(y) - rect.size.height * 0.5f * scale);
    return GXPoint(fontPos.x / scale, fontPos.y / scale);
}

// The longest line's advance, widened when the last glyph reaches past its own advance.
float textWidth(int64_t longestLine, const gxBMFontDef* lastDefinition) {
    // A longest line of 40 with a last glyph 12 wide that advances 10 gives 40 + 12 - 10 = 42.
    if (lastDefinition != nullptr && lastDefinition->xAdvance < lastDefinition->rect.size.width) {
        return static_cast<float>(longestLine) + lastDefinition->rect.size.width -
               static_cast<float>(lastDefinition->xAdvance);
    }
    return static_cast<float>(longestLine);
}

}  // namespace

GXRect GXLabelBMFont::glyphRect(const gxBMFontDef& definition, float scale) const {
    GXRect rect = definition.rect;
    rect.origin.x = rect.origin.x / scale + m_tImageOffset.x;
    rect.origin.y = rect.origin.y / scale + m_tImageOffset.y;
    rect.size.width /= scale;
    rect.size.height /= scale;
    return rect;
}

// The index becomes a new sprite's tag and z-order, so later layouts find it again. byTag is not
// extended for a new child and has to be rebuilt before the next layout.
GXSprite* GXLabelBMFont::glyphSprite(const std::vector<GXSprite*>& byTag, size_t index, const GXRect& rect) {
    GXSprite* fontChar = index < byTag.size() ? byTag[index] : nullptr;
    if (fontChar != nullptr) {
        fontChar->setVisible(true);
    } else {
        fontChar = new GXSprite();
        fontChar->initWithTexture(getTexture(), rect);
        addChild(fontChar, static_cast<int>(index), static_cast<int>(index));
        fontChar->release();
        // A new sprite missed earlier colour and opacity updates, so it takes the label's current
        // values; reused sprites got them through the update methods.
        fontChar->setOpacityModifyRGB(m_bIsOpacityModifyRGB);
        fontChar->updateDisplayedColor(m_tDisplayedColor);
        fontChar->updateDisplayedOpacity(m_cDisplayedOpacity);
    }
    fontChar->setTextureRect(rect, false, rect.size);
    return fontChar;
}

// Walks m_sString with a pen in font pixels. Newlines and characters the font lacks get no sprite
// but still use up their index, so tags can have gaps. Sprites are shown here but not hidden, so
// the caller has to hide the old ones first, as setString does.
void GXLabelBMFont::createFontChars() {
    const size_t n = m_sString.size();
    if (n == 0 || m_pConfiguration == nullptr) {
        setContentSize(GXSizeZero);
        return;
    }
    const float scale = GXDirector::sharedDirector()->getContentScaleFactor();

    // 64-bit pen positions: sizes from the font file must not overflow over a long text.
    const int64_t quantityOfLines = lineCount(m_sString);
    const int64_t lineHeight = m_pConfiguration->m_nCommonHeight;
    const int64_t totalHeight = lineHeight * quantityOfLines;
    // The pen's y is the bottom of the current line, from the topmost down: with a line height of
    // 20 and 3 lines it runs 40, 20, 0.
    int64_t nextFontPositionY = totalHeight - lineHeight;
    int64_t nextFontPositionX = 0;
    int64_t longestLine = 0;
    unsigned short prev = 0xFFFF;
    const gxBMFontDef* lastDefinition = nullptr;

    std::vector<GXSprite*> byTag;
    indexChildrenByTag(&byTag);
    const std::set<unsigned int>& characterSet = m_pConfiguration->getCharacterSet();

    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned short>(m_sString[i]);
        if (c == kNewline) {
            nextFontPositionX = 0;
            nextFontPositionY -= lineHeight;
            continue;
        }
        if (characterSet.find(c) == characterSet.end()) continue;
        const gxBMFontDef* definition = m_pConfiguration->definitionForChar(c);
        if (definition == nullptr) continue;

        const int kerning = kerningAmountForFirst(prev, c);
        const GXRect rect = glyphRect(*definition, scale);
        GXSprite* fontChar = glyphSprite(byTag, i, rect);

        fontChar->setPosition(
            glyphCentre(*definition, rect, nextFontPositionX, nextFontPositionY + lineHeight, kerning, scale));

        nextFontPositionX += definition->xAdvance + kerning;
        prev = c;
        longestLine = std::max(longestLine, nextFontPositionX);
        lastDefinition = definition;
    }

    const float width = textWidth(longestLine, lastDefinition);
    setContentSize(GXSize(width / scale, static_cast<float>(totalHeight) / scale));
}

namespace {

// Breaks a laid-out text into lines no wider than a width, glyph by glyph: the state of the current
// word and line between two glyph sprites.
struct LineWrapper {
    // Next moves on to the following sprite, Again offers the same one once more, and Stop means
    // the text is used up.
    enum class Step { Next, Again, Stop };

    LineWrapper(const std::u16string& text, float lineWidth, bool withoutSpaces)
        : str(text), width(lineWidth), breakWithoutSpaces(withoutSpaces) {}

    const std::u16string& str;
    float width;
    bool breakWithoutSpaces;
    // Text whose line is settled; lastWord holds the characters after it until their line is
    // known.
    std::u16string multiline;
    std::u16string lastWord;
    size_t i = 0;
    bool startWord = false;
    bool startLine = false;
    // Left edges of the current word and line in the layout being measured, recorded anew when
    // startWord or startLine is false. Line widths are differences against them, so no sprite has
    // to move while breaks are sought.
    float startOfWord = -1;
    float startOfLine = -1;

    // Takes the glyph at the current character, shown by a sprite spanning [left, right].
    Step place(float left, float right, int64_t justSkipped) {
        if (i >= str.size()) return Step::Stop;
        char16_t c = str[i];
        if (!startWord) {
            startOfWord = left;
            startWord = true;
        }
        // A glyph that starts its line and still does not fit is wider than the line:
        // breaking before it would only repeat for ever, so it stays on its line.
        const bool lineStartsHere = !startLine;
        if (!startLine) {
            startOfLine = startOfWord;
            startLine = true;
        }
        bool afterNewline = false;
        if (c == kNewline) {
            closeLine();
            // justSkipped counts the tags without a sprite just before this one; for a single
            // newline it is 1 and leads to the character after it.
            i += static_cast<size_t>(justSkipped);
            if (i >= str.size()) return Step::Stop;
            c = str[i];
            afterNewline = true;
        }
        const bool setTrue = !afterNewline;
        if (isSpace(c)) {
            endWordAtSpace(c, setTrue);
            return Step::Next;
        }
        // With breaks inside words, width 25 and glyphs 10 wide, the c of "abcd" spans 20 to 30
        // and 30 - 0 > 25, so "ab" is closed and c offered again. It now starts a line at 20, d
        // ends at 40 - 20 = 20, and the result is "ab\ncd".
        if (right - startOfLine > width) {
            if (!breakWithoutSpaces) {
                carryWordToNextLine(c, setTrue);
                return Step::Next;
            }
            if (!lineStartsHere) {
                closeLine();
                if (i >= str.size()) return Step::Stop;
                startWord = startLine = false;
                return Step::Again;  // the same sprite again, first on the new line
            }
        }
        lastWord.push_back(c);
        startWord = startLine = setTrue;
        ++i;
        return Step::Next;
    }

    // Resets the left edges but not startWord and startLine, which remain the caller's task.
    void closeLine() {
        trimTrailingSpace(&lastWord);
        lastWord.push_back(kNewline);
        multiline += lastWord;
        lastWord.clear();
        startOfWord = startOfLine = -1;
    }

    void endWordAtSpace(char16_t c, bool setTrue) {
        lastWord.push_back(c);
        multiline += lastWord;
        lastWord.clear();
        startWord = false;
        startOfWord = -1;
        startLine = setTrue;
        ++i;
    }

    // Without breaks inside words the word moves whole onto a new line.
    void carryWordToNextLine(char16_t c, bool setTrue) {
        lastWord.push_back(c);
        // If "aaa bbb" overflows at the second b, multiline goes from "aaa " to "aaa\n" while
        // lastWord holds "bb", and the result is "aaa\nbbb". When nothing but spaces stands before
        // the word, a break would only leave a blank line, so the spaces are dropped instead.
        if (!multiline.empty() && multiline.find_last_not_of(u' ') != std::u16string::npos) {
            trimTrailingSpace(&multiline);
            if (!multiline.empty()) multiline.push_back(kNewline);
        } else {
            multiline.clear();
        }
        // The line start is cleared but startOfWord kept, so the next glyph measures the new line
        // from the carried word's left edge.
        startLine = false;
        startOfLine = -1;
        startWord = setTrue;
        ++i;
    }
};

}  // namespace

// Going back to the initial text undoes earlier breaks and gives wrapToWidth fresh positions.
// Alignment comes last because breaking lays the sprites out again from the left.
void GXLabelBMFont::updateLabel() {
    setString(m_sInitialString.empty() ? nullptr : reinterpret_cast<const unsigned short*>(m_sInitialString.c_str()),
              false);
    if (m_fWidth > 0) wrapToWidth();
    if (m_pAlignment != kGXTextAlignmentLeft) alignLines();
}

void GXLabelBMFont::wrapToWidth() {
    const std::u16string str = m_sString;
    const float scaleX = getScaleX();

    // The sprites in tag order: walking them is the search for the next existing tag.
    std::vector<GXSprite*> byTag;
    indexChildrenByTag(&byTag);
    std::vector<std::pair<int, GXSprite*>> sprites;
    sprites.reserve(byTag.size());
    for (size_t t = 0; t < byTag.size(); ++t) {
        if (byTag[t] != nullptr) sprites.emplace_back(static_cast<int>(t), byTag[t]);
    }

    LineWrapper wrapper(str, m_fWidth, m_bLineBreakWithoutSpaces);
    int64_t skip = 0;
    for (size_t j = 0; j < sprites.size();) {
        const int64_t tag = sprites[j].first;
        // The gap directly before this sprite; skip sums the earlier ones. In "ab\ncd" with
        // sprites tagged 0, 1, 3 and 4, tag 3 is at j = 2, so 3 - 2 - 0 = 1 stands for the
        // newline. When a sprite is offered again, skip already includes its gap and this gives 0.
        const int64_t justSkipped = tag - static_cast<int64_t>(j) - skip;
        skip += justSkipped;
        GXSprite* sp = sprites[j].second;
        if (!sp->isVisible()) {
            ++j;
            continue;
        }
        // The width limit is in scaled units, so the sprite's span is scaled too: at scaleX 2, a
        // sprite centred at 30 and 10 wide spans 50 to 70.
        const float x = sp->getPosition().x * scaleX;
        const float halfWidth = sp->getContentSize().width * scaleX * sp->getAnchorPoint().x;
        const LineWrapper::Step step = wrapper.place(x - halfWidth, x + halfWidth, justSkipped);
        if (step == LineWrapper::Step::Stop) break;
        if (step == LineWrapper::Step::Next) ++j;
    }

    // The last word is still pending, as words enter multiline only at a space or a line end.
    wrapper.multiline += wrapper.lastWord;
    setString(reinterpret_cast<const unsigned short*>(wrapper.multiline.c_str()), false);
}

// Takes each line's right edge from its last sprite and shifts the whole line by one amount. i
// counts the characters of finished lines and line the newlines passed, so i + line is the tag of
// a line's first character.
void GXLabelBMFont::alignLines() {
    std::vector<GXSprite*> byTag;
    indexChildrenByTag(&byTag);
    auto childWithTag = [&byTag](int64_t tag) -> GXSprite* {
        return tag >= 0 && static_cast<size_t>(tag) < byTag.size() ? byTag[static_cast<size_t>(tag)] : nullptr;
    };
    const float contentWidth = getContentSize().width;
    const size_t length = m_sString.size();
    size_t lastLineLength = 0;
    int64_t i = 0;
    int64_t line = 0;
    for (size_t ctr = 0; ctr <= length; ++ctr) {
        const char16_t unit = ctr < length ? m_sString[ctr] : u'\0';
        if (unit != kNewline && unit != u'\0') {
            ++lastLineLength;
            continue;
        }
        if (lastLineLength == 0) {
            ++line;
            continue;
        }
        // In "ab\ncd" the first line ends at tag 0 + 2 - 1 + 0 = 1; then i = 2 and line = 1, so
        // the second ends at 2 + 2 - 1 + 1 = 4.
        const int64_t index = i + static_cast<int64_t>(lastLineLength) - 1 + line;
        GXSprite* lastChar = childWithTag(index);
        if (lastChar == nullptr) continue;  // the line keeps growing into the next one
        const float lineWidth = lastChar->getPosition().x + lastChar->getContentSize().width / 2.0f;
        float shift = 0;
        if (m_pAlignment == kGXTextAlignmentRight) {
            // With a content width of 100 and a line ending at 60, right alignment shifts by 40
            // and centring by 20.
            shift = contentWidth - lineWidth;
        } else if (m_pAlignment == kGXTextAlignmentCenter) {
            shift = contentWidth / 2.0f - lineWidth / 2.0f;
        }
        if (shift != 0) {
            for (size_t k = 0; k < lastLineLength; ++k) {
                if (GXSprite* characterSprite = childWithTag(i + line + static_cast<int64_t>(k))) {
                    characterSprite->setPosition(characterSprite->getPosition() + GXPoint(shift, 0));
                }
            }
        }
        i += static_cast<int64_t>(lastLineLength);
        ++line;
        lastLineLength = 0;
    }
}

// ---- Settings that lay the text out again ----

void GXLabelBMFont::setAlignment(GXTextAlignment alignment) {
    m_pAlignment = alignment;
    updateLabel();
}

void GXLabelBMFont::setWidth(float width) {
    m_fWidth = width;
    updateLabel();
}

void GXLabelBMFont::setLineBreakWithoutSpace(bool breakWithoutSpace) {
    m_bLineBreakWithoutSpaces = breakWithoutSpace;
    updateLabel();
}

void GXLabelBMFont::setScale(float scale) {
    GXSpriteBatchNode::setScale(scale);
    updateLabel();
}

void GXLabelBMFont::setScaleX(float scaleX) {
    // Has to precede updateLabel, because wrapToWidth reads the scale back through getScaleX.
    GXSpriteBatchNode::setScaleX(scaleX);
    updateLabel();
}

void GXLabelBMFont::setScaleY(float scaleY) {
    GXSpriteBatchNode::setScaleY(scaleY);
    updateLabel();
}

void GXLabelBMFont::setAnchorPoint(const GXPoint& point) {
    if (point.equals(getAnchorPoint())) return;
    GXSpriteBatchNode::setAnchorPoint(point);
    updateLabel();
}

// ---- Colour and opacity ----

void GXLabelBMFont::setOpacity(unsigned char opacity) {
    m_cDisplayedOpacity = m_cRealOpacity = opacity;
    // With cascading off only the label's own fields change here and existing sprites are not
    // touched. A parent that does not cascade, or is no GXRGBAProtocol, counts as fully opaque.
    if (m_bCascadeOpacityEnabled) {
        unsigned char parentOpacity = 255;
        if (auto* parent = dynamic_cast<GXRGBAProtocol*>(getParent())) {
            if (parent->isCascadeOpacityEnabled()) parentOpacity = parent->getDisplayedOpacity();
        }
        updateDisplayedOpacity(parentOpacity);
    }
}

void GXLabelBMFont::updateDisplayedOpacity(unsigned char parentOpacity) {
    // The fraction is cut off: 128 under a parent of 128 gives 64.25, stored as 64. The real value
    // is left alone, so repeated calls do not fade the label further.
    m_cDisplayedOpacity = static_cast<unsigned char>(parentOpacity * m_cRealOpacity / 255.0);
    if (m_pChildren == nullptr) return;
    for (GXObject* object : *m_pChildren) {
        if (auto* child = dynamic_cast<GXRGBAProtocol*>(object)) child->updateDisplayedOpacity(m_cDisplayedOpacity);
    }
}

void GXLabelBMFont::setColor(const _gxColorRGB& color) {
    m_tDisplayedColor = m_tRealColor = color;
    if (m_bCascadeColorEnabled) {
        _gxColorRGB parentColor = gxWHITE;
        if (auto* parent = dynamic_cast<GXRGBAProtocol*>(getParent())) {
            if (parent->isCascadeColorEnabled()) parentColor = parent->getDisplayedColor();
        }
        updateDisplayedColor(parentColor);
    }
}

void GXLabelBMFont::updateDisplayedColor(const _gxColorRGB& parentColor) {
    m_tDisplayedColor.r = static_cast<unsigned char>(m_tRealColor.r * parentColor.r / 255.0);
    m_tDisplayedColor.g = static_cast<unsigned char>(m_tRealColor.g * parentColor.g / 255.0);
    m_tDisplayedColor.b = static_cast<unsigned char>(m_tRealColor.b * parentColor.b / 255.0);
    if (m_pChildren == nullptr) return;
    for (GXObject* object : *m_pChildren) {
        if (auto* child = dynamic_cast<GXRGBAProtocol*>(object)) child->updateDisplayedColor(m_tDisplayedColor);
    }
}

void GXLabelBMFont::setOpacityModifyRGB(bool value) {
    // Stored as well as passed on, so that sprites made later by glyphSprite get the same setting.
    m_bIsOpacityModifyRGB = value;
    if (m_pChildren == nullptr) return;
    for (GXObject* object : *m_pChildren) {
        if (auto* child = dynamic_cast<GXRGBAProtocol*>(object)) child->setOpacityModifyRGB(value);
    }
}

}  // namespace gx
