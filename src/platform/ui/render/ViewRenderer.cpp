#include "platform/ui/render/ViewRenderer.h"

#include "platform/ui/render/CairoDrawing.h"
#include "platform/ui/render/PresentPixels.h"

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
#include "platform/ui/controls/PickerView.h"
#include "platform/ui/controls/ProgressView.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/text/FontconfigExit.h"
#include "platform/ui/text/TextMetrics.h"
#include "platform/ui/views/Screen.h"
#include "platform/ui/web/PageDocument.h"
#include "platform/ui/web/PagePainter.h"
#include "platform/ui/web/WebView.h"
#include "platform/ui/web/WebViewPlacement.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace platform::ui {

using namespace drawing;

namespace {

constexpr double kStatusBarHeight = ViewRenderer::kStatusBarHeight;

const Color kTint{0, 0.478, 1, 1};
const Color kLightGray{0.78, 0.78, 0.8, 1};
// The phone's red of a delete control.
const Color kDeleteRed{1, 0.23, 0.19, 1};
// The ground of a web view whose page its engine has not drawn yet.
const Color kPagePlaceholder{0.95, 0.95, 0.96, 1};

// --- Views ---

// Where an image of `size` goes in `box` by a content mode.
Rect placedImage(Size size, const Rect& box, ContentMode mode) {
    if (mode == ContentMode::ScaleToFill || size.width <= 0 || size.height <= 0) return box;
    double k = 1;
    if (mode == ContentMode::ScaleAspectFit) k = std::min(box.size.width / size.width, box.size.height / size.height);
    if (mode == ContentMode::ScaleAspectFill) k = std::max(box.size.width / size.width, box.size.height / size.height);
    const double w = size.width * k, h = size.height * k;
    return Rect(box.origin.x + (box.size.width - w) / 2, box.origin.y + (box.size.height - h) / 2, w, h);
}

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
    void drawImage(cairo_t* cr, const Image& image, const Rect& rect) override { drawing::drawImage(cr, image, rect); }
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

using LayerPicture = ViewRenderer::LayerPicture;

// The registered layers (main thread), and how many new pictures they announced.
std::unordered_map<const View*, ViewRenderer::LayerPicture>& layers() {
    static auto* registered = new std::unordered_map<const View*, ViewRenderer::LayerPicture>();
    return *registered;
}
uint64_t g_layerChanges = 0;

const ViewRenderer::LayerPicture* layerOf(const View& view) {
    const auto& all = layers();
    if (all.empty()) return nullptr;
    const auto it = all.find(&view);
    return it != all.end() ? &it->second : nullptr;
}

// What a drawing takes of the views: all of them, all but the layers, the layers alone, or the windows above the
// highest window holding a layer (an alert over the world props), which are drawn over the layers.
enum class Part { All, UnderLayers, LayersOnly, OverLayers };

// Everywhere: what a box that dims the whole screen around it may cover.
const Rect kEverywhere(-1e7, -1e7, 2e7, 2e7);

// How far a view's own drawing may reach past its bounds: its border and shadow.
Rect withEdges(const View& view, const Rect& box) {
    double out = 1 + view.borderWidth();
    if (view.shadowOpacity() > 0)
        out +=
            view.shadowRadius() + std::max(std::abs(view.shadowOffset().width), std::abs(view.shadowOffset().height));
    return box.insetBy(-out, -out);
}

// From a subview's own coordinates (its box at the origin, as drawLocal draws it) to its superview's, as shown
// now (the superview's bounds origin taken off, as drawLocal does before its subviews).
AffineTransform placedIn(const MotionState& shown, Point superviewOrigin) {
    return AffineTransform::makeTranslation(-shown.bounds.size.width / 2, -shown.bounds.size.height / 2)
        .concat(shown.transform)
        .concat(
            AffineTransform::makeTranslation(shown.center.x - superviewOrigin.x, shown.center.y - superviewOrigin.y));
}

// What the renderer draws of a view for its class (past its background and subviews), found once for each class: a
// chain of casts for every view in every frame, most often all failing for a plain container, was a twentieth of a
// frame's time.
enum class Kind : uint8_t {
    Plain,
    Bar,
    Label,
    Image,
    Button,
    EditingControl,
    Field,
    TextView,
    Switch,
    Slider,
    Segments,
    Pages,
    Picker,
    Progress,
    Spinner,
    Web,
    Alert,
    Sheet,
    Toast,
    HUD,
    Cell
};

Kind kindOf(const View& view) {
    // Keyed by the class's type_info itself: a type_index hashes the class's name at every look-up. A class whose
    // type_info two libraries both hold is only found twice.
    static std::unordered_map<const std::type_info*, Kind> kinds;  // main thread
    const std::type_info* type = &typeid(view);
    if (const auto it = kinds.find(type); it != kinds.end()) return it->second;
    const View* v = &view;
    const Kind kind = dynamic_cast<const NavigationBar*>(v)                 ? Kind::Bar
                      : dynamic_cast<const Label*>(v)                       ? Kind::Label
                      : dynamic_cast<const ImageView*>(v)                   ? Kind::Image
                      : dynamic_cast<const TableViewCellEditingControl*>(v) ? Kind::EditingControl
                      : dynamic_cast<const Button*>(v)                      ? Kind::Button
                      : dynamic_cast<const TextField*>(v)                   ? Kind::Field
                      : dynamic_cast<const TextView*>(v)                    ? Kind::TextView
                      : dynamic_cast<const Switch*>(v)                      ? Kind::Switch
                      : dynamic_cast<const Slider*>(v)                      ? Kind::Slider
                      : dynamic_cast<const SegmentedControl*>(v)            ? Kind::Segments
                      : dynamic_cast<const PageControl*>(v)                 ? Kind::Pages
                      : dynamic_cast<const PickerView*>(v)                  ? Kind::Picker
                      : dynamic_cast<const ProgressView*>(v)                ? Kind::Progress
                      : dynamic_cast<const ActivityIndicatorView*>(v)       ? Kind::Spinner
                      : dynamic_cast<const WebView*>(v)                     ? Kind::Web
                      : dynamic_cast<const AlertView*>(v)                   ? Kind::Alert
                      : dynamic_cast<const ActionSheet*>(v)                 ? Kind::Sheet
                      : dynamic_cast<const Toast*>(v)                       ? Kind::Toast
                      : dynamic_cast<const ProgressHUD*>(v)                 ? Kind::HUD
                      : dynamic_cast<const TableViewCell*>(v)               ? Kind::Cell
                                                                            : Kind::Plain;
    kinds.emplace(type, kind);
    return kind;
}

// Where the view's own drawing (not its subviews') may fall, in its coordinates with its box at the origin: the box
// with its border and shadow, the text of a text view where it runs past the box, an image placed past it, a bar's
// background behind the status bar, and anywhere for the boxes that dim the screen around them.
Rect ownReach(View& view, const Rect& box) {
    Rect reach = withEdges(view, box);
    switch (kindOf(view)) {
        case Kind::Alert:
        case Kind::Sheet:
        case Kind::HUD:
        case Kind::Toast:
        case Kind::Pages: return kEverywhere;
        case Kind::Bar: return reach.unionWith(reach.offsetBy(0, -kStatusBarHeight));
        case Kind::Label: {
            auto& label = static_cast<Label&>(view);
            return reach.unionWith(linesBox(label.displayedLines(), label.font(), box, label.textAlignment(), true));
        }
        case Kind::Field: {
            auto& field = static_cast<TextField&>(view);
            const std::string& text = field.isPlaceholderShown() ? field.placeholder() : field.text();
            // A secure text's dots are as wide as its widest characters at most.
            const double width = TextMetrics::widthOf(text, field.font()) * (field.isSecureTextEntry() ? 2 : 1);
            const double slack = std::max(0.0, width - box.size.width) + field.font().lineHeight();
            return reach.insetBy(-slack, -slack);
        }
        case Kind::TextView: {
            auto& textView = static_cast<TextView&>(view);
            const Rect inside = box.insetBy(8, 8);
            return reach.unionWith(linesBox(TextMetrics::lines(textView.text(), textView.font(), inside.size.width),
                                            textView.font(), inside, textView.textAlignment(), false));
        }
        case Kind::Image: {
            auto& imageView = static_cast<ImageView&>(view);
            if (std::shared_ptr<Image> image = imageView.currentImage())
                return reach.unionWith(placedImage(image->size(), box, imageView.contentMode()));
            return reach;
        }
        default: return reach;
    }
}

// Where the view and its subviews may draw, in its coordinates (as ownReach), as shown now; stops widening once it
// covers `wanted`.
Rect drawnReach(View& view, const MotionState& shown, const Rect& wanted) {
    const Rect box(0, 0, shown.bounds.size.width, shown.bounds.size.height);
    Rect reach = ownReach(view, box);
    const auto covers = [&] { return reach.intersection(wanted) == wanted; };
    if (view.clipsToBounds() || covers()) return reach;
    for (const std::shared_ptr<View>& subview : view.subviews()) {
        if (subview->isHidden()) continue;
        const MotionState sub = subview->presentation();
        if (sub.alpha <= 0) continue;
        const AffineTransform toView = placedIn(sub, shown.bounds.origin);
        const Rect wantedThere = toView.invert().apply(wanted);
        reach = reach.unionWith(toView.apply(drawnReach(*subview, sub, wantedThere)));
        if (covers()) break;
    }
    return reach;
}

// The part of the user space `cr` may still draw into: its clip's box.
Rect clipBox(cairo_t* cr) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    return Rect(x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0));
}

// A rectangle of the user space in device pixels: the box around it.
Rect onDevice(cairo_t* cr, const Rect& rect) {
    double xs[] = {rect.minX(), rect.maxX(), rect.minX(), rect.maxX()};
    double ys[] = {rect.minY(), rect.minY(), rect.maxY(), rect.maxY()};
    for (int i = 0; i < 4; ++i) cairo_user_to_device(cr, &xs[i], &ys[i]);
    const double x0 = *std::min_element(xs, xs + 4), y0 = *std::min_element(ys, ys + 4);
    return Rect(x0, y0, *std::max_element(xs, xs + 4) - x0, *std::max_element(ys, ys + 4) - y0);
}

// The rectangles of device pixels `cr` draws into (its clip as set by the caller), or one around them all when its
// clip is no set of rectangles.
std::vector<Rect> drawnPixels(cairo_t* cr) {
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    cairo_identity_matrix(cr);
    std::vector<Rect> out;
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
    if (list->status == CAIRO_STATUS_SUCCESS) {
        for (int i = 0; i < list->num_rectangles; ++i) {
            const cairo_rectangle_t& r = list->rectangles[i];
            out.emplace_back(r.x, r.y, r.width, r.height);
        }
    } else {
        out.push_back(clipBox(cr));
    }
    cairo_rectangle_list_destroy(list);
    cairo_set_matrix(cr, &matrix);
    return out;
}

// The main screen's picture in ARGB32 pixels: its width, height and stride.
struct ScreenPicture {
    int width = 0, height = 0, stride = 0;

    static ScreenPicture ofMainScreen() {
        const Screen& screen = Screen::mainScreen();
        ScreenPicture p;
        p.width = static_cast<int>(std::lround(screen.bounds().size.width * screen.scale()));
        p.height = static_cast<int>(std::lround(screen.bounds().size.height * screen.scale()));
        p.stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, p.width);
        return p;
    }
    size_t bytes() const { return static_cast<size_t>(stride) * static_cast<size_t>(std::max(height, 1)); }
};

// Room for the pictures of translucent views, one for each level of them inside another, each as large as the screen.
// Such a view (a sheet fading out) is drawn into a picture of its own in every frame; a fresh picture's memory is
// faulted in by its first drawing, which for the whole screen took longer than a frame. This room is kept, and made
// present ahead by a worker. Main thread.
class GroupRoom {
public:
    static constexpr size_t kLevels = 3;

    // The first level's room, ahead of the first translucent view; `whenReady` runs once it is present (on the worker
    // that makes it so, or at once).
    static void prepare(std::function<void()> whenReady) {
        const Kept* kept = level(0);
        if (kept != nullptr && whenReady) kept->pixels->whenPresent(std::move(whenReady));
    }

    // A picture of `width` × `height` pixels for a translucent view `depth` levels in (its pixels as last left),
    // drawn onto pixels of its own until it is destroyed; null when it is larger than the screen or deeper than the
    // room goes (the view's picture is then made as Cairo makes one).
    static cairo_surface_t* picture(size_t depth, int width, int height) {
        const Kept* kept = depth < kLevels ? level(depth) : nullptr;
        if (kept == nullptr || width <= 0 || height <= 0 || width > kept->width || height > kept->height)
            return nullptr;
        cairo_surface_t* picture =
            cairo_image_surface_create_for_data(kept->pixels->data(), CAIRO_FORMAT_ARGB32, width, height, kept->stride);
        if (cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS) return picture;
        cairo_surface_destroy(picture);
        return nullptr;
    }

    // Pictures taken now, one for each translucent view being drawn.
    static size_t& open() {
        static size_t count = 0;
        return count;
    }

private:
    struct Kept {
        std::unique_ptr<PresentPixels> pixels;
        int width = 0, height = 0, stride = 0;
    };

    static std::array<Kept, kLevels>& levels() {
        static std::array<Kept, kLevels> kept;
        return kept;
    }

    static const Kept* level(size_t depth) {
        Kept& kept = levels()[depth];
        if (!kept.pixels) {
            const ScreenPicture screen = ScreenPicture::ofMainScreen();
            kept.width = screen.width;
            kept.height = screen.height;
            kept.stride = screen.stride;
            kept.pixels = std::make_unique<PresentPixels>(screen.bytes());
        }
        return kept.pixels->data() != nullptr ? &kept : nullptr;
    }
};

// Room for the upright picture of a turned view while views move (Painter::drawTurnedFlat), as many bytes as the
// screen's picture: drawn into in every frame of a turn, a fresh picture's memory was faulted in by the first frame
// (the room's turn to landscape: 5 ms of its 15 ms first frame). Kept, and made present ahead by a worker. Main thread.
class FlatRoom {
public:
    static void prepare() { kept(); }

    // A picture of `width` × `height` pixels on the room's pixels (as last left), until it is destroyed; null when it
    // does not fit.
    static cairo_surface_t* picture(int width, int height) {
        if (width <= 0 || height <= 0) return nullptr;
        const PresentPixels& room = kept();
        const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
        if (room.data() == nullptr || stride <= 0 ||
            static_cast<size_t>(stride) * static_cast<size_t>(height) > room.size())
            return nullptr;
        cairo_surface_t* picture =
            cairo_image_surface_create_for_data(room.data(), CAIRO_FORMAT_ARGB32, width, height, stride);
        if (cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS) return picture;
        cairo_surface_destroy(picture);
        return nullptr;
    }

private:
    static const PresentPixels& kept() {
        static const auto room = std::make_unique<PresentPixels>(ScreenPicture::ofMainScreen().bytes());
        return *room;
    }
};

// How many levels of clear views are looked into for the opaque ones that fill them.
constexpr int kCoverLevels = 3;

// Whether the view's background is a colour that leaves nothing under it showing.
bool isOpaqueFill(const View& view) {
    const auto& background = view.backgroundColor();
    return background && !background->patternImage() && background->alpha() >= 1;
}

// Adds the boxes that `view` (in a superview whose bounds start at `superOrigin`, placed with that superview's corner
// at `origin`) fills with an opaque colour as it is drawn: itself when its background is one, else, `levels` deep, its
// subviews'. Only views upright and unscaled, not translucent, square and not drawn as layers (the screen under the
// layers leaves them out) count.
void addOpaqueCover(const View& view, Point superOrigin, Point origin, int levels, std::vector<Rect>& out) {
    if (view.isHidden() || view.cornerRadius() > 0 || layerOf(view) != nullptr) return;
    const MotionState shown = view.presentation();
    const AffineTransform& t = shown.transform;
    if (shown.alpha < 1 || t.a != 1 || t.b != 0 || t.c != 0 || t.d != 1) return;
    const Rect box = placedIn(shown, superOrigin)
                         .apply(Rect(0, 0, shown.bounds.size.width, shown.bounds.size.height))
                         .offsetBy(origin.x, origin.y);
    if (isOpaqueFill(view)) {
        out.push_back(box);
        return;
    }
    if (levels <= 1) return;
    const size_t first = out.size();
    for (const std::shared_ptr<View>& subview : view.subviews())
        addOpaqueCover(*subview, shown.bounds.origin, box.origin, levels - 1, out);
    if (view.clipsToBounds())
        for (size_t i = first; i < out.size(); ++i) out[i] = out[i].intersection(box);
}

// A box of whole device pixels as a region's rectangle.
cairo_rectangle_int_t pixelRect(const Rect& pixels) {
    return {static_cast<int>(pixels.x()), static_cast<int>(pixels.y()), static_cast<int>(pixels.width()),
            static_cast<int>(pixels.height())};
}

// The whole device pixels of the boxes `covered` (user space of `cr`); null when there are none, or when `cr` is turned
// (the boxes' edges must fall between pixels, or leaving their pixels out would blend those kept).
cairo_region_t* coveredPixels(cairo_t* cr, const std::vector<Rect>& covered) {
    if (covered.empty() || turned(cr)) return nullptr;
    cairo_region_t* pixels = nullptr;
    for (const Rect& r : covered) {
        if (r.size.width <= 0 || r.size.height <= 0) continue;
        double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
        cairo_user_to_device(cr, &x0, &y0);
        cairo_user_to_device(cr, &x1, &y1);
        const double left = std::ceil(std::min(x0, x1)), right = std::floor(std::max(x0, x1));
        const double top = std::ceil(std::min(y0, y1)), bottom = std::floor(std::max(y0, y1));
        if (right <= left || bottom <= top) continue;
        const cairo_rectangle_int_t whole = pixelRect(Rect(left, top, right - left, bottom - top));
        if (pixels == nullptr) pixels = cairo_region_create();
        cairo_region_union_rectangle(pixels, &whole);
    }
    return pixels;
}

// Whether a drawing of `box` (user space of `cr`) would touch only pixels, of those `cr` may still draw into, that the
// boxes `covered` then cover whole.
bool hiddenUnder(cairo_t* cr, const Rect& box, const std::vector<Rect>& covered) {
    cairo_region_t* pixels = coveredPixels(cr, covered);
    if (pixels == nullptr) return false;
    const cairo_rectangle_int_t whole = pixelRect(deviceBox(cr, box).intersection(deviceBox(cr, clipBox(cr))));
    const bool hidden = cairo_region_contains_rectangle(pixels, &whole) == CAIRO_REGION_OVERLAP_IN;
    cairo_region_destroy(pixels);
    return hidden;
}

class Painter {
public:
    explicit Painter(cairo_t* cr, Part part = Part::All) : m_cr(cr), m_part(part), m_pixels(drawnPixels(cr)) {}

    // A view placed in its superview's coordinates, where its animations show it now.
    void drawPlaced(View& view) {
        if (view.isHidden()) return;
        const MotionState shown = view.presentation();
        if (shown.alpha <= 0) return;
        cairo_t* cr = m_cr;
        cairo_save(cr);
        const Point c = shown.center;
        const AffineTransform& t = shown.transform;
        cairo_translate(cr, c.x, c.y);
        cairo_matrix_t placing;
        cairo_get_matrix(cr, &placing);
        cairo_matrix_t m;
        cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
        cairo_transform(cr, &m);
        cairo_translate(cr, -shown.bounds.size.width / 2, -shown.bounds.size.height / 2);
        // Drawn flat at the resolution its superview has on the device (its own scale is the turn's).
        if (!m_flat && turned(cr) && roughTurns(cr) != nullptr &&
            drawTurnedFlat(view, shown, std::sqrt(std::abs(placing.xx * placing.yy - placing.xy * placing.yx)))) {
            cairo_restore(cr);
            return;
        }
        drawLocal(view, shown);
        cairo_restore(cr);
    }

    // A view with its top left corner at the origin.
    void drawLocal(View& view) {
        if (!view.isHidden()) drawLocal(view, view.presentation());
    }

    void drawLocal(View& view, const MotionState& shown) {
        if (view.isHidden() || shown.alpha <= 0) return;
        const LayerPicture* layer = layerOf(view);
        if (layer != nullptr && m_part == Part::UnderLayers) return;
        cairo_t* cr = m_cr;
        const Rect box(0, 0, shown.bounds.size.width, shown.bounds.size.height);
        // Drawing the layers alone, the other views only place and clip them. Nothing is drawn of a view whose
        // drawing falls outside the pixels being drawn (most views draw inside their box, tried first).
        const bool own = (m_part != Part::LayersOnly || layer != nullptr) &&
                         (drawsInto(withEdges(view, box)) || drawsInto(ownReach(view, box)));
        if (view.clipsToBounds() && !own && !drawsInto(box)) return;
        // A translucent view that draws nothing but its plain background (a box dimming what lies under it) is that
        // one fill at its alpha: no group of its own to compose.
        const auto& background = view.backgroundColor();
        const bool plainFill = shown.alpha < 1 && typeid(view) == typeid(View) && view.subviews().empty() &&
                               layer == nullptr && view.borderWidth() <= 0 && view.shadowOpacity() <= 0 && background &&
                               !background->patternImage();
        const bool translucent = shown.alpha < 1 && !plainFill;
        cairo_t* const outer = cr;
        cairo_surface_t* ownGroup = nullptr;  // the picture the translucent view is drawn into, when it is the room's
        cairo_save(cr);
        if (translucent) {
            // The group covers the pixels drawn of what the view and its subviews draw, not the whole clip.
            const Rect reach = onDevice(cr, drawnReach(view, shown, clipBox(cr)));
            Rect group;
            for (const Rect& pixels : m_pixels) group = group.unionWith(pixels.intersection(reach));
            if (group.isEmpty()) {
                cairo_restore(cr);
                return;
            }
            cairo_matrix_t matrix;
            cairo_get_matrix(cr, &matrix);
            cairo_identity_matrix(cr);
            const int x0 = static_cast<int>(std::floor(group.minX())), y0 = static_cast<int>(std::floor(group.minY()));
            const int width = static_cast<int>(std::ceil(group.maxX())) - x0;
            const int height = static_cast<int>(std::ceil(group.maxY())) - y0;
            cairo_rectangle(cr, x0, y0, width, height);
            cairo_clip(cr);
            cairo_set_matrix(cr, &matrix);
            ownGroup = openGroup(x0, y0, width, height);
            if (ownGroup == nullptr) cairo_push_group(cr);
            cr = m_cr;
        }

        // What the subviews fill with an opaque colour: the view's own shadow and background under it are left out.
        // (Drawing the layers alone, the other views draw nothing of theirs.)
        std::vector<Rect> covered;
        if (own && m_part != Part::LayersOnly && !view.subviews().empty() &&
            (view.shadowOpacity() > 0 || (background && !plainFill && !background->isClear()))) {
            for (const std::shared_ptr<View>& subview : view.subviews())
                addOpaqueCover(*subview, shown.bounds.origin, {0, 0}, kCoverLevels, covered);
            if (view.clipsToBounds()) {
                const Rect inside = box.insetBy(view.cornerRadius(), view.cornerRadius());
                for (Rect& r : covered) r = r.intersection(inside);
            }
        }
        if (own && view.shadowOpacity() > 0) {
            std::vector<Rect> overShadow = covered;
            if (isOpaqueFill(view)) overShadow.push_back(box.insetBy(view.cornerRadius(), view.cornerRadius()));
            drawShadow(view, box, overShadow);
        }
        if (own && plainFill)
            drawBackground(background->colorWithAlphaComponent(background->alpha() * shown.alpha), box,
                           view.cornerRadius());
        else if (own && background && !hiddenUnder(cr, box, covered))
            drawBackground(*background, box, view.cornerRadius());
        if (view.clipsToBounds()) {
            roundedRect(cr, box, view.cornerRadius());
            cairo_clip(cr);
        }
        if (layer != nullptr) {
            if (own) drawLayer(*layer, box);
        } else if (own) {
            drawContent(view, box);
        }
        cairo_save(cr);
        cairo_translate(cr, -shown.bounds.origin.x, -shown.bounds.origin.y);
        for (const std::shared_ptr<View>& subview : view.subviews()) drawPlaced(*subview);
        cairo_restore(cr);
        if (own && view.borderWidth() > 0)
            strokeRounded(cr, box, view.cornerRadius(), view.borderColor(), view.borderWidth());

        if (ownGroup != nullptr) {
            cr = closeGroup(ownGroup, outer);
            cairo_paint_with_alpha(cr, shown.alpha);
        } else if (translucent) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, shown.alpha);
        }
        cairo_restore(cr);
    }

private:
    // Draws from now on into a picture of the room for the device pixels `width` × `height` at `x0`, `y0` (the part of
    // them still to be drawn, cleared), through the same transformation; null when the room has none.
    cairo_surface_t* openGroup(int x0, int y0, int width, int height) {
        cairo_surface_t* picture = GroupRoom::picture(GroupRoom::open(), width, height);
        if (picture == nullptr) return nullptr;
        ++GroupRoom::open();
        cairo_t* outer = m_cr;
        cairo_matrix_t matrix;
        cairo_get_matrix(outer, &matrix);
        cairo_surface_set_device_offset(picture, -x0, -y0);
        cairo_t* inner = cairo_create(picture);
        for (const Rect& r : drawnPixels(outer)) cairo_rectangle(inner, r.x(), r.y(), r.width(), r.height());
        cairo_clip(inner);
        cairo_set_operator(inner, CAIRO_OPERATOR_CLEAR);
        cairo_paint(inner);
        cairo_set_operator(inner, CAIRO_OPERATOR_OVER);
        cairo_set_matrix(inner, &matrix);
        setRoughTurns(inner, roughTurns(outer));
        m_cr = inner;
        return picture;
    }

    // Back to drawing into `outer`, where the picture was opened, with the picture as the source at its place.
    cairo_t* closeGroup(cairo_surface_t* picture, cairo_t* outer) {
        cairo_destroy(m_cr);
        --GroupRoom::open();
        double x0 = 0, y0 = 0;
        cairo_surface_get_device_offset(picture, &x0, &y0);
        cairo_surface_set_device_offset(picture, 0, 0);
        cairo_matrix_t matrix;
        cairo_get_matrix(outer, &matrix);
        cairo_identity_matrix(outer);
        cairo_set_source_surface(outer, picture, -x0, -y0);
        cairo_set_matrix(outer, &matrix);
        cairo_surface_destroy(picture);  // the source holds it while it is drawn
        m_cr = outer;
        return outer;
    }

    // A turned view while views move: the view and its subviews drawn upright into a picture at `k` pixels a point,
    // then that picture turned into place, sampled at its nearest pixels. One turned picture costs a fraction of
    // drawing every part turned (each clip turned is a mask, each picture a filtered turn). False when the picture
    // would be too large (the view is drawn as at rest).
    bool drawTurnedFlat(View& view, const MotionState& shown, double k) {
        cairo_t* cr = m_cr;
        const Rect clip = clipBox(cr);
        const Rect part = drawnReach(view, shown, clip).intersection(clip);
        if (part.isEmpty()) return true;
        const double x0 = std::floor(part.minX() * k) / k, y0 = std::floor(part.minY() * k) / k;
        const int width = static_cast<int>(std::ceil(part.maxX() * k - x0 * k));
        const int height = static_cast<int>(std::ceil(part.maxY() * k - y0 * k));
        constexpr int kLargest = 4096;
        if (!(k > 0) || width <= 0 || height <= 0 || width > kLargest || height > kLargest) return false;
        cairo_surface_t* flat = flatCanvas(width, height);
        if (flat == nullptr) return false;
        cairo_t* upright = cairo_create(flat);
        cairo_set_operator(upright, CAIRO_OPERATOR_CLEAR);
        cairo_paint(upright);
        cairo_set_operator(upright, CAIRO_OPERATOR_OVER);
        cairo_scale(upright, k, k);
        cairo_translate(upright, -x0, -y0);
        // No rough boxes from in there (`upright` has none): the picture's box is drawn again whole once views stop
        // (below), and boxes of the upright picture's pixels would not be the screen's.
        Painter inner(upright, m_part);
        inner.m_flat = true;
        inner.drawLocal(view, shown);
        cairo_destroy(upright);

        const Rect placed(x0, y0, width / k, height / k);
        const Rect onDevice = deviceBox(cr, placed);
        roughTurns(cr)->push_back(onDevice);
        cairo_save(cr);
        cairo_matrix_t userSpace;
        cairo_get_matrix(cr, &userSpace);
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, onDevice.x(), onDevice.y(), onDevice.width(), onDevice.height());
        cairo_clip(cr);
        cairo_set_matrix(cr, &userSpace);
        cairo_translate(cr, x0, y0);
        cairo_scale(cr, 1 / k, 1 / k);
        cairo_set_source_surface(cr, flat, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(flat);
        return true;
    }

    // A picture of `width` × `height` pixels to draw a turned view into: on the room kept for it (a turn's frames each
    // want a slightly different size), else a picture of its own.
    static cairo_surface_t* flatCanvas(int width, int height) {
        if (cairo_surface_t* picture = FlatRoom::picture(width, height)) return picture;
        cairo_surface_t* own = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        if (cairo_surface_status(own) == CAIRO_STATUS_SUCCESS) return own;
        cairo_surface_destroy(own);
        return nullptr;
    }

    // Whether `rect` (user space) covers any of the pixels being drawn.
    bool drawsInto(const Rect& rect) const {
        const Rect pixels = onDevice(m_cr, rect);
        return std::any_of(m_pixels.begin(), m_pixels.end(), [&](const Rect& p) { return p.intersects(pixels); });
    }

    // A layer's picture over its box.
    void drawLayer(const LayerPicture& layer, const Rect& box) {
        cairo_surface_t* picture = layer ? layer() : nullptr;
        if (picture == nullptr) return;
        const int width = cairo_image_surface_get_width(picture);
        const int height = cairo_image_surface_get_height(picture);
        if (width <= 0 || height <= 0 || box.size.width <= 0 || box.size.height <= 0) return;
        cairo_t* cr = m_cr;
        cairo_save(cr);
        cairo_rectangle(cr, box.origin.x, box.origin.y, box.size.width, box.size.height);
        cairo_clip(cr);
        cairo_translate(cr, box.origin.x, box.origin.y);
        cairo_scale(cr, box.size.width / width, box.size.height / height);
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }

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
        // Upright at the image's own scale, the tiles start on a whole device pixel: a view moving by fractions of a
        // pixel would otherwise have every pixel of its background filtered from four (about twice the time of a
        // copy), for a shift nobody sees.
        cairo_matrix_t device;
        cairo_get_matrix(cr, &device);
        if (device.xy == 0 && device.yx == 0 && device.xx == s && device.yy == s) {
            cairo_matrix_translate(&m, (device.x0 - std::round(device.x0)) / s,
                                   (device.y0 - std::round(device.y0)) / s);
            cairo_pattern_set_filter(tiles, CAIRO_FILTER_NEAREST);
        }
        cairo_pattern_set_matrix(tiles, &m);
        roundedRect(cr, box, radius);
        cairo_set_source(cr, tiles);
        cairo_fill(cr);
        cairo_pattern_destroy(tiles);
        cairo_surface_destroy(surface);
    }

    // The layer's shadow: its shape offset, softened by a few widening layers. Where what is drawn over it (its opaque
    // background, or the subviews that fill it with an opaque colour) covers whole pixels, it is left out: a
    // whole-screen view's shadow is otherwise three whole-screen fills that are then covered.
    void drawShadow(const View& view, const Rect& box, const std::vector<Rect>& covered) {
        if (view.shadowOpacity() <= 0) return;
        const Size offset = view.shadowOffset();
        const Rect shifted = box.offsetBy(offset.width, offset.height);
        const int layers = view.shadowRadius() > 0 ? 3 : 1;
        cairo_save(m_cr);
        leaveOutCovered(covered);
        for (int i = layers; i >= 1; --i) {
            const double spread = view.shadowRadius() * (i - 1) / layers;
            roundedRect(m_cr, shifted.insetBy(-spread, -spread), view.cornerRadius() + spread);
            setColor(m_cr, view.shadowColor(), view.shadowOpacity() / layers);
            cairo_fill(m_cr);
        }
        cairo_restore(m_cr);
    }

    // Clips the drawing to all but the whole device pixels of the boxes `covered` (in the view's points).
    void leaveOutCovered(const std::vector<Rect>& covered) {
        cairo_region_t* left = coveredPixels(m_cr, covered);
        if (left == nullptr) return;
        const cairo_rectangle_int_t all = pixelRect(deviceBox(m_cr, clipBox(m_cr)));
        cairo_region_t* drawn = cairo_region_create_rectangle(&all);
        cairo_region_subtract(drawn, left);
        cairo_region_destroy(left);
        cairo_matrix_t m;
        cairo_get_matrix(m_cr, &m);
        cairo_identity_matrix(m_cr);
        for (int i = 0, n = cairo_region_num_rectangles(drawn); i < n; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(drawn, i, &r);
            cairo_rectangle(m_cr, r.x, r.y, r.width, r.height);
        }
        cairo_clip(m_cr);  // an empty path clips everything away
        cairo_set_matrix(m_cr, &m);
        cairo_region_destroy(drawn);
    }

    void drawContent(View& view, const Rect& box) {
        cairo_t* cr = m_cr;
        const Kind kind = kindOf(view);
        auto* bar = kind == Kind::Bar ? static_cast<NavigationBar*>(&view) : nullptr;
        // What a view draws of its own is a frame of what it plays (a video, the engine's), but a bar's background.
        if (std::shared_ptr<Image> own = view.drawnContent())
            drawImage(cr, *own, bar ? underStatusBar(*bar, box) : box, bar != nullptr);
        switch (kind) {
            case Kind::Plain: break;
            case Kind::Bar: drawBar(*bar, box); break;
            case Kind::Label: drawLabel(static_cast<Label&>(view), box); break;
            case Kind::Image: {
                auto& imageView = static_cast<ImageView&>(view);
                if (std::shared_ptr<Image> image = imageView.currentImage())
                    drawImage(cr, *image, placedImage(image->size(), box, imageView.contentMode()));
                break;
            }
            case Kind::Button:
                if (std::shared_ptr<Image> image = static_cast<Button&>(view).currentBackgroundImage())
                    drawImage(cr, *image, box);
                break;
            case Kind::EditingControl: drawEditingControl(static_cast<TableViewCellEditingControl&>(view), box); break;
            case Kind::Field: drawTextField(static_cast<TextField&>(view), box); break;
            case Kind::TextView: drawTextView(static_cast<TextView&>(view), box); break;
            case Kind::Switch: drawSwitch(static_cast<Switch&>(view), box); break;
            case Kind::Slider: drawSlider(static_cast<Slider&>(view), box); break;
            case Kind::Segments: drawSegments(static_cast<SegmentedControl&>(view), box); break;
            case Kind::Pages: drawPages(static_cast<PageControl&>(view), box); break;
            case Kind::Picker: drawPicker(static_cast<PickerView&>(view), box); break;
            case Kind::Progress: drawProgress(static_cast<ProgressView&>(view), box); break;
            case Kind::Spinner: {
                auto& spinner = static_cast<ActivityIndicatorView&>(view);
                if (spinner.isAnimating() || !spinner.hidesWhenStopped()) drawSpinner(box, Color::grayColor());
                break;
            }
            case Kind::Web: drawWebPage(static_cast<WebView&>(view), box); break;
            case Kind::Alert: drawAlert(static_cast<AlertView&>(view), box); break;
            case Kind::Sheet: drawSheet(static_cast<ActionSheet&>(view), box); break;
            case Kind::Toast: drawToast(static_cast<Toast&>(view), box); break;
            case Kind::HUD: drawHUD(static_cast<ProgressHUD&>(view), box); break;
            case Kind::Cell: drawAccessory(static_cast<TableViewCell&>(view), box); break;
        }
    }

    // A row's disclosure indicator: the phone's grey chevron in the middle of the accessory's
    // room at the row's right (a row with its own accessory view or its delete button shows those).
    void drawAccessory(const TableViewCell& cell, const Rect& box) {
        if (cell.accessoryType() != TableViewCellAccessoryType::DisclosureIndicator || cell.accessoryView() ||
            cell.showingDeleteConfirmation())
            return;
        const double cx = box.origin.x + box.size.width - TableViewCell::kAccessoryWidth / 2 - 2;
        const double cy = box.origin.y + box.size.height / 2;
        cairo_set_line_width(m_cr, 2);
        cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
        setColor(m_cr, Color(0.78, 0.78, 0.8, 1));
        cairo_move_to(m_cr, cx - 3, cy - 6);
        cairo_line_to(m_cr, cx + 3, cy);
        cairo_line_to(m_cr, cx - 3, cy + 6);
        cairo_stroke(m_cr);
    }

    // A table row's delete control: a red disc in the middle of the control with a white bar
    // across it, upright while the row's delete confirmation shows.
    void drawEditingControl(const TableViewCellEditingControl& control, const Rect& box) {
        const double radius = std::min({TableViewCellEditingControl::kDiameter, box.size.width, box.size.height}) / 2;
        if (radius <= 0) return;
        const Point centre{box.size.width / 2, box.size.height / 2};
        circle(m_cr, centre, radius, kDeleteRed);
        const double length = radius * 1.1, thickness = std::max(radius / 5, 1.0);
        const Rect bar = control.isTurned() ? Rect(centre.x - thickness / 2, centre.y - length / 2, thickness, length)
                                            : Rect(centre.x - length / 2, centre.y - thickness / 2, length, thickness);
        fillRounded(m_cr, bar, thickness / 2, Color::whiteColor());
    }

    // A line runs past the label's box when it is longer, but a label without a box (an empty
    // frame is how the screens put one out of sight) has nowhere to draw its text.
    void drawLabel(Label& label, const Rect& box) {
        if (box.size.width <= 0 || box.size.height <= 0) return;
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

    // The loading box is at least 140 points wide and widens to hold its line on one row (up to
    // the view's width less 20 points a side); a longer line wraps on a second.
    void drawHUD(ProgressHUD& hud, const Rect& box) {
        const Font font = Font::boldSystemFontOfSize(14);
        const double widest = std::max(box.size.width - 40, 140.0);
        const double width = std::clamp(std::ceil(TextMetrics::widthOf(hud.labelText(), font)) + 24, 140.0, widest);
        const Rect panel((box.size.width - width) / 2, (box.size.height - 100) / 2, width, 100);
        fillRounded(m_cr, panel, 10, Color(0, 0, 0, 0.8));
        drawSpinner(Rect(panel.origin.x + (width - 40) / 2, panel.origin.y + 14, 40, 40), Color::whiteColor());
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
        drawLines(m_cr,
                  TextMetrics::shownLines(item->title(), font, middle.size.width, LineBreakMode::TruncatingTail, 1),
                  font, bar.titleColor().value_or(Color::blackColor()), middle, TextAlignment::Center, true);
    }

    // The laid-out page from the scroll offset down, clipped to the view. A remote page is its
    // engine's: its snapshot is drawn (shown while a view covers the page), and until the engine
    // has drawn the page's content, a placeholder: a light ground, with a spinner while the page
    // is on its way (not after its load failed).
    void drawWebPage(WebView& web, const Rect& box) {
        if (RemotePage* remote = web.remotePage()) {
            if (!remote->draw(m_cr, box) && !remote->hasContent())
                drawPagePlaceholder(web, box, web.isLoading() || remote->drawingContent());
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

    // The spinner is in the middle of the view, unless a view drawn over the page (a screen's
    // own loading box) shows instead.
    void drawPagePlaceholder(WebView& web, const Rect& box, bool waiting) {
        cairo_rectangle(m_cr, 0, 0, box.size.width, box.size.height);
        setColor(m_cr, kPagePlaceholder);
        cairo_fill(m_cr);
        if (!waiting || WebViewPlacement::of(web, web.scrollView()->contentInset().top).covered) return;
        drawSpinner(Rect(box.size.width / 2 - 16, box.size.height / 2 - 16, 32, 32), Color::grayColor());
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
        // The placeholder gives way to text being composed as to typed text.
        const bool placeholder = field.isPlaceholderShown();
        const std::string text = placeholder                 ? field.placeholder()
                                 : field.isSecureTextEntry() ? secureText(field.text())
                                                             : field.text();
        const Color color = placeholder ? Color(0.7, 0.7, 0.75, 1) : field.textColor();
        // A text wider than the field stays inside it: its end shows while it is being typed (where
        // the caret is), its start otherwise.
        const Rect room = box.insetBy(inset, 0);
        TextAlignment alignment = field.textAlignment();
        if (TextMetrics::widthOf(text, field.font()) > room.size.width)
            alignment = field.isEditing() ? TextAlignment::Right : TextAlignment::Left;
        cairo_save(cr);
        cairo_rectangle(cr, room.origin.x, room.origin.y, room.size.width, room.size.height);
        cairo_clip(cr);
        drawLines(cr, {text}, field.font(), color, room, alignment, true);
        cairo_restore(cr);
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

    // A picker's wheels side by side: each component's chosen row across the middle between two
    // hairlines, the rows before and after it above and below at its row height, fainter the
    // farther they lie from the middle.
    void drawPicker(PickerView& picker, const Rect& box) {
        const int components = picker.numberOfComponents();
        const double middle = box.size.height / 2;
        const Font font = Font::systemFontOfSize(20);
        cairo_save(m_cr);
        cairo_rectangle(m_cr, 0, 0, box.size.width, box.size.height);
        cairo_clip(m_cr);
        double band = 0;
        for (int c = 0; c < components; ++c) {
            const double width = box.size.width / components, height = picker.rowHeight(c);
            const int chosen = picker.selectedRowInComponent(c);
            if (height <= 0 || chosen < 0) continue;
            band = std::max(band, height);
            const int reach = static_cast<int>(std::ceil(middle / height));
            const int last = std::min(picker.numberOfRowsInComponent(c) - 1, chosen + reach);
            for (int row = std::max(0, chosen - reach); row <= last; ++row) {
                const int away = std::abs(row - chosen);
                const Rect cell(width * c + 4, middle - height / 2 + (row - chosen) * height, width - 8, height);
                const Color ink =
                    away == 0 ? Color::blackColor() : Color(0.45, 0.45, 0.47, std::max(0.3, 1 - 0.2 * away));
                drawLines(m_cr,
                          TextMetrics::lines(picker.titleForRow(row, c), font, cell.size.width,
                                             LineBreakMode::TruncatingTail, 1),
                          font, ink, cell, TextAlignment::Center, true);
            }
        }
        cairo_restore(m_cr);
        if (band <= 0) return;
        for (const double y : {middle - band / 2, middle + band / 2}) {
            cairo_rectangle(m_cr, 0, y - 0.25, box.size.width, 0.5);
            setColor(m_cr, kLightGray);
            cairo_fill(m_cr);
        }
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
        const AlertView::Layout l = alert.layout();
        const Point at = box.origin;
        const Rect panel = l.panel.offsetBy(at.x, at.y);
        dimBackdrop(alert);
        fillRounded(m_cr, panel, 12, Color(0.97, 0.97, 0.97, 1));
        const double width = panel.size.width;
        double y = panel.origin.y + 20;
        drawLines(m_cr, l.titleLines, l.titleFont, Color::blackColor(), Rect(panel.origin.x + 16, y, width - 32, 0),
                  TextAlignment::Center, false);
        y += static_cast<double>(l.titleLines.size()) * l.titleFont.lineHeight();
        drawLines(m_cr, l.messageLines, l.messageFont, Color::blackColor(), Rect(panel.origin.x + 16, y, width - 32, 0),
                  TextAlignment::Center, false);
        for (size_t i = 0; i < l.buttons.size(); ++i) {
            const Rect cell = l.buttons[i].offsetBy(at.x, at.y);
            cairo_rectangle(m_cr, cell.origin.x, cell.origin.y, cell.size.width, 0.5);
            if (cell.origin.x > panel.origin.x) cairo_rectangle(m_cr, cell.origin.x, cell.origin.y, 0.5, 44);
            setColor(m_cr, kLightGray);
            cairo_fill(m_cr);
            drawLines(m_cr, {alert.buttonTitleAtIndex(static_cast<int>(i))}, l.buttonFont, kTint, cell,
                      TextAlignment::Center, true);
        }
    }

    // Rows of buttons along the bottom, under the title.
    void drawSheet(const ActionSheet& sheet, const Rect& box) {
        const ActionSheet::Layout l = sheet.layout();
        const Point at = box.origin;
        const Font font = Font::systemFontOfSize(19);
        dimBackdrop(sheet);
        fillRounded(m_cr, l.panel.offsetBy(at.x, at.y), 12, Color(0.97, 0.97, 0.97, 1));
        if (!sheet.title().empty())
            drawLines(m_cr, {sheet.title()}, Font::systemFontOfSize(13), Color::grayColor(),
                      l.titleRow.offsetBy(at.x, at.y), TextAlignment::Center, true);
        for (size_t i = 0; i < l.buttons.size(); ++i) {
            const Rect row = l.buttons[i].offsetBy(at.x, at.y);
            cairo_rectangle(m_cr, row.origin.x, row.origin.y, row.size.width, 0.5);
            setColor(m_cr, kLightGray);
            cairo_fill(m_cr);
            drawLines(m_cr, {sheet.buttonTitleAtIndex(static_cast<int>(i))}, font, kTint, row, TextAlignment::Center,
                      true);
        }
    }

    cairo_t* m_cr;
    Part m_part;
    std::vector<Rect> m_pixels;  // the device pixels being drawn, as rectangles
    bool m_flat = false;         // drawing a turned view upright (drawTurnedFlat): nothing more of it is drawn flat
};

// The highest level of a window holding a shown layer; below every level when none does.
double layersLevel() {
    double level = -std::numeric_limits<double>::infinity();
    for (const auto& [view, picture] : layers()) {
        const View* top = view;
        while (const std::shared_ptr<View> up = top->superview()) top = up.get();
        if (const auto* window = dynamic_cast<const Window*>(top); window != nullptr && window->isVisible())
            level = std::max(level, window->windowLevel());
    }
    return level;
}

// Draws the windows' views (those `part` takes) into `cr`, in points; the status bar with all of
// the screen or the screen under the layers.
void drawWindows(cairo_t* cr, Part part) {
    // With layers, the windows up to the highest one holding a layer lie under the layers, and those above it (the
    // status bar's and the alerts') over them.
    const double split = part == Part::All ? std::numeric_limits<double>::infinity() : layersLevel();
    const auto inPart = [&](double level) { return part == Part::OverLayers ? level > split : level <= split; };
    Painter painter(cr, part == Part::OverLayers ? Part::All : part);
    // The status bar's band stays with the screen under the layers, as it always was.
    bool statusBarDrawn = part == Part::LayersOnly || part == Part::OverLayers;
    for (const std::shared_ptr<Window>& window : Application::sharedApplication().windows()) {
        if (!inPart(window->windowLevel())) continue;
        if (!statusBarDrawn && window->windowLevel() >= Window::LevelStatusBar) {
            drawStatusBar(cr);
            statusBarDrawn = true;
        }
        window->layoutIfNeeded();
        painter.drawPlaced(*window);
    }
    if (!statusBarDrawn) drawStatusBar(cr);
}

// Black where the windows do not fill the screen with an opaque colour (most often they do: nothing).
void paintUncovered(cairo_t* cr) {
    std::vector<Rect> covered;
    for (const std::shared_ptr<Window>& window : Application::sharedApplication().windows()) {
        window->layoutIfNeeded();
        addOpaqueCover(*window, {0, 0}, {0, 0}, kCoverLevels, covered);
    }
    if (hiddenUnder(cr, Screen::mainScreen().bounds(), covered)) return;
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
}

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

std::function<std::shared_ptr<Image>()> ViewRenderer::drawScreenForLater() {
    CORVINA_ASSERT_MAIN_THREAD();
    const Screen& screen = Screen::mainScreen();
    unresolved().clear();
    // A canvas of its own: the kept one is drawn into again before this one is read. The last
    // one read is taken again when it is there (a fresh one faults its memory in anew).
    static std::atomic<cairo_surface_t*> spare{nullptr};
    const int width = std::max(1, static_cast<int>(std::lround(screen.bounds().size.width * screen.scale())));
    const int height = std::max(1, static_cast<int>(std::lround(screen.bounds().size.height * screen.scale())));
    cairo_surface_t* surface = spare.exchange(nullptr);
    if (surface != nullptr &&
        (cairo_image_surface_get_width(surface) != width || cairo_image_surface_get_height(surface) != height)) {
        cairo_surface_destroy(surface);
        surface = nullptr;
    }
    if (surface == nullptr) surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, screen.scale(), screen.scale());
    drawScreen(cr);  // over black: every pixel drawn anew
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const std::shared_ptr<cairo_surface_t> drawn(surface, [](cairo_surface_t* done) {
        if (cairo_surface_t* other = spare.exchange(done)) cairo_surface_destroy(other);
    });
    const double scale = screen.scale();
    return [drawn, scale] { return imageOf(drawn.get(), scale); };
}

void ViewRenderer::prepareTranslucentViews(std::function<void()> whenReady) {
    CORVINA_ASSERT_MAIN_THREAD();
    FlatRoom::prepare();
    GroupRoom::prepare(std::move(whenReady));
}

std::string ViewRenderer::statusBarState() {
    const Application& app = Application::sharedApplication();
    if (app.isStatusBarHidden()) return "";
    return std::to_string(app.statusBarStyle()) + " " + Device::currentDevice().systemVersion() + " " + timeOfDay();
}

void ViewRenderer::drawScreen(cairo_t* cr, std::vector<Rect>* roughTurns) {
    CORVINA_ASSERT_MAIN_THREAD();
    paintUncovered(cr);
    setRoughTurns(cr, roughTurns);
    drawWindows(cr, Part::All);
    setRoughTurns(cr, nullptr);
}

void ViewRenderer::drawScreenUnderLayers(cairo_t* cr, std::vector<Rect>* roughTurns) {
    CORVINA_ASSERT_MAIN_THREAD();
    paintUncovered(cr);
    setRoughTurns(cr, roughTurns);
    drawWindows(cr, Part::UnderLayers);
    setRoughTurns(cr, nullptr);
}

bool ViewRenderer::windowsOverLayers() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (layers().empty()) return false;
    const double split = layersLevel();
    for (const std::shared_ptr<Window>& window : Application::sharedApplication().windows())
        if (window->windowLevel() > split && !window->isHidden()) return true;
    return false;
}

void ViewRenderer::drawLayers(cairo_t* cr) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (layers().empty()) return;
    drawWindows(cr, Part::LayersOnly);
    drawWindows(cr, Part::OverLayers);
}

void ViewRenderer::setLayer(const View& view, LayerPicture picture) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (picture)
        layers()[&view] = std::move(picture);
    else
        layers().erase(&view);
    ++g_layerChanges;
}

bool ViewRenderer::isLayer(const View& view) { return layerOf(view) != nullptr; }

void ViewRenderer::layerChanged() { ++g_layerChanges; }

uint64_t ViewRenderer::layerChanges() { return g_layerChanges; }

std::vector<Rect> ViewRenderer::layerBoxes() {
    std::vector<Rect> boxes;
    for (const auto& [view, picture] : layers()) {
        // Shown when it and every view above it are, up to a visible window.
        bool shown = true;
        const Window* window = nullptr;
        for (const View* v = view; v != nullptr && shown;) {
            shown = !v->isHidden() && v->alpha() > 0;
            const std::shared_ptr<View> up = v->superview();
            if (!up) window = dynamic_cast<const Window*>(v);
            v = up.get();
        }
        if (!shown || window == nullptr || !window->isVisible()) continue;
        Rect box = view->convertRectToView(view->bounds(), nullptr);
        box.origin.x += window->frame().origin.x;
        box.origin.y += window->frame().origin.y;
        boxes.push_back(box);
    }
    return boxes;
}

}  // namespace platform::ui
