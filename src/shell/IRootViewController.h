#pragma once
// What other screens ask of the main tab bar controller (the hall and the offline-message
// list behind the custom bottom bar). The application delegate holds it as a platform tab bar
// controller; callers reach these operations with screenInterface<IRootViewController>.

#include <cstddef>
#include <memory>

class SSCustomTabBarView;

class IRootViewController {
public:
    virtual ~IRootViewController() = default;
    // The custom bottom bar the controller owns (and is the delegate of).
    virtual std::shared_ptr<SSCustomTabBarView> tabBarView() const = 0;
    // Selects the tab and answers true; tab 1 also hides the information and hang-up bars.
    virtual bool selectedItemIndex(int index) = 0;
    // The platform's selection from code.
    virtual void setSelectedIndex(std::size_t index) = 0;
    // The room and personal screens hide and show the custom bar, and hide the platform's.
    virtual void hideSScustomTab() = 0;
    virtual void showSScustomTab() = 0;
    virtual void hideTabBar() = 0;
};
