#pragma once
// A progress indicator laid over a view (its whole bounds), with a text. The screens tag
// theirs (111110) to find and remove it.

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/views/View.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

class ProgressHUD : public View {
public:
    static std::shared_ptr<ProgressHUD> showHUDAddedTo(const std::shared_ptr<View>& view, bool animated);
    // Removes the topmost indicator of `view`; false when it has none.
    static bool hideHUDForView(const std::shared_ptr<View>& view, bool animated);
    explicit ProgressHUD(const Rect& frame) : View(frame) {}

    // What shows above the texts: a spinner, a progress figure, the custom view or nothing.
    enum class Mode {
        Indeterminate = 0,
        Determinate = 1,
        DeterminateHorizontalBar = 2,
        AnnularDeterminate = 3,
        CustomView = 4,
        Text = 5
    };
    Mode mode() const { return m_mode; }
    void setMode(Mode mode) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_mode = mode;
    }
    double progress() const { return m_progress; }
    void setProgress(double progress) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_progress = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
    }
    const std::shared_ptr<View>& customView() const { return m_customView; }
    void setCustomView(std::shared_ptr<View> view);

    const std::string& labelText() const { return m_label; }
    void setLabelText(std::string text) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_label = std::move(text);
    }
    const std::string& detailsLabelText() const { return m_details; }
    void setDetailsLabelText(std::string text) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_details = std::move(text);
    }
    void hide(bool animated);
    // Removed on the main run loop after `seconds`.
    void hideAfterDelay(bool animated, double seconds);

    std::string className() const override { return "ProgressHUD"; }
    std::vector<std::string> texts() const override { return {m_label, m_details}; }

protected:
    void describeProperties(std::string& out) const override;

private:
    std::string m_label, m_details;
    Mode m_mode = Mode::Indeterminate;
    double m_progress = 0;
    std::shared_ptr<View> m_customView;
};

}  // namespace platform::ui
