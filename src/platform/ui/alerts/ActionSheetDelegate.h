#pragma once
// What an action sheet tells its delegate as it is answered and goes. Apart from the sheet, for
// the classes that only answer it.

namespace platform::ui {

class ActionSheet;

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet& /*sheet*/, int /*index*/) {}
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet& /*sheet*/, int /*index*/) {}
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet& /*sheet*/, int /*index*/) {}
};

}  // namespace platform::ui
