#include "app/ApplicationRun.h"

#include "app/EngineApplication.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/app/Application.h"
#include "shell/AppDelegate.h"

#include <chrono>

bool runApplication(const std::shared_ptr<AppDelegate>& delegate, const platform::Value& options,
                    const std::function<bool()>& stop) {
    auto& application = platform::ui::Application::sharedApplication();
    connectEngineHooks(*delegate);
    application.setDelegate(delegate);
    const bool launched = application.launchWithOptions(options);
    bool terminated = false;
    int owner = 0;
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(platform::ui::Application::WillTerminateNotification, &owner,
                       [&terminated](const platform::Notification&) { terminated = true; });
    platform::RunLoop::main().runUntil([&] { return terminated || (stop && stop()); }, std::chrono::hours(24 * 365));
    center.removeObserversOf(&owner);
    return launched;
}
