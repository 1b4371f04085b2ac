// The payment-result pop-up: texts set before loading, buttons reaching the delegate.
#include "shell/ScreenTestSupport.h"

#include "platform/ui/controllers/PopupPresenter.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/views/PopupViewController.h"

using namespace platform::ui;

namespace {

// Checks the payment-result pop-up on its two paths: texts going in and button taps coming out.
// Texts may be given before the view exists; they are kept until presenting the pop-up loads it
// and then appear in the labels and buttons. Taps go to the delegate together with the button
// pressed, and the recorder stores both, so the order and the sender can be compared.
struct Recorder : PopupViewControllerDelegate {
    std::vector<std::pair<std::string, std::shared_ptr<Button>>> clicks;
    void leftButtonClick(const std::shared_ptr<Button>& b) override { clicks.emplace_back("left", b); }
    void rightButtonClick(const std::shared_ptr<Button>& b) override { clicks.emplace_back("right", b); }
};

struct PopupViewControllerTest : ScreenTest {
    std::shared_ptr<ViewController> presenter = std::make_shared<ViewController>();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    PopupViewControllerTest() { show(presenter); }
};

TEST_F(PopupViewControllerTest, TextsSetBeforeLoadingShowAfterwards) {
    auto popup = PopupViewController::initWithNibNameBundle("PopupViewController");
    popup->setTitleMessageLeftButtonNameRightButtonName("支付成功", "已到账", "返回大厅", "查看账户");
    // Setting the texts must not load the view, or the case of texts waiting for their labels
    // would not be tested.
    EXPECT_FALSE(popup->isViewLoaded());
    PopupPresenter::presentPopupViewControllerAnimationType(presenter, popup, PopupAnimationType::Fade);
    // The outlets read below are there only once the view is loaded, so the test stops here if it
    // is not.
    ASSERT_TRUE(popup->isViewLoaded());
    EXPECT_EQ(popup->titleLabel()->text(), "支付成功");
    EXPECT_EQ(popup->messageLabel()->text(), "已到账");
    // A title is set for the selected state as well as the normal one, so the text stays the same
    // when the button's state changes.
    for (auto [button, name] :
         {std::pair{popup->leftButton(), "返回大厅"}, std::pair{popup->rightButton(), "查看账户"}}) {
        EXPECT_EQ(button->titleForState(ControlStates::Normal), name);
        EXPECT_EQ(button->titleForState(ControlStates::Selected), name);
    }
    // Set again once loaded: written straight into the outlets.
    popup->setTitleMessageLeftButtonNameRightButtonName("支付失败", "", "重新支付", "返回");
    EXPECT_EQ(popup->titleLabel()->text(), "支付失败");
    EXPECT_EQ(popup->rightButton()->currentTitle(), "返回");
    EXPECT_TRUE(popup->shouldAutorotateToInterfaceOrientation(DeviceOrientation::Portrait));
    EXPECT_FALSE(popup->shouldAutorotateToInterfaceOrientation(DeviceOrientation::LandscapeLeft));
}

TEST_F(PopupViewControllerTest, ButtonTapsReachTheDelegateWithTheButton) {
    // No nib name this time: the defaults have to give a pop-up with working buttons too.
    auto popup = PopupViewController::initWithNibNameBundle();
    popup->setTitleMessageLeftButtonNameRightButtonName("提示", "请登录", "马上登录", "返回");
    popup->setDelegate(recorder);
    PopupPresenter::presentPopupViewControllerAnimationType(presenter, popup, PopupAnimationType::Fade);
    drain();
    ASSERT_TRUE(UiTesting::tap(popup->leftButton()));
    ASSERT_TRUE(UiTesting::tap(popup->rightButton()));
    ASSERT_EQ(recorder->clicks.size(), 2u);
    EXPECT_EQ(recorder->clicks[0].first, "left");
    EXPECT_EQ(recorder->clicks[0].second, popup->leftButton());
    EXPECT_EQ(recorder->clicks[0].second->currentTitle(), "马上登录");
    EXPECT_EQ(recorder->clicks[1].first, "right");
    EXPECT_EQ(recorder->clicks[1].second, popup->rightButton());

    // Without a delegate (or after it is gone) a tap does nothing.
    recorder.reset();
    EXPECT_TRUE(UiTesting::tap(popup->leftButton()));
}

}  // namespace
