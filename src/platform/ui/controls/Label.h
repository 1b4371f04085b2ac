#pragma once
// A text label: text, font (system 17), colour (black), alignment, number of lines (1; 0 =
// any), line break mode (truncating tail). It measures itself with TextMetrics. A line too
// wide for the label is drawn shortened: "…" at its tail (head, middle) in the truncating
// modes, cut after what fits in the others; a label of limited lines whose text goes on past
// them ends its last line in "…".
// Labels ignore touches unless user interaction is turned on.

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextMetrics.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

class Label : public View {
public:
    static std::shared_ptr<Label> make(const Rect& frame = {});
    explicit Label(const Rect& frame = {});

    const std::string& text() const { return m_text; }
    void setText(std::string text) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_text = std::move(text);
    }
    const Font& font() const { return m_font; }
    void setFont(const Font& font) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_font = font;
    }
    const Color& textColor() const { return m_textColor; }
    void setTextColor(const Color& color) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_textColor = color;
    }
    const std::optional<Color>& highlightedTextColor() const { return m_highlightedColor; }
    void setHighlightedTextColor(std::optional<Color> color) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_highlightedColor = std::move(color);
    }
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_alignment = alignment;
    }
    size_t numberOfLines() const { return m_lines; }
    void setNumberOfLines(size_t lines) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_lines = lines;
    }
    LineBreakMode lineBreakMode() const { return m_breakMode; }
    void setLineBreakMode(LineBreakMode mode) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_breakMode = mode;
    }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_highlighted = highlighted;
    }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_enabled = enabled;
    }
    const std::optional<Color>& textShadowColor() const { return m_textShadowColor; }
    void setTextShadowColor(std::optional<Color> color) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_textShadowColor = std::move(color);
    }
    Size textShadowOffset() const { return m_textShadowOffset; }
    void setTextShadowOffset(Size offset) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_textShadowOffset = offset;
    }
    bool adjustsFontSizeToFitWidth() const { return m_adjusts; }
    void setAdjustsFontSizeToFitWidth(bool adjusts) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_adjusts = adjusts;
    }

    // The lines the label draws: the text wrapped to its width (limited by its number of
    // lines), a line that does not fit shortened as its line break mode says ("…" at the tail by
    // default). The text itself stays whole.
    std::vector<std::string> displayedLines() const;
    // The lines of the whole text, before any is shortened: one line runs as long as it is.
    std::vector<std::string> textLines() const;
    Size sizeThatFits(Size size) const override;

    std::string className() const override { return "Label"; }
    std::vector<std::string> texts() const override { return {m_text}; }

protected:
    void describeProperties(std::string& out) const override;

private:
    std::string m_text;
    Font m_font = Font::systemFontOfSize(17);
    Color m_textColor = Color::blackColor();
    std::optional<Color> m_highlightedColor;
    TextAlignment m_alignment = TextAlignment::Left;
    size_t m_lines = 1;
    LineBreakMode m_breakMode = LineBreakMode::TruncatingTail;
    bool m_highlighted = false;
    bool m_enabled = true;
    std::optional<Color> m_textShadowColor;
    Size m_textShadowOffset{0, -1};
    bool m_adjusts = false;
};

}  // namespace platform::ui
