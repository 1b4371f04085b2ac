#pragma once
// A text view that shows a placeholder while its text is empty. It follows its own text
// changes and redraws after each setter that can change what it shows. Headless, the drawn
// placeholder is kept as a text with its rectangle and is part of the view's description.
// Main thread.

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controls/TextView.h"

#include <memory>
#include <optional>
#include <string>

class LGUIPlaceHolderTextView : public platform::ui::TextView {
public:
    struct DrawnPlaceholder {
        std::string text;
        platform::ui::Rect rect;
        platform::ui::Color color;
    };

    static std::shared_ptr<LGUIPlaceHolderTextView> initWithFrame(const platform::ui::Rect& frame);
    explicit LGUIPlaceHolderTextView(const platform::ui::Rect& frame);
    ~LGUIPlaceHolderTextView() override;

    const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::string placeholder);
    const platform::ui::Color& placeholderTextColor() const { return m_placeholderTextColor; }
    void setPlaceholderTextColor(const platform::ui::Color& color);

    // The text view's setters, each followed by a redraw.
    void setText(std::string text);
    bool insertText(const std::string& text);
    void setAttributedText(std::string text) { setText(std::move(text)); }
    void setFont(const platform::ui::Font& font);
    void setTextAlignment(platform::ui::TextAlignment alignment);
    void setContentInset(const platform::ui::EdgeInsets& inset);

    // What the last drawing showed of the placeholder (nothing while there is text).
    const std::optional<DrawnPlaceholder>& drawnPlaceholder() const { return m_drawn; }
    // The drawing: the placeholder in its rectangle when the text is empty.
    void drawRect(const platform::ui::Rect& rect);

    std::string className() const override { return "LGUIPlaceHolderTextView"; }

protected:
    void describeProperties(std::string& out) const override;

private:
    void observe();
    void redraw() { drawRect(bounds()); }

    std::string m_placeholder;
    platform::ui::Color m_placeholderTextColor = platform::ui::Color::colorWithWhiteAlpha(0.702, 1);
    std::optional<DrawnPlaceholder> m_drawn;
    platform::NotificationCenter::Token m_token = 0;
};
