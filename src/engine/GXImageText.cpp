// Text into bitmaps: FreeType glyphs from a font found through fontconfig, with a CJK font
// as the fallback for characters the chosen font lacks.
#include "engine/GXImage.h"

#include "engine/platform/GXFileUtils.h"
#include "platform/ui/text/FontconfigExit.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace gx {

namespace {

// Faces by file and index, opened once and kept for the life of the process.
class FontLibrary {
public:
    static FontLibrary& shared() {
        static auto* library = new FontLibrary();
        return *library;
    }

    // The face for a font name: a font file found by the file utilities (a .ttf beside a GUI
    // file), else the best fontconfig match of the bare name; null when nothing loads.
    FT_Face faceForName(const char* fontName) {
        if (m_library == nullptr) return nullptr;
        std::string name = fontName ? fontName : "";
        const auto dot = name.find_last_of('.');
        if (dot != std::string::npos) {
            std::string ext = name.substr(dot);
            for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (ext == ".ttf" || ext == ".ttc" || ext == ".otf") {
                const std::string path = GXFileUtils::sharedFileUtils()->fullPathForFilename(name.c_str());
                if (FT_Face face = open(path, 0)) return face;
            }
        }
        const auto slash = name.find_last_of('/');
        if (slash != std::string::npos) name = name.substr(slash + 1);
        const auto ext = name.find_last_of('.');
        if (ext != std::string::npos && ext > 0) name = name.substr(0, ext);
        auto known = m_byName.find(name);
        if (known != m_byName.end()) return known->second;
        FT_Face face = match(name.empty() ? "sans-serif" : name.c_str(), nullptr);
        if (face == nullptr) face = fallback();
        m_byName[name] = face;
        return face;
    }

    FT_Library library() const { return m_library; }

    // Sets the face's pixel size. A TrueType face runs its size program each time its size is
    // set, so setting the size it already has is skipped.
    void setPixelSize(FT_Face face, int pixels) {
        auto [it, added] = m_pixelSize.try_emplace(face, pixels);
        if (!added && it->second == pixels) return;
        it->second = pixels;
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
    }

    // A character's advance in a face at a pixel size, loaded once for every text that uses it
    // (loading a glyph runs its hinting program). Forgotten wholesale past kAdvancesKept.
    int advance(FT_Face face, int pixels, char32_t c) {
        const AdvanceKey key{face, pixels, c};
        auto it = m_advances.find(key);
        if (it != m_advances.end()) return it->second;
        setPixelSize(face, pixels);
        int value = 0;
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) {
            value = static_cast<int>((face->glyph->advance.x + 32) >> 6);
        }
        if (m_advances.size() >= kAdvancesKept) m_advances.clear();
        m_advances.emplace(key, value);
        return value;
    }

    // A font covering Chinese text.
    FT_Face fallback() {
        if (!m_fallbackLooked) {
            m_fallbackLooked = true;
            m_fallback = match("sans-serif", "zh-cn");
        }
        return m_fallback;
    }

private:
    FontLibrary() {
        if (FT_Init_FreeType(&m_library) != 0) m_library = nullptr;
        // Our own configuration, given back at exit (fontconfig frees its loader state only
        // with the last configuration).
        m_config = FcInitLoadConfigAndFonts();
        static FcConfig* s_config = nullptr;
        s_config = m_config;
        std::atexit([] {
            if (s_config != nullptr) FcConfigDestroy(s_config);
            platform::ui::fontconfigexit::finish();
        });
    }

    FT_Face match(const char* family, const char* lang) {
        FcPattern* pattern = FcPatternCreate();
        if (pattern == nullptr) return nullptr;
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        if (lang != nullptr) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
        FcConfigSubstitute(m_config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* found = m_config ? FcFontMatch(m_config, pattern, &result) : nullptr;
        FT_Face face = nullptr;
        if (found != nullptr) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
                FcPatternGetInteger(found, FC_INDEX, 0, &index);
                face = open(reinterpret_cast<const char*>(file), index);
            }
            FcPatternDestroy(found);
        }
        FcPatternDestroy(pattern);
        return face;
    }

    FT_Face open(const std::string& path, int index) {
        const std::string key = path + "#" + std::to_string(index);
        auto it = m_byFile.find(key);
        if (it != m_byFile.end()) return it->second;
        FT_Face face = nullptr;
        if (FT_New_Face(m_library, path.c_str(), index, &face) != 0 || !FT_IS_SCALABLE(face)) {
            if (face != nullptr) FT_Done_Face(face);
            face = nullptr;
        }
        m_byFile[key] = face;
        return face;
    }

    FT_Library m_library = nullptr;
    FcConfig* m_config = nullptr;
    std::map<std::string, FT_Face> m_byFile;
    std::map<std::string, FT_Face> m_byName;
    FT_Face m_fallback = nullptr;
    bool m_fallbackLooked = false;
    std::unordered_map<FT_Face, int> m_pixelSize;  // the size each face was last set to

    struct AdvanceKey {
        FT_Face face;
        int pixels;
        char32_t c;
        bool operator==(const AdvanceKey&) const = default;
    };
    struct AdvanceHash {
        size_t operator()(const AdvanceKey& k) const {
            return std::hash<const void*>()(k.face) ^ (static_cast<size_t>(k.pixels) << 21) ^ k.c;
        }
    };
    static constexpr size_t kAdvancesKept = 1 << 16;
    std::unordered_map<AdvanceKey, int, AdvanceHash> m_advances;
};

std::vector<char32_t> decodeUtf8(const char* text) {
    std::vector<char32_t> out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        char32_t cp = 0;
        int extra = 0;
        if (*p < 0x80) {
            cp = *p;
        } else if ((*p & 0xE0) == 0xC0) {
            cp = *p & 0x1F;
            extra = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            cp = *p & 0x0F;
            extra = 2;
        } else if ((*p & 0xF8) == 0xF0) {
            cp = *p & 0x07;
            extra = 3;
        } else {
            ++p;
            out.push_back(0xFFFD);
            continue;
        }
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i) {
            if ((*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (*p & 0x3F);
            ++p;
        }
        out.push_back(ok ? cp : 0xFFFD);
    }
    return out;
}

bool isIdeograph(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || c >= 0x20000;
}

struct Line {
    std::vector<char32_t> chars;
    int width = 0;
};

// A font name at a pixel size, with per-character fallback and cached advances.
class TextFont {
public:
    TextFont(const char* fontName, int pixelSize) : m_size(pixelSize > 0 ? pixelSize : 1) {
        FontLibrary& library = FontLibrary::shared();
        m_primary = library.faceForName(fontName);
        m_fallback = library.fallback();
        if (m_primary == nullptr) m_primary = m_fallback;
        if (m_primary == nullptr) return;
        setSize(m_primary);
        m_ascender = static_cast<int>(std::ceil(m_primary->size->metrics.ascender / 64.0));
        m_lineHeight = static_cast<int>(std::ceil(m_primary->size->metrics.height / 64.0));
        if (m_lineHeight <= 0) m_lineHeight = m_size;
    }
    bool ok() const { return m_primary != nullptr; }
    int lineHeight() const { return m_lineHeight; }
    int ascender() const { return m_ascender; }

    // The face that has the character (the primary one when none has).
    FT_Face faceFor(char32_t c) {
        if (FT_Get_Char_Index(m_primary, c) != 0 || m_fallback == nullptr) return m_primary;
        return FT_Get_Char_Index(m_fallback, c) != 0 ? m_fallback : m_primary;
    }
    void setSize(FT_Face face) const { FontLibrary::shared().setPixelSize(face, m_size); }

    int advance(char32_t c) {
        auto it = m_advances.find(c);
        if (it != m_advances.end()) return it->second;
        const int value = FontLibrary::shared().advance(faceFor(c), m_size, c);
        m_advances.emplace(c, value);
        return value;
    }

    // Lines split at "\n" and wrapped to maxWidth (0: no wrapping).
    std::vector<Line> layout(const std::vector<char32_t>& text, int maxWidth) {
        std::vector<Line> lines;
        Line line;
        size_t lastBreak = 0;  // chars kept on the line when breaking at the last opportunity
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == U'\n') {
                lines.push_back(std::move(line));
                line = Line();
                lastBreak = 0;
                continue;
            }
            const char32_t c = text[i];
            const int a = advance(c);
            if (maxWidth > 0 && !line.chars.empty() && line.width + a > maxWidth && c != U' ') {
                Line next;
                if (lastBreak > 0 && lastBreak < line.chars.size()) {
                    next.chars.assign(line.chars.begin() + static_cast<long>(lastBreak), line.chars.end());
                    line.chars.resize(lastBreak);
                }
                while (!line.chars.empty() && line.chars.back() == U' ') line.chars.pop_back();
                line.width = widthOf(line.chars);
                next.width = widthOf(next.chars);
                lines.push_back(std::move(line));
                line = std::move(next);
                lastBreak = 0;
            }
            if (c == U' ' && line.chars.empty() && !lines.empty() && maxWidth > 0 && i > 0 && text[i - 1] != U'\n') {
                continue;  // a wrapped line does not start with a space
            }
            if (isIdeograph(c) && !line.chars.empty()) lastBreak = line.chars.size();
            line.chars.push_back(c);
            line.width += a;
            if (c == U' ' || isIdeograph(c)) lastBreak = line.chars.size();
        }
        return lines;
    }

    int widthOf(const std::vector<char32_t>& chars) {
        int w = 0;
        for (char32_t c : chars) w += advance(c);
        return w;
    }

private:
    int m_size;
    FT_Face m_primary = nullptr;
    FT_Face m_fallback = nullptr;
    int m_ascender = 0;
    int m_lineHeight = 0;
    std::unordered_map<char32_t, int> m_advances;
};

// The rows of a text as drawn: each line (split at "\n") wrapped to the width and held to
// the height, as the platform measures a line constrained to (width, height). A line keeps
// the rows that start inside the height (at least its first) and is as high as its rows but
// never higher than the height; the rows of a line so held are drawn clipped to its band.
struct PlacedRow {
    Line line;
    int top = 0;      // of the row, from the top of the text
    int bandTop = 0;  // the line's band, from the top of the text
    int bandBottom = 0;
};

struct TextBlock {
    std::vector<PlacedRow> rows;
    int width = 0;
    int height = 0;
};

TextBlock placeText(TextFont& font, const std::vector<char32_t>& text, int maxWidth, int maxHeight) {
    TextBlock block;
    const int lineHeight = font.lineHeight();
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != U'\n') ++end;
        const std::vector<char32_t> line(text.begin() + static_cast<long>(start),
                                         text.begin() + static_cast<long>(end));
        std::vector<Line> rows = font.layout(line, maxWidth);
        if (maxHeight > 0) {
            size_t kept = 1;
            while (kept < rows.size() && static_cast<long>(kept) * lineHeight < maxHeight) ++kept;
            rows.resize(std::min(rows.size(), kept));
        }
        const int full = static_cast<int>(rows.size()) * lineHeight;
        const bool held = maxHeight > 0 && full > maxHeight;
        const int height = held ? maxHeight : full;
        for (size_t r = 0; r < rows.size(); ++r) {
            block.width = std::max(block.width, rows[r].width);
            PlacedRow placed;
            placed.top = block.height + static_cast<int>(r) * lineHeight;
            placed.bandTop = held ? block.height : INT_MIN / 2;
            placed.bandBottom = held ? block.height + height : INT_MAX / 2;
            placed.line = std::move(rows[r]);
            block.rows.push_back(std::move(placed));
        }
        block.height += height;
        start = end + 1;
    }
    return block;
}

struct Coverage {
    int width;
    int height;
    std::vector<unsigned char> data;
    Coverage(int w, int h) : width(w), height(h), data(static_cast<size_t>(w) * static_cast<size_t>(h), 0) {}
    // Rows outside [clipTop, clipBottom) are left alone.
    void blit(const FT_Bitmap& bitmap, int left, int top, int clipTop, int clipBottom) {
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const int y = top + static_cast<int>(row);
            if (y < 0 || y >= height || y < clipTop || y >= clipBottom) continue;
            const unsigned char* src = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int x = left + static_cast<int>(col);
                if (x < 0 || x >= width) continue;
                unsigned char v = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                      ? ((src[col >> 3] >> (7 - (col & 7))) & 1 ? 255 : 0)
                                      : src[col];
                unsigned char& dst = data[static_cast<size_t>(y) * width + x];
                dst = std::max(dst, v);
            }
        }
    }
    unsigned char at(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : data[static_cast<size_t>(y) * width + x];
    }
    // The coverage at a pixel index; 0 throughout a layer left empty (a text without that layer).
    unsigned char atIndex(size_t i) const { return i < data.size() ? data[i] : 0; }
};

// Horizontal then vertical box blur of the given radius.
void boxBlur(Coverage& c, int radius) {
    if (radius <= 0) return;
    std::vector<unsigned char> tmp(c.data.size());
    const int span = 2 * radius + 1;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            int sum = 0;
            for (int k = -radius; k <= radius; ++k) sum += c.at(x + k, y);
            tmp[static_cast<size_t>(y) * c.width + x] = static_cast<unsigned char>(sum / span);
        }
    }
    c.data.swap(tmp);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            int sum = 0;
            for (int k = -radius; k <= radius; ++k) sum += c.at(x, y + k);
            tmp[static_cast<size_t>(y) * c.width + x] = static_cast<unsigned char>(sum / span);
        }
    }
    c.data.swap(tmp);
}

// A constraint side in whole pixels; 0 (unconstrained) for a side not above 0.
int constraintSide(float side) {
    if (!(side > 0)) return 0;
    return side >= 2147483647.0f ? 0 : std::max(1, static_cast<int>(side));
}

unsigned char toByte(float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// The stroke around a loaded glyph, drawn into the outline layer.
void strokeGlyph(FT_Stroker stroker, FT_GlyphSlot slot, float strokeSize, int penX, int baseline, int clipTop,
                 int clipBottom, Coverage* outline) {
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(slot, &glyph) != 0) return;
    FT_Stroker_Set(stroker, static_cast<FT_Fixed>(strokeSize * 32.0f), FT_STROKER_LINECAP_ROUND,
                   FT_STROKER_LINEJOIN_ROUND, 0);
    if (FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1) == 0 &&
        FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
        auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
        outline->blit(bitmapGlyph->bitmap, penX + bitmapGlyph->left, baseline - bitmapGlyph->top, clipTop, clipBottom);
    }
    FT_Done_Glyph(glyph);
}

// Where the placed text goes in the bitmap: its top-left corner, the width its lines align in and
// the horizontal alignment (the low nibble of the align mask).
struct TextPlacement {
    int originX;
    int originY;
    int width;
    int horizontal;
};

// Rasterizes the placed rows: glyph coverage into the fill layer, their stroke

// into the outline layer when the stroke size is above 0.
void drawRows(TextFont& font, const TextBlock& block, const TextPlacement& at, float strokeSize, Coverage* fill,
              Coverage* outline) {
    FT_Stroker stroker = nullptr;
    if (strokeSize > 0) {
        if (FT_Stroker_New(FontLibrary::shared().library(), &stroker) != 0) stroker = nullptr;
    }
    for (const PlacedRow& row : block.rows) {
        const Line& line = row.line;
        const int clipTop = at.originY + row.bandTop;
        const int clipBottom = at.originY + row.bandBottom;
        int penX = at.originX;
        if (at.horizontal == 3) {
            penX += (at.width - line.width) / 2;
        } else if (at.horizontal == 2) {
            penX += at.width - line.width;
        }
        const int baseline = at.originY + row.top + font.ascender();
        for (char32_t c : line.chars) {
            FT_Face face = font.faceFor(c);
            font.setSize(face);
            if (FT_Load_Char(face, c, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) {
                if (stroker != nullptr) {
                    strokeGlyph(stroker, face->glyph, strokeSize, penX, baseline, clipTop, clipBottom, outline);
                }
                if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
                    fill->blit(face->glyph->bitmap, penX + face->glyph->bitmap_left, baseline - face->glyph->bitmap_top,
                               clipTop, clipBottom);
                }
            }
            penX += font.advance(c);
        }
    }
    if (stroker != nullptr) FT_Stroker_Done(stroker);
}

// Whether a text bitmap of that size may be made at all.
bool bitmapFits(long bitmapW, long bitmapH) {
    return bitmapW > 0 && bitmapH > 0 && static_cast<unsigned long>(bitmapW) <= kMaxImageSide &&
           static_cast<unsigned long>(bitmapH) <= kMaxImageSide &&
           static_cast<size_t>(bitmapW) * static_cast<size_t>(bitmapH) <= kMaxImagePixels;
}

// The top of the text in a box taller than it, by the vertical alignment (the high nibble of the
// align mask: 1 top, 3 centre, else bottom).
int verticalStart(int alignMask, int boxH, float textH) {
    if (!(boxH > textH)) return 0;
    const int vertical = (alignMask >> 4) & 0x0F;
    return vertical == 1 ? 0 : vertical == 3 ? static_cast<int>((boxH - textH) * 0.5f) : static_cast<int>(boxH - textH);
}

// The shadow layer: fill and stroke moved by the offset (y upwards) and blurred.
void castShadow(const Coverage& fill, const Coverage& outline, float offsetX, float offsetY, float blur,
                Coverage* shade) {
    const int dx = static_cast<int>(std::lround(offsetX));
    const int dy = -static_cast<int>(std::lround(offsetY));
    for (int y = 0; y < shade->height; ++y) {
        for (int x = 0; x < shade->width; ++x) {
            shade->data[static_cast<size_t>(y) * shade->width + x] =
                std::max(fill.at(x - dx, y - dy), outline.at(x - dx, y - dy));
        }
    }
    boxBlur(*shade, static_cast<int>(std::lround(blur)));
}

// Where only the fill has coverage (most pixels; all of them without stroke and shadow) the
// pixel is the fill colour at that coverage: looked up by coverage, the same bytes as the layers
// worked out below. Texts mostly share a colour, so the last colour's table is kept.
using FillTable = unsigned char[256][4];
const FillTable& fillTable(const float fillRGB[3]) {
    thread_local float colour[3];
    thread_local bool made = false;
    thread_local FillTable table;
    if (made && std::memcmp(colour, fillRGB, sizeof colour) == 0) return table;
    std::memcpy(colour, fillRGB, sizeof colour);
    made = true;
    for (int v = 0; v < 256; ++v) {
        const float la = static_cast<float>(v) / 255.0f;
        for (int c = 0; c < 3; ++c) table[v][c] = toByte(v > 0 ? fillRGB[c] * la : 0.0f);
        table[v][3] = toByte(la);
    }
    return table;
}

// RGBA pixels from the three layers (the stroke and shadow ones may be empty); null when the
// memory is not there.
unsigned char* composeLayers(const Coverage& fill, const Coverage& outline, const Coverage& shade,
                             const float fillRGB[3], const float strokeRGB[3]) {
    auto* pixels = new (std::nothrow) unsigned char[fill.data.size() * 4];
    if (pixels == nullptr) return nullptr;
    const FillTable& fillOnly = fillTable(fillRGB);
    for (size_t i = 0; i < fill.data.size(); ++i) {
        const unsigned char stroked = outline.atIndex(i);
        const unsigned char shaded = shade.atIndex(i);
        if (stroked == 0 && shaded == 0) {
            std::memcpy(pixels + i * 4, fillOnly[fill.data[i]], 4);
            continue;
        }
        // Premultiplied layers, back to front: shadow (black, one third), stroke, fill.
        float r = 0;
        float g = 0;
        float b = 0;
        float a = shaded / 255.0f / 3.0f;
        const float layers[2][4] = {{strokeRGB[0], strokeRGB[1], strokeRGB[2], stroked / 255.0f},
                                    {fillRGB[0], fillRGB[1], fillRGB[2], fill.data[i] / 255.0f}};
        for (const auto& layer : layers) {
            const float la = layer[3];
            if (la <= 0) continue;
            r = layer[0] * la + r * (1 - la);
            g = layer[1] * la + g * (1 - la);
            b = layer[2] * la + b * (1 - la);
            a = la + a * (1 - la);
        }
        pixels[i * 4 + 0] = toByte(r);
        pixels[i * 4 + 1] = toByte(g);
        pixels[i * 4 + 2] = toByte(b);
        pixels[i * 4 + 3] = toByte(a);
    }
    return pixels;
}

}  // namespace

GXSize calculateStringSize(const char* text, const char* fontName, int fontSize, const GXSize& constraint) {
    if (text == nullptr) return GXSizeZero;
    TextFont font(fontName, fontSize);
    if (!font.ok()) return GXSizeZero;
    const TextBlock block =
        placeText(font, decodeUtf8(text), constraintSide(constraint.width), constraintSide(constraint.height));
    return GXSize(std::ceil(static_cast<float>(block.width)), std::ceil(static_cast<float>(block.height)));
}

bool GXImage::initWithStringShadowStroke(const char* text, int width, int height, GXTextAlignMask alignMask,
                                         const char* fontName, int size, float textTintR, float textTintG,
                                         float textTintB, bool shadow, float shadowOffsetX, float shadowOffsetY,
                                         float /*shadowOpacity: not used*/, float shadowBlur, bool stroke,
                                         float strokeR, float strokeG, float strokeB, float strokeSize) {
    if (text == nullptr) return false;
    TextFont font(fontName, size);
    if (!font.ok()) return false;
    const int boxW = std::max(width, 0);
    const int boxH = std::max(height, 0);
    const TextBlock block = placeText(font, decodeUtf8(text), boxW, boxH);
    float dimW = std::ceil(static_cast<float>(block.width));
    float dimH = std::ceil(static_cast<float>(block.height));

    const int startH = verticalStart(alignMask, boxH, dimH);
    if (boxH > dimH) dimH = static_cast<float>(boxH);
    if (boxW > dimW) dimW = static_cast<float>(boxW);

    const int strokeMargin = stroke ? static_cast<int>(std::ceil(strokeSize)) : 0;
    int marginX = strokeMargin;
    int marginY = strokeMargin;
    if (shadow) {
        marginX = std::max(strokeMargin, static_cast<int>(std::fabs(shadowOffsetX)));
        marginY = std::max(strokeMargin, static_cast<int>(std::fabs(shadowOffsetY)));
    }
    const long bitmapW = static_cast<long>(dimW) + marginX;
    const long bitmapH = static_cast<long>(dimH) + marginY;
    if (!bitmapFits(bitmapW, bitmapH)) return false;
    const int W = static_cast<int>(bitmapW);
    const int H = static_cast<int>(bitmapH);

    // The text rectangle in top-left pixel coordinates.
    const int originX = shadowOffsetX < 0 ? marginX : 0;
    const int originY = startH + (shadow && shadowOffsetY > 0 ? marginY : 0);

    // The stroke and shadow layers are made only for a text that has them.
    const bool stroked = stroke && strokeSize > 0;
    Coverage fill(W, H);
    Coverage outline(stroked ? W : 0, stroked ? H : 0);
    drawRows(font, block, TextPlacement{originX, originY, static_cast<int>(dimW), alignMask & 0x0F},
             stroked ? strokeSize : 0.0f, &fill, &outline);

    Coverage shade(shadow ? W : 0, shadow ? H : 0);
    if (shadow) castShadow(fill, outline, shadowOffsetX, shadowOffsetY, shadowBlur, &shade);

    const float fillRGB[3] = {textTintR, textTintG, textTintB};
    const float strokeRGB[3] = {strokeR, strokeG, strokeB};
    auto* pixels = composeLayers(fill, outline, shade, fillRGB, strokeRGB);
    if (pixels == nullptr) return false;
    return adopt(pixels, static_cast<unsigned>(W), static_cast<unsigned>(H), true);
}

}  // namespace gx
