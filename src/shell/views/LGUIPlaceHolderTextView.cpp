/*
 * Keeps a record of the placeholder in step with the text view's state. Each setter stores its new
 * value first and then redraws, and a text-change notification leads to the same redraw, so
 * drawRect reads values that are already updated. drawRect either clears the stored drawing or
 * replaces it whole, and describeProperties prints what is stored.
 */
#include "shell/views/LGUIPlaceHolderTextView.h"

#include <fmt/format.h>

using namespace platform::ui;

std::shared_ptr<LGUIPlaceHolderTextView> LGUIPlaceHolderTextView::initWithFrame(const Rect& frame) {
    return std::make_shared<LGUIPlaceHolderTextView>(frame);
}

LGUIPlaceHolderTextView::LGUIPlaceHolderTextView(const Rect& frame) : TextView(frame) {
    observe();
    // The placeholder is still empty here, so this redraw stores nothing.
    setPlaceholderTextColor(Color::colorWithWhiteAlpha(0.702, 1));
}

LGUIPlaceHolderTextView::~LGUIPlaceHolderTextView() {
    // The notification callback captures a bare this, so it must be unregistered before the object
    // goes.
    platform::NotificationCenter::defaultCenter().removeObserver(m_token);
}

void LGUIPlaceHolderTextView::observe() {
    m_token = platform::NotificationCenter::defaultCenter().addObserver(
        TextDidChangeNotification, static_cast<const void*>(this), this,
        [this](const platform::Notification&) { redraw(); });
}

void LGUIPlaceHolderTextView::setPlaceholder(std::string placeholder) {
    if (placeholder == m_placeholder) return;
    m_placeholder = std::move(placeholder);
    redraw();
}

void LGUIPlaceHolderTextView::setPlaceholderTextColor(const Color& color) {
    m_placeholderTextColor = color;
    redraw();
}

void LGUIPlaceHolderTextView::setText(std::string text) {
    TextView::setText(std::move(text));
    redraw();
}

bool LGUIPlaceHolderTextView::insertText(const std::string& text) {
    const bool accepted = TextView::insertText(text);
    redraw();
    return accepted;
}

void LGUIPlaceHolderTextView::setFont(const Font& font) {
    TextView::setFont(font);
    redraw();
}

void LGUIPlaceHolderTextView::setTextAlignment(TextAlignment alignment) {
    TextView::setTextAlignment(alignment);
    redraw();
}

void LGUIPlaceHolderTextView::setContentInset(const EdgeInsets& inset) {
    TextView::setContentInset(inset);
    redraw();
}

void LGUIPlaceHolderTextView::drawRect(const Rect& rect) {
    if (!text().empty() || m_placeholder.empty()) {
        m_drawn.reset();
        return;
    }
    const EdgeInsets& inset = contentInset();
    Rect area;
    // Without a left inset the text starts 8 in from the edge; a non-zero one is used as it is.
    // With bounds at (0, 0) and no top inset, a left inset of 0 gives the origin (8, 8) and one of
    // 5 gives (5, 8).
    area.origin.x = rect.origin.x + inset.left + (inset.left == 0 ? 8 : 0);
    area.origin.y = rect.origin.y + inset.top + 8;
    area.size.width = rect.size.width - (inset.left + inset.right);
    area.size.height = rect.size.height - (inset.top + inset.bottom);
    m_drawn = DrawnPlaceholder{m_placeholder, area, m_placeholderTextColor};
}

void LGUIPlaceHolderTextView::describeProperties(std::string& out) const {
    TextView::describeProperties(out);
    if (m_drawn)
        out += fmt::format(" placeholder=\"{}\"@({},{},{},{})", m_drawn->text, m_drawn->rect.origin.x,
                           m_drawn->rect.origin.y, m_drawn->rect.size.width, m_drawn->rect.size.height);
}
