#pragma once
// An alert that reports through callbacks: the cancel callback for the cancel button, the
// dismiss callback with the position of the chosen other button (0 for the first). Each
// alert keeps its own pair of callbacks until it is dismissed. Main thread only.

#include "platform/ui/alerts/AlertView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class AlertViewBlocks : public platform::ui::AlertViewDelegate {
public:
    using DismissBlock = std::function<void(int buttonIndex)>;
    using CancelBlock = std::function<void()>;

    static std::shared_ptr<platform::ui::AlertView>
    showAlertViewWithTitleMessageCancelButtonTitleOtherButtonTitlesOnDismissOnCancel(
        std::string title, std::string message, std::string cancelButtonTitle,
        std::vector<std::string> otherButtonTitles, DismissBlock onDismiss, CancelBlock onCancel);

    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView& alert, int index) override;

    // Alerts shown and not yet dismissed.
    static size_t pendingCount();

private:
    DismissBlock m_onDismiss;
    CancelBlock m_onCancel;
};
