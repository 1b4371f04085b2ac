#pragma once
// What the demo's pilot reads off the screens: whether a view is on screen, the texts its
// labels show, and views found by class, tag or text. Main thread.

#include "platform/ui/views/View.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {
class AlertView;
class Label;
class ViewController;
}  // namespace platform::ui

namespace demoviews {

// Runs the main loop until `done` holds or `stopped` does. When neither came within
// `timeout`, `error` says that `what` did not show; false also when stopped.
bool waitToShow(const std::function<bool()>& done, const char* what, std::chrono::milliseconds timeout,
                const std::function<bool()>& stopped, std::string& error);

// Neither `view` nor a view above it is hidden or transparent (false for null).
bool shown(const std::shared_ptr<platform::ui::View>& view);
// The texts of the labels shown under `root`, in tree order, joined with " | " ("(nothing)").
std::string shownTexts(const std::shared_ptr<platform::ui::View>& root);
// The first view under `root` (itself included, depth first) that `match` accepts.
std::shared_ptr<platform::ui::View> findView(const std::shared_ptr<platform::ui::View>& root,
                                             const std::function<bool(const platform::ui::View&)>& match);
std::shared_ptr<platform::ui::View> findTag(const std::shared_ptr<platform::ui::View>& root, int tag);
std::vector<std::shared_ptr<platform::ui::View>> findAll(const std::shared_ptr<platform::ui::View>& root,
                                                         const std::string& className);
// The first label under `root` whose text contains `part`.
std::shared_ptr<platform::ui::Label> labelContaining(const std::shared_ptr<platform::ui::View>& root,
                                                     const std::string& part);
// The text of the newest toast shown ("" when none).
std::string lastToast();
// Takes down every toast still shown.
void dismissToasts();
// Tells the toasts shown since it was made from those shown before: one toast ending as the next
// begins leaves their count unchanged, and two toasts may say the same.
class ToastWatch {
public:
    ToastWatch();
    // The text of the newest toast shown since, if any.
    std::optional<std::string> fresh() const;

private:
    std::vector<std::shared_ptr<platform::ui::View>> m_before;
};
// The topmost alert when its message contains `part`.
std::shared_ptr<platform::ui::AlertView> alertSaying(const std::string& part);

// The page presented over `screen` (the topmost of a chain), if any.
std::shared_ptr<platform::ui::ViewController> coveringPage(const std::shared_ptr<platform::ui::ViewController>& screen);
// Taps the "关闭" button of the page presented over `screen`; its description, or "" when
// nothing covers `screen` or the page has no such button.
std::string tapCloseOfCoveringPage(const std::shared_ptr<platform::ui::ViewController>& screen);

}  // namespace demoviews
