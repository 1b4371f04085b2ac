/*
 * Keeps the process's game page in a single static slot, builds it on the first load and shows it
 * the way the mode asks before handing it the address. Dismissal empties the slot, so the next
 * load starts with a fresh page. The adapter class only forwards the interface's calls to the same
 * static functions, so both routes act on the same page.
 */
#include "game/HPlatformLibrary.h"

#include "game/HPlatformViewController.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controllers/NavigationController.h"

namespace {

std::shared_ptr<HPlatformViewController>& thePage() {
    static auto* page = new std::shared_ptr<HPlatformViewController>();  // outlives static destruction
    return *page;
}

class Library final : public IHPlatformLibrary {
public:
    void loadHPlatformPlatformURLPlarformID(const std::shared_ptr<platform::ui::ViewController>& caller,
                                            const std::string& platformURL, int plarformID) override {
        HPlatformLibrary::loadHPlatformPlatformURLPlarformID(caller, platformURL, plarformID);
    }
    void dismissModalViewController() override { HPlatformLibrary::dismissModalViewController(); }
    void setLogEnabled(bool enabled) override { HPlatformLibrary::setLogEnabled(enabled); }
};

}  // namespace

void HPlatformLibrary::loadHPlatformPlatformURLPlarformID(const std::shared_ptr<platform::ui::ViewController>& caller,
                                                          const std::string& platformURL, int plarformID) {
    CORVINA_ASSERT_MAIN_THREAD();
    auto& page = thePage();
    // A page still in the slot is reused: a second load without a dismissal sends that page to the
    // new address.
    if (!page) page = HPlatformViewController::make();
    if (plarformID == 2 && caller) {
        caller->presentViewControllerAnimatedCompletion(page, true);
    } else if (plarformID == 1 && caller) {
        if (auto navigation = caller->navigationController()) {
            navigation->pushViewControllerAnimated(page, true);
            page->setHidesBottomBarWhenPushed(true);
        }
    }
    page->loadWeb(platformURL);
}

void HPlatformLibrary::dismissModalViewController() {
    CORVINA_ASSERT_MAIN_THREAD();
    // Moving the pointer out empties the slot before the dismissal starts, so page() already
    // answers null and a repeated call does nothing. The local copy keeps the page alive until it
    // has dismissed itself.
    auto page = std::move(thePage());
    if (page) page->dismissViewControllerAnimatedCompletion(true);
}

void HPlatformLibrary::setLogEnabled(bool enabled) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (auto& page = thePage()) page->setLogEnabled(enabled);
}

std::shared_ptr<HPlatformViewController> HPlatformLibrary::page() { return thePage(); }

std::shared_ptr<IHPlatformLibrary> HPlatformLibrary::shared() {
    static auto* library = new std::shared_ptr<IHPlatformLibrary>(std::make_shared<Library>());
    return *library;
}
