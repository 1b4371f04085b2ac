#include "app/ViewDump.h"

#include "app/demo/DemoPanels.h"
#include "platform/media/VideoView.h"
#include "platform/ui/alerts/ActionSheet.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/FrontScreen.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/PickerView.h"
#include "platform/ui/desktop/DesktopWindow.h"
#include "platform/ui/views/Screen.h"
#include "platform/ui/views/View.h"
#include "room/AnchorView.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>

using namespace platform::ui;

namespace ViewDump {

namespace {

// The public panel's newest lines the dump shows.
constexpr size_t kPublicShown = 20;

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// Sums what the visible video views of `view`'s subtree drew.
int64_t framesDrawn(const View& view) {
    if (view.isHidden()) return 0;
    int64_t frames = 0;
    if (const auto* video = dynamic_cast<const platform::media::VideoView*>(&view)) frames += video->drawCount();
    for (const auto& sub : view.subviews()) frames += framesDrawn(*sub);
    return frames;
}

// The part of `a` inside `b` (an empty box when they do not meet).
Rect meet(const Rect& a, const Rect& b) {
    const double x = std::max(a.minX(), b.minX()), y = std::max(a.minY(), b.minY());
    const double right = std::min(a.maxX(), b.maxX()), bottom = std::min(a.maxY(), b.maxY());
    return right > x && bottom > y ? Rect(x, y, right - x, bottom - y) : Rect();
}

// `rect` of `view` in the X window's pixels.
Rect pixelsOf(const DesktopWindow& host, const Window& window, const View& view, const Rect& rect) {
    const Rect box = view.convertRectToView(rect, nullptr);
    const Point a = host.windowPointOf(window.convertToSuperview(box.origin));
    const Point b = host.windowPointOf(window.convertToSuperview({box.maxX(), box.maxY()}));
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

void line(std::string& out, int depth, const std::string& name, const Rect& shown,
          const std::vector<std::string>& texts) {
    out += fmt::format("{:{}}{} {} {} {} {}", "", depth * 2, name, std::lround(shown.minX()), std::lround(shown.minY()),
                       std::lround(shown.size.width), std::lround(shown.size.height));
    for (const auto& text : texts)
        if (!text.empty()) out += " " + quoted(text);
    out += "\n";
}

// The buttons an alert or an action sheet draws (they are no views), each with its title.
std::vector<std::pair<Rect, std::string>> drawnButtons(const View& view) {
    std::vector<std::pair<Rect, std::string>> out;
    if (const auto* alert = dynamic_cast<const AlertView*>(&view)) {
        const auto cells = alert->layout().buttons;
        for (size_t i = 0; i < cells.size(); ++i)
            out.emplace_back(cells[i], alert->buttonTitleAtIndex(static_cast<int>(i)));
    } else if (const auto* sheet = dynamic_cast<const ActionSheet*>(&view)) {
        const auto cells = sheet->layout().buttons;
        for (size_t i = 0; i < cells.size(); ++i)
            out.emplace_back(cells[i], sheet->buttonTitleAtIndex(static_cast<int>(i)));
    }
    return out;
}

// `view` and its subtree, each view with the part of it that shows: inside `clip` (display
// pixels), which the views that clip their subviews narrow. A picker's rows and the buttons of
// an alert or an action sheet are drawn, not views: each row that shows gets a line of its own
// ("PickerRow"), and so does each button ("AlertButton").
void describeView(const DesktopWindow& host, const Window& window, const View& view, int depth, const Rect& clip,
                  std::string& out) {
    if (view.isHidden() || view.alpha() <= 0) return;
    const Rect shown = meet(pixelsOf(host, window, view, view.bounds()), clip);
    if (shown.size.width >= 1 && shown.size.height >= 1) {
        line(out, depth, view.className(), shown, view.texts());
        if (const auto* picker = dynamic_cast<const PickerView*>(&view)) {
            auto& wheels = const_cast<PickerView&>(*picker);
            for (const auto& [component, row] : wheels.shownRows()) {
                const Rect cell = meet(pixelsOf(host, window, view, wheels.rowRect(row, component)), shown);
                if (!cell.isEmpty()) line(out, depth + 1, "PickerRow", cell, {wheels.titleForRow(row, component)});
            }
        }
        for (const auto& [rect, title] : drawnButtons(view)) {
            // (An alert's panel may reach past its frame, as its touches do.)
            const Rect cell = meet(pixelsOf(host, window, view, rect), clip);
            if (!cell.isEmpty()) line(out, depth + 1, "AlertButton", cell, {title});
        }
    }
    const Rect inner = view.clipsToBounds() ? shown : clip;
    if (inner.size.width <= 0 || inner.size.height <= 0) return;
    for (const auto& sub : view.subviews()) describeView(host, window, *sub, depth + 1, inner, out);
}

}  // namespace

std::string describe(const DesktopWindow& host, uint64_t serial, uint64_t publicLines) {
    std::string out = fmt::format("dump {}\nwindow {} scale {}\n", serial, host.xid(), host.displayScale());
    const auto front = frontScreen();
    const auto room = std::dynamic_pointer_cast<AnchorView>(front);
    out += fmt::format("front {}\n", room ? "AnchorView" : front ? front->className() : "none");
    const int64_t frames = front && front->isViewLoaded() ? framesDrawn(*front->view()) : 0;
    out += fmt::format("room frames {} lines {}\n", frames, publicLines);
    if (room) {
        const auto lines = DemoPanels::publicPanelLines(*room);
        for (size_t i = lines.size() > kPublicShown ? lines.size() - kPublicShown : 0; i < lines.size(); ++i)
            out += "public " + quoted(lines[i]) + "\n";
    }
    // What the window shows of the screen, in display pixels.
    const Point origin = host.windowPointOf({0, 0});
    const Point end = host.windowPointOf({Screen::mainScreen().bounds().maxX(), Screen::mainScreen().bounds().maxY()});
    const Rect screen(origin.x, origin.y, end.x - origin.x, end.y - origin.y);
    for (const auto& window : Application::sharedApplication().windows()) {
        if (!window->isVisible() || window->isHidden()) continue;
        out += fmt::format("W {} level {}\n", window->className(), window->windowLevel());
        for (const auto& sub : window->subviews()) describeView(host, *window, *sub, 1, screen, out);
    }
    return out;
}

bool write(const std::filesystem::path& file, const std::string& text) {
    const std::filesystem::path partial = file.string() + ".part";
    {
        std::ofstream stream(partial, std::ios::binary | std::ios::trunc);
        if (!stream) return false;
        stream << text;
        if (!stream.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(partial, file, ec);
    return !ec;
}

}  // namespace ViewDump
