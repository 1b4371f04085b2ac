/*
 * Maps names to functions that make screens and views, in two separate tables under one mutex.
 * Registering stores a maker; making copies it out under the lock, releases the lock and only then
 * runs it, so a maker may itself use the registry. Plain controller makers are wrapped as styled
 * ones, which leaves one table and one path for controllers. A missing maker and a maker that
 * returns null both end in nullptr, with different log lines.
 */
#include "shell/ScreenRegistry.h"
#include "shell/RegisteredScreenNames.h"

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/View.h"

#include <map>
#include <mutex>

namespace {

// The transparent std::less<> lets a string_view be looked up without building a std::string
// first.
struct Makers {
    std::mutex mutex;
    std::map<std::string, ScreenRegistry::StyledControllerMaker, std::less<>> controllers;
    std::map<std::string, ScreenRegistry::ViewMaker, std::less<>> views;
};

Makers& makers() {
    static Makers* m = new Makers();  // outlives static destruction
    return *m;
}

// Gives a copy, or an empty maker for an unknown name, so the result stays usable once the caller
// drops the lock.
template <typename Maker>
Maker find(const std::map<std::string, Maker, std::less<>>& map, std::string_view name) {
    const auto it = map.find(name);
    return it == map.end() ? Maker() : it->second;
}

}  // namespace

// A lambda without parameters selects this overload, one taking a table style selects the other.
void ScreenRegistry::registerViewController(std::string name, ControllerMaker maker) {
    StyledControllerMaker styled;
    // An empty maker must stay empty: wrapped, it would pass the null test in makeViewController
    // and then throw std::bad_function_call when run.
    if (maker) styled = [maker = std::move(maker)](platform::ui::TableViewStyle) { return maker(); };
    registerViewController(std::move(name), std::move(styled));
}

void ScreenRegistry::registerViewController(std::string name, StyledControllerMaker maker) {
    std::lock_guard lock(makers().mutex);
    makers().controllers[std::move(name)] = std::move(maker);
}

void ScreenRegistry::registerView(std::string name, ViewMaker maker) {
    std::lock_guard lock(makers().mutex);
    makers().views[std::move(name)] = std::move(maker);
}

std::shared_ptr<platform::ui::ViewController> ScreenRegistry::makeViewController(std::string_view name) {
    return makeViewController(name, platform::ui::TableViewStyle::Plain);
}

std::shared_ptr<platform::ui::ViewController> ScreenRegistry::makeViewController(std::string_view name,
                                                                                 platform::ui::TableViewStyle style) {
    StyledControllerMaker maker;
    {
        std::lock_guard lock(makers().mutex);
        maker = find(makers().controllers, name);
    }
    if (!maker) {
        platform::logf("ScreenRegistry: no screen registered as {}", name);
        return nullptr;
    }
    auto made = maker(style);
    if (!made) platform::logf("ScreenRegistry: the maker of {} gave nothing", name);
    return made;
}

std::shared_ptr<platform::ui::View> ScreenRegistry::makeView(std::string_view name, const platform::ui::Rect& frame) {
    ViewMaker maker;
    {
        std::lock_guard lock(makers().mutex);
        maker = find(makers().views, name);
    }
    if (!maker) {
        platform::logf("ScreenRegistry: no view registered as {}", name);
        return nullptr;
    }
    auto made = maker(frame);
    if (!made) platform::logf("ScreenRegistry: the maker of {} gave nothing", name);
    return made;
}

bool ScreenRegistry::hasViewController(std::string_view name) {
    std::lock_guard lock(makers().mutex);
    return makers().controllers.find(name) != makers().controllers.end();
}

bool ScreenRegistry::hasView(std::string_view name) {
    std::lock_guard lock(makers().mutex);
    return makers().views.find(name) != makers().views.end();
}

// The maps iterate in key order, which gives the sorting within each group. A name registered both
// as screen and as view appears twice.
std::vector<std::string> registeredScreenNames() {
    std::lock_guard lock(makers().mutex);
    std::vector<std::string> out;
    for (const auto& entry : makers().controllers) out.push_back(entry.first);
    for (const auto& entry : makers().views) out.push_back(entry.first);
    return out;
}

// Swapping with empty local maps keeps the locked part short; destroying a captured object could
// otherwise call back into the registry and block on the mutex it already holds.
void ScreenRegistry::reset() {
    std::map<std::string, StyledControllerMaker, std::less<>> controllers;
    std::map<std::string, ViewMaker, std::less<>> views;
    {
        std::lock_guard lock(makers().mutex);
        controllers.swap(makers().controllers);
        views.swap(makers().views);
    }
    // The makers (and what they captured) are released outside the lock.
}
