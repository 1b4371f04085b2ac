/*
 * Keeps the open pop-ups in one static map, keyed by the presenter's address. Presenting closes
 * the presenter's earlier pop-up, adds background and content to its view and records both;
 * dismissing looks the entry up and undoes this. Both run on the main thread.
 */
#include "platform/ui/controllers/PopupPresenter.h"

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/views/View.h"

#include <map>

namespace platform::ui {

namespace {

// The background swallows touches so that nothing below reacts and nothing closes.
class PopupBackground : public View {
public:
    using View::View;
    void touchesBegan(const Touches&) override {}
    void touchesMoved(const Touches&) override {}
    void touchesEnded(const Touches&) override {}
    void touchesCancelled(const Touches&) override {}
    std::string className() const override { return "PopupBackground"; }
};

// Holds both strongly, so the popup's controller lives while its view is up even if the caller
// keeps no reference.
struct Shown {
    std::shared_ptr<ViewController> popup;
    std::shared_ptr<View> background;
};

std::map<const ViewController*, Shown>& shown() {
    static std::map<const ViewController*, Shown> map;
    return map;
}

}  // namespace

void PopupPresenter::presentPopupViewControllerAnimationType(const std::shared_ptr<ViewController>& presenter,
                                                             const std::shared_ptr<ViewController>& popup,
                                                             PopupAnimationType type) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!presenter || !popup) return;
    // Runs before the new views go in, so the map never has to hold two pop-ups for one presenter.
    dismissPopupViewControllerWithAnimationType(presenter, type);
    auto host = presenter->view();
    auto background = std::make_shared<PopupBackground>(host->bounds());
    background->setBackgroundColor(Color::blackColor().colorWithAlphaComponent(0.5));
    auto content = popup->view();
    // The background starts at the host's bounds, so its centre serves for the content too; the
    // content keeps its size.
    content->setCenter(background->bounds().center());
    // Going back (the desktop's Escape) closes it as the presenting screen closes it.
    std::weak_ptr<ViewController> weak = presenter;
    background->setWayBack([weak, type] {
        if (auto owner = weak.lock()) dismissPopupViewControllerWithAnimationType(owner, type);
    });
    // Background first, so that the content lies above it and gets its own touches.
    host->addSubview(background);
    host->addSubview(content);
    shown()[presenter.get()] = {popup, background};
}

void PopupPresenter::dismissPopupViewControllerWithAnimationType(const std::shared_ptr<ViewController>& presenter,
                                                                 PopupAnimationType) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!presenter) return;
    auto it = shown().find(presenter.get());
    if (it == shown().end()) return;
    // The entry leaves the map before the views go, so a lookup during removal finds nothing,
    // while the local copy keeps both alive to the end.
    Shown s = std::move(it->second);
    shown().erase(it);
    s.background->removeFromSuperview();
    if (s.popup->isViewLoaded()) s.popup->view()->removeFromSuperview();
}

// A null presenter and one without a pop-up both end at end() and give null.
std::shared_ptr<ViewController> PopupPresenter::popupViewController(const std::shared_ptr<ViewController>& presenter) {
    auto it = presenter ? shown().find(presenter.get()) : shown().end();
    return it == shown().end() ? nullptr : it->second.popup;
}

}  // namespace platform::ui
