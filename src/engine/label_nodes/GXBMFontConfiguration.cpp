/*
 * Reads a text bitmap-font description line by line into two uthash tables, one of character
 * definitions and one of kerning amounts, plus the padding, line height and image path.
 * FNTConfigLoadFile keeps parsed configurations in a dictionary keyed by the file name as given,
 * until FNTConfigRemoveCache empties it. parseConfigFile picks a parser by the start of each line,
 * and the parsers fetch their fields through valueOf, intOf and floatOf.
 */
#include "engine/label_nodes/GXBMFontConfiguration.h"

#include "engine/GXDictionary.h"
#include "engine/GXDirector.h"
#include "engine/GXMacros.h"
#include "engine/platform/GXCommon.h"
#include "engine/platform/GXFileUtils.h"

#include <uthash.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace gx {

struct gxFontDefHashElement {
    unsigned int key;
    gxBMFontDef fontDef;
    UT_hash_handle hh;
};

struct gxKerningHashElement {
    int key;
    int amount;
    UT_hash_handle hh;
};

namespace {

GXDictionary* s_configurations = nullptr;

// The text after `key` up to the next space or the end of the line; empty when the line
// lacks the key.
std::optional<std::string> valueOf(const std::string& line, const char* key) {
    // Plain substring search where the first match wins, even inside a longer key, so a short key
    // such as "x=" relies on its field coming before others that end the same way. In "char id=65
    // x=10", "x=" gives "10".
    const size_t at = line.find(key);
    if (at == std::string::npos) return std::nullopt;
    const size_t start = at + std::strlen(key);
    const size_t end = line.find(' ', start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A leading decimal integer, clamped to [low, high].
std::optional<long long> intOf(const std::string& line, const char* key, long long low, long long high) {
    const auto value = valueOf(line, key);
    if (!value) return std::nullopt;
    const char* text = value->c_str();
    char* end = nullptr;
    errno = 0;
    // Parsing stops at the first character that isn't a digit, so "65\r" gives 65. On overflow
    // strtoll returns its own extreme value, which the limits below still clamp correctly: 40000
    // with a high of SHRT_MAX gives 32767.
    const long long number = std::strtoll(text, &end, 10);
    // No digits were read, as with an empty value; the field counts as missing rather than 0.
    if (end == text) return std::nullopt;
    if (number < low) return low;
    if (number > high) return high;
    return number;
}

std::optional<float> floatOf(const std::string& line, const char* key) {
    const auto value = valueOf(line, key);
    if (!value) return std::nullopt;
    const char* text = value->c_str();
    char* end = nullptr;
    const float number = std::strtof(text, &end);
    if (end == text) return std::nullopt;
    return number;
}

}  // namespace

GXBMFontConfiguration* FNTConfigLoadFile(const char* file) {
    if (file == nullptr) return nullptr;
    if (s_configurations == nullptr) {
        s_configurations = new GXDictionary();
        GXDirector::registerCachePurge(&FNTConfigRemoveCache);
    }
    auto* configuration = static_cast<GXBMFontConfiguration*>(s_configurations->objectForKey(file));
    if (configuration == nullptr) {
        configuration = GXBMFontConfiguration::create(file);
        // A file that failed to load is not stored, so the next request tries it again.
        if (configuration != nullptr) s_configurations->setObject(configuration, file);
    }
    return configuration;
}

void FNTConfigRemoveCache() {
    if (s_configurations == nullptr) return;
    s_configurations->removeAllObjects();
    GX_SAFE_RELEASE_NULL(s_configurations);
}

GXBMFontConfiguration* GXBMFontConfiguration::create(const char* fntFile) {
    return gxCreateWith(new GXBMFontConfiguration(),
                        [&](GXBMFontConfiguration* configuration) { return configuration->initWithFNTfile(fntFile); });
}

// For a fresh object only: uthash needs null heads for empty tables, and elements already hanging
// from them would be lost.
bool GXBMFontConfiguration::initWithFNTfile(const char* fntFile) {
    m_pKerningDictionary = nullptr;
    m_pFontDefDictionary = nullptr;
    return parseConfigFile(fntFile);
}

GXBMFontConfiguration::~GXBMFontConfiguration() {
    purgeFontDefDictionary();
    purgeKerningDictionary();
}

void GXBMFontConfiguration::purgeFontDefDictionary() {
    gxFontDefHashElement* current = nullptr;
    gxFontDefHashElement* tmp = nullptr;
    // HASH_ITER keeps the next element in tmp, which is what allows current to be deleted inside
    // the loop.
    HASH_ITER(hh, m_pFontDefDictionary, current, tmp) {
        HASH_DEL(m_pFontDefDictionary, current);
        delete current;
    }
}

void GXBMFontConfiguration::purgeKerningDictionary() {
    gxKerningHashElement* current = nullptr;
    gxKerningHashElement* tmp = nullptr;
    HASH_ITER(hh, m_pKerningDictionary, current, tmp) {
        HASH_DEL(m_pKerningDictionary, current);
        delete current;
    }
}

// The result points into the table, so it is valid only while this configuration exists; null
// means the font lacks the character.
const gxBMFontDef* GXBMFontConfiguration::definitionForChar(unsigned int charID) const {
    gxFontDefHashElement* element = nullptr;
    HASH_FIND_INT(m_pFontDefDictionary, &charID, element);
    return element != nullptr ? &element->fontDef : nullptr;
}

// The key holds the first character in the high 16 bits and the second in the low 16, as
// parseKerningEntry builds it. A pair without an entry has amount 0.
int GXBMFontConfiguration::kerningAmountForKey(unsigned int key) const {
    if (m_pKerningDictionary == nullptr) return 0;
    const int signedKey = static_cast<int>(key);
    gxKerningHashElement* element = nullptr;
    HASH_FIND_INT(m_pKerningDictionary, &signedKey, element);
    return element != nullptr ? element->amount : 0;
}

bool GXBMFontConfiguration::parseConfigFile(const char* controlFile) {
    if (controlFile == nullptr) return false;
    GXFileUtils* files = GXFileUtils::sharedFileUtils();
    const std::string fullPath = files->fullPathForFilename(controlFile);
    unsigned long size = 0;
    unsigned char* data = files->getFileData(fullPath.c_str(), "rb", &size);
    if (data == nullptr) {
        printLog("GXBMFontConfiguration: cannot read %s", controlFile);
        return false;
    }
    // The size is passed explicitly, so the copy doesn't depend on a terminating zero in the data.
    const std::string contents(reinterpret_cast<const char*>(data), size);
    delete[] data;

    size_t start = 0;
    while (start <= contents.size()) {
        size_t end = contents.find('\n', start);
        // The last line may lack a newline; it then ends with the contents, and the check at the
        // bottom leaves the loop.
        if (end == std::string::npos) end = contents.size();
        const std::string line = contents.substr(start, end - start);
        start = end + 1;

        // The order of the tests matters: "chars c" has to come before "char", which would also
        // match the character count line and send it to parseCharacterDefinition. Lines with
        // another start are skipped.
        if (line.compare(0, 9, "info face") == 0) {
            parseInfoArguments(line);
        } else if (line.compare(0, 17, "common lineHeight") == 0) {
            parseCommonArguments(line);
        } else if (line.compare(0, 7, "page id") == 0) {
            parseImageFileName(line, fullPath.c_str());
        } else if (line.compare(0, 7, "chars c") == 0) {
            // The character count: not needed.
        } else if (line.compare(0, 4, "char") == 0) {
            parseCharacterDefinition(line);
        } else if (line.compare(0, 13, "kerning first") == 0) {
            parseKerningEntry(line);
        }
        if (end == contents.size()) break;
    }
    return true;
}

void GXBMFontConfiguration::parseInfoArguments(const std::string& line) {
    const auto value = valueOf(line, "padding=");
    if (!value) return;
    int numbers[4] = {0, 0, 0, 0};
    // Takes the four numbers together or not at all: "1,2,3,4" sets top 1, right 2, bottom 3 and
    // left 4, while a shorter list leaves the padding as it was.
    if (std::sscanf(value->c_str(), "%d,%d,%d,%d", &numbers[0], &numbers[1], &numbers[2], &numbers[3]) != 4) return;
    m_tPadding.top = numbers[0];
    m_tPadding.right = numbers[1];
    m_tPadding.bottom = numbers[2];
    m_tPadding.left = numbers[3];
}

void GXBMFontConfiguration::parseCommonArguments(const std::string& line) {
    if (const auto height = intOf(line, "lineHeight=", INT_MIN, INT_MAX)) m_nCommonHeight = static_cast<int>(*height);
}

void GXBMFontConfiguration::parseImageFileName(const std::string& line, const char* fntFile) {
    // Searches for quotes instead of using valueOf, which would cut a file name at its first
    // space. With several page lines the last one wins.
    const size_t first = line.find('"');
    if (first == std::string::npos) return;
    const size_t second = line.find('"', first + 1);
    if (second == std::string::npos) return;
    const std::string name = line.substr(first + 1, second - first - 1);
    m_sAtlasName = GXFileUtils::sharedFileUtils()->fullPathFromRelativeFile(name.c_str(), fntFile);
}

void GXBMFontConfiguration::parseCharacterDefinition(const std::string& line) {
    // long long can hold the whole unsigned range; a negative id is clamped to 0.
    const auto id = intOf(line, "id=", 0, UINT_MAX);
    const auto x = floatOf(line, "x=");
    const auto y = floatOf(line, "y=");
    const auto width = floatOf(line, "width=");
    const auto height = floatOf(line, "height=");
    const auto xOffset = intOf(line, "xoffset=", SHRT_MIN, SHRT_MAX);
    const auto yOffset = intOf(line, "yoffset=", SHRT_MIN, SHRT_MAX);
    const auto xAdvance = intOf(line, "xadvance=", SHRT_MIN, SHRT_MAX);
    // One missing field drops this character only; parsing goes on with the next line.
    if (!id || !x || !y || !width || !height || !xOffset || !yOffset || !xAdvance) {
        printLog("GXBMFontConfiguration: a character line lacks a value: %.80s", line.c_str());
        return;
    }
    auto* element = new gxFontDefHashElement();
    element->key = static_cast<unsigned int>(*id);
    element->fontDef.charID = element->key;
    element->fontDef.rect = GXRect(*x, *y, *width, *height);
    element->fontDef.xOffset = static_cast<short>(*xOffset);
    element->fontDef.yOffset = static_cast<short>(*yOffset);
    element->fontDef.xAdvance = static_cast<short>(*xAdvance);
    HASH_ADD_INT(m_pFontDefDictionary, key, element);
    m_CharacterSet.insert(element->key);
}

void GXBMFontConfiguration::parseKerningEntry(const std::string& line) {
    const auto first = intOf(line, "first=", INT_MIN, INT_MAX);
    const auto second = intOf(line, "second=", INT_MIN, INT_MAX);
    const auto amount = intOf(line, "amount=", INT_MIN, INT_MAX);
    if (!first || !second || !amount) {
        printLog("GXBMFontConfiguration: a kerning line lacks a value: %.80s", line.c_str());
        return;
    }
    auto* element = new gxKerningHashElement();
    element->key =
        static_cast<int>((static_cast<unsigned int>(*first) << 16) | (static_cast<unsigned int>(*second) & 0xFFFFu));
    element->amount = static_cast<int>(*amount);
    HASH_ADD_INT(m_pKerningDictionary, key, element);
}

}  // namespace gx
