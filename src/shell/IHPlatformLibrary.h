#pragma once
// The game platform's entry as the screens below the game module see it: open the game
// page from a screen with an address, close it, and switch its log on. The program installs
// the game module's library at start; tests install theirs (or a stand-in).
//
//   if (auto games = IHPlatformLibrary::installed()) {
//       games->loadHPlatformPlatformURLPlarformID(self, address, 2);
//       games->setLogEnabled(true);
//   }

#include <memory>
#include <string>

namespace platform::ui {
class ViewController;
}

class IHPlatformLibrary {
public:
    virtual ~IHPlatformLibrary() = default;

    // Shows the one game page from `caller` (mode 2 presented modally, mode 1 pushed on the
    // caller's navigation controller, any other mode shown nowhere), then loads `platformURL`.
    virtual void loadHPlatformPlatformURLPlarformID(const std::shared_ptr<platform::ui::ViewController>& caller,
                                                    const std::string& platformURL, int plarformID) = 0;
    // Closes the page and drops it.
    virtual void dismissModalViewController() = 0;
    virtual void setLogEnabled(bool enabled) = 0;

    // Any thread. Installing null removes the library.
    static void install(std::shared_ptr<IHPlatformLibrary> library);
    // The installed library; null and one log line when there is none.
    static std::shared_ptr<IHPlatformLibrary> installed();
};
