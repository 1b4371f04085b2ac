// The terms of use that both registration screens show over themselves from their link.
#include "RegisterTestSupport.h"

#include "account/register/NormalRegisterViewController.h"
#include "account/register/PhoneRegisterViewController.h"
#include "platform/foundation/Log.h"
#include "platform/ui/composites/BlurModalView.h"
#include "platform/ui/desktop/DesktopBackAction.h"

#include <functional>

using namespace platform::ui;

using RegisterTermsTest = RegisterTest;

// Going back (the desktop's Escape) closes the terms as their × does, leaving the screen as it
// was; going back once more leaves the screen.
TEST_F(RegisterTermsTest, GoingBackClosesTheTermsThenTheScreen) {
    struct Case {
        const char* name;
        std::function<std::pair<std::shared_ptr<ViewController>, std::shared_ptr<Button>>()> make;
    };
    const Case cases[] = {
        {"phone",
         [] {
             auto screen = PhoneRegisterViewController::make();
             screen->view();
             return std::pair{std::static_pointer_cast<ViewController>(screen), screen->termsLink()};
         }},
        {"normal",
         [] {
             auto screen = NormalRegisterViewController::make();
             screen->view();
             return std::pair{std::static_pointer_cast<ViewController>(screen), screen->termsLink()};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [screen, link] = c.make();
        navigation->pushViewControllerAnimated(screen, false);
        drain();
        ASSERT_TRUE(UiTesting::tap(link));
        ASSERT_EQ(UiTesting::findByClass("BlurModalView").size(), 1u);
        platform::LogCapture log;
        EXPECT_TRUE(DesktopBackAction::perform());
        drain();
        EXPECT_TRUE(UiTesting::findByClass("BlurModalView").empty());
        EXPECT_EQ(navigation->topViewController(), screen);
        EXPECT_FALSE(log.contains("no way back"));
        EXPECT_TRUE(DesktopBackAction::perform());
        drain();
        EXPECT_EQ(navigation->topViewController(), root);
    }
}
