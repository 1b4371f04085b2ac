#pragma once
// The favourite-rooms screen ("MyFavoriteView") as the side menu drives it.

class IMyFavoriteView {
public:
    virtual ~IMyFavoriteView() = default;
    // Opened from the side menu (its left button then shows the menu).
    virtual void setIsFromMenuView(bool fromMenu) = 0;
    // Reloads the list.
    virtual void updateView() = 0;
};
