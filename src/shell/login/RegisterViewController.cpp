/*
 * Offers two ways to register and opens the screen for the chosen one. loadView creates the
 * controls and viewDidLoad connects them to the actions, so no action is attached until the view
 * has loaded. Each choice first sets the navigation bar as the next screen needs it, then has push
 * create that screen by its registered name. Loading the view also counts the opening, once under
 * the referrer and once in the program's own count.
 */
#include "shell/login/RegisterViewController.h"
#include "shell/login/LoginLook.h"

#include "core/CoreSettingsKeys.h"
#include "core/login/EventCount.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/MobClick.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Screen.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellTexts.h"

using namespace platform::ui;

std::shared_ptr<RegisterViewController> RegisterViewController::make() {
    // Shared ownership is required, because viewDidLoad takes a weak pointer from
    // shared_from_this.
    return std::make_shared<RegisterViewController>();
}

void RegisterViewController::loadView() {
    auto root = View::make(Screen::mainScreen().bounds());
    // The login screen's look: its bar hidden, the program's blue under the light status bar,
    // a blue way back and the two ways to register as the login screen's two buttons.
    using loginlook::Look;
    m_cancelButton = loginlook::textButton({10, 30, 44, 30}, "取消", Look::Plain);
    m_cancelButton->beWayBack();
    m_textLabel = Label::make({20, 80, 280, 40});
    m_textLabel->setText("请选择注册方式");
    // Zero sets no limit on the lines, so a longer text may wrap within the label's height of 40.
    m_textLabel->setNumberOfLines(0);
    m_phoneRegister = loginlook::textButton({20, 140, 280, 44}, texts::kPhoneRegistration, Look::Filled);
    m_normalRegister = loginlook::textButton({20, 200, 280, 44}, "普通注册", Look::Outlined);
    // The status bar band comes first and so lies beneath the controls added after it.
    for (const std::shared_ptr<View>& v :
         std::initializer_list<std::shared_ptr<View>>{loginlook::statusBarBand(root->bounds().width()), m_cancelButton,
                                                      m_textLabel, m_phoneRegister, m_normalRegister})
        root->addSubview(v);
    setView(root);
}

void RegisterViewController::viewDidLoad() {
    const Color background = *Color::fromHexString("#f4f5f7");
    view()->setBackgroundColor(background);
    std::weak_ptr<RegisterViewController> weak = std::static_pointer_cast<RegisterViewController>(shared_from_this());
    // The handlers are kept by buttons that the screen owns; a weak capture avoids a cycle that
    // would keep the screen alive after it is popped.
    auto on = [weak](void (RegisterViewController::*action)()) {
        return [weak, action](const auto&) {
            if (auto screen = weak.lock()) ((*screen).*action)();
        };
    };
    m_cancelButton->addAction(on(&RegisterViewController::cancelAction), ControlEvent::TouchUpInside);
    // The label takes the view's own colour so that it doesn't stand out as a box.
    m_textLabel->setBackgroundColor(background);
    m_textLabel->setFont(Font::fontWithNameSize("Helvetica", 12));
    m_phoneRegister->addAction(on(&RegisterViewController::phoneNumRegisterAction), ControlEvent::TouchUpInside);
    m_normalRegister->addAction(on(&RegisterViewController::normalRegisterAction), ControlEvent::TouchUpInside);

    const std::string referrer = platform::UserDefaults::standard().stringForKey(settings::kReferrerID);
    // Without a stored referrer the event is labelled "0", so the label is never empty. Both
    // counts happen when the view loads, not each time the screen appears.
    platform::services::MobClick::eventLabel("register_webopen", referrer.empty() ? std::string("0") : referrer);
    EventCount::openRegisterView();
}

void RegisterViewController::cancelAction() {
    if (auto navigation = navigationController()) {
        // The bar is shown before the pop; a login screen below hides it again in its
        // viewWillAppear.
        navigation->setNavigationBarHidden(false);
        navigation->popViewControllerAnimated(true);
    }
}

void RegisterViewController::phoneNumRegisterAction() {
    // The phone registration screen is shown with the bar, the ordinary one below without it. The
    // bar is set before push, which looks up the navigation controller again for itself.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false);
    Application::sharedApplication().setStatusBarStyle(1);
    push(kPhoneRegister);
}

void RegisterViewController::normalRegisterAction() {
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
    push(kNormalRegister);
}

void RegisterViewController::push(const char* name) {
    auto navigation = navigationController();
    if (!navigation) return;
    // A name for which the registry makes no screen pushes nothing, and the user stays here.
    if (auto screen = ScreenRegistry::makeViewController(name)) navigation->pushViewControllerAnimated(screen, true);
}
