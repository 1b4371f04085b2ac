#pragma once
// What the payment-result pop-up tells its owner: which of its two buttons was pressed. The
// owner tells its cases apart by the pressed button's title.

#include <memory>

namespace platform::ui {
class Button;
}

class PopupViewControllerDelegate {
public:
    virtual ~PopupViewControllerDelegate() = default;
    virtual void leftButtonClick(const std::shared_ptr<platform::ui::Button>& /*button*/) {}
    virtual void rightButtonClick(const std::shared_ptr<platform::ui::Button>& /*button*/) {}
};
