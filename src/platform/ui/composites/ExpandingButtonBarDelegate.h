#pragma once
// What an expanding button bar tells its delegate as it opens and closes. Apart from the bar, for
// the classes that only answer it.

namespace platform::ui {

class ExpandingButtonBar;

class ExpandingButtonBarDelegate {
public:
    virtual ~ExpandingButtonBarDelegate() = default;
    virtual void expandingBarWillAppear(ExpandingButtonBar& /*bar*/) {}
    virtual void expandingBarDidAppear(ExpandingButtonBar& /*bar*/) {}
    virtual void expandingBarWillDisappear(ExpandingButtonBar& /*bar*/) {}
    virtual void expandingBarDidDisappear(ExpandingButtonBar& /*bar*/) {}
};

}  // namespace platform::ui
