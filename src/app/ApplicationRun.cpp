#include "app/ApplicationRun.h"

#include "app/EngineApplication.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "shell/AppDelegate.h"

bool launchApplication(const std::shared_ptr<AppDelegate>& delegate, const platform::Value& options) {
    auto& application = platform::ui::Application::sharedApplication();
    connectEngineHooks(*delegate);
    application.setDelegate(delegate);
    const auto starting = delegate->window();
    const bool launched = application.launchWithOptions(options);
    // The launch builds the main window of its own (once the review flag is known); the window
    // the program started with, now empty, goes then as nothing holds it any more.
    if (starting)
        delegate->whenLaunched([starting, weak = std::weak_ptr<AppDelegate>(delegate)] {
            auto app = weak.lock();
            if (app && app->window() != starting) starting->setVisible(false);
        });
    return launched;
}
