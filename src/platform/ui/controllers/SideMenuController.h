#pragma once
// A centre screen over a left menu. Showing the menu slides the centre 270 points to the
// right and puts the menu under it; a tap on the uncovered strip of the centre, or
// showRootController, slides it back (and so does going back, the desktop's Escape, over the
// home; over another centre going back puts the home in its place). Animated,
// the slide takes kSlideSeconds and the menu leaves once the centre covers it again. Replacing
// the centre keeps the container where it is and brings the centre back into place. The centre
// the container was made with is its home; any other was put there from the menu.

#include "platform/ui/controllers/ViewController.h"

#include <functional>

namespace platform::ui {

class Control;

class SideMenuController : public ViewController {
public:
    static constexpr double kLeftRevealWidth = 270;
    static constexpr double kSlideSeconds = 0.25;

    static std::shared_ptr<SideMenuController> initWithRootViewController(const std::shared_ptr<ViewController>& root);

    std::shared_ptr<ViewController> rootViewController() const { return m_root; }
    void setRootControllerAnimated(const std::shared_ptr<ViewController>& controller, bool animated);
    std::shared_ptr<ViewController> leftViewController() const { return m_left; }
    void setLeftViewController(const std::shared_ptr<ViewController>& controller);

    void showLeftController(bool animated);
    void showRootController(bool animated);
    bool isLeftShown() const { return m_leftShown; }
    // Whether the centre is the one the container was made with.
    bool isHomeShown() const { return m_root && m_root == m_home.lock(); }

    void loadView() override;
    std::string className() const override { return "SideMenuController"; }

protected:
    std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

private:
    void placeRoot();
    // placeRoot, sliding when animated; `done` once the centre is in place.
    void slideRoot(bool animated, std::function<void(bool)> done);

    std::shared_ptr<ViewController> m_root;
    std::shared_ptr<ViewController> m_left;
    std::weak_ptr<ViewController> m_home;
    std::shared_ptr<Control> m_tapCatcher;
    bool m_leftShown = false;
};

}  // namespace platform::ui
