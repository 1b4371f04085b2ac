/*
 * Measures and wraps a label's text by handing its font, break mode and line limit to TextMetrics,
 * and writes its properties out as text. Results are worked out afresh from the current fields on
 * each call.
 */
#include "platform/ui/controls/Label.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <iterator>

namespace platform::ui {

std::shared_ptr<Label> Label::make(const Rect& frame) { return std::make_shared<Label>(frame); }

Label::Label(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

std::vector<std::string> Label::displayedLines() const {
    return TextMetrics::shownLines(m_text, m_font, bounds().width(), m_breakMode, m_lines);
}

std::vector<std::string> Label::textLines() const {
    const double width = m_lines == 1 ? TextMetrics::kUnlimited : bounds().width();
    return TextMetrics::lines(m_text, m_font, width, m_breakMode, m_lines);
}

Size Label::sizeThatFits(Size size) const {
    // A width of zero or less means no limit, as does a one-line label, so the result can be wider
    // than the size offered.
    const double width = m_lines == 1 || size.width <= 0 ? TextMetrics::kUnlimited : size.width;
    const Size s = TextMetrics::measure(m_text, m_font, {width, TextMetrics::kUnlimited}, m_breakMode, m_lines);
    // Rounds up to whole points, less 1e-6 so that float noise adds nothing: 20.0000001 gives 20,
    // 20.3 gives 21.
    return {std::ceil(s.width - 1e-6), std::ceil(s.height - 1e-6)};
}

void Label::describeProperties(std::string& out) const {
    auto it = std::back_inserter(out);
    // Compiled: a label's properties are part of every frame's damage look.
    fmt::format_to(it, FMT_COMPILE(" text=\"{}\" font={} {:g} color="), m_text, m_font.fontName(), m_font.pointSize());
    m_textColor.describeInto(out);
    if (m_alignment != TextAlignment::Left) fmt::format_to(it, " align={}", static_cast<int>(m_alignment));
    if (m_lines != 1) fmt::format_to(it, " lines={}", m_lines);
}

}  // namespace platform::ui
