#pragma once
// The recent-visits screen ("RecentVisitView") as the side menu drives it.

class IRecentVisitView {
public:
    virtual ~IRecentVisitView() = default;
    virtual void setIsFromMenuView(bool fromMenu) = 0;
    // Reloads the list.
    virtual void updateView() = 0;
    // Its "返回大厅" button: shows the side menu and goes back to the hall.
    virtual void rightBtnAction() = 0;
};
