#pragma once
// The one way a module makes a screen or view that another module owns: by its class or
// layout name ("PhoneRegisterViewController", "RechargeView", "EnterNewPwdView", ...). The
// program registers the real classes at start; tests register stand-ins.
//
//   ScreenRegistry::registerViewController("RechargeView", [] { return RechargeView::make(); });
//   auto screen = ScreenRegistry::makeViewController("RechargeView");
//   if (auto recharge = screenInterface<IRechargeView>(screen, "IRechargeView")) ...
//
// Any thread (the hall makes the room screen on a background queue). A maker runs on the
// calling thread, outside the registry's lock. An unknown name gives nullptr and one log line.

#include "platform/foundation/Log.h"
#include "platform/ui/views/Geometry.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform::ui {
class View;
class ViewController;
enum class TableViewStyle;
}  // namespace platform::ui

class ScreenRegistry {
public:
    using ControllerMaker = std::function<std::shared_ptr<platform::ui::ViewController>()>;
    // A table screen made in the table style its opener asks for (the settings screen is
    // pushed grouped, the saved-accounts screen too).
    using StyledControllerMaker =
        std::function<std::shared_ptr<platform::ui::ViewController>(platform::ui::TableViewStyle)>;
    using ViewMaker = std::function<std::shared_ptr<platform::ui::View>(const platform::ui::Rect& frame)>;

    // A later registration under the same name replaces the earlier one, whichever kind.
    static void registerViewController(std::string name, ControllerMaker maker);
    static void registerViewController(std::string name, StyledControllerMaker maker);
    static void registerView(std::string name, ViewMaker maker);

    // A styled maker made this way gets the plain style.
    static std::shared_ptr<platform::ui::ViewController> makeViewController(std::string_view name);
    // A plain maker made this way ignores the style.
    static std::shared_ptr<platform::ui::ViewController> makeViewController(std::string_view name,
                                                                            platform::ui::TableViewStyle style);
    static std::shared_ptr<platform::ui::View> makeView(std::string_view name, const platform::ui::Rect& frame);

    static bool hasViewController(std::string_view name);
    static bool hasView(std::string_view name);

    // Forgets every maker (tests).
    static void reset();
};

// The interface `I` of a made screen or view; nullptr and one log line when it has none
// (or when `object` is null).
template <typename I, typename T>
std::shared_ptr<I> screenInterface(const std::shared_ptr<T>& object, std::string_view interfaceName) {
    if (!object) return nullptr;
    auto found = std::dynamic_pointer_cast<I>(object);
    if (!found) platform::logf("ScreenRegistry: the made object does not implement {}", interfaceName);
    return found;
}
