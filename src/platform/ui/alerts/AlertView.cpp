/*
 * Drives an alert through presenting, answering and dismissal, telling a weakly held delegate at
 * each stage. show() centres it in the alert window; a touch that starts and ends on one button
 * cell leads to tapButtonAtIndex, which reports the click and hands over to the dismiss method.
 * layout() supplies the cells for hit testing and is computed afresh each time, so changed texts
 * or added buttons count at once.
 */
#include "platform/ui/alerts/AlertView.h"

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/alerts/ButtonCells.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/text/TextMetrics.h"
#include "platform/ui/views/Screen.h"
#include "platform/ui/views/Touch.h"

#include <fmt/format.h>

#include <utility>

namespace platform::ui {

// show() recentres the alert, so of this frame only the size lasts.
AlertView::AlertView() : View(Rect(20, 184, 280, 200)) {}

std::shared_ptr<AlertView> AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
    std::string title, std::string message, const std::shared_ptr<AlertViewDelegate>& delegate,
    std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles) {
    auto alert = std::make_shared<AlertView>();
    alert->m_title = std::move(title);
    alert->m_message = std::move(message);
    alert->m_delegate = delegate;
    if (!cancelButtonTitle.empty()) {
        alert->m_buttons.push_back(std::move(cancelButtonTitle));
        alert->m_cancelIndex = 0;
    }
    // With no cancel title these start at index 0, otherwise at 1.
    for (auto& t : otherButtonTitles) alert->m_buttons.push_back(std::move(t));
    return alert;
}

// Appends and returns the new button's index. The cancel index is not touched, so a button added
// here counts as an "other" one even when it is the first.
int AlertView::addButtonWithTitle(std::string title) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_buttons.push_back(std::move(title));
    return static_cast<int>(m_buttons.size()) - 1;
}

std::string AlertView::buttonTitleAtIndex(int index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return m_buttons[static_cast<size_t>(index)];
}

int AlertView::firstOtherButtonIndex() const {
    // An alert with only a cancel button gives 1, which is not below the count of 1, so the result
    // is -1.
    const int first = m_cancelIndex == 0 ? 1 : 0;
    return first < numberOfButtons() ? first : -1;
}

void AlertView::show() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_visible) return;
    // Taken before the first callback, so the alert survives a delegate that lets go of it. It
    // also requires the alert to be owned by a shared_ptr.
    auto self = std::static_pointer_cast<AlertView>(shared_from_this());
    if (auto d = delegate()) d->willPresentAlertView(*this);
    // Set after will-present, so during that callback isVisible() is still false and a tap is
    // refused.
    m_visible = true;
    const Rect s = Screen::mainScreen().bounds();
    setCenter(s.center());
    Application::sharedApplication().alertWindow()->addSubview(self);
    if (auto d = delegate()) d->didPresentAlertView(*this);
}

bool AlertView::tapButtonAtIndex(int index) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!m_visible || index < 0 || index >= numberOfButtons()) return false;
    auto self = shared_from_this();
    if (auto d = delegate()) d->alertViewClickedButtonAtIndex(*this, index);
    // Does nothing if the click callback already dismissed the alert.
    dismissWithClickedButtonIndexAnimated(index, true);
    return true;
}

void AlertView::dismissWithClickedButtonIndexAnimated(int index, bool /*animated*/) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!m_visible) return;
    auto self = shared_from_this();
    if (auto d = delegate()) d->alertViewWillDismissWithButtonIndex(*this, index);
    // From here a further dismiss is ignored, and did-dismiss may call show() again.
    m_visible = false;
    removeFromSuperview();
    if (auto d = delegate()) d->alertViewDidDismissWithButtonIndex(*this, index);
}

AlertView::Layout AlertView::layout() const {
    Layout l;
    l.titleFont = Font::boldSystemFontOfSize(17);
    l.messageFont = Font::systemFontOfSize(13);
    l.buttonFont = Font::systemFontOfSize(17);
    const double width = 270;
    l.titleLines = TextMetrics::lines(m_title, l.titleFont, width - 32);
    l.messageLines = TextMetrics::lines(m_message, l.messageFont, width - 32);
    const int buttons = numberOfButtons();
    // One or two buttons share a single row, three or more take a row each, and none takes no row.
    const int rows = buttons <= 2 ? (buttons > 0 ? 1 : 0) : buttons;
    // Text lines plus 40 points of spacing; the buttons start right below this.
    const double textHeight = static_cast<double>(l.titleLines.size()) * l.titleFont.lineHeight() +
                              static_cast<double>(l.messageLines.size()) * l.messageFont.lineHeight() + 40;
    const double height = textHeight + rows * 44.0;
    const Size box = bounds().size;
    // In the default 280 by 200 bounds, a text height of 90 and two buttons give a height of 134
    // and a panel at (5, 33). The buttons are then 135 wide at x 5 and 140, y 123.
    l.panel = Rect((box.width - width) / 2, (box.height - height) / 2, width, height);
    const double top = l.panel.origin.y + textHeight;
    for (int i = 0; i < buttons; ++i)
        l.buttons.push_back(buttons <= 2 ? Rect(l.panel.origin.x + width / buttons * i, top, width / buttons, 44)
                                         : Rect(l.panel.origin.x, top + 44.0 * i, width, 44));
    return l;
}

// Long texts or many buttons make the panel taller than the bounds: at height 236 in a box of 200
// it starts at y -18. Without the panel test, touches on the overhanging part would miss.
bool AlertView::pointInside(Point point) const { return View::pointInside(point) || layout().panel.contains(point); }

void AlertView::touchesBegan(const Touches& touches) {
    m_pressed = touches.empty() ? -1 : cellAt(layout().buttons, touches.front()->locationInView(this));
}

void AlertView::touchesEnded(const Touches& touches) {
    // Reset before the tap, because the delegate's callbacks run inside it. The -1 check keeps a
    // touch that began and ended off the buttons from matching itself.
    const int pressed = std::exchange(m_pressed, -1);
    if (pressed >= 0 && !touches.empty() && cellAt(layout().buttons, touches.front()->locationInView(this)) == pressed)
        tapButtonAtIndex(pressed);
}

std::vector<std::string> AlertView::texts() const {
    // Title and message are listed even when empty, so button i is at i + 2.
    std::vector<std::string> out{m_title, m_message};
    out.insert(out.end(), m_buttons.begin(), m_buttons.end());
    return out;
}

void AlertView::describeProperties(std::string& out) const {
    out += fmt::format(" title=\"{}\" message=\"{}\"", m_title, m_message);
    for (size_t i = 0; i < m_buttons.size(); ++i) out += fmt::format(" [{}:\"{}\"]", i, m_buttons[i]);
}

}  // namespace platform::ui
