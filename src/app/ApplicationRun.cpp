/*
 * Puts up a first window and retires it once the delegate has another. makeLaunchWindow builds and
 * shows that window but keeps no hold on it. The caller sets it on the delegate before
 * launchApplication, which remembers it, launches, and hides it from a whenLaunched callback.
 */
#include "app/ApplicationRun.h"

#include "app/EngineApplication.h"
#include "core/util/Additions.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "shell/AppDelegate.h"

using namespace platform::ui;

std::shared_ptr<Window> makeLaunchWindow() {
    const Rect screen = Screen::mainScreen().bounds();
    auto window = Window::make(screen);
    auto ground = View::make(screen);
    ground->setBackgroundColor(Color(0.953, 0.953, 0.965, 1));
    const double middle = screen.width() / 2;
    // Positions scale with the screen while sizes stay fixed: at 400 by 800 the logo spans x 160
    // to 240 and y 240 to 320, the name starts at y 332 and the spinner at y 600.
    auto logo = ImageView::make(Rect(middle - 40, screen.height() * 0.3, 80, 80));
    logo->setImage(Image::imageNamed("about_corvina_logo.png"));
    auto name = Label::make(Rect(0, logo->frame().maxY() + 12, screen.width(), 24));
    name->setText(Additions::localizedString("CFBundleDisplayName").value_or("Vemora"));
    name->setFont(Font::boldSystemFontOfSize(18));
    name->setTextColor(Color(0.2, 0.2, 0.2, 1));
    name->setTextAlignment(TextAlignment::Center);
    auto spinner = ActivityIndicatorView::initWithActivityIndicatorStyle(ActivityIndicatorView::Style::Gray);
    spinner->setFrame(Rect(middle - 10, screen.height() * 0.75, 20, 20));
    spinner->startAnimating();
    for (const auto& view : std::initializer_list<std::shared_ptr<View>>{logo, name, spinner}) ground->addSubview(view);
    window->addSubview(ground);
    window->makeKeyAndVisible();
    return window;
}

bool launchApplication(const std::shared_ptr<AppDelegate>& delegate, const platform::Value& options) {
    auto& application = platform::ui::Application::sharedApplication();
    connectEngineHooks(*delegate);
    application.setDelegate(delegate);
    // Read before the launch, which may replace the delegate's window; null when none was set, and
    // then no callback is registered.
    const auto starting = delegate->window();
    const bool launched = application.launchWithOptions(options);
    // The launch builds the main window of its own (once the review flag is known); the window
    // the program started with, now empty, goes then as nothing holds it any more.
    if (starting)
        delegate->whenLaunched([starting, weak = std::weak_ptr<AppDelegate>(delegate)] {
            // Held weakly so that the callback given to the delegate does not itself keep the
            // delegate alive.
            auto app = weak.lock();
            // A delegate still on its starting window keeps it visible.
            if (app && app->window() != starting) starting->setVisible(false);
        });
    return launched;
}
