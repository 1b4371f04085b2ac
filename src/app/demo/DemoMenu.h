#pragma once
// A step of `corvina --demo`: the main window as the start-up builds it (the application
// delegate, the side-menu container with the tab bar controller in its centre and the side
// menu on its left). After the sign-in it prints the menu's header and its seven rows, then
// chooses each row in turn and prints what lands in the centre (or is presented over it).
// A row whose screen no module registers is reported as such (the centre stays as it was).
// Each screen it passes is also drawn (DemoCamera). Main thread.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class Window;
}

class DemoMenu {
public:
    DemoMenu();
    ~DemoMenu();
    DemoMenu(const DemoMenu&) = delete;
    DemoMenu& operator=(const DemoMenu&) = delete;

    // The transcript lines of the walk through the menu.
    std::vector<std::string> walk();
    // The pictures written by the last walk, in order.
    const std::vector<std::string>& pictures() const { return m_pictures; }

private:
    // The whole screen as it is now.
    void snapshot(const std::string& name);
    std::vector<std::string> m_pictures;
    std::shared_ptr<platform::ui::Window> m_window;  // the main window, when built here (no launch)
};
