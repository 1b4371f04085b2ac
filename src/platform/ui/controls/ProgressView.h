/*
 * Holds a progress value and two optional tints on a plain View. Both progress setters end in
 * setProgress, so the same limits apply whichever is called.
 */
#pragma once
// A progress bar, 0…1.

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

class ProgressView : public View {
public:
    static std::shared_ptr<ProgressView> make(const Rect& frame = {});
    explicit ProgressView(const Rect& frame = {}) : View(frame) {}

    double progress() const { return m_progress; }
    void setProgress(double progress);
    // The value changes at once whatever the flag says.
    void setProgressAnimated(double progress, bool /*animated*/) {
        CORVINA_ASSERT_MAIN_THREAD();
        setProgress(progress);
    }
    const std::optional<Color>& progressTintColor() const { return m_tint; }
    void setProgressTintColor(std::optional<Color> c) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_tint = std::move(c);
    }
    const std::optional<Color>& trackTintColor() const { return m_track; }
    void setTrackTintColor(std::optional<Color> c) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_track = std::move(c);
    }

    std::string className() const override { return "ProgressView"; }

protected:
    void describeProperties(std::string& out) const override;

private:
    // Stays within 0 to 1 and is not NaN, since only setProgress writes it.
    double m_progress = 0;
    // Empty until a colour is set.
    std::optional<Color> m_tint, m_track;
};

}  // namespace platform::ui
