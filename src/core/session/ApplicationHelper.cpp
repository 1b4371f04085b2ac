/*
 * Keeps one process-wide count of running activities and switches the indicator on with the first
 * and off with the last.
 */
#include "core/session/ApplicationHelper.h"

#include "platform/ui/app/Application.h"

namespace {
int g_activityCount = 0;
}

void ApplicationHelper::increaseNetworkActivityIndicator() {
    if (g_activityCount < 0) g_activityCount = 0;
    ++g_activityCount;
    auto& app = platform::ui::Application::sharedApplication();
    if (!app.isNetworkActivityIndicatorVisible()) app.setNetworkActivityIndicatorVisible(true);
}

void ApplicationHelper::decreaseNetworkActivityIndicator() {
    // A surplus decrease stops at zero, so the next increase still counts as one and shows the
    // indicator.
    if (g_activityCount > 0) --g_activityCount;
    auto& app = platform::ui::Application::sharedApplication();
    if (app.isNetworkActivityIndicatorVisible() && g_activityCount < 1) app.setNetworkActivityIndicatorVisible(false);
}

int ApplicationHelper::networkActivityCount() { return g_activityCount; }
