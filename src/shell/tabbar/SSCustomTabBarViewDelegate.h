#pragma once
// Who decides whether a tab of the bottom bar may be selected (the tab bar controller).

class SSCustomTabBarViewDelegate {
public:
    virtual ~SSCustomTabBarViewDelegate() = default;
    // true lets the selection of `index` happen; a delegate that does not decide refuses.
    virtual bool selectedItemIndex(int /*index*/) { return false; }
};
