#pragma once
// Shows a view controller's view as a pop-up over another controller's view: centred on a
// dimmed background (black, alpha 0.5) that covers the presenting view. Touches on the
// background do not close it; the presenting screen closes it, and so does going back (the
// desktop's Escape). One pop-up per presenter.

#include "platform/ui/controllers/ViewController.h"

namespace platform::ui {

enum class PopupAnimationType {
    Fade = 0,
    SlideBottomTop = 1,
    SlideBottomBottom = 2,
    SlideTopTop = 3,
    SlideTopBottom = 4,
    SlideLeftLeft = 5,
    SlideLeftRight = 6,
    SlideRightLeft = 7,
    SlideRightRight = 8
};

class PopupPresenter {
public:
    static void presentPopupViewControllerAnimationType(const std::shared_ptr<ViewController>& presenter,
                                                        const std::shared_ptr<ViewController>& popup,
                                                        PopupAnimationType type);
    static void dismissPopupViewControllerWithAnimationType(const std::shared_ptr<ViewController>& presenter,
                                                            PopupAnimationType type);
    static std::shared_ptr<ViewController> popupViewController(const std::shared_ptr<ViewController>& presenter);
};

}  // namespace platform::ui
