/*
 * Lets the demo's steps wait for a screen and read it as a user would. The searches walk a view
 * tree downwards from a given root, with findView as the base for those by tag, label text and
 * button title, while toasts and alerts are looked up through UiTesting. Apart from ToastWatch,
 * which remembers the toasts present when it was made, nothing is kept between calls.
 */
#include "app/demo/DemoViews.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/testing/UiTesting.h"

#include <fmt/format.h>

using namespace platform::ui;

namespace demoviews {

bool waitToShow(const std::function<bool()>& done, const char* what, std::chrono::milliseconds timeout,
                const std::function<bool()>& stopped, std::string& error) {
    // A stop is asked for again after the wait and wins over a condition met at the same time. In
    // that case the error stays untouched, so the caller can tell a stop from a time-out.
    if (platform::RunLoop::main().runUntil([&] { return done() || stopped(); }, timeout) && !stopped()) return true;
    if (!stopped())
        error = fmt::format("{} did not show within {} seconds", what,
                            std::chrono::duration_cast<std::chrono::seconds>(timeout).count());
    return false;
}

namespace {

// A hidden or transparent view cuts off its whole subtree. Views above the root are not looked at,
// so a root inside a hidden parent still yields its texts.
void collectTexts(const std::shared_ptr<View>& root, std::vector<std::string>& out) {
    if (!root || root->isHidden() || root->alpha() <= 0) return;
    if (auto label = std::dynamic_pointer_cast<Label>(root)) {
        // Only neighbouring repeats are dropped: labels A, A, B, A give A, B, A.
        if (!label->text().empty() && (out.empty() || out.back() != label->text())) out.push_back(label->text());
    }
    for (const auto& child : root->subviews()) collectTexts(child, out);
}

}  // namespace

// Walks up to the top, since a view can be visible itself and still lie in a hidden parent.
// Position and clipping are not considered.
bool shown(const std::shared_ptr<View>& view) {
    for (auto v = view; v; v = v->superview())
        if (v->isHidden() || v->alpha() <= 0) return false;
    return view != nullptr;
}

std::string shownTexts(const std::shared_ptr<View>& root) {
    std::vector<std::string> texts;
    collectTexts(root, texts);
    std::string line;
    for (const auto& text : texts) line += (line.empty() ? "" : " | ") + text;
    return line.empty() ? "(nothing)" : line;
}

// Hidden views match too; a caller that needs a visible one has to test the result with shown().
std::shared_ptr<View> findView(const std::shared_ptr<View>& root, const std::function<bool(const View&)>& match) {
    if (!root) return nullptr;
    if (match(*root)) return root;
    for (const auto& child : root->subviews())
        if (auto found = findView(child, match)) return found;
    return nullptr;
}

std::shared_ptr<View> findTag(const std::shared_ptr<View>& root, int tag) {
    return findView(root, [tag](const View& v) { return v.tag() == tag; });
}

// Compares the exact class name, so a subclass reporting another name is left out. Parents come
// before their children.
std::vector<std::shared_ptr<View>> findAll(const std::shared_ptr<View>& root, const std::string& className) {
    std::vector<std::shared_ptr<View>> out;
    if (!root) return out;
    if (root->className() == className) out.push_back(root);
    for (const auto& child : root->subviews())
        for (auto& v : findAll(child, className)) out.push_back(std::move(v));
    return out;
}

// The cast holds because the match accepts nothing but labels. An empty part matches the first
// label, whatever its text.
std::shared_ptr<Label> labelContaining(const std::shared_ptr<View>& root, const std::string& part) {
    return std::static_pointer_cast<Label>(findView(root, [&](const View& v) {
        auto label = dynamic_cast<const Label*>(&v);
        return label && label->text().find(part) != std::string::npos;
    }));
}

std::string lastToast() {
    const auto toasts = UiTesting::findByClass("Toast");
    if (toasts.empty()) return "";
    return std::static_pointer_cast<Toast>(toasts.back())->text();
}

void dismissToasts() {
    for (const auto& toast : UiTesting::findByClass("Toast")) std::static_pointer_cast<Toast>(toast)->dismiss();
}

// Holding the old toasts keeps them alive, so a new toast cannot reuse the address of an old one
// and be taken for it.
ToastWatch::ToastWatch() : m_before(UiTesting::findByClass("Toast")) {}

// Compares toasts by identity, from the back of the list. With A and B before and B and C now, it
// gives C's text; with B alone left, it gives no value, which differs from a new toast with empty
// text.
std::optional<std::string> ToastWatch::fresh() const {
    const auto toasts = UiTesting::findByClass("Toast");
    for (auto it = toasts.rbegin(); it != toasts.rend(); ++it)
        if (std::find(m_before.begin(), m_before.end(), *it) == m_before.end())
            return std::static_pointer_cast<Toast>(*it)->text();
    return std::nullopt;
}

// Looks at the top alert only: a matching one beneath another gives null.
std::shared_ptr<AlertView> alertSaying(const std::string& part) {
    auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
    return alert && alert->message().find(part) != std::string::npos ? alert : nullptr;
}

// If the screen presents A and A presents B, the result is B.
std::shared_ptr<ViewController> coveringPage(const std::shared_ptr<ViewController>& screen) {
    std::shared_ptr<ViewController> page;
    for (auto p = screen ? screen->presentedViewController() : nullptr; p; p = p->presentedViewController()) page = p;
    return page;
}

std::string tapCloseOfCoveringPage(const std::shared_ptr<ViewController>& screen) {
    auto page = coveringPage(screen);
    if (!page) return "";
    // The name is taken before the tap, which may take the page down. A navigation controller goes
    // by the page on top of its stack.
    std::string name = page->className();
    if (auto navigation = std::dynamic_pointer_cast<NavigationController>(page))
        if (auto top = navigation->topViewController()) name = top->className();
    auto close = findView(page->view(), [](const View& v) {
        auto button = dynamic_cast<const Button*>(&v);
        return button && button->titleForState(ControlStates::Normal) == "关闭";
    });
    // A tap that does not succeed also returns "", so a name means that the button was really
    // tapped.
    if (!close || !UiTesting::tap(close)) return "";
    return name;
}

}  // namespace demoviews
