/*
 * Builds colours from components, hex text or a pattern image, and writes them back as text.
 * Components are clamped on the way in, so the formatting can scale them to bytes without checking
 * ranges.
 */
#include "platform/ui/views/Color.h"

#include "platform/ui/views/Image.h"

#include <fmt/compile.h>
#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace platform::ui {

namespace {
// NaN is handled first because std::clamp would pass it through.
double clamp01(double v) { return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0); }
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// Reads two characters, so i + 1 must lie inside the text; gives -1 if either is no hex digit.
int byteAt(std::string_view s, size_t i) {
    const int hi = hexDigit(s[i]);
    const int lo = hexDigit(s[i + 1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}
int to255(double v) { return static_cast<int>(std::lround(v * 255)); }
}  // namespace

Color::Color(double r, double g, double b, double a)
    : m_r(clamp01(r)), m_g(clamp01(g)), m_b(clamp01(b)), m_a(clamp01(a)) {}

Color Color::colorWithPatternImage(std::shared_ptr<Image> image) {
    Color c(0, 0, 0, 1);
    c.m_pattern = std::move(image);
    return c;
}

std::optional<Color> Color::fromHexString(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n')) text.remove_suffix(1);
    if (text.starts_with('#'))
        text.remove_prefix(1);
    else if (text.starts_with("0x") || text.starts_with("0X"))
        text.remove_prefix(2);
    // Six or eight digits keep the loop below on whole pairs and within the four parts.
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    // Alpha starts at 255, so six digits give an opaque colour: "#ff8000" becomes 255, 128, 0,
    // 255.
    int parts[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < text.size() / 2; ++i) {
        parts[i] = byteAt(text, i * 2);
        if (parts[i] < 0) return std::nullopt;
    }
    return Color(parts[0] / 255.0, parts[1] / 255.0, parts[2] / 255.0, parts[3] / 255.0);
}

Color Color::colorWithAlphaComponent(double a) const {
    Color c = *this;
    c.m_a = clamp01(a);
    return c;
}

std::string Color::describe() const {
    std::string out;
    describeInto(out);
    return out;
}

void Color::describeInto(std::string& out) const {
    auto to = std::back_inserter(out);
    if (m_pattern) {
        fmt::format_to(to, "pattern({})", m_pattern->name());
    } else if (m_a >= 1) {
        // Two digits per component with leading zeros, which fromHexString can read back.
        fmt::format_to(to, FMT_COMPILE("#{:02x}{:02x}{:02x}"), to255(m_r), to255(m_g), to255(m_b));
    } else {
        // Alpha 0.5 scales to 127.5, rounds to 128 and is written as 80.
        fmt::format_to(to, FMT_COMPILE("#{:02x}{:02x}{:02x}{:02x}"), to255(m_r), to255(m_g), to255(m_b), to255(m_a));
    }
}

bool Color::operator==(const Color& o) const {
    // Patterns compare by image name, so two separate images with the same name are equal. The
    // null test below keeps a pattern with an empty name apart from a plain colour.
    const std::string a = m_pattern ? m_pattern->name() : std::string();
    const std::string b = o.m_pattern ? o.m_pattern->name() : std::string();
    return m_r == o.m_r && m_g == o.m_g && m_b == o.m_b && m_a == o.m_a &&
           (m_pattern != nullptr) == (o.m_pattern != nullptr) && a == b;
}

}  // namespace platform::ui
