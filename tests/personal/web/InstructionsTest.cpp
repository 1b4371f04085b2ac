// The usage page: its title, the web view below the bars and the introduction text.

#include "personal/Instructions.h"
#include "personal/PersonalScreens.h"
#include "platform/ui/views/Screen.h"
#include "platform/ui/web/WebView.h"
#include "shell/ScreenTestSupport.h"

using namespace platform::ui;

struct InstructionsTest : ScreenTest {};

TEST_F(InstructionsTest, LoadsTheIntroductionAndPopsOnBack) {
    // The screen is looked up by name below, so registration has to come first.
    PersonalScreens::registerScreens();
    auto root = std::make_shared<ViewController>();
    auto navigation = showInNavigation(root);
    // The cast gives null both for a missing controller and for one of another type; the assert
    // then ends the test before the screen is used.
    auto screen = std::dynamic_pointer_cast<Instructions>(ScreenRegistry::makeViewController("Instructions"));
    ASSERT_NE(screen, nullptr);
    navigation->pushViewControllerAnimated(screen, false);
    drain();
    EXPECT_EQ(screen->navigationItem().title(), "使用说明");
    EXPECT_EQ(screen->supportedInterfaceOrientations(), InterfaceOrientationMask::Portrait);
    EXPECT_EQ(screen->wvDesc()->frame().size.height, Screen::mainScreen().bounds().size.height - 64);
    ASSERT_TRUE(runUntil([&] { return !screen->wvDesc()->isLoading(); }));
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with check: 0 when the heading opens the document, npos otherwise.
    EXPECT_EQ(screen->wvDesc()->documentHTML().rfind("<P>产品简介<P>", 0), 0u);
    EXPECT_NE(screen->wvDesc()->documentHTML().find(Instructions::introductionHtml()), std::string::npos);
    screen->backAction();
    drain();
    EXPECT_EQ(navigation->topViewController(), root);
}
