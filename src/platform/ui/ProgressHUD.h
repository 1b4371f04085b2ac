#pragma once
// A progress indicator laid over a view (its whole bounds), with a text. The screens tag
// theirs (111110) to find and remove it.

#include "platform/ui/View.h"

namespace platform::ui {

class ProgressHUD : public View {
public:
    static std::shared_ptr<ProgressHUD> showHUDAddedTo(const std::shared_ptr<View>& view, bool animated);
    // Removes the topmost indicator of `view`; false when it has none.
    static bool hideHUDForView(const std::shared_ptr<View>& view, bool animated);
    explicit ProgressHUD(const Rect& frame) : View(frame) {}

    const std::string& labelText() const { return m_label; }
    void setLabelText(std::string text) { m_label = std::move(text); }
    const std::string& detailsLabelText() const { return m_details; }
    void setDetailsLabelText(std::string text) { m_details = std::move(text); }
    void hide(bool animated);
    // Removed on the main run loop after `seconds`.
    void hideAfterDelay(bool animated, double seconds);

    std::string className() const override { return "ProgressHUD"; }
    std::vector<std::string> texts() const override { return {m_label, m_details}; }

protected:
    void describeProperties(std::string& out) const override;

private:
    std::string m_label, m_details;
};

}  // namespace platform::ui
