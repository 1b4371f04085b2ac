#pragma once
// What an alert tells its delegate. Apart from the view, for the classes that only answer it.

namespace platform::ui {

class AlertView;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView& /*alert*/, int /*index*/) {}
    virtual void willPresentAlertView(AlertView& /*alert*/) {}
    virtual void didPresentAlertView(AlertView& /*alert*/) {}
    virtual void alertViewWillDismissWithButtonIndex(AlertView& /*alert*/, int /*index*/) {}
    virtual void alertViewDidDismissWithButtonIndex(AlertView& /*alert*/, int /*index*/) {}
};

}  // namespace platform::ui
