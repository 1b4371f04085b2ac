// The new-account card as the hall makes it: by name, through INewAccountView.
#include "shell/ScreenTestSupport.h"

#include "account/AccountScreens.h"
#include "account/displays/NewAccountView.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/INewAccountView.h"

using namespace platform::ui;

struct NewAccountViewTest : ScreenTest {
    std::shared_ptr<NewAccountView> card;
    std::shared_ptr<INewAccountView> offer;
    void SetUp() override {
        AccountScreens::registerScreens();
        auto made = ScreenRegistry::makeView("NewAccountView", {0, 0, 320, 300});
        offer = screenInterface<INewAccountView>(made, "INewAccountView");
        card = std::dynamic_pointer_cast<NewAccountView>(made);
        ASSERT_TRUE(offer && card);
        auto holder = std::make_shared<ViewController>();
        show(holder);
        holder->view()->addSubview(card);
    }
};

TEST_F(NewAccountViewTest, ShowsTheAccount) {
    offer->setUserIdNickName("900001", "新人");
    EXPECT_EQ(card->titleLabel()->text(), "新人帐号");
    EXPECT_EQ(card->idLabel()->text(), "ID: 900001");
    EXPECT_EQ(card->nickNameLabel()->text(), "新人");
    EXPECT_EQ(card->levelLabel()->text(), "VIP1(7天)");
    EXPECT_EQ(card->assetsLabel()->text(), "400币");
    EXPECT_EQ(card->closeButton()->frame().size.width, 40);
    EXPECT_EQ(card->closeButton()->frame().size.height, 40);
}

// The card's picture covers the whole card the hall makes (320 × 300) once: a narrower one
// was laid again beside itself, a strip with a seam down the card's right side.
TEST_F(NewAccountViewTest, ItsPictureCoversTheCardOnce) {
    ASSERT_TRUE(card->backgroundColor());
    const auto picture = card->backgroundColor()->patternImage();
    ASSERT_TRUE(picture);
    EXPECT_GE(picture->size().width, card->bounds().width());
    EXPECT_GE(picture->size().height, card->bounds().height());
}

// Each button runs its own block once; a button without a block does nothing; the card
// stays where it is.
TEST_F(NewAccountViewTest, ButtonsRunTheirBlocks) {
    ASSERT_TRUE(UiTesting::tap(card->useButton()));  // no block yet
    int use = 0, dontUse = 0, close = 0;
    offer->setUseNewAccountBlock([&] { ++use; });
    offer->setDontUseNewAccountcloseBlock([&] { ++dontUse; });
    ASSERT_TRUE(UiTesting::tap(card->closeButton()));  // still none for close
    EXPECT_EQ(use + dontUse + close, 0);
    offer->setCloseBlock([&] { ++close; });
    ASSERT_TRUE(UiTesting::tap(card->useButton()));
    EXPECT_EQ((std::vector<int>{use, dontUse, close}), (std::vector<int>{1, 0, 0}));
    ASSERT_TRUE(UiTesting::tap(card->dontUseButton()));
    EXPECT_EQ((std::vector<int>{use, dontUse, close}), (std::vector<int>{1, 1, 0}));
    ASSERT_TRUE(UiTesting::tap(card->closeButton()));
    EXPECT_EQ((std::vector<int>{use, dontUse, close}), (std::vector<int>{1, 1, 1}));
    EXPECT_TRUE(card->superview());
}
