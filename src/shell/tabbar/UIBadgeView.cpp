/*
 * Fits a bordered badge to its text: each new string is measured, the frame is resized around it
 * and the corners are rounded to half the new height.
 */
#include "shell/tabbar/UIBadgeView.h"

#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextMetrics.h"

using namespace platform::ui;

std::shared_ptr<UIBadgeView> UIBadgeView::make(const Rect& frame) { return std::make_shared<UIBadgeView>(frame); }

UIBadgeView::UIBadgeView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::redColor());
    setBorderColor(Color::whiteColor());
    setBorderWidth(2);
    setOpaque(false);
}

void UIBadgeView::setBadgeString(std::string text) {
    m_text = std::move(text);
    const Size size = TextMetrics::sizeWithFont(m_text, Font::boldSystemFontOfSize(14));
    Rect f = frame();
    // The height can grow but never shrinks, so a badge made 18 high stays at least that.
    f.size = {size.width + 16, std::max(f.size.height, size.height + 4)};
    setFrame(f);
    setCornerRadius(f.size.height / 2);
}
