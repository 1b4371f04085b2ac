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
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(earlier.time_since_epoch()).count();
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
    // The store keeps the logins of earlier runs on this data root (the account an earlier
    // visit registered, signed in at its end, seconds ago): the user's sign-in comes after
    // every saved one, so that it is the latest.
    if (const auto latest = store.getLastLoginTime(); latest && *latest >= seconds) seconds = int64_t{*latest} + 1;
    store.insertLoginSetNameSetPassWordSetLoginTime(uid, name, password, static_cast<int32_t>(seconds));
    const auto last = store.getLastLoginUser();
    store.close();
    if (!last || last->loginName != name) {
        error = "the store did not keep the previous sign-in";
        return false;
    }
    return true;
}

bool forgetDebate(int64_t room, int64_t uid, int32_t topic, std::string& error) {
    const platform::TurnWatch::Aside staging;
    // The room screen asks to share a debate once and marks a vote in it: marks an earlier
    // visit left on this data root for the same debate are set back.
    PDataBase store;
    store.open();
    store.insertBriskoVoteRoomIDSetUidSetTopicidIsVote(room, uid, topic, 0);
    store.insertBriskoShareRoomIDSetUidSetTopicidIsVote(room, uid, topic, 0);
    const bool forgotten = store.getIsVoteRoomIDSetUidSetTopicid(room, uid, topic) == 0 &&
                           store.getIsShareRoomIDSetUidSetTopicid(room, uid, topic) == 0;
    store.close();
    if (!forgotten) {
        error = "the store did not forget the debate's vote and share of an earlier visit";
        return false;
    }
    return true;
}

}  // namespace DemoHome
