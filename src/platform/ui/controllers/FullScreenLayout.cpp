/*
 * Keeps weak pointers to the marked screens in one list behind a mutex, so a mark does not keep a
 * screen alive. add() clears out dead entries as it goes; a screen marked twice is listed twice,
 * which does not change what wants() answers.
 */
#include "platform/ui/controllers/FullScreenLayout.h"

#include "platform/ui/controllers/ViewController.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform::ui::fullscreenlayout {

namespace {
std::mutex g_mutex;

// Callers hold g_mutex for as long as they use the reference.
std::vector<std::weak_ptr<ViewController>>& marked() {
    static std::vector<std::weak_ptr<ViewController>> screens;
    return screens;
}
}  // namespace

void add(const std::shared_ptr<ViewController>& screen) {
    std::lock_guard lock(g_mutex);
    auto& screens = marked();
    std::erase_if(screens, [](const std::weak_ptr<ViewController>& s) { return s.expired(); });
    if (screen) screens.push_back(screen);
}

bool wants(const ViewController& screen) {
    std::lock_guard lock(g_mutex);
    // A dead entry locks to null and matches nothing, even when a new screen lies at the old one's
    // address.
    return std::any_of(marked().begin(), marked().end(),
                       [&](const std::weak_ptr<ViewController>& s) { return s.lock().get() == &screen; });
}

}  // namespace platform::ui::fullscreenlayout
