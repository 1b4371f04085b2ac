#pragma once
// Every screen and view the program registers, each shown alone in the container a person
// meets it in (the tab bar for the hall and the offline messages, a navigation controller with
// the program's bar for the other screens, the whole window for the views) with what the way
// there gives it (the recharge screen its coins page, the room lists their rooms, the debate
// screen its room's word that no debate runs), drawn, and looked at by the screen inspector. The pictures go to
// <out>/screens/NN-<class>.png, with an index page <out>/index.html showing them side by side with what was found. Main
// thread; the screens reach whatever service the program is pointed at.

#include "platform/ui/views/Image.h"

namespace platform::ui {
class ViewController;
}

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ScreenGallery {
public:
    struct Shot {
        std::string name;                              // the registered class
        std::string file;                              // "screens/NN-<class>.png" ("" when not written)
        std::vector<std::string> findings;             // what the inspector found, one line each
        std::shared_ptr<platform::ui::Image> picture;  // the windows as drawn
    };

    // Every registered screen, then every registered view, in the registry's order.
    static std::vector<Shot> run(const std::filesystem::path& out);
    // One registered name shown, settled, drawn and inspected (not written), then taken down.
    static Shot show(const std::string& name);
    // `root` shown alone in a window, settled, `then` run and settled again, drawn and inspected,
    // then taken down.
    static Shot showRoot(const std::string& name, const std::shared_ptr<platform::ui::ViewController>& root,
                         const std::function<void()>& then = {});
    // The names run() shows.
    static std::vector<std::string> names();
    // Runs the main loop until every remote page on screen whose load has finished is drawn
    // by its engine (in the window, a moment after the load ends), for at most ten seconds.
    static void waitForRemotePages();

private:
    static void writeIndex(const std::filesystem::path& out, const std::vector<Shot>& shots);
};
