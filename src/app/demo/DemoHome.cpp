#include "app/demo/DemoHome.h"

#include "core/CoreSettingsKeys.h"
#include "core/store/PDataBase.h"
#include "hall/HallSettingsKeys.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/TurnWatch.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"
#include "shell/ShellSettingsKeys.h"

#include <chrono>

namespace DemoHome {

bool stagePreviousSignIn(int64_t uid, const std::string& name, const std::string& password, std::string& error) {
    // Staged by the demo or the try-out before the application starts: not a turn of the program's.
    const platform::TurnWatch::Aside staging;
    const auto earlier = platform::Clock::current().wall() - std::chrono::minutes(1);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(earlier.time_since_epoch()).count();
    // The application was launched before, and the user entered a room then and left it: the
    // hall takes nobody into a room on its own. The user signed in earlier today: the day's
    // activity page was shown then.
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObjectForKey(platform::Value(platform::formatDate(platform::Clock::current().wall(), "yyyy-MM-dd")),
                             settings::kBKLoginDate);
    defaults.setBoolForKey(true, settings::kEverLaunched);
    defaults.setBoolForKey(true, settings::kFirstEnterRoom);
    defaults.setBoolForKey(true, settings::kHasOutRoom);
    defaults.synchronize();
    PDataBase store;
    store.open();
    store.insertLoginSetNameSetPassWordSetLoginTime(uid, name, password, static_cast<int32_t>(seconds));
    const auto last = store.getLastLoginUser();
    store.close();
    if (!last || last->loginName != name) {
        error = "the store did not keep the previous sign-in";
        return false;
    }
    return true;
}

}  // namespace DemoHome
