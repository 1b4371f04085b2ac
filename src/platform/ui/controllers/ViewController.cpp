/*
 * Implements a screen's lazy view, its place in a tree of containers, its appearance state and
 * modal presentation. Each appearance change is split into a begin and an end step that walk down
 * through the shown children, and transition() pairs these steps for two screens around a callback
 * that alters the views. Presenting and dismissing climb to the top of the parent chain first, so
 * the presentation links are kept on those root controllers. Parents and presenters hold strong
 * pointers downwards, and the links back are weak.
 */
#include "platform/ui/controllers/ViewController.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/views/Screen.h"
#include "platform/ui/views/View.h"

#include <algorithm>

namespace platform::ui {

namespace {

// How windows show their root controllers.
class ControllerWindowRoots final : public WindowRootAdapter {
public:
    std::shared_ptr<View> viewOf(ViewController& controller) const override { return controller.view(); }
    bool isViewLoaded(const ViewController& controller) const override { return controller.isViewLoaded(); }
    void transition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                    const std::function<void()>& between) const override {
        // Root changes of a window are reported to the hooks as not animated.
        ViewController::transition(from, to, false, between);
    }
};

const ControllerWindowRoots g_controllerWindowRoots;
// The comma expression installs the adapter during static initialization; the bool exists just to
// give that call a place. The adapter is defined above it, so it is constructed first.
[[maybe_unused]] const bool g_controllerWindowRootsInstalled =
    (WindowRootAdapter::install(&g_controllerWindowRoots), true);

}  // namespace

ViewController::ViewController() = default;

ViewController::~ViewController() {
    // During destruction weak pointers to this object have already expired, so an expired link
    // means the view has no living controller. A view since given to another living controller
    // keeps its links.
    if (m_view && m_view->m_viewController.expired()) {
        m_view->m_viewController.reset();
        m_view->m_controllerResponder.reset();
    }
}

// An override of loadView must call setView before it calls view(), or the two recurse.
// viewDidLoad may call view() freely, since m_view is set by then.
std::shared_ptr<View> ViewController::view() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!m_view) {
        loadView();
        // Covers an override of loadView that set no view.
        if (!m_view) setView(View::make(Screen::mainScreen().bounds()));
        viewDidLoad();
    }
    return m_view;
}

void ViewController::setView(std::shared_ptr<View> view) {
    CORVINA_ASSERT_MAIN_THREAD();
    // The old view may outlive this change, so it must stop pointing here.
    if (m_view) {
        m_view->m_viewController.reset();
        m_view->m_controllerResponder.reset();
    }
    m_view = std::move(view);
    if (m_view) {
        // weak_from_this is empty until a shared_ptr owns the controller, so a view set in a
        // constructor would get no link back.
        m_view->m_viewController = weak_from_this();
        m_view->m_controllerResponder = weak_from_this();
    }
}

void ViewController::loadView() {
    auto v = View::make(Screen::mainScreen().bounds());
    v->setBackgroundColor(Color::whiteColor());
    setView(v);
}

// Overwrites the titles of both items, including one that was set on an item by itself. To have
// them differ, set the item's title after this.
void ViewController::setTitle(std::string title) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_title = title;
    m_navigationItem.setTitle(title);
    m_tabBarItem.setTitle(std::move(title));
}

// Moves the child out of an earlier parent first, so that it is in one list at a time. Adding a
// child twice keeps one entry. Views are not touched; the container places them.
void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!child || child.get() == this) return;
    if (auto old = child->parentViewController(); old && old.get() != this) child->removeFromParentViewController();
    if (std::find(m_children.begin(), m_children.end(), child) == m_children.end()) m_children.push_back(child);
    child->m_parent = weak_from_this();
}

void ViewController::removeFromParentViewController() {
    CORVINA_ASSERT_MAIN_THREAD();
    auto parent = m_parent.lock();
    if (!parent) return;
    // The parent's list may hold the last strong reference, and m_parent is still used after the
    // erase.
    auto self = shared_from_this();
    std::erase(parent->m_children, self);
    m_parent.reset();
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    for (auto p = m_parent.lock(); p; p = p->m_parent.lock())
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
    // A presented screen inside a navigation controller finds it through its parent; a
    // screen presented alone has none.
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    for (auto p = m_parent.lock(); p; p = p->m_parent.lock())
        if (auto tab = std::dynamic_pointer_cast<TabBarController>(p)) return tab;
    return nullptr;
}

Responder* ViewController::nextResponder() const {
    // Reads m_view directly, so asking for the next responder does not load a view.
    if (m_view) return m_view->superview().get();
    return nullptr;
}

std::vector<std::shared_ptr<ViewController>> ViewController::appearanceChildren() const {
    std::vector<std::shared_ptr<ViewController>> out;
    if (!m_view) return out;
    // Children without a loaded view are passed over, not loaded.
    for (const auto& c : m_children)
        if (c->m_view && c->m_view->isDescendantOfView(m_view.get())) out.push_back(c);
    return out;
}

// Repeated calls in the same direction are ignored, but a change of direction midway is accepted:
// an Appearing screen told to disappear becomes Disappearing and gets viewWillDisappear.
void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    CORVINA_ASSERT_MAIN_THREAD();
    auto keep = shared_from_this();
    if (appearing) {
        if (m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing) return;
        view();
        // Set before the hook, so isBeingShown() is already true inside viewWillAppear.
        m_appearance = Appearance::Appearing;
    } else {
        if (m_appearance == Appearance::Disappeared || m_appearance == Appearance::Disappearing) return;
        m_appearance = Appearance::Disappearing;
    }
    m_animated = animated;
    if (appearing)
        viewWillAppear(animated);
    else
        viewWillDisappear(animated);
    // Collected after the hook, which may have added child views. The list is stored so that the
    // end step reaches the same children even if the views change in between.
    m_transitionChildren = appearanceChildren();
    for (const auto& c : m_transitionChildren) c->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    CORVINA_ASSERT_MAIN_THREAD();
    auto keep = shared_from_this();
    // Taken out before the hooks run, so a hook that begins another transition can fill
    // m_transitionChildren anew.
    const auto children = std::move(m_transitionChildren);
    m_transitionChildren.clear();
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(m_animated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_animated);
    } else {
        // No begin step is open, so the children are not told either.
        return;
    }
    for (const auto& c : children) c->endAppearanceTransition();
}

void ViewController::transition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                                bool animated, const std::function<void()>& between) {
    CORVINA_ASSERT_MAIN_THREAD();
    // Loaded up front; otherwise the begin step below would load it after the old screen had been
    // told it will disappear.
    if (to) to->view();
    if (from) from->beginAppearanceTransition(false, animated);
    if (to) to->beginAppearanceTransition(true, animated);
    // The views change here, after both will-hooks and before both did-hooks.
    if (between) between();
    if (from) from->endAppearanceTransition();
    if (to) to->endAppearanceTransition();
}

std::shared_ptr<ViewController> ViewController::presentationRoot() {
    auto root = shared_from_this();
    while (auto p = root->m_parent.lock()) root = p;
    return root;
}

// A refused or null request returns without running the completion.
void ViewController::presentViewControllerAnimatedCompletion(const std::shared_ptr<ViewController>& controller,
                                                             bool animated, std::function<void()> completion) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!controller) return;
    auto presenter = presentationRoot();
    if (presenter->m_presented) {
        platform::logf("Warning: attempt to present {} on {} which is already presenting", controller->className(),
                       presenter->className());
        return;
    }
    if (controller->m_presenting.lock() || controller->parentViewController()) {
        platform::logf("Warning: {} is already shown elsewhere; not presented", controller->className());
        return;
    }
    // Strong towards the presented screen and weak back, so the pair forms no cycle.
    presenter->m_presented = controller;
    controller->m_presenting = presenter;
    const bool shown = presenter->isBeingShown();
    // Checked first so that looking for the window does not load the presenter's view.
    auto window = presenter->isViewLoaded() ? presenter->m_view->window() : nullptr;
    auto v = controller->view();
    v->setFrame(Screen::mainScreen().bounds());
    if (shown) {
        transition(presenter, controller, animated, [&] {
            if (window) window->addSubview(v);
        });
    } else if (window) {
        window->addSubview(v);
    }
    if (completion) RunLoop::main().perform(std::move(completion));
}

// If A presents B and B presents C, a call on A removes B and C, while a call on B or on C removes
// C alone. With nothing to dismiss, the completion is still scheduled.
void ViewController::dismissViewControllerAnimatedCompletion(bool animated, std::function<void()> completion) {
    CORVINA_ASSERT_MAIN_THREAD();
    auto root = presentationRoot();
    std::shared_ptr<ViewController> presenter;
    if (root->m_presented) {
        presenter = root;
    } else if (auto p = root->m_presenting.lock()) {
        presenter = p;
    } else {
        if (completion) RunLoop::main().perform(std::move(completion));
        return;
    }
    auto top = presenter->m_presented;
    // Everything presented above goes too; only the topmost and the presenter see the change.
    std::vector<std::shared_ptr<ViewController>> chain{top};
    while (chain.back()->m_presented) chain.push_back(chain.back()->m_presented);
    auto visible = chain.back();
    const bool shown = visible->isBeingShown();
    auto removeAll = [&] {
        // Goes from the topmost screen down.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            if ((*it)->m_view) (*it)->m_view->removeFromSuperview();
            (*it)->m_presented.reset();
            (*it)->m_presenting.reset();
        }
        presenter->m_presented.reset();
    };
    if (shown)
        transition(visible, presenter, animated, removeAll);
    else
        removeAll();
    if (completion) RunLoop::main().perform(std::move(completion));
}

}  // namespace platform::ui
