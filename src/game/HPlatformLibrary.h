#pragma once
// The entry to the game page: one page for the process, made on first use and dropped when
// it is closed. Main thread.
//
//   HPlatformLibrary::loadHPlatformPlatformURLPlarformID(hall, address, 2);  // modal
//   HPlatformLibrary::setLogEnabled(true);

#include "shell/IHPlatformLibrary.h"

#include <memory>
#include <string>

class HPlatformViewController;

class HPlatformLibrary {
public:
    // Mode 2: `caller` presents the page modally; mode 1: the caller's navigation controller
    // pushes it, hiding the bottom bar; any other mode shows nothing. Then the page loads
    // `platformURL`.
    static void loadHPlatformPlatformURLPlarformID(const std::shared_ptr<platform::ui::ViewController>& caller,
                                                   const std::string& platformURL, int plarformID);
    // The page dismisses itself and is dropped.
    static void dismissModalViewController();
    static void setLogEnabled(bool enabled);

    // The one page; null when none is made.
    static std::shared_ptr<HPlatformViewController> page();
    // These operations as the screens below this module reach them.
    static std::shared_ptr<IHPlatformLibrary> shared();
};
