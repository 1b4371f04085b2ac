/*
 * Shows an alert and turns its dismissal into one of two callbacks. Showing puts both callbacks in
 * a new object, makes that object the alert's delegate and files it in a static map under the
 * alert's address. Dismissal takes the entry out before it calls back, so a callback may itself
 * show another alert.
 */
#include "core/util/AlertViewBlocks.h"

#include <map>

namespace {
// Keeps each alert's callbacks alive until the alert is dismissed (alerts hold their
// delegate weakly).
std::map<const platform::ui::AlertView*, std::shared_ptr<AlertViewBlocks>>& pending() {
    // Allocated once and not freed, so no stored callback is destroyed during program exit.
    static auto* m = new std::map<const platform::ui::AlertView*, std::shared_ptr<AlertViewBlocks>>();
    return *m;
}
}  // namespace

std::shared_ptr<platform::ui::AlertView>
AlertViewBlocks::showAlertViewWithTitleMessageCancelButtonTitleOtherButtonTitlesOnDismissOnCancel(
    std::string title, std::string message, std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles,
    DismissBlock onDismiss, CancelBlock onCancel) {
    auto blocks = std::make_shared<AlertViewBlocks>();
    blocks->m_onDismiss = std::move(onDismiss);
    blocks->m_onCancel = std::move(onCancel);
    auto alert = platform::ui::AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        std::move(title), std::move(message), blocks, std::move(cancelButtonTitle), std::move(otherButtonTitles));
    // Filed before show, so the delegate already has an owner when the alert appears.
    pending()[alert.get()] = blocks;
    alert->show();
    return alert;
}

void AlertViewBlocks::alertViewDidDismissWithButtonIndex(platform::ui::AlertView& alert, int index) {
    // Keep this object alive for the call, then forget the alert.
    std::shared_ptr<AlertViewBlocks> self;
    if (auto it = pending().find(&alert); it != pending().end()) {
        self = std::move(it->second);
        pending().erase(it);
    }
    if (index == alert.cancelButtonIndex()) {
        if (m_onCancel) m_onCancel();
    } else if (m_onDismiss) {
        // Index 1, the first other button, is reported as 0.
        m_onDismiss(index - 1);
    }
}

size_t AlertViewBlocks::pendingCount() { return pending().size(); }
