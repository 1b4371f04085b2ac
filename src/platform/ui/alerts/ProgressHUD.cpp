/*
 * Covers a view with an indicator and takes it away at once, by search or after a delay. Both
 * hideHUDForView and the delayed task end in hide(), which also cancels delayed hides still queued
 * for that indicator.
 */
#include "platform/ui/alerts/ProgressHUD.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"

#include <fmt/format.h>
#include <chrono>

namespace platform::ui {

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(const std::shared_ptr<View>& view, bool) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!view) return nullptr;
    // Sized once from the bounds at this moment.
    auto hud = std::make_shared<ProgressHUD>(view->bounds());
    view->addSubview(hud);
    return hud;
}

bool ProgressHUD::hideHUDForView(const std::shared_ptr<View>& view, bool animated) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!view) return false;
    const auto& subs = view->subviews();
    // Walks backwards because the last subview is on top. It returns right after hide(), which
    // changes the list being walked.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(*it)) {
            hud->hide(animated);
            return true;
        }
    }
    return false;
}

void ProgressHUD::hide(bool) {
    CORVINA_ASSERT_MAIN_THREAD();
    // The owner and name must match those given to performAfter below.
    RunLoop::main().cancelPerforms(this, "hide");
    removeFromSuperview();
}

void ProgressHUD::hideAfterDelay(bool animated, double seconds) {
    CORVINA_ASSERT_MAIN_THREAD();
    // A weak pointer lets the indicator go before the delay ends; the task then does nothing.
    std::weak_ptr<View> weak = weak_from_this();
    RunLoop::main().performAfter(
        secondsToNanos(seconds),
        [weak, animated] {
            if (auto h = std::static_pointer_cast<ProgressHUD>(weak.lock())) h->hide(animated);
        },
        this, "hide");
}

void ProgressHUD::setCustomView(std::shared_ptr<View> view) {
    CORVINA_ASSERT_MAIN_THREAD();
    // The old view goes first, so at most one custom view is attached. Passing null just removes
    // it, and the mode is left as it is.
    if (m_customView) m_customView->removeFromSuperview();
    m_customView = std::move(view);
    if (m_customView) {
        m_customView->setCenter(bounds().center());
        addSubview(m_customView);
    }
}

void ProgressHUD::describeProperties(std::string& out) const {
    out += fmt::format(" label=\"{}\"", m_label);
    // The default mode is omitted, and progress appears only for the modes that show it, as in "
    // mode=1 progress=0.5".
    if (m_mode != Mode::Indeterminate) out += fmt::format(" mode={}", static_cast<int>(m_mode));
    if (m_mode == Mode::Determinate || m_mode == Mode::DeterminateHorizontalBar || m_mode == Mode::AnnularDeterminate)
        out += fmt::format(" progress={:g}", m_progress);
    if (!m_details.empty()) out += fmt::format(" details=\"{}\"", m_details);
}

}  // namespace platform::ui
