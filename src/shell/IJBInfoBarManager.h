#pragma once
// What the application delegate asks of the shared information- and hang-up-bar manager at
// launch: lay the two bars out over the tab bar and hand them over for insertion into the tab
// bar controller's view.

#include "platform/ui/views/Geometry.h"

#include <memory>

namespace platform::ui {
class View;
}

class IJBInfoBarManager {
public:
    virtual ~IJBInfoBarManager() = default;
    // Makes (or places) both bars at `frame`.
    virtual void initInfoBarWithFrame(const platform::ui::Rect& frame) = 0;
    virtual std::shared_ptr<platform::ui::View> infoBar() const = 0;
    virtual std::shared_ptr<platform::ui::View> hangupBar() const = 0;
};
