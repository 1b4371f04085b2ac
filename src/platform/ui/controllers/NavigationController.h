#pragma once
// A stack of screens with a navigation bar. Push and pop take effect at once; the screen
// that leaves and the one that comes get their appearance calls while the navigation
// controller is itself shown. Only the top screen's view is in the hierarchy.

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/ViewController.h"

namespace platform::ui {

class NavigationController;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void navigationControllerWillShowViewControllerAnimated(NavigationController& /*nav*/,
                                                                    ViewController& /*controller*/, bool /*animated*/) {
    }
    virtual void navigationControllerDidShowViewControllerAnimated(NavigationController& /*nav*/,
                                                                   ViewController& /*controller*/, bool /*animated*/) {}
};

class NavigationController : public ViewController {
public:
    static std::shared_ptr<NavigationController> initWithRootViewController(
        const std::shared_ptr<ViewController>& root);

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_stack; }
    void setViewControllersAnimated(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
    std::shared_ptr<ViewController> topViewController() const { return m_stack.empty() ? nullptr : m_stack.back(); }
    // The top screen, or what it presents.
    std::shared_ptr<ViewController> visibleViewController() const;

    // A screen already in a container is not pushed (logged).
    void pushViewControllerAnimated(const std::shared_ptr<ViewController>& controller, bool animated);
    // The root is never popped: nothing is returned then.
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToViewControllerAnimated(
        const std::shared_ptr<ViewController>& controller, bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);

    std::shared_ptr<NavigationBar> navigationBar();
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden) {
        CORVINA_ASSERT_MAIN_THREAD();
        setNavigationBarHiddenAnimated(hidden, false);
    }
    void setNavigationBarHiddenAnimated(bool hidden, bool animated);

    std::shared_ptr<NavigationControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<NavigationControllerDelegate>& d) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_delegate = d;
    }

    void loadView() override;
    std::string className() const override { return "NavigationController"; }

    // Where the top screen goes: below a shown opaque bar, else the whole view (under a
    // translucent bar, as on the phone).
    Rect screenFrame();

protected:
    std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

private:
    // Makes `to` the top: `from` leaves the view, `to` enters it.
    void show(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to, bool animated,
              const std::function<void()>& changeStack);
    // Gives the screen's first scroll view the part of the shown bar lying over its top as an
    // inset (none under a hidden bar), when the screen asks for it.
    void adjustScrollInsets(ViewController& screen);
    void adopt(const std::shared_ptr<ViewController>& controller);
    void release(const std::shared_ptr<ViewController>& controller);
    void refreshBar();
    void placeTopScreen();

    std::vector<std::shared_ptr<ViewController>> m_stack;
    std::shared_ptr<NavigationBar> m_bar;
    bool m_barHidden = false;
    std::weak_ptr<NavigationControllerDelegate> m_delegate;
};

}  // namespace platform::ui
