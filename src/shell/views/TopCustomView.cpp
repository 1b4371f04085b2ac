/*
 * Makes a notice strip with one label filling it and keeps the end points of its bottom line. The
 * line is worked out at creation and again whenever the bounds change size.
 */
#include "shell/views/TopCustomView.h"

#include "platform/ui/text/Font.h"
#include "shell/common/ColorHex.h"

#include <fmt/format.h>

using namespace platform::ui;

TopCustomView::TopCustomView(const Rect& frame) : View(frame) {}

std::shared_ptr<TopCustomView> TopCustomView::initWithFrameWithContentText(const Rect& frame, const std::string& text) {
    auto view = std::make_shared<TopCustomView>(frame);
    view->setBackgroundColor(hexChangeFloat("fff8d9"));
    // The strip starts invisible; nothing here raises the alpha again.
    view->setAlpha(0);
    view->m_label = Label::make(view->bounds());
    view->m_label->setText(text);
    view->m_label->setBackgroundColor(Color::clearColor());
    view->m_label->setFont(Font::systemFontOfSize(12));
    view->m_label->setTextColor(hexChangeFloat("ff6600"));
    view->m_label->setTextAlignment(TextAlignment::Center);
    view->addSubview(view->m_label);
    // Sets the line for the first time, so bottomLine is valid as soon as the strip is returned.
    view->drawRect(view->bounds());
    return view;
}

void TopCustomView::drawRect(const Rect& rect) {
    const double h = rect.size.height, w = rect.size.width;
    // For a 320 × 30 rectangle the line runs from (0,30) to (320,30).
    m_line = {{0, h}, {w, h}};
}

void TopCustomView::describeProperties(std::string& out) const {
    out += fmt::format(" bottomLine=({},{})-({},{}) red", m_line.first.x, m_line.first.y, m_line.second.x,
                       m_line.second.y);
}
