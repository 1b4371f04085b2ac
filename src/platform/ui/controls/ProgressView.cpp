/*
 * Keeps a progress bar's value within 0 to 1 and adds it to the view's description.
 */
#include "platform/ui/controls/ProgressView.h"
#include "platform/foundation/ThreadCheck.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

namespace platform::ui {

std::shared_ptr<ProgressView> ProgressView::make(const Rect& frame) { return std::make_shared<ProgressView>(frame); }

void ProgressView::setProgress(double progress) {
    CORVINA_ASSERT_MAIN_THREAD();
    // NaN is tested first because std::clamp would let it through.
    m_progress = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
}

void ProgressView::describeProperties(std::string& out) const { out += fmt::format(" progress={:g}", m_progress); }

}  // namespace platform::ui
