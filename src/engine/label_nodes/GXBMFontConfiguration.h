#pragma once
// The parsed form of a bitmap-font description file: the glyph rectangles of one page image
// with their offsets and advances, the line height, the padding, the page image's path and
// the kerning pairs. Parsed once per file name and shared through a process-wide cache.
// Main thread only.

#include "engine/GXGeometry.h"
#include "engine/GXObject.h"

#include <set>
#include <string>

namespace gx {

// One glyph: its id, its rectangle in the page image (pixels), where it is drawn relative to
// the pen and how far the pen then advances.
struct gxBMFontDef {
    unsigned int charID = 0;
    GXRect rect;
    short xOffset = 0;
    short yOffset = 0;
    short xAdvance = 0;
};

struct gxBMFontPadding {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct gxFontDefHashElement;
struct gxKerningHashElement;

class GXBMFontConfiguration : public GXObject {
public:
    GXBMFontConfiguration() = default;
    ~GXBMFontConfiguration() override;

    // Autoreleased; null when the file cannot be read.
    static GXBMFontConfiguration* create(const char* fntFile);
    bool initWithFNTfile(const char* fntFile);

    // The glyph of a character; null when the file defines none.
    const gxBMFontDef* definitionForChar(unsigned int charID) const;
    // The kerning amount stored under the key (first << 16) | second; 0 without one.
    int kerningAmountForKey(unsigned int key) const;
    bool hasKerning() const { return m_pKerningDictionary != nullptr; }
    const std::set<unsigned int>& getCharacterSet() const { return m_CharacterSet; }

    int m_nCommonHeight = 0;
    gxBMFontPadding m_tPadding;
    std::string m_sAtlasName;

private:
    bool parseConfigFile(const char* controlFile);
    void parseInfoArguments(const std::string& line);
    void parseCommonArguments(const std::string& line);
    void parseImageFileName(const std::string& line, const char* fntFile);
    void parseCharacterDefinition(const std::string& line);
    void parseKerningEntry(const std::string& line);
    void purgeFontDefDictionary();
    void purgeKerningDictionary();

    gxFontDefHashElement* m_pFontDefDictionary = nullptr;
    gxKerningHashElement* m_pKerningDictionary = nullptr;
    std::set<unsigned int> m_CharacterSet;
};

// The cached configuration of that exact file name, parsed and cached on first use; null
// when the file cannot be read.
GXBMFontConfiguration* FNTConfigLoadFile(const char* file);
// Empties and drops the cache.
void FNTConfigRemoveCache();

}  // namespace gx
