#pragma once
// A window: the root of a view hierarchy on screen, with a level (normal 0, status bar
// 1000, alert 2000), an optional root controller and the touch entry points. A window is
// hidden until made visible; visible windows are listed by the application. A window takes a
// touch that none of its views takes only while it holds a view that takes touches (an alert's
// surroundings are its own); one showing nothing, or only views that let touches through (a
// toast), leaves the touch to the windows below.

#include "platform/ui/app/TouchRouter.h"
#include "platform/ui/views/View.h"

#include <functional>
#include <memory>

namespace platform::ui {

class ViewController;

// What a window needs of its root controller. View controllers live above windows, so
// their layer installs the one implementation; no controller class, no root to show.
class WindowRootAdapter {
public:
    virtual ~WindowRootAdapter() = default;
    // The controller's view, loaded on first use.
    virtual std::shared_ptr<View> viewOf(ViewController& controller) const = 0;
    virtual bool isViewLoaded(const ViewController& controller) const = 0;
    // The old root goes, the new one comes (either may be null); `between` swaps the views.
    virtual void transition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                            const std::function<void()>& between) const = 0;

    static void install(const WindowRootAdapter* adapter);
};

class Window : public View {
public:
    static constexpr double LevelNormal = 0;
    static constexpr double LevelStatusBar = 1000;
    static constexpr double LevelAlert = 2000;

    static std::shared_ptr<Window> make(const Rect& frame);
    explicit Window(const Rect& frame);
    ~Window() override;

    double windowLevel() const { return m_level; }
    void setWindowLevel(double level) { m_level = level; }
    std::shared_ptr<ViewController> rootViewController() const { return m_root; }
    // Replaces the root controller (its view fills the window); when the window is
    // visible the old root disappears and the new one appears.
    void setRootViewController(const std::shared_ptr<ViewController>& controller);

    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    // Shows or hides the window (the application lists the visible ones).
    void setVisible(bool visible);
    bool isVisible() const { return m_visible; }
    // A window that holds passing views (the alert window): it becomes visible when a view is
    // added and hides when its last view goes.
    void setVisibleWhileHoldingViews(bool follows) { m_followsViews = follows; }

    // Touches in window coordinates.
    int touchBegan(Point point) { return m_router.began(point); }
    void touchMoved(int id, Point point) { m_router.moved(id, point); }
    void touchEnded(int id, Point point) { m_router.ended(id, point); }
    void touchCancelled(int id) { m_router.cancelled(id); }
    void cancelAllTouches() { m_router.cancelAll(); }
    TouchRouter& touchRouter() { return m_router; }

    std::shared_ptr<View> hitTest(Point point) override;
    std::string className() const override { return "Window"; }
    std::shared_ptr<Window> asWindow() const override;

protected:
    void describeProperties(std::string& out) const override;
    void didAddSubview(View* subview) override;
    void willRemoveSubview(View* subview) override;

private:
    double m_level = LevelNormal;
    bool m_visible = false;
    bool m_followsViews = false;
    std::shared_ptr<ViewController> m_root;
    TouchRouter m_router;
};

}  // namespace platform::ui
