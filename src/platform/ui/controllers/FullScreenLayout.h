#pragma once
// The screens that lay themselves out over the whole window even under an opaque navigation bar
// (the phone's wants-full-screen-layout): a navigation controller gives such a screen the whole
// of its view. Whoever makes such a screen marks it (any thread: screens are made on workers too).

#include <memory>

namespace platform::ui {
class ViewController;
}

namespace platform::ui::fullscreenlayout {

void add(const std::shared_ptr<ViewController>& screen);
bool wants(const ViewController& screen);

}  // namespace platform::ui::fullscreenlayout
