#pragma once
// A screen: it owns a view, loaded on first use (loadView, then viewDidLoad), and is told
// when it appears and disappears. Transitions run in the phone's order: the new screen's
// view loads, the old screen will disappear, the new one will appear, the old one did
// disappear, the new one did appear. Containers pass these on to the children they show.
//
// Transitions take effect at once, animated or not; the completion of a present or
// dismiss runs on the main run loop after the caller returns.

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controllers/TabBarItem.h"
#include "platform/ui/views/Responder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class NavigationController;
class TabBarController;
class View;
class Window;

// Interface orientations a screen allows, as bits of a mask.
namespace InterfaceOrientationMask {
inline constexpr unsigned Portrait = 1u << 1;
inline constexpr unsigned PortraitUpsideDown = 1u << 2;
inline constexpr unsigned LandscapeRight = 1u << 3;
inline constexpr unsigned LandscapeLeft = 1u << 4;
inline constexpr unsigned Landscape = LandscapeLeft | LandscapeRight;
inline constexpr unsigned AllButUpsideDown = Portrait | Landscape;
inline constexpr unsigned All = AllButUpsideDown | PortraitUpsideDown;
}  // namespace InterfaceOrientationMask

class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
public:
    ViewController();
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The view, loading it first when needed.
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return m_view != nullptr; }
    void setView(std::shared_ptr<View> view);

    // Life cycle hooks.
    virtual void loadView();  // default: a plain view as large as the screen
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}

    const std::string& title() const { return m_title; }
    void setTitle(std::string title);
    NavigationItem& navigationItem() { return m_navigationItem; }
    TabBarItem& tabBarItem() { return m_tabBarItem; }
    bool hidesBottomBarWhenPushed() const { return m_hidesBottomBar; }
    void setHidesBottomBarWhenPushed(bool hides) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_hidesBottomBar = hides;
    }
    // Whether a navigation controller gives the first scroll view of this screen's view (the
    // view itself, or else its first subview) a top inset as tall as the part of a translucent
    // bar lying over it, as on the phone. On by default.
    bool automaticallyAdjustsScrollViewInsets() const { return m_adjustsScrollInsets; }
    void setAutomaticallyAdjustsScrollViewInsets(bool adjusts) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_adjustsScrollInsets = adjusts;
    }

    // Containment.
    std::shared_ptr<ViewController> parentViewController() const { return m_parent.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return m_children; }
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    void removeFromParentViewController();
    // The nearest container of that kind above this controller (itself excluded).
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // Modal presentation over the whole screen. Presenting is done by the screen at the
    // top of this controller's chain; asking a screen that already presents is refused.
    void presentViewControllerAnimatedCompletion(const std::shared_ptr<ViewController>& controller, bool animated,
                                                 std::function<void()> completion = nullptr);
    // Dismisses what this controller presents, or else this controller itself.
    void dismissViewControllerAnimatedCompletion(bool animated, std::function<void()> completion = nullptr);
    std::shared_ptr<ViewController> presentedViewController() const { return m_presented; }
    std::shared_ptr<ViewController> presentingViewController() const { return m_presenting.lock(); }

    // The orientations the screen may be shown in (InterfaceOrientationMask bits) and
    // whether it hides the status bar while it shows; screens override them.
    virtual unsigned supportedInterfaceOrientations() const { return InterfaceOrientationMask::AllButUpsideDown; }
    virtual bool prefersStatusBarHidden() const { return false; }

    bool isAppeared() const { return m_appearance == Appearance::Appeared; }
    bool isBeingShown() const { return m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing; }
    virtual std::string className() const { return "ViewController"; }

    Responder* nextResponder() const override;

    // Appearance plumbing for containers: begin tells the will-hooks (this and the
    // children it shows), end the did-hooks.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    // One full transition: the old screen goes, the new one comes (either may be null).
    static void transition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                           bool animated, const std::function<void()>& between = nullptr);

protected:
    // The children whose appearance follows this controller's: by default those whose
    // views are inside this view.
    virtual std::vector<std::shared_ptr<ViewController>> appearanceChildren() const;
    void setParent(const std::shared_ptr<ViewController>& parent) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_parent = parent;
    }

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    std::shared_ptr<ViewController> presentationRoot();

    std::shared_ptr<View> m_view;
    std::string m_title;
    NavigationItem m_navigationItem;
    TabBarItem m_tabBarItem;
    bool m_hidesBottomBar = false;
    bool m_adjustsScrollInsets = true;
    std::weak_ptr<ViewController> m_parent;
    std::vector<std::shared_ptr<ViewController>> m_children;
    std::shared_ptr<ViewController> m_presented;
    std::weak_ptr<ViewController> m_presenting;
    Appearance m_appearance = Appearance::Disappeared;
    bool m_animated = false;
    std::vector<std::shared_ptr<ViewController>> m_transitionChildren;
};

}  // namespace platform::ui
