#pragma once
// Screens side by side behind a tab bar. Selecting from code switches at once; a tap on
// the bar first asks the delegate, whose veto changes nothing. A navigation screen whose
// stack holds a screen (above its root) that hides the bottom bar hides the tab bar.

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/controllers/ViewController.h"

namespace platform::ui {

class TabBarController;

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool tabBarControllerShouldSelectViewController(TabBarController& /*tabs*/,
                                                            ViewController& /*controller*/) {
        return true;
    }
    virtual void tabBarControllerDidSelectViewController(TabBarController& /*tabs*/, ViewController& /*controller*/) {}
};

class TabBarController : public ViewController {
public:
    static constexpr size_t kNoSelection = static_cast<size_t>(-1);

    void setViewControllersAnimated(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_controllers; }
    size_t selectedIndex() const { return m_selected; }
    // From code: no delegate question. An index out of range is ignored.
    void setSelectedIndex(size_t index);
    std::shared_ptr<ViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<ViewController>& controller);
    // As a tap on the bar: asks the delegate, selects, tells the delegate. Returns whether
    // the selection was allowed.
    bool selectFromBar(size_t index);

    std::shared_ptr<TabBar> tabBar();
    std::shared_ptr<TabBarControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<TabBarControllerDelegate>& d) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_delegate = d;
    }

    // Re-applies the hides-bottom-bar rule (called by navigation screens on push and pop).
    void updateBottomBar();

    void loadView() override;
    std::string className() const override { return "TabBarController"; }

protected:
    std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;
    // Gives the selected screen its frame whenever it is placed: by default the whole view.
    // A subclass that keeps a bar of its own over the screens lays them out beside it.
    virtual void layOutSelectedScreen(const std::shared_ptr<ViewController>& screen);

private:
    void select(size_t index);
    void placeSelectedView(const std::shared_ptr<View>& screen);
    void syncBar();

    std::vector<std::shared_ptr<ViewController>> m_controllers;
    size_t m_selected = kNoSelection;
    std::shared_ptr<TabBar> m_bar;
    bool m_suppressed = false;
    bool m_hiddenBefore = false;
    std::weak_ptr<TabBarControllerDelegate> m_delegate;
};

}  // namespace platform::ui
