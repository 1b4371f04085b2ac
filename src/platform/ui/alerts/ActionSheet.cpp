/*
 * Runs an action sheet from its button list to its dismissal. The factory fixes the button order,
 * and those indices are what layout, touches and the delegate calls all use. showInView puts the
 * sheet in the alert window; a completed touch goes through tapButtonAtIndex, which reports the
 * click and then dismisses. m_visible gates showing, tapping and dismissing, so each is ignored in
 * the wrong state.
 */
#include "platform/ui/alerts/ActionSheet.h"

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/alerts/ButtonCells.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/views/Screen.h"
#include "platform/ui/views/Touch.h"

#include <fmt/format.h>

#include <utility>

namespace platform::ui {

ActionSheet::ActionSheet() = default;

// Indices follow push order: "Delete", then "A" and "B", then "Cancel" gives destructive 0, others
// 1 and 2, cancel 3. An index for a button left out stays -1. The delegate is held weakly, so the
// caller must keep it alive.
std::shared_ptr<ActionSheet> ActionSheet::initWithTitleDelegateCancelButtonTitleDestructiveButtonTitleOtherButtonTitles(
    std::string title, const std::shared_ptr<ActionSheetDelegate>& delegate, std::string cancelButtonTitle,
    std::string destructiveButtonTitle, std::vector<std::string> otherButtonTitles) {
    auto sheet = std::make_shared<ActionSheet>();
    sheet->m_title = std::move(title);
    sheet->m_delegate = delegate;
    if (!destructiveButtonTitle.empty()) {
        sheet->m_destructiveIndex = 0;
        sheet->m_buttons.push_back(std::move(destructiveButtonTitle));
    }
    for (auto& t : otherButtonTitles) sheet->m_buttons.push_back(std::move(t));
    if (!cancelButtonTitle.empty()) {
        sheet->m_cancelIndex = static_cast<int>(sheet->m_buttons.size());
        sheet->m_buttons.push_back(std::move(cancelButtonTitle));
    }
    return sheet;
}

std::string ActionSheet::buttonTitleAtIndex(int index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return m_buttons[static_cast<size_t>(index)];
}

void ActionSheet::showInView(const std::shared_ptr<View>&) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_visible) return;
    m_visible = true;
    const Rect s = Screen::mainScreen().bounds();
    const double h = 44.0 * (m_buttons.size() + 1);
    setFrame({0, s.height() - h, s.width(), h});
    // shared_from_this needs the sheet to be owned by a shared_ptr, as the factory's result is.
    Application::sharedApplication().alertWindow()->addSubview(std::static_pointer_cast<View>(shared_from_this()));
}

bool ActionSheet::tapButtonAtIndex(int index) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!m_visible || index < 0 || index >= numberOfButtons()) return false;
    // Keeps the sheet alive through the callbacks, even if the delegate drops its own reference.
    auto self = shared_from_this();
    if (auto d = delegate()) d->actionSheetClickedButtonAtIndex(*this, index);
    // If the delegate already dismissed the sheet in its click callback, this returns at once and
    // the dismiss callbacks are not repeated.
    dismissWithClickedButtonIndexAnimated(index, true);
    return true;
}

// The index is passed to the delegate unchecked, so a caller may give one that matches no button.
void ActionSheet::dismissWithClickedButtonIndexAnimated(int index, bool) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!m_visible) return;
    auto self = shared_from_this();
    if (auto d = delegate()) d->actionSheetWillDismissWithButtonIndex(*this, index);
    // Cleared before the did-dismiss call, so the delegate can show the sheet again from there.
    // The delegate is looked up anew for each callback, as an earlier one may have released or
    // replaced it.
    m_visible = false;
    removeFromSuperview();
    if (auto d = delegate()) d->actionSheetDidDismissWithButtonIndex(*this, index);
}

// Worked out on demand from the current bounds and buttons. Two buttons and no title in a box 132
// high give a panel 88 high at y 36, with rows at 36 and 80.
ActionSheet::Layout ActionSheet::layout() const {
    Layout l;
    const bool titled = !m_title.empty();
    const double height = 44.0 * numberOfButtons() + (titled ? 44 : 0);
    const Size box = bounds().size;
    l.panel = Rect(8, box.height - height - 8, box.width - 16, height);
    double y = l.panel.origin.y;
    if (titled) {
        l.titleRow = Rect(l.panel.origin.x, y, l.panel.size.width, 44);
        y += 44;
    }
    for (int i = 0; i < numberOfButtons(); ++i, y += 44)
        l.buttons.push_back(Rect(l.panel.origin.x, y, l.panel.size.width, 44));
    return l;
}

void ActionSheet::touchesBegan(const Touches& touches) {
    m_pressed = touches.empty() ? -1 : cellAt(layout().buttons, touches.front()->locationInView(this));
}

void ActionSheet::touchesEnded(const Touches& touches) {
    // Cleared before the tap runs, so no press outlives its touch. A touch that goes down on
    // button 1 and lifts on button 2, or off the buttons, chooses nothing.
    const int pressed = std::exchange(m_pressed, -1);
    if (pressed >= 0 && !touches.empty() && cellAt(layout().buttons, touches.front()->locationInView(this)) == pressed)
        tapButtonAtIndex(pressed);
}

std::vector<std::string> ActionSheet::texts() const {
    // The title is there even when empty, so button i is at i + 1.
    std::vector<std::string> out{m_title};
    out.insert(out.end(), m_buttons.begin(), m_buttons.end());
    return out;
}

void ActionSheet::describeProperties(std::string& out) const {
    out += fmt::format(" title=\"{}\"", m_title);
    for (size_t i = 0; i < m_buttons.size(); ++i) out += fmt::format(" [{}:\"{}\"]", i, m_buttons[i]);
}

}  // namespace platform::ui
