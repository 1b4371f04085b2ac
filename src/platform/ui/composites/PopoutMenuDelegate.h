#pragma once
// What a pop-out menu tells its delegate. Apart from the menu, for the classes that only answer it.

namespace platform::ui {

class PopoutMenu;

class PopoutMenuDelegate {
public:
    virtual ~PopoutMenuDelegate() = default;
    virtual void popoutMenuDidSelectIndex(PopoutMenu& /*menu*/, int /*index*/) {}
    virtual void popoutMenuDidOpen(PopoutMenu& /*menu*/) {}
    virtual void popoutMenuDidClose(PopoutMenu& /*menu*/) {}
};

}  // namespace platform::ui
