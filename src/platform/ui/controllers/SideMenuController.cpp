/*
 * Holds a centre and an optional left menu as child controllers, with m_leftShown deciding where
 * the centre lies. placeRoot turns that flag into a frame and adds or removes the tap catcher, so
 * the flag has to change before it runs. While the container is shown, changes go through
 * ViewController::transition; otherwise they run directly. Before the view is loaded only the
 * state changes, and loadView builds the view from it.
 */
#include "platform/ui/controllers/SideMenuController.h"

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/views/Screen.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

std::shared_ptr<SideMenuController> SideMenuController::initWithRootViewController(
    const std::shared_ptr<ViewController>& root) {
    auto menu = std::make_shared<SideMenuController>();
    menu->setRootControllerAnimated(root, false);
    // Held weakly: once replaced, the home lives on only if something else owns it. If it is gone,
    // going back just closes the menu.
    menu->m_home = root;
    return menu;
}

void SideMenuController::loadView() {
    auto v = View::make(Screen::mainScreen().bounds());
    v->setBackgroundColor(Color::blackColor());
    // Has to come before placeRoot, which does nothing without a loaded view. The menu is added
    // before the centre so that it lies below.
    setView(v);
    if (m_leftShown && m_left) {
        m_left->view()->setFrame(v->bounds());
        v->addSubview(m_left->view());
    }
    if (m_root) v->addSubview(m_root->view());
    placeRoot();
}

// A hidden menu is left out, so it counts as a child for appearance only while shown.
std::vector<std::shared_ptr<ViewController>> SideMenuController::appearanceChildren() const {
    std::vector<std::shared_ptr<ViewController>> out;
    if (m_leftShown && m_left) out.push_back(m_left);
    if (m_root) out.push_back(m_root);
    return out;
}

void SideMenuController::placeRoot() {
    if (!isViewLoaded() || !m_root) return;
    auto v = view();
    Rect f = v->bounds();
    // On a view 320 wide the open menu puts the centre at x = 270 with its width unchanged,
    // leaving a strip of 50 points.
    f.origin.x = m_leftShown ? kLeftRevealWidth : 0;
    m_root->view()->setFrame(f);
    if (m_leftShown) {
        // Made once and reused; its handlers hold the container weakly because the container owns
        // it.
        if (!m_tapCatcher) {
            m_tapCatcher = std::make_shared<Control>();
            std::weak_ptr<ViewController> weak = weak_from_this();
            // Going back closes the menu over the home; over a centre put there from the menu
            // (itself left for the menu) it leads home, so that going back always ends there.
            m_tapCatcher->setWayBack([weak] {
                auto self = std::static_pointer_cast<SideMenuController>(weak.lock());
                if (!self) return;
                auto home = self->m_home.lock();
                if (home && !self->isHomeShown())
                    self->setRootControllerAnimated(home, true);
                else
                    self->showRootController(true);
            });
            m_tapCatcher->addAction(
                [weak](const std::shared_ptr<Control>&) {
                    if (auto self = std::static_pointer_cast<SideMenuController>(weak.lock()))
                        self->showRootController(true);
                },
                ControlEvent::TouchUpInside);
        }
        // As a subview of the centre it moves along with it, and it covers the centre's own
        // controls while the menu is open.
        m_tapCatcher->setFrame(m_root->view()->bounds());
        m_root->view()->addSubview(m_tapCatcher);
    } else if (m_tapCatcher) {
        m_tapCatcher->removeFromSuperview();
    }
}

void SideMenuController::setRootControllerAnimated(const std::shared_ptr<ViewController>& controller, bool animated) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!controller) return;
    auto old = m_root;
    // The same centre is not taken out and added again; an open menu just closes.
    if (old == controller) {
        if (m_leftShown) showRootController(animated);
        return;
    }
    // Captures locals by reference, so it has to run before this method returns.
    auto change = [&] {
        if (m_tapCatcher) m_tapCatcher->removeFromSuperview();
        if (old) {
            if (old->isViewLoaded()) old->view()->removeFromSuperview();
            // Only a centre that still belongs to this container is detached; another parent may
            // have taken it by now.
            if (old->parentViewController().get() == this) old->removeFromParentViewController();
        }
        m_root = controller;
        addChildViewController(controller);
        if (isViewLoaded()) view()->addSubview(controller->view());
        placeRoot();
    };
    if (isBeingShown())
        ViewController::transition(old, controller, animated, change);
    else
        change();
    // With the menu open, the new centre was placed at the revealed position first and slides back
    // from there.
    if (m_leftShown) showRootController(animated);
}

void SideMenuController::setLeftViewController(const std::shared_ptr<ViewController>& controller) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_left == controller) return;
    const bool wasShown = m_leftShown;
    // Closes the menu while m_left still names the old one, so that its view and appearance calls
    // are handled before the swap.
    if (wasShown) showRootController(false);
    if (m_left && m_left->parentViewController().get() == this) m_left->removeFromParentViewController();
    m_left = controller;
    if (m_left) addChildViewController(m_left);
}

// Without animation or a loaded view, the centre is placed at once and `done` is called with true
// before returning.
void SideMenuController::slideRoot(bool animated, std::function<void(bool)> done) {
    if (!animated || !isViewLoaded()) {
        placeRoot();
        if (done) done(true);
        return;
    }
    View::animateWithDurationAnimationsCompletion(
        kSlideSeconds, [this] { placeRoot(); }, std::move(done));
}

void SideMenuController::showLeftController(bool animated) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!m_left || m_leftShown) return;
    auto change = [&] {
        m_leftShown = true;
        if (isViewLoaded()) {
            m_left->view()->setFrame(view()->bounds());
            // Index 0 puts the menu beneath the centre.
            view()->insertSubviewAtIndex(m_left->view(), 0);
        }
        slideRoot(animated, nullptr);
    };
    // No controller is passed as leaving, since the centre stays partly in view.
    if (isBeingShown())
        ViewController::transition(nullptr, m_left, animated, change);
    else
        change();
}

void SideMenuController::showRootController(bool animated) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!m_leftShown) return;
    auto change = [&] {
        m_leftShown = false;
        // The menu stays under the centre while it slides back over it.
        std::weak_ptr<SideMenuController> weak = std::static_pointer_cast<SideMenuController>(shared_from_this());
        std::weak_ptr<ViewController> left = m_left;
        slideRoot(animated, [weak, left](bool) {
            auto self = weak.lock();
            auto menu = left.lock();
            // The flag is checked again because the menu may have been reopened during the slide,
            // and then its view has to stay.
            if (self && menu && !self->m_leftShown && menu->isViewLoaded()) menu->view()->removeFromSuperview();
        });
    };
    if (isBeingShown())
        ViewController::transition(m_left, nullptr, animated, change);
    else
        change();
}

}  // namespace platform::ui
