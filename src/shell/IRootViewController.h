#pragma once
// What other screens ask of the main tab bar controller (the hall, the debate hall, the
// offline-message list, the personal tab and the more tab behind the custom bottom bar). The application delegate holds
// it as a platform tab bar controller; callers reach these operations with screenInterface<IRootViewController>.

#include <cstddef>
#include <memory>

class SSCustomTabBarView;

class IRootViewController {
public:
    // The tab screens, in the bar's order.
    static constexpr int kHallTab = 0;
    static constexpr int kDebateTab = 1;
    static constexpr int kOffMsgTab = 2;
    static constexpr int kPersonalTab = 3;
    static constexpr int kMoreTab = 4;
    static constexpr int kTabCount = 5;

    virtual ~IRootViewController() = default;
    // The custom bottom bar the controller owns (and is the delegate of).
    virtual std::shared_ptr<SSCustomTabBarView> tabBarView() const = 0;
    // Selects the tab and answers true; the offline tab also hides the information bar, and every
    // tab but the two halls' the hang-up bar. (A caller that wants the bar's marker to follow asks
    // tabBarView()->selectedAtIndex.)
    virtual bool selectedItemIndex(int index) = 0;
    // The platform's selection from code.
    virtual void setSelectedIndex(std::size_t index) = 0;
    // The room and personal screens hide and show the custom bar, and hide the platform's.
    virtual void hideSScustomTab() = 0;
    virtual void showSScustomTab() = 0;
    virtual void hideTabBar() = 0;
};
