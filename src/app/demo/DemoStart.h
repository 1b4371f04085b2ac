#pragma once
// A step of `corvina --demo`: the program's start through the application delegate (the
// main tab bar controller and the first window handed over, then the launch), the main
// window's tree as the start-up built it, and later one scripted push of type 3 delivered to
// the signed-in user with the alert it shows. Main thread.

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class Window;
}

namespace DemoStart {

// Launches, with `first` (a plain window when null) as the window the program starts with;
// the lines of the main window's tree (empty when the launch failed).
std::vector<std::string> launch(std::shared_ptr<platform::ui::Window> first = nullptr);
// Delivers a type-3 push to `userId`; the lines of the alert it shows, which is then closed.
std::vector<std::string> deliverPush(const std::string& userId);

}  // namespace DemoStart
