// The world-props send dialog on the key window, driven through taps and typing with the
// manual clock; the room's side is a set of recording blocks and the look-up answers are
// posted as the room posts them.
#include "shell/ScreenTestSupport.h"

#include "core/session/FileHelperAPI.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/composites/PopoverMenu.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellNotifications.h"
#include "shell/views/LGUIPlaceHolderTextView.h"
#include "worldprops/BKWorldPropsView.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace platform::ui;
using platform::Value;

namespace {

// Drives one shown dialog through its life: finding a receiver, writing a message, sending it, and
// shrinking away. The fixture logs a user in, opens the dialog and records what its look-up, send,
// recharge and close blocks report. A receiver takes two steps: ending the edit calls the search
// block, and an answer posted later is handled on the main queue, after which a send can go
// through. Tests therefore drain after a post before they read the result, and advance the clock
// before they read the outcome of an animation or the reminder's timer.
constexpr const char* kOwnId = "10086";

// One call of the send block, with its arguments in order. The defaulted equality lets a test
// compare a whole call at once, so a swapped argument shows up.
struct Sent {
    std::string platform, userId, nickName, text;
    int type = 0;
    bool operator==(const Sent&) const = default;
};

// The count is of pieces, not bytes: repeat("中", 20) is 20 characters but 60 bytes of UTF-8. Zero
// times gives an empty string.
std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

struct WorldPropsDialogTest : ScreenTest {
    std::vector<std::pair<std::string, std::string>> lookups;
    std::vector<Sent> sent;
    int recharges = 0, closes = 0;
    // Not the sole owner while the dialog is on screen: the window holds it too, so a test can
    // reset this and watch the dialog finish closing through a weak pointer.
    std::shared_ptr<BKWorldPropsView> dialog;

    WorldPropsDialogTest() {
        show(std::make_shared<ViewController>());
        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(true);
        status->setUserid(std::string(kOwnId));
        // Exactly the 1,000,000 coins that one send costs, so a send passes with nothing to spare
        // and one coin less is refused.
        status->setUserCash(1000000);
        dialog = open();
    }
    // A dialog still shrinking calls its close block when the animation ends: end it while
    // this fixture, which the blocks record into, still exists.
    ~WorldPropsDialogTest() override {
        advance(1);
        drain();
    }

    // The blocks capture the fixture by plain pointer, so a dialog from here must not call them
    // once the fixture is gone. They are set before the dialog is shown, so it can report from its
    // first moment.
    std::shared_ptr<BKWorldPropsView> open() {
        auto d = BKWorldPropsView::initWithFrame(Screen::mainScreen().bounds());
        d->setRechargeBlock([this] { ++recharges; });
        d->setSearchUserBlock(
            [this](const std::string& id, const std::string& code) { lookups.emplace_back(id, code); });
        d->setSendBlock([this](const std::string& platform, const std::string& id, const std::string& nick,
                               const std::string& text, int type) {
            sent.push_back({platform, id, nick, text, type});
        });
        d->setCloseBlock([this] { ++closes; });
        d->showPopView();
        return d;
    }

    // An nRet of "0" means the user was found, and "1" stands for a refusal in these tests. The
    // values are strings, the number in nIdx included.
    static Value answerInfo(const std::string& nRet, const std::string& nIdx, const std::string& nick) {
        return Value::dictionary({{"nRet", Value(nRet)}, {"nIdx", Value(nIdx)}, {"sNickName", Value(nick)}});
    }
    // Only posts: the dialog takes the answer up later on the main queue, so its labels stay as
    // they were until the caller drains.
    static void post(const std::string& nRet, const std::string& nIdx, const std::string& nick) {
        platform::NotificationCenter::defaultCenter().post(notification::kSearchPlatformUser, {},
                                                           answerInfo(nRet, nIdx, nick));
    }
    // Types a receiver number and ends the edit with the Done key.
    void enterReceiver(const std::string& number) {
        // Emptied first so that a test can enter several numbers in turn without the new digits
        // joining the old ones.
        dialog->userIdxTextField()->setText("");
        UiTesting::typeText(dialog->userIdxTextField(), number);
        dialog->userIdxTextField()->pressReturn();
    }
    // Leaves the dialog with a resolved receiver, the state a send needs. The answer echoes the
    // number just typed, since an answer for another number is dropped.
    void lookedUp(const std::string& number, const std::string& nick = "小红") {
        enterReceiver(number);
        post("0", number, nick);
        drain();
    }
    // Inserts as the keyboard would, so a second call adds to the text: 5 characters and then 15
    // make 20. Replacing the message takes setText instead.
    void typeMessage(const std::string& text) {
        auto view = dialog->inputTextView();
        view->becomeFirstResponder();
        view->insertText(text);
    }
    // A label not yet made and a hidden one both read as an empty string, so tests can compare
    // text without first asking whether a reminder was ever shown.
    std::string reminder() const {
        auto label = dialog->reminderLabel();
        return label && !label->isHidden() ? label->text() : std::string();
    }
    // The result says that the tap reached the button, not that anything was sent: it is true for
    // refused sends as well.
    bool send() { return UiTesting::tap(dialog->sendButton()); }
};

}  // namespace

TEST_F(WorldPropsDialogTest, IsLaidOutOnTheKeyWindow) {
    EXPECT_EQ(dialog->superview(), window);
    EXPECT_EQ(dialog->popView()->frame(), Rect(20, 50, 280, 345));
    EXPECT_EQ(dialog->popView()->backgroundColor()->patternImage()->name(), "worldPropsBg.png");
    EXPECT_EQ(dialog->subviews().front()->alpha(), 0.5);
    EXPECT_EQ(dialog->platformLabel()->text(), "Vemora");
    EXPECT_EQ(dialog->platformArray(), (std::vector<std::string>{"Vemora", "Zentor", "Pelmira", "Quorrel", "Dravik"}));
    EXPECT_EQ(dialog->leftNumerLabel()->text(), "还剩20个字");
    EXPECT_EQ(dialog->userIdxTextField()->placeholder(), "请输入用户的idx");
    EXPECT_EQ(dialog->userIdxTextField()->returnKeyType(), ReturnKeyType::Done);
    EXPECT_EQ(dialog->userIdxTextField()->keyboardType(), KeyboardType::NumbersAndPunctuation);
    EXPECT_EQ(dialog->userIdxTextField()->clearButtonMode(), TextField::ViewMode::WhileEditing);
    EXPECT_EQ(dialog->inputTextView()->frame(), Rect(10, 100, 260, 61));
    // The mark starts at y 218 and sits at y 220 once a prop has been tapped, as the sending test
    // shows. The x of 55 is the ship's place, so the ship is marked from the start.
    EXPECT_EQ(dialog->chosenIconImageView()->frame(), Rect(55, 218, 15, 15));
    EXPECT_TRUE(dialog->toUserShowLabel()->isHidden());
    EXPECT_EQ(dialog->toUserShowLabel()->textColor(), FileHelperAPI::colorWithHexString1("#ff0000"));
    EXPECT_EQ(dialog->sendButton()->frame(), Rect(74.5, 291, 125, 44));
    EXPECT_EQ(dialog->sendButton()->currentTitle(), "赠送");
    EXPECT_EQ(UiTesting::findByText(dialog, "单个世界道具费用为：100万币").size(), 1u);
    auto grow = dialog->popView()->animationForKey(BKWorldPropsView::kAnimationKey);
    ASSERT_TRUE(grow);
    EXPECT_EQ(grow->keyPath(), "transform.scale");
    EXPECT_EQ(grow->duration(), 0.4);
    // The second value, 1.7, carries the curve past its end: halfway along its parameter the
    // progress is about 1.08, so the pop-up grows a little too large and then settles.
    EXPECT_EQ(grow->timingControlPoints(), (Animation::ControlPoints{0.5, 1.7, 0.6, 0.85}));
    EXPECT_FALSE(dialog->reminderLabel());  // made on first use
}

// Each step cures the refusal before it and runs into the next one, which pins the order:
// receiver, own number, message length, coins.
TEST_F(WorldPropsDialogTest, SendChecksInOrder) {
    EXPECT_TRUE(send());
    EXPECT_EQ(reminder(), BKWorldPropsView::kNoReceiver);

    lookedUp(kOwnId);
    EXPECT_TRUE(send());
    EXPECT_EQ(reminder(), BKWorldPropsView::kNotToSelf);

    lookedUp("12345");
    typeMessage(repeat("中", 21));
    EXPECT_TRUE(send());
    EXPECT_EQ(reminder(), BKWorldPropsView::kTooLong);

    // Twenty units is the longest message allowed, so the length check now passes and the coin
    // check is reached.
    dialog->inputTextView()->setText(repeat("中", 20));
    UserStatus::getGlobalUserStatus()->setUserCash(999999);
    EXPECT_TRUE(send());
    EXPECT_EQ(reminder(), BKWorldPropsView::kNoCoins);
    // A refused send neither calls the send block nor starts closing, so the user can correct the
    // entry and try again.
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(closes, 0);
}

TEST_F(WorldPropsDialogTest, SendingWithEnoughCoinsCallsTheSendBlockAndCloses) {
    lookedUp("12345");
    typeMessage("送你飞船");
    ASSERT_TRUE(UiTesting::tap(dialog->missilesButton()));
    EXPECT_EQ(dialog->chosenIconImageView()->frame(), Rect(155, 220, 15, 15));
    // Moves the choice back from the missiles, so the type of 0 expected below comes from a tap
    // and not just from the starting state.
    ASSERT_TRUE(UiTesting::tap(dialog->shipButton()));
    EXPECT_EQ(dialog->chosenIconImageView()->frame(), Rect(55, 220, 15, 15));
    EXPECT_TRUE(send());
    EXPECT_TRUE(send());  // closing already: not sent twice
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Sent{"01", "12345", "小红", "送你飞船", 0}));

    std::weak_ptr<BKWorldPropsView> weak = dialog;
    // From here the window's reference keeps the dialog alive, so the weak pointer shows when the
    // dialog is really let go.
    dialog.reset();
    advance(0.375);
    ASSERT_TRUE(weak.lock());
    EXPECT_EQ(weak.lock()->alpha(), 1);
    // At 0.385 s the dialog is already transparent but still in the window. Removal and the close
    // block wait for the end of the 0.4 s animation, which the next advance passes at 0.405 s.
    advance(0.01);
    EXPECT_EQ(weak.lock()->alpha(), 0);
    EXPECT_EQ(weak.lock()->superview(), window);
    EXPECT_EQ(closes, 0);
    advance(0.02);
    EXPECT_EQ(closes, 1);
    drain();
    EXPECT_FALSE(weak.lock());
    EXPECT_TRUE(UiTesting::findByClass("BKWorldPropsView").empty());
}

// The expected values fit a count of the non-zero bytes in UTF-16, halved and rounded up. "中" has
// two such bytes and gives 1, 41 letters have one each and give 21, and the emoji has three and
// gives 2.
TEST_F(WorldPropsDialogTest, MessageLengthInUnits) {
    const struct {
        std::string text;
        int units;
    } cases[] = {
        {"", 0},
        {repeat("中", 20), 20},
        {repeat("中", 21), 21},
        {repeat("a", 41), 21},
        {repeat("a", 40), 20},
        {"一", 1},  // U+4E00: one of its two bytes is zero
        {repeat("一", 20), 10},
        {"😀", 2},  // a surrogate pair
    };
    for (const auto& c : cases) EXPECT_EQ(BKWorldPropsView::convertToInt(c.text), c.units) << c.text;

    typeMessage(repeat("中", 5));
    EXPECT_EQ(dialog->leftNumerLabel()->text(), "还剩15个字");
    typeMessage(repeat("中", 15));
    EXPECT_EQ(dialog->leftNumerLabel()->text(), "还剩0个字");
    typeMessage("中中");
    // The count stops at zero instead of showing -2, and the text is not cut: all 22 characters
    // stay, and it is the send that refuses them.
    EXPECT_EQ(dialog->leftNumerLabel()->text(), "还剩0个字");
    // The return key resigns instead of breaking the line.
    EXPECT_FALSE(dialog->inputTextView()->insertText("\n"));
    EXPECT_EQ(dialog->inputTextView()->text(), repeat("中", 22));
}

TEST_F(WorldPropsDialogTest, LookUps) {
    // Letters are refused; the end of the edit asks for the number with the platform's code.
    EXPECT_EQ(UiTesting::typeText(dialog->userIdxTextField(), "12a34"), 4u);
    EXPECT_EQ(dialog->userIdxTextField()->text(), "1234");
    dialog->userIdxTextField()->pressReturn();
    EXPECT_FALSE(dialog->userIdxTextField()->isEditing());
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(lookups[0], (std::pair<std::string, std::string>{"1234", "01"}));
    EXPECT_EQ(dialog->toUserShowLabel()->text(), BKWorldPropsView::kSearching);
    EXPECT_FALSE(dialog->toUserShowLabel()->isHidden());

    // An answer for an older entry is dropped.
    post("0", "123", "旧的");
    drain();
    EXPECT_EQ(dialog->toUserShowLabel()->text(), BKWorldPropsView::kSearching);
    EXPECT_FALSE(dialog->toSendNickName());

    post("0", "1234", "小红");
    // The number matches the field this time, so the answer is taken and both the label and the
    // nickname are filled in.
    drain();
    EXPECT_EQ(dialog->toUserShowLabel()->text(), "小红(1234)");
    EXPECT_EQ(dialog->toSendNickName(), "小红");

    // A refusal keeps the nickname it had.
    post("1", "1234", "");
    drain();
    EXPECT_EQ(dialog->toUserShowLabel()->text(), BKWorldPropsView::kWrongId);
    EXPECT_EQ(dialog->toSendNickName(), "小红");
}

// The typed text and the answer are compared as numbers, not as strings: "0123" and "123" are both
// 123, while 1230 differs although it begins with the same digits.
TEST_F(WorldPropsDialogTest, AReceiverWithLeadingZerosResolvesByItsNumber) {
    enterReceiver("0123");
    ASSERT_EQ(lookups.size(), 1u);
    post("0", "123", "小明");
    drain();
    EXPECT_EQ(dialog->toUserShowLabel()->text(), "小明(123)");
    EXPECT_EQ(dialog->toSendNickName(), "小明");
    // Another number is still an older entry.
    post("0", "1230", "旧的");
    drain();
    EXPECT_EQ(dialog->toSendNickName(), "小明");
}

TEST_F(WorldPropsDialogTest, NumbersOutOfRangeAreWrongWithoutALookUp) {
    // Zero, 2^31, the largest 32-bit signed value, which is refused too, and a number too long
    // even for 64 bits. The last shows that an overflowing entry is not wrapped into a valid one.
    for (const char* number : {"0", "2147483648", "2147483647", "99999999999999999999"}) {
        SCOPED_TRACE(number);
        enterReceiver(number);
        EXPECT_EQ(dialog->toUserShowLabel()->text(), BKWorldPropsView::kWrongId);
        EXPECT_FALSE(dialog->toUserShowLabel()->isHidden());
    }
    EXPECT_TRUE(lookups.empty());
    enterReceiver("");  // an empty field: nothing
    EXPECT_TRUE(lookups.empty());
}

TEST_F(WorldPropsDialogTest, ChoosingAPlatformEmptiesTheFieldAndForgetsTheLookUp) {
    lookedUp("12345");
    ASSERT_TRUE(dialog->toSendNickName());
    ASSERT_TRUE(UiTesting::tap(dialog->platformButton()));
    const auto menus = UiTesting::findByClass("PopoverMenu");
    ASSERT_EQ(menus.size(), 1u);
    auto menu = std::static_pointer_cast<PopoverMenu>(menus[0]);
    EXPECT_EQ(menu->superview(), dialog->popView());
    // The pop-up is 280 wide, so 140 is its middle and the menu is centred on it.
    EXPECT_EQ(menu->box()->frame().origin, Point(140 - PopoverMenu::kWidth / 2, 33));
    EXPECT_EQ(menu->titles(), dialog->platformArray());
    ASSERT_TRUE(UiTesting::tap(menu->rows()[3]));
    EXPECT_EQ(dialog->platformLabel()->text(), "Quorrel");
    EXPECT_EQ(dialog->userIdxTextField()->text(), "");
    EXPECT_FALSE(dialog->toSendNickName());
    EXPECT_FALSE(dialog->toSendUserId());
    EXPECT_TRUE(dialog->toUserShowLabel()->isHidden());
    EXPECT_EQ(dialog->toUserShowLabel()->text(), "");
    // The code comes from the platform's name, not from its row: the fourth platform has "09", not
    // "04".
    EXPECT_EQ(dialog->getToSendPlatformId(), "09");
    enterReceiver("777");
    EXPECT_EQ(lookups.back(), (std::pair<std::string, std::string>{"777", "09"}));
    // The look-up for 777 has been asked but not answered, and a number still being searched does
    // not count as a receiver.
    EXPECT_TRUE(send());
    EXPECT_EQ(reminder(), BKWorldPropsView::kNoReceiver);
}

TEST_F(WorldPropsDialogTest, EditingTheReceiverAgainForgetsTheLookUp) {
    lookedUp("12345");
    ASSERT_EQ(dialog->toSendNickName(), "小红");
    // Starting the edit is enough, before a key is pressed. A send during the edit thus cannot go
    // to the receiver found earlier.
    ASSERT_TRUE(dialog->userIdxTextField()->becomeFirstResponder());
    EXPECT_FALSE(dialog->toSendNickName());
    EXPECT_FALSE(dialog->toSendUserId());
    EXPECT_TRUE(dialog->toUserShowLabel()->isHidden());
    EXPECT_EQ(dialog->toUserShowLabel()->text(), "");
}

TEST_F(WorldPropsDialogTest, PlatformCodes) {
    const struct {
        const char* name;
        const char* code;
    } cases[] = {{"Vemora", "01"}, {"Zentor", "02"},    {"Pelmira", "03"}, {"Quorrel", "09"},
                 {"Dravik", "11"}, {"Elsewhere", "01"}, {"", "01"}};
    for (const auto& c : cases) {
        // The label's text is what the code is worked out from, so setting it is the same as
        // choosing the platform. Unknown and empty names fall back to "01".
        dialog->platformLabel()->setText(c.name);
        EXPECT_EQ(dialog->getToSendPlatformId(), c.code) << c.name;
    }
    // A label outside the table sends with "01".
    dialog->platformLabel()->setText("Elsewhere");
    lookedUp("12345");
    // No message was typed and the send still goes through: an empty text is not among the
    // refusals.
    EXPECT_TRUE(send());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].platform, "01");
}

TEST_F(WorldPropsDialogTest, PrefilledReceiverIsLookedUpOnTheOwnPlatform) {
    // Another platform is set first so that the return to the own one can be seen.
    dialog->platformLabel()->setText("Dravik");
    dialog->setViewToSendUserId("4321");
    EXPECT_EQ(dialog->platformLabel()->text(), "Vemora");
    EXPECT_EQ(dialog->userIdxTextField()->text(), "4321");
    // The number is stored at once, before an answer arrives. The nickname has to wait for the
    // look-up.
    EXPECT_EQ(dialog->toSendUserId(), "4321");
    EXPECT_EQ(dialog->toUserShowLabel()->text(), BKWorldPropsView::kSearching);
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(lookups[0], (std::pair<std::string, std::string>{"4321", "01"}));
}

TEST_F(WorldPropsDialogTest, AnAnswerFromAWorkerThreadIsHandledOnTheMainThread) {
    enterReceiver("1234");
    // Atomic because the worker writes it while the main thread reads it in the wait below.
    std::atomic<bool> posted{false};
    std::thread worker([&] {
        post("0", "1234", "小红");
        posted = true;
        // Wakes the main loop after the flag is set, so that a waiting loop gets to test the
        // condition again.
        platform::RunLoop::main().wakeUp();
    });
    ASSERT_TRUE(runUntil([&] { return posted.load(); }));
    worker.join();
    // The post having returned does not mean the answer was handled, so this waits for the
    // nickname, which the main thread sets.
    ASSERT_TRUE(runUntil([&] { return dialog->toSendNickName().has_value(); }));
    EXPECT_EQ(dialog->toUserShowLabel()->text(), "小红(1234)");
}

TEST_F(WorldPropsDialogTest, AnAnswerAfterTheDialogClosedChangesNothing) {
    enterReceiver("1234");
    // Held separately so the label outlives the dialog and can show whether a late answer still
    // wrote to it.
    auto label = dialog->toUserShowLabel();
    std::weak_ptr<BKWorldPropsView> weak = dialog;
    ASSERT_TRUE(UiTesting::tap(dialog->closeButton()));
    dialog.reset();
    advance(0.4);
    drain();
    EXPECT_EQ(closes, 1);
    ASSERT_FALSE(weak.lock());
    post("0", "1234", "小红");  // nobody listens any more
    drain();
    EXPECT_EQ(label->text(), BKWorldPropsView::kSearching);

    // An answer already on its way to the main queue when the dialog goes does nothing either.
    dialog = open();
    enterReceiver("1234");
    label = dialog->toUserShowLabel();
    post("0", "1234", "小红");
    weak = dialog;
    // Taken out without the closing animation and with no drain since the post, so the dialog dies
    // while its answer is still queued. The queued work must not keep the dialog alive, which the
    // assertion below checks.
    dialog->removeFromSuperview();
    dialog.reset();
    ASSERT_FALSE(weak.lock());
    drain();
    EXPECT_EQ(label->text(), BKWorldPropsView::kSearching);
}

TEST_F(WorldPropsDialogTest, RechargeAndCloseHideTheDialog) {
    ASSERT_TRUE(UiTesting::tap(dialog->rechargeButton()));
    // The recharge block runs on the tap itself, while the close block waits for the end of the
    // shrinking.
    EXPECT_EQ(recharges, 1);
    auto shrink = dialog->popView()->animationForKey(BKWorldPropsView::kAnimationKey);
    ASSERT_TRUE(shrink);
    EXPECT_EQ(std::get<double>(shrink->toValue()), 0.0);
    // The -0.7 makes the progress dip below zero at first, about -0.08 halfway along the curve's
    // parameter, so the pop-up swells slightly before it shrinks.
    EXPECT_EQ(shrink->timingControlPoints(), (Animation::ControlPoints{0.4, 0.15, 0.5, -0.7}));
    ASSERT_TRUE(UiTesting::tap(dialog->closeButton()));  // closing already
    advance(0.4);
    // The second tap neither starts another closing nor brings a second call of the close block.
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(dialog->superview());
}

TEST_F(WorldPropsDialogTest, ReminderHidesThreeSecondsAfterItsLastShowing) {
    dialog->reminderLabelAppear("一");
    ASSERT_TRUE(dialog->reminderLabel());
    EXPECT_EQ(dialog->reminderLabel()->frame(), Rect(50, 270, 180, 15));
    advance(2.0);
    // Showing the reminder again restarts its three seconds: shown at 0 s and again at 2 s, it is
    // still there at 4.5 s and goes at 5 s.
    dialog->reminderLabelAppear("二");
    advance(2.5);
    EXPECT_EQ(reminder(), "二");  // past the first one's 3 s
    advance(0.5);
    EXPECT_EQ(reminder(), "");
    // A reminder that has already hidden can be shown again, with a full three seconds of its own.
    dialog->reminderLabelAppear("三");
    advance(2.99);
    EXPECT_EQ(reminder(), "三");
    advance(0.01);
    EXPECT_EQ(reminder(), "");
}

// Covers the way in for callers that know just the name and the interface, with no use of the
// concrete class once it is registered.
TEST_F(WorldPropsDialogTest, TheRegistryMakesItByName) {
    ScreenRegistry::registerView("BKWorldPropsView", [](const Rect& frame) {
        return std::static_pointer_cast<View>(BKWorldPropsView::initWithFrame(frame));
    });
    auto made = ScreenRegistry::makeView("BKWorldPropsView", Screen::mainScreen().bounds());
    auto dialogInterface = screenInterface<IBKWorldPropsView>(made, "IBKWorldPropsView");
    ASSERT_TRUE(dialogInterface);
    std::vector<std::string> asked;
    dialogInterface->setSearchUserBlock(
        [&](const std::string& id, const std::string& code) { asked.push_back(id + "/" + code); });
    // No send, recharge or close block is set here: showing the dialog and looking up a receiver
    // work without them.
    dialogInterface->showPopView();
    dialogInterface->setViewToSendUserId("55");
    EXPECT_EQ(asked, std::vector<std::string>{"55/01"});
    EXPECT_EQ(made->superview(), window);
}
