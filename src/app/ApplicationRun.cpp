#include "app/ApplicationRun.h"

#include "app/EngineApplication.h"
#include "platform/ui/app/Application.h"
#include "shell/AppDelegate.h"

bool launchApplication(const std::shared_ptr<AppDelegate>& delegate, const platform::Value& options) {
    auto& application = platform::ui::Application::sharedApplication();
    connectEngineHooks(*delegate);
    application.setDelegate(delegate);
    return application.launchWithOptions(options);
}
