#include "platform/ui/render/CairoDrawing.h"
#include "platform/foundation/HugePages.h"

#include "platform/ui/text/FontconfigExit.h"
#include "platform/ui/text/TextMetrics.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::ui::drawing {

// --- Fonts ---

namespace {

// The CJK font the engine uses, found through a fontconfig configuration of our own (given back
// right after; fontconfig's loader state is given back at exit) and opened with FreeType; bold is
// synthesised. The faces are kept for the life of the process.
std::string fontFile(int& index) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    std::string file;
    if (config == nullptr) return file;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("WenQuanYi Micro Hei"));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* found = FcFontMatch(config, pattern, &result)) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch) file = reinterpret_cast<const char*>(path);
        FcPatternGetInteger(found, FC_INDEX, 0, &index);
        FcPatternDestroy(found);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return file;
}

struct Faces {
    cairo_font_face_t* regular = nullptr;
    cairo_font_face_t* bold = nullptr;
};

// The look-up made ahead on a thread of its own: 0 not started, 1 under way, 2 done.
std::atomic<int> g_aheadState{0};
std::atomic<const Faces*> g_aheadFaces{nullptr};

// Fontconfig's loader state goes at exit, unless a look-up is still under way then.
void finishFontconfigAtExit() {
    static std::atomic<bool> registered{false};
    if (registered.exchange(true)) return;
    std::atexit([] {
        if (g_aheadState.load() != 1) fontconfigexit::finish();
    });
}

// Any thread: fontconfig and cairo are thread-safe, and the FreeType library is the look-up's own.
const Faces* lookUpFaces() {
    finishFontconfigAtExit();
    auto* faces = new Faces();
    cairo_font_face_t** both[2] = {&faces->regular, &faces->bold};
    int index = 0;
    const std::string file = fontFile(index);
    FT_Library library = nullptr;
    if (!file.empty() && FT_Init_FreeType(&library) == 0) {
        for (int i = 0; i < 2; ++i) {
            FT_Face face = nullptr;
            if (FT_New_Face(library, file.c_str(), index, &face) != 0) continue;
            *both[i] = cairo_ft_font_face_create_for_ft_face(face, 0);
            if (i == 1) cairo_ft_font_face_set_synthesize(*both[i], CAIRO_FT_SYNTHESIZE_BOLD);
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (*both[i] == nullptr) {
            *both[i] = cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL,
                                                  i == 1 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        }
    }
    return faces;
}

// The faces the look-up ahead made if it is done, else looked up here (never waited for).
cairo_font_face_t* fontFace(bool bold) {
    static const Faces* faces = nullptr;
    if (faces == nullptr) {
        faces = g_aheadFaces.load(std::memory_order_acquire);
        if (faces == nullptr) faces = lookUpFaces();
    }
    return bold ? faces->bold : faces->regular;
}

// One character drawn with `face` into a picture of its own: cairo's glyph cache, which every thread's text goes
// through, is made here (some 250 kB, its pages first touched by whoever makes it).
void makeGlyphCache(cairo_font_face_t* face) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32);
    cairo_t* cr = cairo_create(surface);
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, 12);
    cairo_move_to(cr, 2, 20);
    cairo_show_text(cr, "字");
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace

void lookUpFontsAhead() {
    int idle = 0;
    if (!g_aheadState.compare_exchange_strong(idle, 1)) return;
    std::thread([] {
        const Faces* faces = lookUpFaces();
        makeGlyphCache(faces->regular);
        g_aheadFaces.store(faces, std::memory_order_release);
        g_aheadState.store(2);
    }).detach();
}

bool isBold(const Font& font) { return font.fontName().find("Bold") != std::string::npos; }

void setFont(cairo_t* cr, const Font& font) {
    cairo_set_font_face(cr, fontFace(isBold(font)));
    cairo_set_font_size(cr, font.pointSize());
    // Glyph shapes independent of the machine's hinting settings.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

// One UTF-8 character at `i`: its code point and byte length (a broken byte counts alone).
char32_t nextCharacter(std::string_view text, size_t i, size_t& length) {
    const auto c = static_cast<unsigned char>(text[i]);
    length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + length > text.size()) length = 1;
    if (length == 1) return c;
    char32_t cp = c & (0x3f >> (length - 1));
    for (size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
    return cp;
}

void setColor(cairo_t* cr, const Color& color, double alpha) {
    cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), color.alpha() * alpha);
}

namespace {

// A run of narrow characters with the font's own spacing, centred in the width the metrics
// give it and squeezed when the font's is wider, so "VIP1" or "10:00" reads as one word while
// the ink stays inside the measured size.
void showNarrowRun(cairo_t* cr, const std::string& run, double x, double baseline, double width) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, run.c_str(), &extents);
    const double natural = extents.x_advance;
    if (natural <= 0) return;
    cairo_save(cr);
    if (natural > width) {
        cairo_translate(cr, x, baseline);
        cairo_scale(cr, width / natural, 1);
        cairo_move_to(cr, 0, 0);
    } else {
        cairo_move_to(cr, x + (width - natural) / 2, baseline);
    }
    cairo_show_text(cr, run.c_str());
    cairo_restore(cr);
}

}  // namespace

// One line at the metrics' advances: a wide character in its own cell, a run of narrow ones
// in the cells they take together.
void showLine(cairo_t* cr, std::string_view line, const Font& font, double x, double top) {
    const double baseline = top + font.pointSize() * 0.98;
    for (size_t i = 0; i < line.size();) {
        size_t length = 1;
        const char32_t cp = nextCharacter(line, i, length);
        if (TextMetrics::isWide(cp)) {
            cairo_move_to(cr, x, baseline);
            cairo_show_text(cr, std::string(line.substr(i, length)).c_str());
            x += TextMetrics::advance(cp, font.pointSize());
            i += length;
            continue;
        }
        const size_t begin = i;
        double width = 0;
        while (i < line.size()) {
            size_t next = 1;
            const char32_t c = nextCharacter(line, i, next);
            if (TextMetrics::isWide(c)) break;
            width += TextMetrics::advance(c, font.pointSize());
            i += next;
        }
        showNarrowRun(cr, std::string(line.substr(begin, i - begin)), x, baseline, width);
        x += width;
    }
}

// Lines of text in `rect`, aligned; vertically centred or from the top.
void drawLines(cairo_t* cr, const std::vector<std::string>& lines, const Font& font, const Color& color,
               const Rect& rect, TextAlignment alignment, bool centreVertically) {
    if (lines.empty() || color.isClear()) return;
    setFont(cr, font);
    setColor(cr, color);
    const double height = static_cast<double>(lines.size()) * font.lineHeight();
    double top = rect.origin.y + (centreVertically ? (rect.size.height - height) / 2 : 0);
    for (const std::string& line : lines) {
        const double width = TextMetrics::widthOf(line, font);
        double x = rect.origin.x;
        if (alignment == TextAlignment::Center) x += (rect.size.width - width) / 2;
        if (alignment == TextAlignment::Right) x += rect.size.width - width;
        // The line's box is 1.2 × the size; the glyphs sit in its middle.
        showLine(cr, line, font, x, top + font.pointSize() * 0.1);
        top += font.lineHeight();
    }
}

Rect linesBox(const std::vector<std::string>& lines, const Font& font, const Rect& rect, TextAlignment alignment,
              bool centreVertically) {
    if (lines.empty()) return {};
    double width = 0;
    for (const std::string& line : lines) width = std::max(width, TextMetrics::widthOf(line, font));
    const double height = static_cast<double>(lines.size()) * font.lineHeight();
    double x = rect.origin.x;
    if (alignment == TextAlignment::Center) x += (rect.size.width - width) / 2;
    if (alignment == TextAlignment::Right) x += rect.size.width - width;
    const double y = rect.origin.y + (centreVertically ? (rect.size.height - height) / 2 : 0);
    // A squeezed run or a synthesised bold stroke may reach a little past the advances.
    const double slack = font.pointSize() * 0.25 + 1;
    return Rect(x, y, width, height).insetBy(-slack, -slack);
}

// --- Shapes ---

void roundedRect(cairo_t* cr, const Rect& r, double radius) {
    radius = std::clamp(radius, 0.0, std::min(r.size.width, r.size.height) / 2);
    if (radius <= 0) {
        cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
        return;
    }
    const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -kPi / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, kPi / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, kPi / 2, kPi);
    cairo_arc(cr, x + radius, y + radius, radius, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void fillRounded(cairo_t* cr, const Rect& r, double radius, const Color& color) {
    roundedRect(cr, r, radius);
    setColor(cr, color);
    cairo_fill(cr);
}

void strokeRounded(cairo_t* cr, const Rect& r, double radius, const Color& color, double width) {
    roundedRect(cr, r.insetBy(width / 2, width / 2), radius - width / 2);
    setColor(cr, color);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void circle(cairo_t* cr, Point centre, double radius, const Color& fill, const std::optional<Color>& outline) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, centre.x, centre.y, radius, 0, 2 * kPi);
    setColor(cr, fill);
    if (!outline) {
        cairo_fill(cr);
        return;
    }
    cairo_fill_preserve(cr);
    setColor(cr, *outline);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
}

// --- Images ---

namespace {

// A new ARGB32 surface of `width` × `height` pixels. A large one (a screen's background, a panel's) has its pixels on
// huge pages where the system has them: written first in the frame that first shows the picture, the 500 and more
// pages of a 2 MB picture cost that frame some 10 ms of page faults in a paravirtualised guest, two huge pages a
// fraction of it, and room from the ready stock (made present by a worker, where the window started it) none.
// A worker (`fromStock` false) leaves the ready stock to the main thread.
cairo_surface_t* newSurface(int width, int height, bool fromStock = true) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    const size_t size = stride > 0 && height > 0 ? static_cast<size_t>(stride) * static_cast<size_t>(height) : 0;
    if (size < platform::kHugePage / 2) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    void* place = fromStock ? platform::takeReadyHugePages(size) : nullptr;
    if (place == nullptr) place = platform::allocateOnHugePages(size);
    if (place == nullptr) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(place),
                                                                   CAIRO_FORMAT_ARGB32, width, height, stride);
    static const cairo_user_data_key_t kPlace{};
    if (cairo_surface_set_user_data(surface, &kPlace, place, [](void* held) { std::free(held); }) !=
        CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        std::free(place);
        return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    }
    return surface;
}

// A small part of a picture drawn scaled at rest, upright on whole device pixels, is scaled once and then copied each
// time it is drawn again (a frame of the room scales dozens of pictures: the host's avatar from 140 to 100 pixels, each
// icon drawn at twice its pixels, ...). The copy is made at the second drawing, so that a picture drawn once keeps no
// memory of its own. The copies hang on the picture's surface and go with it; together they take at most
// kScaledCopiesBytes.
constexpr size_t kScaledCopiesBytes = 16u << 20;
constexpr size_t kScaledCopiesPerPicture = 6;
std::atomic<size_t> g_scaledCopiesBytes{0};
const cairo_user_data_key_t kScaledCopies{};

struct ScaledCopies {
    struct Copy {
        int x0, y0, w, h;  // the part of the picture
        int dw, dh;        // the device pixels it is drawn into
        cairo_surface_t* scaled = nullptr;
    };
    std::vector<Copy> copies;

    ~ScaledCopies() {
        for (const Copy& copy : copies) {
            if (copy.scaled == nullptr) continue;
            g_scaledCopiesBytes -= static_cast<size_t>(copy.dw) * static_cast<size_t>(copy.dh) * 4;
            cairo_surface_destroy(copy.scaled);
        }
    }
    static void release(void* copies) { delete static_cast<ScaledCopies*>(copies); }
};

void forgetScaledCopies(cairo_surface_t* surface) {
    cairo_surface_set_user_data(surface, &kScaledCopies, nullptr, nullptr);
}

// An image's pixels written into a premultiplied Cairo surface of their size (a new one when `surface` is null).
cairo_surface_t* convertedSurface(const Image::Pixels& pixels, cairo_surface_t* surface = nullptr,
                                  bool fromStock = true) {
    if (surface == nullptr) {
        surface = newSurface(pixels.width, pixels.height, fromStock);
    } else {
        cairo_surface_flush(surface);
        forgetScaledCopies(surface);  // they show the pixels it held before
    }
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const Rgba* from = pixels.data.data();
    for (int y = 0; y < pixels.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < pixels.width; ++x) {
            const Rgba p = *from++;
            // Opaque and clear pixels, most of a picture, stay as they are.
            const uint32_t a = p.a;
            auto pre = [a](uint8_t c) { return a == 255 ? c : static_cast<uint32_t>((c * a + 127) / 255); };
            row[x] = a == 0 ? 0 : a << 24 | pre(p.r) << 16 | pre(p.g) << 8 | pre(p.b);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

// Surfaces converted by workers ahead of their pictures' first drawing, kept while their pixels live, until the main
// thread takes them. Workers hold the lock only to look the map over; the main thread never waits for it.
struct PreparedSurfaces {
    struct Entry {
        std::weak_ptr<const Image::Pixels> pixels;
        cairo_surface_t* surface = nullptr;
        size_t bytes = 0;
    };
    std::mutex mutex;
    std::unordered_map<const Image::Pixels*, Entry> entries;
    size_t bytes = 0;

    static PreparedSurfaces& shared() {
        static auto* prepared = new PreparedSurfaces;  // workers may prepare while the program ends
        return *prepared;
    }

    // Lets the entries of pixels gone go (the lock held); their surfaces go to `gone`.
    void forgetExpired(std::vector<cairo_surface_t*>& gone) {
        std::erase_if(entries, [&](auto& entry) {
            if (!entry.second.pixels.expired()) return false;
            bytes -= entry.second.bytes;
            gone.push_back(entry.second.surface);
            return true;
        });
    }
};

void destroyAll(const std::vector<cairo_surface_t*>& surfaces) {
    for (cairo_surface_t* surface : surfaces) cairo_surface_destroy(surface);
}

// The surface a worker prepared for `pixels`, now the caller's; null when there is none or a worker holds the list.
cairo_surface_t* takePrepared(const std::shared_ptr<const Image::Pixels>& pixels) {
    PreparedSurfaces& prepared = PreparedSurfaces::shared();
    std::vector<cairo_surface_t*> gone;
    cairo_surface_t* taken = nullptr;
    {
        std::unique_lock<std::mutex> hold(prepared.mutex, std::try_to_lock);
        if (!hold.owns_lock() || prepared.entries.empty()) return nullptr;
        if (auto it = prepared.entries.find(pixels.get()); it != prepared.entries.end()) {
            // The same address may be new pixels now: the surface of pixels gone is no use.
            if (it->second.pixels.lock() == pixels)
                taken = it->second.surface;
            else
                gone.push_back(it->second.surface);
            prepared.bytes -= it->second.bytes;
            prepared.entries.erase(it);
        }
    }
    destroyAll(gone);
    return taken;
}

}  // namespace

void prepareSurface(const std::shared_ptr<const Image::Pixels>& pixels) {
    if (!pixels || pixels->width <= 0 || pixels->height <= 0) return;
    const size_t bytes = static_cast<size_t>(pixels->width) * static_cast<size_t>(pixels->height) * 4;
    if (bytes > kMostPreparedBytes) return;
    PreparedSurfaces& prepared = PreparedSurfaces::shared();
    std::vector<cairo_surface_t*> gone;
    bool room = false;
    {
        std::lock_guard<std::mutex> hold(prepared.mutex);
        prepared.forgetExpired(gone);
        room = !prepared.entries.contains(pixels.get()) && prepared.bytes + bytes <= kPreparedBytes;
    }
    destroyAll(gone);
    gone.clear();
    if (!room) return;
    cairo_surface_t* surface = convertedSurface(*pixels, nullptr, false);
    {
        std::lock_guard<std::mutex> hold(prepared.mutex);
        prepared.forgetExpired(gone);
        if (prepared.bytes + bytes <= kPreparedBytes &&
            prepared.entries.try_emplace(pixels.get(), PreparedSurfaces::Entry{pixels, surface, bytes}).second) {
            prepared.bytes += bytes;
            surface = nullptr;
        }
    }
    if (surface != nullptr) gone.push_back(surface);
    destroyAll(gone);
}

size_t preparedSurfacesBytes() {
    PreparedSurfaces& prepared = PreparedSurfaces::shared();
    std::vector<cairo_surface_t*> gone;
    size_t bytes = 0;
    {
        std::lock_guard<std::mutex> hold(prepared.mutex);
        prepared.forgetExpired(gone);
        bytes = prepared.bytes;
    }
    destroyAll(gone);
    return bytes;
}

// The surface of an image's pixels, converted once while the pixels live: a screen draws the
// same pictures again and again. A surface goes once its pixels have gone and another picture is
// converted (or takes them, when they are the same size): a video's frames, each new pixels,
// would otherwise keep hundreds of dead frames' surfaces (a room's video fills the cache within
// half a minute). The caller releases its reference. Main thread only.
cairo_surface_t* surfaceOf(const std::shared_ptr<const Image::Pixels>& pixels) {
    struct Release {
        void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
    };
    struct Entry {
        std::weak_ptr<const Image::Pixels> pixels;
        std::unique_ptr<cairo_surface_t, Release> surface;
    };
    static std::unordered_map<const Image::Pixels*, Entry> cache;
    constexpr size_t kMostEntries = 512;
    if (auto it = cache.find(pixels.get()); it != cache.end()) {
        if (it->second.pixels.lock() == pixels) return cairo_surface_reference(it->second.surface.get());
        cache.erase(it);
    }
    // A picture a worker converted ahead is only taken.
    cairo_surface_t* surface = takePrepared(pixels);
    // A picture that changes every frame (a video's) comes as new pixels of the same size each time: the surface of
    // pixels gone that no drawing holds any more takes them, rather than a new one faulting its memory in again.
    for (auto it = cache.begin(); surface == nullptr && it != cache.end(); ++it) {
        cairo_surface_t* kept = it->second.surface.get();
        if (!it->second.pixels.expired() || cairo_surface_get_reference_count(kept) != 1 ||
            cairo_image_surface_get_width(kept) != pixels->width ||
            cairo_image_surface_get_height(kept) != pixels->height)
            continue;
        Entry entry{pixels, std::move(it->second.surface)};
        cache.erase(it);
        convertedSurface(*pixels, entry.surface.get());
        return cairo_surface_reference(cache.emplace(pixels.get(), std::move(entry)).first->second.surface.get());
    }
    std::erase_if(cache, [](const auto& entry) { return entry.second.pixels.expired(); });
    if (surface == nullptr) surface = convertedSurface(*pixels);
    if (cache.size() >= kMostEntries) return surface;
    cache.emplace(pixels.get(), Entry{pixels, std::unique_ptr<cairo_surface_t, Release>(surface)});
    return cairo_surface_reference(surface);
}

namespace {

// The key of the rough turns' boxes attached to a context.
const cairo_user_data_key_t kRoughTurns{};

}  // namespace

bool turned(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    return m.xy != 0 || m.yx != 0;
}

Rect deviceBox(cairo_t* cr, const Rect& r) {
    double xs[] = {r.minX(), r.maxX(), r.minX(), r.maxX()};
    double ys[] = {r.minY(), r.minY(), r.maxY(), r.maxY()};
    for (int i = 0; i < 4; ++i) cairo_user_to_device(cr, &xs[i], &ys[i]);
    const double x0 = std::floor(*std::min_element(xs, xs + 4)), y0 = std::floor(*std::min_element(ys, ys + 4));
    return Rect(x0, y0, std::ceil(*std::max_element(xs, xs + 4)) - x0, std::ceil(*std::max_element(ys, ys + 4)) - y0);
}

void setRoughTurns(cairo_t* cr, std::vector<Rect>* boxes) { cairo_set_user_data(cr, &kRoughTurns, boxes, nullptr); }

std::vector<Rect>* roughTurns(cairo_t* cr) {
    return static_cast<std::vector<Rect>*>(cairo_get_user_data(cr, &kRoughTurns));
}

namespace {

// The part of `surface` from pixel (x0, y0), w × h pixels, as a picture of its own: its edges are the piece's.
cairo_surface_t* pieceOf(cairo_surface_t* surface, int x0, int y0, int w, int h) {
    if (x0 == 0 && y0 == 0 && w == cairo_image_surface_get_width(surface) &&
        h == cairo_image_surface_get_height(surface))
        return cairo_surface_reference(surface);
    cairo_surface_t* piece = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* copy = cairo_create(piece);
    cairo_set_operator(copy, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(copy, surface, -x0, -y0);
    cairo_paint(copy);
    cairo_destroy(copy);
    return piece;
}

// Draws `piece` (w × h pixels) scaled into `d` (points), filtered as a picture at rest is; with `rough` (`cr` is turned
// while views move), sampled at its nearest pixels and its box added to them.
void drawScaled(cairo_t* cr, cairo_surface_t* piece, int w, int h, const Rect& d, std::vector<Rect>* roughBoxes) {
    cairo_save(cr);
    cairo_rectangle(cr, d.origin.x, d.origin.y, d.size.width, d.size.height);
    cairo_clip(cr);
    cairo_translate(cr, d.origin.x, d.origin.y);
    cairo_scale(cr, d.size.width / w, d.size.height / h);
    cairo_set_source_surface(cr, piece, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    if (roughBoxes != nullptr) {
        // Only where the clip lets it draw.
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
        const Rect drawn = Rect(0, 0, w, h).intersection(Rect(x0, y0, x1 - x0, y1 - y0));
        if (!drawn.isEmpty()) roughBoxes->push_back(deviceBox(cr, drawn));
    }
    cairo_pattern_set_filter(pattern, roughBoxes != nullptr ? CAIRO_FILTER_FAST : CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
}

// The piece's w × h pixels scaled into the top left dw × dh pixels of `into`, as every picture at rest is scaled.
void scaleInto(cairo_surface_t* into, cairo_surface_t* surface, int x0, int y0, int w, int h, int dw, int dh) {
    cairo_surface_t* piece = pieceOf(surface, x0, y0, w, h);
    cairo_t* cr = cairo_create(into);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    drawScaled(cr, piece, w, h, Rect(0, 0, dw, dh), nullptr);
    cairo_destroy(cr);
    cairo_surface_destroy(piece);
}

// Draws the piece of `surface` from pixel (x0, y0), w × h pixels, scaled into `d` (points) when `d` falls upright on
// whole device pixels of `cr`: from its copy scaled to those pixels, made at its second drawing; the first is scaled
// into room kept for it, the same way, so that every drawing shows the same pixels. While views move (`cr` has rough
// boxes), `d` may lie between device pixels as long as it covers a whole number of them: it is drawn on the nearest
// ones, and its box is drawn again once they stop. False when `d` does not so fall (or the piece is not scaled: drawn
// as it is, it is a copy already).
bool drawScaledAtRest(cairo_t* cr, cairo_surface_t* surface, int x0, int y0, int w, int h, const Rect& d) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0) return false;
    double left = d.minX(), top = d.minY(), right = d.maxX(), bottom = d.maxY();
    cairo_user_to_device(cr, &left, &top);
    cairo_user_to_device(cr, &right, &bottom);
    const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    if (!whole(right - left) || !whole(bottom - top)) return false;
    // A picture sliding by fractions of a pixel was scaled and filtered again at every frame of the slide.
    std::vector<Rect>* rough = roughTurns(cr);
    const bool between = !whole(left) || !whole(top);
    if (between && rough == nullptr) return false;
    const int dw = static_cast<int>(std::lround(right - left)), dh = static_cast<int>(std::lround(bottom - top));
    // Small pictures, whose copies come from memory the program has, and large ones, whose copies go on huge pages: a
    // copy between would be fresh memory faulted in on the main thread, hundreds of pages taking milliseconds in a
    // paravirtualised guest.
    constexpr int kLargest = 4096;
    if ((dw == w && dh == h) || dw <= 0 || dh <= 0 || dw > kLargest || dh > kLargest) return false;
    const size_t bytes = static_cast<size_t>(dw) * static_cast<size_t>(dh) * 4;
    if (dw * dh > 128 * 128 && bytes < platform::kHugePage / 2) return false;
    auto* copies = static_cast<ScaledCopies*>(cairo_surface_get_user_data(surface, &kScaledCopies));
    if (copies == nullptr) {
        copies = new ScaledCopies;
        if (cairo_surface_set_user_data(surface, &kScaledCopies, copies, &ScaledCopies::release) !=
            CAIRO_STATUS_SUCCESS) {
            delete copies;
            return false;
        }
    }
    cairo_surface_t* scaled = nullptr;
    ScaledCopies::Copy* copy = nullptr;
    for (ScaledCopies::Copy& kept : copies->copies)
        if (kept.x0 == x0 && kept.y0 == y0 && kept.w == w && kept.h == h && kept.dw == dw && kept.dh == dh)
            copy = &kept;
    if (copy != nullptr && copy->scaled == nullptr && g_scaledCopiesBytes + bytes <= kScaledCopiesBytes) {
        copy->scaled = newSurface(dw, dh);
        scaleInto(copy->scaled, surface, x0, y0, w, h, dw, dh);
        g_scaledCopiesBytes += bytes;
    }
    if (copy != nullptr && copy->scaled != nullptr) {
        scaled = copy->scaled;
    } else {
        if (copy == nullptr && copies->copies.size() < kScaledCopiesPerPicture)
            copies->copies.push_back({x0, y0, w, h, dw, dh, nullptr});
        // Room for the first drawing, kept at the largest asked for.
        static cairo_surface_t* room = nullptr;
        if (room == nullptr || cairo_image_surface_get_width(room) < dw || cairo_image_surface_get_height(room) < dh) {
            const int width = room == nullptr ? dw : std::max(dw, cairo_image_surface_get_width(room));
            const int height = room == nullptr ? dh : std::max(dh, cairo_image_surface_get_height(room));
            if (room != nullptr) cairo_surface_destroy(room);
            room = newSurface(width, height);
        }
        scaleInto(room, surface, x0, y0, w, h, dw, dh);
        scaled = room;
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, scaled, std::round(left), std::round(top));
    cairo_rectangle(cr, std::round(left), std::round(top), dw, dh);
    cairo_fill(cr);
    cairo_restore(cr);
    if (between) {
        const double x = std::floor(left), y = std::floor(top);
        rough->push_back(Rect(x, y, std::ceil(right) - x, std::ceil(bottom) - y));
    }
    return true;
}

// The part of the picture from pixel (sx, sy), sw × sh pixels, drawn into `d` (points). The
// part is copied out first, so that filtering at its edges never reaches the next part.
void drawPiece(cairo_t* cr, cairo_surface_t* surface, double sx, double sy, double sw, double sh, const Rect& d,
               bool still) {
    const int x0 = static_cast<int>(std::lround(sx)), y0 = static_cast<int>(std::lround(sy));
    const int w = static_cast<int>(std::lround(sx + sw)) - x0, h = static_cast<int>(std::lround(sy + sh)) - y0;
    if (w <= 0 || h <= 0 || d.size.width <= 0 || d.size.height <= 0) return;
    if (still && drawScaledAtRest(cr, surface, x0, y0, w, h, d)) return;
    cairo_surface_t* piece = pieceOf(surface, x0, y0, w, h);
    drawScaled(cr, piece, w, h, d, turned(cr) ? roughTurns(cr) : nullptr);
    cairo_surface_destroy(piece);
}

}  // namespace

// The names of the pictures the last render drew as crossed boxes (main thread only).
std::vector<std::string>& unresolved() {
    static std::vector<std::string> names;
    return names;
}

// What an image that resolves to no picture shows: a crossed box.
void drawPlaceholder(cairo_t* cr, const Rect& r, const std::string& name) {
    unresolved().push_back(name.empty() ? std::string("(an image without a name or pixels)") : name);
    cairo_save(cr);
    cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_set_source_rgb(cr, 0.86, 0.86, 0.86);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgb(cr, 0.85, 0.1, 0.1);
    cairo_move_to(cr, r.origin.x, r.origin.y);
    cairo_line_to(cr, r.origin.x + r.size.width, r.origin.y + r.size.height);
    cairo_move_to(cr, r.origin.x + r.size.width, r.origin.y);
    cairo_line_to(cr, r.origin.x, r.origin.y + r.size.height);
    cairo_stroke(cr);
    cairo_rectangle(cr, r.origin.x + 0.5, r.origin.y + 0.5, r.size.width - 1, r.size.height - 1);
    cairo_stroke(cr);
    cairo_restore(cr);
}

namespace {

// A coordinate (x when `horizontal`, else y) moved to the nearest whole device pixel.
double onDevicePixel(cairo_t* cr, double value, bool horizontal) {
    double x = horizontal ? value : 0, y = horizontal ? 0 : value;
    cairo_user_to_device(cr, &x, &y);
    (horizontal ? x : y) = std::round(horizontal ? x : y);
    cairo_device_to_user(cr, &x, &y);
    return horizontal ? x : y;
}

}  // namespace

// The image stretched into `r`; a resizable image keeps its caps unstretched.
void drawImage(cairo_t* cr, const Image& image, const Rect& r, bool still) {
    if (!image.hasPixels() || image.pixels()->width == 0 || image.pixels()->height == 0) {
        drawPlaceholder(cr, r, image.name());
        return;
    }
    const Image::Pixels& pixels = *image.pixels();
    cairo_surface_t* surface = surfaceOf(image.pixels());
    const double pw = pixels.width, ph = pixels.height;
    if (!image.isResizable()) {
        drawPiece(cr, surface, 0, 0, pw, ph, r, still);
    } else {
        const double s = image.scale() > 0 ? image.scale() : 1;
        const EdgeInsets& caps = image.capInsets();
        // Caps in points, shrunk together when the destination is smaller than they are.
        double left = caps.left, right = caps.right, top = caps.top, bottom = caps.bottom;
        if (left + right > r.size.width && left + right > 0) {
            const double k = r.size.width / (left + right);
            left *= k;
            right *= k;
        }
        if (top + bottom > r.size.height && top + bottom > 0) {
            const double k = r.size.height / (top + bottom);
            top *= k;
            bottom *= k;
        }
        const double sxs[] = {0, caps.left * s, pw - caps.right * s, pw};
        const double sys[] = {0, caps.top * s, ph - caps.bottom * s, ph};
        // The inner edges fall on whole device pixels: two pieces meeting inside a pixel would each
        // cover it only partly, and what lies behind would show through as a seam.
        const double dxs[] = {r.origin.x, onDevicePixel(cr, r.origin.x + left, true),
                              onDevicePixel(cr, r.origin.x + r.size.width - right, true), r.origin.x + r.size.width};
        const double dys[] = {r.origin.y, onDevicePixel(cr, r.origin.y + top, false),
                              onDevicePixel(cr, r.origin.y + r.size.height - bottom, false),
                              r.origin.y + r.size.height};
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                drawPiece(cr, surface, sxs[col], sys[row], sxs[col + 1] - sxs[col], sys[row + 1] - sys[row],
                          Rect(dxs[col], dys[row], dxs[col + 1] - dxs[col], dys[row + 1] - dys[row]), still);
            }
        }
    }
    cairo_surface_destroy(surface);
}

}  // namespace platform::ui::drawing
