#pragma once
// A window of its own for a screen shown alone: while it is up, the program's other visible
// windows (not the alert window) step aside; when it goes, it is hidden and they come back.
// The demo's steps that build their own screens and the gallery use it, so that a screen is
// drawn as it is and not under a window left from an earlier step. Main thread.

#include <memory>
#include <vector>

namespace platform::ui {
class ViewController;
class Window;
}  // namespace platform::ui

class SoloWindow {
public:
    // Shows `root` in a new key window the size of the screen.
    explicit SoloWindow(const std::shared_ptr<platform::ui::ViewController>& root);
    ~SoloWindow();
    SoloWindow(const SoloWindow&) = delete;
    SoloWindow& operator=(const SoloWindow&) = delete;

    const std::shared_ptr<platform::ui::Window>& window() const { return m_window; }

private:
    std::shared_ptr<platform::ui::Window> m_window;
    std::vector<std::shared_ptr<platform::ui::Window>> m_aside;
    std::weak_ptr<platform::ui::Window> m_key;  // the key window before this one
};
