#include "app/ScreenInspector.h"

#include "platform/ui/alerts/ActionSheet.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/ProgressHUD.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/render/ViewRenderer.h"
#include "platform/ui/text/TextMetrics.h"
#include "platform/ui/views/Screen.h"
#include "platform/ui/web/WebView.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>

using namespace platform::ui;

namespace {

// Room for the text metric's rounding and for a line box a little taller than its label.
constexpr double kSlack = 1.5;
constexpr double kLeastContrast = 1.5;
// A screen whose part between the bars is this much one colour shows nothing: a short line of
// text or a small picture there takes more than the rest.
constexpr double kPlainShare = 0.998;

bool isBar(const View& view) {
    const std::string name = view.className();
    return name == "NavigationBar" || name == "TabBar" || name == "SSCustomTabBarView";
}

Rect intersection(const Rect& a, const Rect& b) {
    const double x0 = std::max(a.origin.x, b.origin.x), y0 = std::max(a.origin.y, b.origin.y);
    const double x1 = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const double y1 = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return x1 > x0 && y1 > y0 ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
}

bool contains(const Rect& r, Point p) {
    return p.x >= r.origin.x && p.y >= r.origin.y && p.x < r.origin.x + r.size.width &&
           p.y < r.origin.y + r.size.height;
}

std::string nameOf(const View& view) {
    const auto texts = view.texts();
    return texts.empty() ? view.className() : fmt::format("{} \"{}\"", view.className(), texts.front());
}

// The bars shown anywhere in `view`'s subtree, in window points.
void collectBars(const std::shared_ptr<View>& view, std::vector<Rect>& bars) {
    if (view->isHidden() || view->alpha() <= 0.01) return;
    if (isBar(*view)) {
        bars.push_back(view->convertRectToView(view->bounds(), nullptr));
        return;
    }
    for (const auto& sub : view->subviews()) collectBars(sub, bars);
}

bool showsAlert(const std::shared_ptr<View>& window) {
    for (const auto& sub : window->subviews()) {
        if (sub->isHidden()) continue;
        if (dynamic_cast<AlertView*>(sub.get()) != nullptr || dynamic_cast<ActionSheet*>(sub.get()) != nullptr)
            return true;
    }
    return false;
}

// The most common colour (0xRRGGBB) of `picture` in `rect` (window points), looking at every
// `step`th pixel each way; how many of the pixels looked at have it, and how many were.
std::tuple<uint32_t, int, int> commonestColour(const Image& picture, const Rect& rect, int step) {
    const double s = picture.scale();
    std::map<uint32_t, int> counts;
    int total = 0;
    const int x0 = static_cast<int>(rect.origin.x * s), y0 = static_cast<int>(rect.origin.y * s);
    const int x1 = static_cast<int>((rect.origin.x + rect.size.width) * s);
    const int y1 = static_cast<int>((rect.origin.y + rect.size.height) * s);
    for (int y = y0; y < y1; y += step) {
        for (int x = x0; x < x1; x += step) {
            const Rgba p = picture.pixelAt(x, y);
            ++counts[static_cast<uint32_t>(p.r) << 16 | static_cast<uint32_t>(p.g) << 8 | p.b];
            ++total;
        }
    }
    uint32_t best = 0;
    int most = -1;
    for (const auto& [colour, count] : counts) {
        if (count > most) {
            most = count;
            best = colour;
        }
    }
    return {best, std::max(most, 0), total};
}

uint8_t byte(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

}  // namespace

double ScreenInspector::contrast(const Rgba& a, const Rgba& b) {
    auto luminance = [](const Rgba& c) {
        auto linear = [](uint8_t v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void ScreenInspector::inspect() {
    look();
    finish();
}

void ScreenInspector::finish() {
    m_picture = m_drawn ? m_drawn() : nullptr;
    m_drawn = nullptr;
    if (!m_picture) {
        m_blank = {};
        return;
    }
    judgeBlank();
    for (const TextOnScreen& text : m_texts) {
        const Rgba behind = backgroundIn(text.ink);
        if (const double ratio = contrast(text.colour, behind); ratio < kLeastContrast)
            m_findings.push_back(fmt::format("{}: text #{:02x}{:02x}{:02x} on #{:02x}{:02x}{:02x} reads {:.2f}:1",
                                             text.name, text.colour.r, text.colour.g, text.colour.b, behind.r, behind.g,
                                             behind.b, ratio));
    }
    m_texts.clear();
}

void ScreenInspector::look() {
    m_findings.clear();
    m_bars.clear();
    m_texts.clear();
    m_blank = {};
    m_picture = nullptr;
    m_drawn = ViewRenderer::drawScreenForLater();
    for (const std::string& name : ViewRenderer::unresolvedPictures())
        m_findings.push_back(fmt::format("a crossed box: no picture \"{}\"", name));
    auto windows = Application::sharedApplication().windows();
    // An alert or a sheet dims every window under its own: only what it shows is looked at then.
    for (size_t i = windows.size(); i-- > 0;) {
        if (!windows[i]->isHidden() && showsAlert(windows[i])) {
            windows.erase(windows.begin(), windows.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    for (const auto& window : windows) collectBars(window, m_bars);
    for (const auto& window : windows) {
        if (window->isHidden()) continue;
        visit(window, window->convertRectToView(window->bounds(), nullptr));
    }
    if (windows.size() == Application::sharedApplication().windows().size()) {
        std::vector<std::shared_ptr<View>> shown(windows.begin(), windows.end());
        checkBlank(shown);
    }
}

void ScreenInspector::checkBlank(const std::vector<std::shared_ptr<View>>& windows) {
    // What lies between the bars: below the status bar and the bars at the top, above those at
    // the bottom.
    const Rect screen = Screen::mainScreen().bounds();
    double top = ViewRenderer::kStatusBarHeight, bottom = screen.height();
    for (const Rect& bar : m_bars) {
        if (bar.origin.y + bar.size.height / 2 < screen.height() / 2)
            top = std::max(top, bar.origin.y + bar.size.height);
        else
            bottom = std::min(bottom, bar.origin.y);
    }
    const Rect content(0, top, screen.width(), bottom - top);
    if (content.size.height <= 0) return;
    // A loading indicator is drawn away to see what else shows; a remote page the window's
    // engine has drawn is its to show, not in the picture (until then the web view's
    // placeholder shows: a spinner, and nothing of the page).
    std::vector<std::shared_ptr<View>> indicators;
    bool remotePage = false;
    bool placeholder = false;
    std::function<void(const std::shared_ptr<View>&)> find = [&](const std::shared_ptr<View>& view) {
        if (view->isHidden() || view->alpha() <= 0.01) return;
        if (const auto* page = dynamic_cast<WebView*>(view.get()); page && page->remotePage()) {
            remotePage = remotePage || page->remotePage()->hasContent();
            placeholder = placeholder || !page->remotePage()->hasContent();
        }
        if (dynamic_cast<ActivityIndicatorView*>(view.get()) != nullptr ||
            dynamic_cast<ProgressHUD*>(view.get()) != nullptr) {
            indicators.push_back(view);
            return;
        }
        for (const auto& sub : view->subviews()) find(sub);
    };
    for (const auto& window : windows) find(window);
    if (placeholder) m_findings.push_back("a web page its engine has not drawn: only its loading placeholder shows");
    if (remotePage || placeholder) return;
    m_blank.area = content;
    if (indicators.empty()) return;
    m_blank.indicator = nameOf(*indicators.front());
    for (const auto& view : indicators) view->setHidden(true);
    m_blank.without = ViewRenderer::drawScreenForLater();
    for (const auto& view : indicators) view->setHidden(false);
}

void ScreenInspector::judgeBlank() {
    const Blank blank = std::move(m_blank);
    m_blank = {};
    if (blank.area.size.height <= 0) return;
    if (blank.indicator.empty()) {
        if (plainShare(*m_picture, blank.area) >= kPlainShare)
            m_findings.push_back("blank: nothing shows between its bars");
        return;
    }
    const auto without = blank.without ? blank.without() : nullptr;
    if (without && plainShare(*without, blank.area) >= kPlainShare)
        m_findings.push_back(
            fmt::format("only a loading indicator shows ({}) and nothing else between its bars", blank.indicator));
}

double ScreenInspector::plainShare(const Image& picture, const Rect& rect) {
    const auto counted = commonestColour(picture, rect, 2);
    const int total = std::get<2>(counted);
    return total > 0 ? static_cast<double>(std::get<1>(counted)) / total : 1.0;
}

void ScreenInspector::visit(const std::shared_ptr<View>& view, const Rect& visible) {
    if (view->isHidden() || view->alpha() <= 0.01) return;
    const Rect box = view->convertRectToView(view->bounds(), nullptr);
    const Rect shown = intersection(visible, box);
    if (dynamic_cast<Label*>(view.get()) != nullptr) checkLabel(view, visible);
    if (dynamic_cast<Control*>(view.get()) != nullptr) checkControl(view, shown);
    if (const auto* bar = dynamic_cast<NavigationBar*>(view.get())) checkBarTitle(*bar);
    if (dynamic_cast<ScrollView*>(view.get()) != nullptr) checkScrollEnd(view, box, visible);
    const Rect inner = view->clipsToBounds() ? shown : visible;
    if (inner.size.width <= 0 || inner.size.height <= 0) return;
    for (const auto& sub : view->subviews()) visit(sub, inner);
}

void ScreenInspector::checkLabel(const std::shared_ptr<View>& view, const Rect& visible) {
    const auto& label = static_cast<const Label&>(*view);
    // The whole text is measured: a label that shortens its text to "…" hides some of it.
    const std::vector<std::string> lines = label.textLines();
    if (lines.empty() || label.textColor().alpha() < 0.05) return;
    // Blanks draw nothing, wherever they fall.
    if (std::all_of(lines.begin(), lines.end(),
                    [](const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }))
        return;
    double width = 0;
    for (const std::string& line : lines) width = std::max(width, TextMetrics::widthOf(line, label.font()));
    const double height = static_cast<double>(lines.size()) * label.font().lineHeight();
    const Size size = view->bounds().size;
    if (width > size.width + kSlack || height > size.height + kSlack * 2)
        m_findings.push_back(fmt::format("{}: its text takes {:.0f} × {:.0f} in a view of {:.0f} × {:.0f}",
                                         nameOf(*view), width, height, size.width, size.height));
    // The text's own box, centred as labels draw it, where it shows.
    const Rect box = view->convertRectToView(view->bounds(), nullptr);
    double x = box.origin.x;
    if (label.textAlignment() == TextAlignment::Center) x += (box.size.width - width) / 2;
    if (label.textAlignment() == TextAlignment::Right) x += box.size.width - width;
    const Rect ink = intersection(Rect(x, box.origin.y + (box.size.height - height) / 2, width, height), visible);
    if (ink.size.width < 2 || ink.size.height < 2) return;
    const Color& c = label.textColor();
    m_texts.push_back({nameOf(*view), Rgba{byte(c.red()), byte(c.green()), byte(c.blue()), 255}, ink});
}

void ScreenInspector::checkControl(const std::shared_ptr<View>& view, const Rect& shown) {
    if (shown.size.width <= 0 || shown.size.height <= 0 || !view->isUserInteractionEnabled()) return;
    for (auto up = view->superview(); up; up = up->superview())
        if (isBar(*up)) return;
    const Point middle{shown.origin.x + shown.size.width / 2, shown.origin.y + shown.size.height / 2};
    for (const Rect& bar : m_bars) {
        if (contains(bar, middle))
            m_findings.push_back(
                fmt::format("{} at ({:.0f}, {:.0f}) lies under a bar", nameOf(*view), middle.x, middle.y));
    }
    // A button shows its picture at the picture's own size: a larger one spills over its neighbours.
    if (const auto* button = dynamic_cast<const Button*>(view.get())) {
        const auto image = button->currentImage();
        const Size size = view->bounds().size;
        if (image && (image->size().width > size.width + kSlack || image->size().height > size.height + kSlack))
            m_findings.push_back(fmt::format("{}: its picture \"{}\" is {:.0f} × {:.0f} in a button of {:.0f} × {:.0f}",
                                             nameOf(*view), image->name(), image->size().width, image->size().height,
                                             size.width, size.height));
    }
}

void ScreenInspector::checkScrollEnd(const std::shared_ptr<View>& view, const Rect& box, const Rect& visible) {
    // One that does not scroll shows what fits, by design; one inside another scroll view may
    // be scrolled out of sight with it.
    if (!static_cast<const ScrollView&>(*view).isScrollEnabled()) return;
    for (auto up = view->superview(); up; up = up->superview())
        if (dynamic_cast<ScrollView*>(up.get()) != nullptr || isBar(*up)) return;
    // Where it stops showing: the end of what its containers show, or a bar lying over its lower part.
    double end = visible.origin.y + visible.size.height;
    const double middle = box.origin.y + box.size.height / 2;
    for (const Rect& bar : m_bars) {
        const bool across =
            bar.origin.x < box.origin.x + box.size.width && box.origin.x < bar.origin.x + bar.size.width;
        if (across && bar.origin.y > middle && bar.origin.y < end) end = bar.origin.y;
    }
    // One wholly out of sight (a panel slid away) is not looked at.
    if (box.origin.y >= end || box.size.width <= 0) return;
    // A bottom inset lets the content scroll up by as much.
    const double inset = static_cast<const ScrollView&>(*view).contentInset().bottom;
    const double past = box.origin.y + box.size.height - end - inset;
    if (past > kSlack)
        m_findings.push_back(
            fmt::format("{}: runs {:.0f} below what shows of it (its last part cannot be scrolled into sight)",
                        nameOf(*view), past));
}

void ScreenInspector::checkBarTitle(const NavigationBar& bar) {
    const NavigationItem* item = bar.topItem();
    const std::shared_ptr<View> title = item != nullptr ? item->titleView() : nullptr;
    if (!title || title->isHidden() || title->superview().get() != &bar) return;
    const Point middle = title->center();
    const Rect box = bar.bounds();
    const double dx = middle.x - box.size.width / 2, dy = middle.y - box.size.height / 2;
    if (std::fabs(dx) > kSlack || std::fabs(dy) > kSlack)
        m_findings.push_back(
            fmt::format("{}: the bar's title sits {:+.0f}, {:+.0f} off its middle", nameOf(*title), dx, dy));
}

Rgba ScreenInspector::backgroundIn(const Rect& rect) const {
    const uint32_t colour = std::get<0>(commonestColour(*m_picture, rect, 1));
    return Rgba{static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour),
                255};
}
