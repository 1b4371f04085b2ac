// The recharge screen as the side menu's centre: "返回" goes back to the hall.
#include "shell/menu/MenuTestSupport.h"

#include "account/purchase/AppleIAPViewController.h"
#include "account/purchase/CBiOSStoreManager.h"
#include "peers/web/PayRoutes.h"
#include "peers/web/ServiceWebPeer.h"
#include "peers/web/UserRoutes.h"
#include "platform/services/PaymentQueue.h"
#include "platform/ui/controllers/PopupPresenter.h"
#include "shell/views/PopupViewController.h"

using namespace platform::ui;

// Repeats the store and server setup of the other purchase tests because it needs the main window
// fixture as its base, with the side menu's container and the tabs.
struct RechargeFromMenuTest : MainWindowTest {
    peers::ServiceWebPeer peer;
    peers::PayRoutes pay{peer};
    peers::UserRoutes users{peer};
    RechargeFromMenuTest() {
        ServiceRoots::setWebRoot(peer.baseUrl());
        platform::services::PaymentQueue::defaultQueue().reset();
        signIn("10086", "ming");
        users.setUser({"10086", 1, 4, "", "小明"});
        auto& script = platform::services::ServiceScript::shared();
        script.setFlag("store", "canMakePayments", true);
        // One product is enough, since the test buys tier 1 only. Its price of 6.0 is written out
        // by hand.
        script.push("store", "catalogue",
                    platform::Value::array({platform::Value::dictionary(
                        {{"productIdentifier", platform::Value(CBiOSStoreManager::productIdentifierForTier(1))},
                         {"price", platform::Value(6.0)}})}),
                    true);
        script.push(
            "store", "payment",
            platform::Value::dictionary({{"state", platform::Value("purchased")}, {"receipt", platform::Value("R")}}));
    }
    ~RechargeFromMenuTest() override {
        // Same order as in PurchaseTest: release the store, let running requests finish, then
        // reset the queue.
        CBiOSStoreManager::sharedInstance().releaseStore();
        runUntil([] { return platform::http::runningRequests() == 0; });
        platform::services::PaymentQueue::defaultQueue().reset();
    }
};

TEST_F(RechargeFromMenuTest, ReturnGoesBackToTheHall) {
    auto screen = AppleIAPViewController::make();
    // Set before the screen is put into a navigation controller and shown. This flag is what sets
    // the case apart from a pushed screen, whose return button pops.
    screen->setIsFromMenuView(true);
    auto centreNavigation = NavigationController::initWithRootViewController(screen);
    container->setRootControllerAnimated(centreNavigation, false);
    drain();
    ASSERT_EQ(centre(), centreNavigation);
    EXPECT_FALSE(screen->navigationItem().leftBarButtonItem());  // no back button

    screen->buyProductWithIndex(1);
    std::shared_ptr<PopupViewController> popup;
    // The popup appears only after the payment and the receipt post are through, so it is polled
    // for. The local pointer then keeps it alive while its button is used.
    ASSERT_TRUE(runUntil([&] {
        popup = std::dynamic_pointer_cast<PopupViewController>(PopupPresenter::popupViewController(screen));
        return popup != nullptr;
    }));
    popup->view();
    // Set to 0 beforehand so that the 1 expected below must have been written on the way back to
    // the hall.
    Application::sharedApplication().setStatusBarStyle(0);
    // After a successful payment the right button is the return button; in the failure popup the
    // same button contacts customer service.
    popup->rightButtonClick(popup->rightButton());
    ASSERT_TRUE(runUntil([&] { return centre() == tabs; }));
    EXPECT_EQ(Application::sharedApplication().statusBarStyle(), 1);  // the menu's backToHall
    EXPECT_EQ(tabs->selectedIndex(), 0u);
}
