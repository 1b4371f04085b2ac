#include "platform/ui/render/ViewRenderer.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/alerts/ActionSheet.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/ProgressHUD.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/controls/ProgressView.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/text/FontconfigExit.h"
#include "platform/ui/text/TextMetrics.h"
#include "platform/ui/views/Screen.h"
#include "platform/ui/web/PageDocument.h"
#include "platform/ui/web/PagePainter.h"
#include "platform/ui/web/WebView.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::ui {

namespace {

constexpr double kStatusBarHeight = ViewRenderer::kStatusBarHeight;

constexpr double kPi = 3.141592653589793;
const Color kTint{0, 0.478, 1, 1};
const Color kLightGray{0.78, 0.78, 0.8, 1};

// --- Fonts ---

// The CJK font the engine uses, found once through a fontconfig configuration of our own
// (given back at exit, with fontconfig's loader state) and opened with FreeType; bold is
// synthesised. The faces are kept for the life of the process.
std::string fontFile(int& index) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    static FcConfig* s_config = nullptr;
    s_config = config;
    std::atexit([] {
        if (s_config != nullptr) FcConfigDestroy(s_config);
        fontconfigexit::finish();
    });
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
    return file;
}

cairo_font_face_t* fontFace(bool bold) {
    static cairo_font_face_t* faces[2] = {nullptr, nullptr};
    static bool looked = false;
    if (!looked) {
        looked = true;
        int index = 0;
        const std::string file = fontFile(index);
        FT_Library library = nullptr;
        if (!file.empty() && FT_Init_FreeType(&library) == 0) {
            for (int i = 0; i < 2; ++i) {
                FT_Face face = nullptr;
                if (FT_New_Face(library, file.c_str(), index, &face) != 0) continue;
                faces[i] = cairo_ft_font_face_create_for_ft_face(face, 0);
                if (i == 1) cairo_ft_font_face_set_synthesize(faces[i], CAIRO_FT_SYNTHESIZE_BOLD);
            }
        }
        for (int i = 0; i < 2; ++i) {
            if (faces[i] == nullptr) {
                faces[i] = cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL,
                                                      i == 1 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
            }
        }
    }
    return faces[bold ? 1 : 0];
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

void setColor(cairo_t* cr, const Color& color, double alpha = 1) {
    cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), color.alpha() * alpha);
}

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

void circle(cairo_t* cr, Point centre, double radius, const Color& fill, const std::optional<Color>& outline = {}) {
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

// An image's pixels as a premultiplied Cairo surface.
cairo_surface_t* convertedSurface(const Image::Pixels& pixels) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels.width, pixels.height);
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

// The surface of an image's pixels, converted once while the pixels live: a screen draws the
// same pictures again and again. The caller releases its reference. Main thread only.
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
    if (cache.size() >= kMostEntries) {
        std::erase_if(cache, [](const auto& entry) { return entry.second.pixels.expired(); });
        if (cache.size() >= kMostEntries) return convertedSurface(*pixels);
    }
    cairo_surface_t* surface = convertedSurface(*pixels);
    cache.emplace(pixels.get(), Entry{pixels, std::unique_ptr<cairo_surface_t, Release>(surface)});
    return cairo_surface_reference(surface);
}

// The part of the picture from pixel (sx, sy), sw × sh pixels, drawn into `d` (points). The
// part is copied out first, so that filtering at its edges never reaches the next part.
void drawPiece(cairo_t* cr, cairo_surface_t* surface, double sx, double sy, double sw, double sh, const Rect& d) {
    const int x0 = static_cast<int>(std::lround(sx)), y0 = static_cast<int>(std::lround(sy));
    const int w = static_cast<int>(std::lround(sx + sw)) - x0, h = static_cast<int>(std::lround(sy + sh)) - y0;
    if (w <= 0 || h <= 0 || d.size.width <= 0 || d.size.height <= 0) return;
    cairo_surface_t* piece = nullptr;
    if (x0 == 0 && y0 == 0 && w == cairo_image_surface_get_width(surface) &&
        h == cairo_image_surface_get_height(surface)) {
        piece = cairo_surface_reference(surface);  // the whole picture: its edges are the piece's
    } else {
        piece = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* copy = cairo_create(piece);
        cairo_set_operator(copy, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(copy, surface, -x0, -y0);
        cairo_paint(copy);
        cairo_destroy(copy);
    }

    cairo_save(cr);
    cairo_rectangle(cr, d.origin.x, d.origin.y, d.size.width, d.size.height);
    cairo_clip(cr);
    cairo_translate(cr, d.origin.x, d.origin.y);
    cairo_scale(cr, d.size.width / w, d.size.height / h);
    cairo_set_source_surface(cr, piece, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(piece);
}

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

// A coordinate (x when `horizontal`, else y) moved to the nearest whole device pixel.
double onDevicePixel(cairo_t* cr, double value, bool horizontal) {
    double x = horizontal ? value : 0, y = horizontal ? 0 : value;
    cairo_user_to_device(cr, &x, &y);
    (horizontal ? x : y) = std::round(horizontal ? x : y);
    cairo_device_to_user(cr, &x, &y);
    return horizontal ? x : y;
}

// The image stretched into `r`; a resizable image keeps its caps unstretched.
void drawImage(cairo_t* cr, const Image& image, const Rect& r) {
    if (!image.hasPixels() || image.pixels()->width == 0 || image.pixels()->height == 0) {
        drawPlaceholder(cr, r, image.name());
        return;
    }
    const Image::Pixels& pixels = *image.pixels();
    cairo_surface_t* surface = surfaceOf(image.pixels());
    const double pw = pixels.width, ph = pixels.height;
    if (!image.isResizable()) {
        drawPiece(cr, surface, 0, 0, pw, ph, r);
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
                          Rect(dxs[col], dys[row], dxs[col + 1] - dxs[col], dys[row + 1] - dys[row]));
            }
        }
    }
    cairo_surface_destroy(surface);
}

// Where an image of `size` goes in `box` by a content mode.
Rect placedImage(Size size, const Rect& box, ContentMode mode) {
    if (mode == ContentMode::ScaleToFill || size.width <= 0 || size.height <= 0) return box;
    double k = 1;
    if (mode == ContentMode::ScaleAspectFit) k = std::min(box.size.width / size.width, box.size.height / size.height);
    if (mode == ContentMode::ScaleAspectFill) k = std::max(box.size.width / size.width, box.size.height / size.height);
    const double w = size.width * k, h = size.height * k;
    return Rect(box.origin.x + (box.size.width - w) / 2, box.origin.y + (box.size.height - h) / 2, w, h);
}

// --- Views ---

std::string secureText(std::string_view text) {
    std::string dots;
    for (size_t i = 0; i < text.size();) {
        size_t length = 1;
        nextCharacter(text, i, length);
        dots += "\xe2\x97\x8f";  // ●
        i += length;
    }
    return dots;
}

// A page's text and pictures, drawn as every other text and picture of the screens.
class PageDrawing : public PagePainter {
public:
    void drawText(cairo_t* cr, std::string_view text, const Font& font, const Color& color, Point topLeft) override {
        if (color.isClear()) return;
        setFont(cr, font);
        setColor(cr, color);
        showLine(cr, text, font, topLeft.x, topLeft.y + font.pointSize() * 0.1);
    }
    void drawImage(cairo_t* cr, const Image& image, const Rect& rect) override {
        ::platform::ui::drawImage(cr, image, rect);
    }
};

// The program clock's local time as the status bar shows it, "09:41".
std::string timeOfDay() {
    const std::time_t now = std::chrono::system_clock::to_time_t(Clock::current().wall());
    std::tm local{};
    localtime_r(&now, &local);
    char text[8];
    std::strftime(text, sizeof text, "%H:%M", &local);
    return text;
}

// The phone's status bar over whatever lies behind it (it has no background of its own from
// system version 7; black before): the time of day in its middle, the signal on the left and
// a full battery on the right, in black for the default style and white for the light ones.
void drawStatusBar(cairo_t* cr) {
    const Application& app = Application::sharedApplication();
    if (app.isStatusBarHidden()) return;
    const double width = Screen::mainScreen().bounds().width();
    cairo_save(cr);
    if (Device::currentDevice().systemVersionNumber() < 7.0) {
        cairo_rectangle(cr, 0, 0, width, kStatusBarHeight);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_fill(cr);
    }
    const Color ink = app.statusBarStyle() == 0 && Device::currentDevice().systemVersionNumber() >= 7.0
                          ? Color::blackColor()
                          : Color::whiteColor();
    drawLines(cr, {timeOfDay()}, Font::boldSystemFontOfSize(12), ink, Rect(0, 0, width, kStatusBarHeight),
              TextAlignment::Center, true);
    for (int i = 0; i < 5; ++i) {  // the signal
        cairo_arc(cr, 8 + 6.5 * i, kStatusBarHeight / 2, 2.5, 0, 2 * kPi);
        setColor(cr, ink);
        cairo_fill(cr);
    }
    const Rect battery(width - 31, 6, 22, 9);  // body, charge and nub
    strokeRounded(cr, battery, 2, ink, 1);
    fillRounded(cr, battery.insetBy(2, 2), 1, ink);
    fillRounded(cr, Rect(battery.maxX() + 1, 8.5, 1.5, 4), 0.5, ink);
    drawLines(cr, {"100%"}, Font::systemFontOfSize(10), ink, Rect(battery.origin.x - 32, 0, 30, kStatusBarHeight),
              TextAlignment::Right, true);
    cairo_restore(cr);
}

class Painter {
public:
    explicit Painter(cairo_t* cr) : m_cr(cr) {}

    // A view placed in its superview's coordinates.
    void drawPlaced(View& view) {
        if (view.isHidden() || view.alpha() <= 0) return;
        cairo_t* cr = m_cr;
        cairo_save(cr);
        const Point c = view.center();
        const AffineTransform& t = view.transform();
        cairo_translate(cr, c.x, c.y);
        cairo_matrix_t m;
        cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
        cairo_transform(cr, &m);
        cairo_translate(cr, -view.bounds().size.width / 2, -view.bounds().size.height / 2);
        drawLocal(view);
        cairo_restore(cr);
    }

    // A view with its top left corner at the origin.
    void drawLocal(View& view) {
        if (view.isHidden() || view.alpha() <= 0) return;
        cairo_t* cr = m_cr;
        const Rect box(0, 0, view.bounds().size.width, view.bounds().size.height);
        const bool translucent = view.alpha() < 1;
        cairo_save(cr);
        if (translucent) cairo_push_group(cr);

        drawShadow(view, box);
        if (const auto& background = view.backgroundColor()) drawBackground(*background, box, view.cornerRadius());
        if (view.clipsToBounds()) {
            roundedRect(cr, box, view.cornerRadius());
            cairo_clip(cr);
        }
        drawContent(view, box);
        cairo_save(cr);
        cairo_translate(cr, -view.bounds().origin.x, -view.bounds().origin.y);
        for (const std::shared_ptr<View>& subview : view.subviews()) drawPlaced(*subview);
        cairo_restore(cr);
        if (view.borderWidth() > 0) strokeRounded(cr, box, view.cornerRadius(), view.borderColor(), view.borderWidth());

        if (translucent) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, view.alpha());
        }
        cairo_restore(cr);
    }

private:
    // A bar right below the shown status bar reaches up behind it, as on the phone from
    // system version 7: its background box grows by the status bar's height.
    static Rect underStatusBar(const NavigationBar& bar, const Rect& box) {
        if (Application::sharedApplication().isStatusBarHidden() || Device::currentDevice().systemVersionNumber() < 7.0)
            return box;
        if (std::abs(bar.convertPointToView({0, 0}, nullptr).y - kStatusBarHeight) > 0.5) return box;
        return Rect(box.origin.x, box.origin.y - kStatusBarHeight, box.size.width, box.size.height + kStatusBarHeight);
    }

    void drawBackground(const Color& color, const Rect& box, double radius) {
        cairo_t* cr = m_cr;
        const std::shared_ptr<Image>& pattern = color.patternImage();
        if (!pattern) {
            if (!color.isClear()) fillRounded(cr, box, radius, color);
            return;
        }
        if (!pattern->hasPixels() || pattern->pixels()->width == 0) {
            drawPlaceholder(cr, box, pattern->name());
            return;
        }
        // The image tiles from the view's corner, one point being `scale` of its pixels.
        cairo_surface_t* surface = surfaceOf(pattern->pixels());
        cairo_pattern_t* tiles = cairo_pattern_create_for_surface(surface);
        cairo_pattern_set_extend(tiles, CAIRO_EXTEND_REPEAT);
        cairo_matrix_t m;
        const double s = pattern->scale() > 0 ? pattern->scale() : 1;
        cairo_matrix_init_scale(&m, s, s);
        cairo_pattern_set_matrix(tiles, &m);
        roundedRect(cr, box, radius);
        cairo_set_source(cr, tiles);
        cairo_fill(cr);
        cairo_pattern_destroy(tiles);
        cairo_surface_destroy(surface);
    }

    // The layer's shadow: its shape offset, softened by a few widening layers.
    void drawShadow(const View& view, const Rect& box) {
        if (view.shadowOpacity() <= 0) return;
        const Size offset = view.shadowOffset();
        const Rect shifted = box.offsetBy(offset.width, offset.height);
        const int layers = view.shadowRadius() > 0 ? 3 : 1;
        for (int i = layers; i >= 1; --i) {
            const double spread = view.shadowRadius() * (i - 1) / layers;
            roundedRect(m_cr, shifted.insetBy(-spread, -spread), view.cornerRadius() + spread);
            setColor(m_cr, view.shadowColor(), view.shadowOpacity() / layers);
            cairo_fill(m_cr);
        }
    }

    void drawContent(View& view, const Rect& box) {
        cairo_t* cr = m_cr;
        auto* bar = dynamic_cast<NavigationBar*>(&view);
        if (std::shared_ptr<Image> own = view.drawnContent())
            drawImage(cr, *own, bar ? underStatusBar(*bar, box) : box);
        if (bar) drawBar(*bar, box);
        if (auto* label = dynamic_cast<Label*>(&view)) {
            drawLabel(*label, box);
        } else if (auto* imageView = dynamic_cast<ImageView*>(&view)) {
            if (std::shared_ptr<Image> image = imageView->currentImage())
                drawImage(cr, *image, placedImage(image->size(), box, imageView->contentMode()));
        } else if (auto* button = dynamic_cast<Button*>(&view)) {
            if (std::shared_ptr<Image> image = button->currentBackgroundImage()) drawImage(cr, *image, box);
        } else if (auto* field = dynamic_cast<TextField*>(&view)) {
            drawTextField(*field, box);
        } else if (auto* textView = dynamic_cast<TextView*>(&view)) {
            drawTextView(*textView, box);
        } else if (auto* toggle = dynamic_cast<Switch*>(&view)) {
            drawSwitch(*toggle, box);
        } else if (auto* slider = dynamic_cast<Slider*>(&view)) {
            drawSlider(*slider, box);
        } else if (auto* segments = dynamic_cast<SegmentedControl*>(&view)) {
            drawSegments(*segments, box);
        } else if (auto* pages = dynamic_cast<PageControl*>(&view)) {
            drawPages(*pages, box);
        } else if (auto* progress = dynamic_cast<ProgressView*>(&view)) {
            drawProgress(*progress, box);
        } else if (auto* spinner = dynamic_cast<ActivityIndicatorView*>(&view)) {
            if (spinner->isAnimating() || !spinner->hidesWhenStopped()) drawSpinner(box, Color::grayColor());
        } else if (auto* web = dynamic_cast<WebView*>(&view)) {
            drawWebPage(*web, box);
        } else if (auto* alert = dynamic_cast<AlertView*>(&view)) {
            drawAlert(*alert, box);
        } else if (auto* sheet = dynamic_cast<ActionSheet*>(&view)) {
            drawSheet(*sheet, box);
        } else if (auto* toast = dynamic_cast<Toast*>(&view)) {
            drawToast(*toast, box);
        } else if (auto* hud = dynamic_cast<ProgressHUD*>(&view)) {
            drawHUD(*hud, box);
        }
    }

    void drawLabel(Label& label, const Rect& box) {
        const Color& color =
            label.isHighlighted() && label.highlightedTextColor() ? *label.highlightedTextColor() : label.textColor();
        drawLines(m_cr, label.displayedLines(), label.font(), color, box, label.textAlignment(), true);
    }

    void drawTextView(TextView& textView, const Rect& box) {
        const Rect inside = box.insetBy(8, 8);
        drawLines(m_cr, TextMetrics::lines(textView.text(), textView.font(), inside.size.width), textView.font(),
                  textView.textColor(), inside, textView.textAlignment(), false);
    }

    void drawProgress(ProgressView& progress, const Rect& box) {
        const double y = box.size.height / 2 - 1;
        fillRounded(m_cr, Rect(0, y, box.size.width, 2), 1, progress.trackTintColor().value_or(kLightGray));
        const double filled = box.size.width * std::clamp(progress.progress(), 0.0, 1.0);
        fillRounded(m_cr, Rect(0, y, filled, 2), 1, progress.progressTintColor().value_or(kTint));
    }

    // The toast is its own dark box, sized to its text with 10 points all round.
    void drawToast(Toast& toast, const Rect& box) {
        const Font font = Font::systemFontOfSize(14);
        const Rect inner = box.insetBy(10, 10);
        drawLines(m_cr, TextMetrics::lines(toast.text(), font, inner.size.width + 1), font, Color::whiteColor(), inner,
                  TextAlignment::Center, true);
    }

    void drawHUD(ProgressHUD& hud, const Rect& box) {
        const Rect panel((box.size.width - 140) / 2, (box.size.height - 100) / 2, 140, 100);
        fillRounded(m_cr, panel, 10, Color(0, 0, 0, 0.8));
        drawSpinner(Rect(panel.origin.x + 50, panel.origin.y + 14, 40, 40), Color::whiteColor());
        const Font font = Font::boldSystemFontOfSize(14);
        drawLines(m_cr,
                  TextMetrics::lines(hud.labelText(), font, panel.size.width - 16, LineBreakMode::WordWrapping, 2),
                  font, Color::whiteColor(), Rect(panel.origin.x + 8, panel.origin.y + 60, panel.size.width - 16, 34),
                  TextAlignment::Center, true);
    }

    // A bar without a picture is its tint (or the platform's light grey); the title of an item
    // without a title view sits in its middle.
    void drawBar(NavigationBar& bar, const Rect& box) {
        if (!bar.drawnBackgroundImage()) {
            const Rect back = underStatusBar(bar, box);
            cairo_rectangle(m_cr, back.origin.x, back.origin.y, back.size.width, back.size.height);
            setColor(m_cr, bar.barTintColor().value_or(Color(0.97, 0.97, 0.97, 1)));
            cairo_fill(m_cr);
        }
        const NavigationItem* item = bar.topItem();
        if (item == nullptr || item->titleView() || item->title().empty()) return;
        const Font font = Font::boldSystemFontOfSize(17);
        const Rect middle(box.size.width / 4, 0, box.size.width / 2, box.size.height);
        drawLines(m_cr, TextMetrics::lines(item->title(), font, middle.size.width, LineBreakMode::TruncatingTail, 1),
                  font, bar.titleColor().value_or(Color::blackColor()), middle, TextAlignment::Center, true);
    }

    // The laid-out page from the scroll offset down, clipped to the view.
    void drawWebPage(WebView& web, const Rect& box) {
        if (RemotePage* remote = web.remotePage()) {
            remote->draw(m_cr, box);  // its snapshot, shown while a view covers the page
            return;
        }
        PageDocument& page = web.page();
        cairo_save(m_cr);
        cairo_rectangle(m_cr, 0, 0, box.size.width, box.size.height);
        cairo_clip(m_cr);
        PageDrawing drawing;
        page.draw(m_cr, drawing, web.scrollView()->contentOffset().y, Rect(0, 0, box.size.width, box.size.height));
        cairo_restore(m_cr);
    }

    void drawTextField(const TextField& field, const Rect& box) {
        cairo_t* cr = m_cr;
        double inset = 0;
        switch (field.borderStyle()) {
            case TextField::BorderStyle::RoundedRect:
                fillRounded(cr, box, 5, Color::whiteColor());
                strokeRounded(cr, box, 5, kLightGray, 1);
                inset = 7;
                break;
            case TextField::BorderStyle::Line:
                strokeRounded(cr, box, 0, Color::blackColor(), 1);
                inset = 3;
                break;
            case TextField::BorderStyle::Bezel:
                strokeRounded(cr, box, 0, Color::grayColor(), 1);
                inset = 3;
                break;
            case TextField::BorderStyle::None: break;
        }
        const bool empty = field.text().empty();
        const std::string text = empty                       ? field.placeholder()
                                 : field.isSecureTextEntry() ? secureText(field.text())
                                                             : field.text();
        const Color color = empty ? Color(0.7, 0.7, 0.75, 1) : field.textColor();
        drawLines(cr, {text}, field.font(), color, box.insetBy(inset, 0), field.textAlignment(), true);
    }

    void drawSwitch(const Switch& toggle, const Rect& box) {
        const Rect track(0, 0, std::min(box.size.width, 51.0), std::min(box.size.height, 31.0));
        const double radius = track.size.height / 2;
        if (toggle.isOn()) {
            fillRounded(m_cr, track, radius, toggle.onTintColor().value_or(Color(0.3, 0.85, 0.39, 1)));
        } else {
            fillRounded(m_cr, track, radius, Color::whiteColor());
            strokeRounded(m_cr, track, radius, kLightGray, 1.5);
        }
        const double x = toggle.isOn() ? track.size.width - radius : radius;
        circle(m_cr, {x, radius}, radius - 1.5, Color::whiteColor(), kLightGray);
    }

    void drawSlider(const Slider& slider, const Rect& box) {
        const double span = slider.maximumValue() - slider.minimumValue();
        const double fraction = span > 0 ? std::clamp((slider.value() - slider.minimumValue()) / span, 0.0, 1.0) : 0;
        const double knob = std::min(14.0, box.size.height / 2);
        const double left = knob, width = std::max(box.size.width - 2 * knob, 0.0);
        const double y = box.size.height / 2;
        const double x = left + width * fraction;
        fillRounded(m_cr, Rect(left, y - 1, width, 2), 1, kLightGray);
        fillRounded(m_cr, Rect(left, y - 1, x - left, 2), 1, kTint);
        circle(m_cr, {x, y}, knob, Color::whiteColor(), kLightGray);
    }

    void drawSegments(const SegmentedControl& segments, const Rect& box) {
        const size_t n = segments.numberOfSegments();
        if (n == 0) return;
        const Color tint = segments.tintColor().value_or(kTint);
        const double width = box.size.width / static_cast<double>(n);
        const Font font = Font::systemFontOfSize(13);
        for (size_t i = 0; i < n; ++i) {
            const Rect cell(width * static_cast<double>(i), 0, width, box.size.height);
            const bool selected = static_cast<int>(i) == segments.selectedSegmentIndex();
            if (selected) {
                cairo_rectangle(m_cr, cell.origin.x, 0, cell.size.width, cell.size.height);
                setColor(m_cr, tint);
                cairo_fill(m_cr);
            }
            drawLines(m_cr, {segments.titleForSegmentAtIndex(i)}, font, selected ? Color::whiteColor() : tint, cell,
                      TextAlignment::Center, true);
            if (i > 0) {
                cairo_rectangle(m_cr, cell.origin.x - 0.5, 0, 1, cell.size.height);
                setColor(m_cr, tint);
                cairo_fill(m_cr);
            }
        }
        strokeRounded(m_cr, box, 4, tint, 1);
    }

    void drawPages(const PageControl& pages, const Rect& box) {
        const int n = pages.numberOfPages();
        if (n <= 0 || (n == 1 && pages.hidesForSinglePage())) return;
        constexpr double kSpacing = 16;
        double x = box.size.width / 2 - kSpacing * (n - 1) / 2;
        for (int i = 0; i < n; ++i, x += kSpacing) {
            const bool current = i == pages.currentPage();
            const Color color = current ? pages.currentPageIndicatorTintColor().value_or(Color::whiteColor())
                                        : pages.pageIndicatorTintColor().value_or(Color(1, 1, 1, 0.3));
            circle(m_cr, {x, box.size.height / 2}, 3.5, color);
        }
    }

    void drawSpinner(const Rect& box, const Color& color) {
        const Point c{box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2};
        const double outer = std::min(box.size.width, box.size.height) / 2;
        cairo_set_line_width(m_cr, std::max(outer / 5, 1.0));
        cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_ROUND);
        for (int i = 0; i < 12; ++i) {
            const double angle = 2 * kPi * i / 12;
            setColor(m_cr, color, 0.25 + 0.75 * i / 11);
            cairo_move_to(m_cr, c.x + std::cos(angle) * outer * 0.5, c.y + std::sin(angle) * outer * 0.5);
            cairo_line_to(m_cr, c.x + std::cos(angle) * outer * 0.9, c.y + std::sin(angle) * outer * 0.9);
            cairo_stroke(m_cr);
        }
    }

    // The whole screen under an alert or a sheet is dimmed.
    void dimBackdrop(const View& view) {
        const Rect screen = view.convertRectFromView(Screen::mainScreen().bounds(), nullptr);
        cairo_rectangle(m_cr, screen.origin.x, screen.origin.y, screen.size.width, screen.size.height);
        setColor(m_cr, Color(0, 0, 0, 0.4));
        cairo_fill(m_cr);
    }

    // A box of the alert's title, message and buttons side by side (stacked beyond two).
    void drawAlert(const AlertView& alert, const Rect& box) {
        const int buttons = alert.numberOfButtons();
        const Font titleFont = Font::boldSystemFontOfSize(17);
        const Font messageFont = Font::systemFontOfSize(13);
        const double width = 270;
        const auto titleLines = TextMetrics::lines(alert.title(), titleFont, width - 32);
        const auto messageLines = TextMetrics::lines(alert.message(), messageFont, width - 32);
        const int rows = buttons <= 2 ? (buttons > 0 ? 1 : 0) : buttons;
        const double textHeight = static_cast<double>(titleLines.size()) * titleFont.lineHeight() +
                                  static_cast<double>(messageLines.size()) * messageFont.lineHeight() + 40;
        const double height = textHeight + rows * 44.0;
        const Rect panel((box.size.width - width) / 2, (box.size.height - height) / 2, width, height);
        dimBackdrop(alert);
        fillRounded(m_cr, panel, 12, Color(0.97, 0.97, 0.97, 1));
        double y = panel.origin.y + 20;
        drawLines(m_cr, titleLines, titleFont, Color::blackColor(), Rect(panel.origin.x + 16, y, width - 32, 0),
                  TextAlignment::Center, false);
        y += static_cast<double>(titleLines.size()) * titleFont.lineHeight();
        drawLines(m_cr, messageLines, messageFont, Color::blackColor(), Rect(panel.origin.x + 16, y, width - 32, 0),
                  TextAlignment::Center, false);
        const Font buttonFont = Font::systemFontOfSize(17);
        const double top = panel.origin.y + textHeight;
        for (int i = 0; i < buttons; ++i) {
            const Rect cell = buttons <= 2 ? Rect(panel.origin.x + width / buttons * i, top, width / buttons, 44)
                                           : Rect(panel.origin.x, top + 44.0 * i, width, 44);
            cairo_rectangle(m_cr, cell.origin.x, cell.origin.y, cell.size.width, 0.5);
            if (cell.origin.x > panel.origin.x) cairo_rectangle(m_cr, cell.origin.x, cell.origin.y, 0.5, 44);
            setColor(m_cr, kLightGray);
            cairo_fill(m_cr);
            drawLines(m_cr, {alert.buttonTitleAtIndex(i)}, buttonFont, kTint, cell, TextAlignment::Center, true);
        }
    }

    // Rows of buttons along the bottom, under the title.
    void drawSheet(const ActionSheet& sheet, const Rect& box) {
        const int buttons = sheet.numberOfButtons();
        const Font font = Font::systemFontOfSize(19);
        const bool titled = !sheet.title().empty();
        const double height = 44.0 * buttons + (titled ? 44 : 0);
        const Rect panel(8, box.size.height - height - 8, box.size.width - 16, height);
        dimBackdrop(sheet);
        fillRounded(m_cr, panel, 12, Color(0.97, 0.97, 0.97, 1));
        double y = panel.origin.y;
        if (titled) {
            drawLines(m_cr, {sheet.title()}, Font::systemFontOfSize(13), Color::grayColor(),
                      Rect(panel.origin.x, y, panel.size.width, 44), TextAlignment::Center, true);
            y += 44;
        }
        for (int i = 0; i < buttons; ++i, y += 44) {
            cairo_rectangle(m_cr, panel.origin.x, y, panel.size.width, 0.5);
            setColor(m_cr, kLightGray);
            cairo_fill(m_cr);
            drawLines(m_cr, {sheet.buttonTitleAtIndex(i)}, font, kTint, Rect(panel.origin.x, y, panel.size.width, 44),
                      TextAlignment::Center, true);
        }
    }

    cairo_t* m_cr;
};

// The surface's premultiplied pixels as a picture of straight RGBA.
std::shared_ptr<Image> imageOf(cairo_surface_t* surface, double scale) {
    cairo_surface_flush(surface);
    Image::Pixels pixels;
    pixels.width = cairo_image_surface_get_width(surface);
    pixels.height = cairo_image_surface_get_height(surface);
    pixels.data.resize(static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height));
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    Rgba* out = pixels.data.data();
    for (int y = 0; y < pixels.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < pixels.width; ++x, ++out) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            if (a == 255) {
                *out = Rgba{static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p), 255};
            } else if (a != 0) {
                auto straight = [&](uint32_t c) {
                    return static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
                };
                *out = Rgba{straight((p >> 16) & 0xff), straight((p >> 8) & 0xff), straight(p & 0xff),
                            static_cast<uint8_t>(a)};
            }
        }
    }
    return Image::imageWithPixels(std::move(pixels), scale);
}

// A cleared canvas of `points` at `scale`. The last canvas is kept for the next picture of the
// same size, so that repeated renders do not fault in fresh memory each time (main thread only).
cairo_surface_t* canvas(Size points, double scale) {
    static cairo_surface_t* kept = nullptr;
    const int width = std::max(1, static_cast<int>(std::lround(points.width * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(points.height * scale)));
    if (kept != nullptr &&
        (cairo_image_surface_get_width(kept) != width || cairo_image_surface_get_height(kept) != height)) {
        cairo_surface_destroy(kept);
        kept = nullptr;
    }
    if (kept == nullptr) {
        kept = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    } else {
        cairo_t* cr = cairo_create(kept);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    return cairo_surface_reference(kept);
}

}  // namespace

const std::vector<std::string>& ViewRenderer::unresolvedPictures() { return unresolved(); }

std::shared_ptr<Image> ViewRenderer::renderView(View& view, double scale) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (scale <= 0) scale = Screen::mainScreen().scale();
    unresolved().clear();
    view.layoutIfNeeded();
    cairo_surface_t* surface = canvas(view.bounds().size, scale);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    Painter(cr).drawLocal(view);
    cairo_destroy(cr);
    std::shared_ptr<Image> image = imageOf(surface, scale);
    cairo_surface_destroy(surface);
    return image;
}

std::shared_ptr<Image> ViewRenderer::renderScreen() {
    CORVINA_ASSERT_MAIN_THREAD();
    const Screen& screen = Screen::mainScreen();
    unresolved().clear();
    cairo_surface_t* surface = canvas(screen.bounds().size, screen.scale());
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, screen.scale(), screen.scale());
    drawScreen(cr);
    cairo_destroy(cr);
    std::shared_ptr<Image> image = imageOf(surface, screen.scale());
    cairo_surface_destroy(surface);
    return image;
}

std::string ViewRenderer::statusBarState() {
    const Application& app = Application::sharedApplication();
    if (app.isStatusBarHidden()) return "";
    return std::to_string(app.statusBarStyle()) + " " + Device::currentDevice().systemVersion() + " " + timeOfDay();
}

void ViewRenderer::drawScreen(cairo_t* cr) {
    CORVINA_ASSERT_MAIN_THREAD();
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    Painter painter(cr);
    bool statusBarDrawn = false;
    for (const std::shared_ptr<Window>& window : Application::sharedApplication().windows()) {
        if (!statusBarDrawn && window->windowLevel() >= Window::LevelStatusBar) {
            drawStatusBar(cr);
            statusBarDrawn = true;
        }
        window->layoutIfNeeded();
        painter.drawPlaced(*window);
    }
    if (!statusBarDrawn) drawStatusBar(cr);
}

}  // namespace platform::ui
