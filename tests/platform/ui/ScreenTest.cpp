// A tiny screen built as the phone would, driven end to end.
#include "UiTestSupport.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/ui/text/Utf16.h"

using namespace platform;
using namespace platform::ui;

namespace {

// A number entry screen: digits only, at most six; "确定" shows an alert when empty,
// otherwise shows the number in its label.
class NumberScreen : public ViewController, public TextFieldDelegate, public AlertViewDelegate {
public:
    std::shared_ptr<TextField> field;
    std::shared_ptr<Button> ok;
    std::shared_ptr<Label> result;
    // Records the actions and delegate callbacks in the order they arrive, which is what the tests
    // compare.
    std::vector<std::string> log;

    void viewDidLoad() override {
        setTitle("输入");
        // shared_from_this needs a shared_ptr owner, so the screen has to be made with make_shared
        // before its view loads.
        auto self = std::dynamic_pointer_cast<NumberScreen>(shared_from_this());
        field = TextField::make({20, 80, 200, 30});
        field->setPlaceholder("请输入用户的idx");
        field->setReturnKeyType(ReturnKeyType::Done);
        field->setClearButtonMode(TextField::ViewMode::WhileEditing);
        field->setDelegate(std::static_pointer_cast<TextFieldDelegate>(self));
        view()->addSubview(field);
        ok = Button::buttonWithType(Button::Type::Custom);
        ok->setFrame({20, 130, 100, 40});
        ok->setTitleForState("确定", ControlStates::Normal);
        // The handler is stored in a button that the screen itself holds. A strong pointer in it
        // would close a cycle and keep the screen alive, so it locks a weak one on each tap.
        std::weak_ptr<NumberScreen> weak = self;
        ok->addTarget(
            self,
            [weak](const std::shared_ptr<Control>&) {
                if (auto s = weak.lock()) s->submit();
            },
            ControlEvent::TouchUpInside);
        view()->addSubview(ok);
        result = Label::make({20, 180, 200, 20});
        view()->addSubview(result);
    }

    // With an empty field the alert goes up and the result label is left alone; its answer arrives
    // later through the delegate methods below. Otherwise the field's text is copied to the label
    // and no alert appears.
    void submit() {
        log.push_back("submit");
        if (field->text().empty()) {
            auto self = std::dynamic_pointer_cast<NumberScreen>(shared_from_this());
            auto alert = AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
                "提示", "请输入号码", std::static_pointer_cast<AlertViewDelegate>(self), "取消", {"重试"});
            // The tag comes back in alertViewClickedButtonAtIndex, so the log reads "clicked
            // 200:1" for the second button.
            alert->setTag(200);
            alert->show();
            return;
        }
        result->setText("号码: " + field->text());
    }

    // Judges the text as it would be after the edit. Any byte outside '0' to '9' refuses the whole
    // replacement; a deletion brings no bytes and passes that loop. The new length is the old one
    // less the replaced range plus the insertion, all in UTF-16 units like the range: a seventh
    // digit gives 6 - 0 + 1 = 7 and is refused, while replacing one digit of six gives 6 - 1 + 1 =
    // 6 and is allowed.
    bool textFieldShouldChangeCharactersInRangeReplacementString(TextField& f, Range range,
                                                                 const std::string& s) override {
        for (char c : s)
            if (c < '0' || c > '9') return false;
        return Utf16::length(f.text()) - range.length + Utf16::length(s) <= 6;
    }
    bool textFieldShouldReturn(TextField& f) override {
        // Giving up first responder here is what lets the Return key put the keyboard away.
        f.resignFirstResponder();
        return true;
    }
    void textFieldDidEndEditing(TextField&) override { log.push_back("end editing"); }
    void alertViewClickedButtonAtIndex(AlertView& a, int index) override {
        log.push_back("clicked " + std::to_string(a.tag()) + ":" + std::to_string(index));
    }
    void alertViewDidDismissWithButtonIndex(AlertView&, int index) override {
        log.push_back("dismissed " + std::to_string(index));
    }
};

using ScreenTest = UiTest;

TEST_F(ScreenTest, NumberEntryScreenEndToEnd) {
    auto window = Window::make(Screen::mainScreen().bounds());
    auto screen = std::make_shared<NumberScreen>();
    auto nav = NavigationController::initWithRootViewController(screen);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    // The taps below need a screen that is in the window and has appeared, so the test stops here
    // if it has not.
    ASSERT_TRUE(screen->isAppeared());
    EXPECT_EQ(nav->navigationBar()->topItem()->title(), "输入");

    std::vector<double> keyboardTops;
    auto& nc = NotificationCenter::defaultCenter();
    // Just the address matters: it is the key under which both observers are registered and later
    // removed.
    int owner = 0;
    nc.addObserver(Keyboard::WillShowNotification, &owner,
                   [&](const Notification& n) { keyboardTops.push_back(Keyboard::endFrame(n).y()); });
    nc.addObserver(Keyboard::WillHideNotification, &owner,
                   [&](const Notification& n) { keyboardTops.push_back(Keyboard::endFrame(n).y()); });

    // An empty entry: the alert, found by its texts, answers through the delegate.
    EXPECT_TRUE(UiTesting::tap(screen->ok));
    ASSERT_EQ(UiTesting::findByText("请输入号码").size(), 1u);
    EXPECT_EQ(UiTesting::findByTag(200).size(), 1u);
    // Button 0 is the cancel button, so 1 is "重试". The click must be reported before the
    // dismissal, as the log order checks.
    EXPECT_TRUE(UiTesting::tapAlertButton(1));
    EXPECT_EQ(screen->log, (std::vector<std::string>{"submit", "clicked 200:1", "dismissed 1"}));
    EXPECT_EQ(UiTesting::topAlert(), nullptr);

    // Tapping the field takes the keyboard; letters are refused, digits kept up to six.
    EXPECT_TRUE(UiTesting::tap(screen->field));
    EXPECT_TRUE(screen->field->isFirstResponder());
    // Ten characters are offered one after another: "1" and "2" go in, "a" is refused, "3" to "6"
    // fill the field, and "7" to "9" fail on length. The result counts the six accepted.
    EXPECT_EQ(UiTesting::typeText(screen->field, "12a3456789"), 6u);
    EXPECT_EQ(screen->field->text(), "123456");
    EXPECT_TRUE(screen->field->isClearButtonShown());

    // Return gives the keyboard up.
    screen->field->pressReturn();
    EXPECT_FALSE(screen->field->isFirstResponder());
    // Exactly one show and one hide were posted: the keyboard's top is at 352 on a 568-point
    // screen while it is up, and at the bottom edge once it is gone.
    EXPECT_EQ(keyboardTops, (std::vector<double>{568 - 216, 568}));

    // The field keeps its text after losing the keyboard, so this second tap takes the branch that
    // fills the label.
    EXPECT_TRUE(UiTesting::tap(screen->ok));
    EXPECT_EQ(screen->result->text(), "号码: 123456");
    EXPECT_NE(UiTesting::dumpTree().find("Label frame={{20, 180}, {200, 20}} text=\"号码: 123456\""),
              std::string::npos);
    // The observers hold references to locals of this test and must be gone before it returns.
    nc.removeObserversOf(&owner);
}

TEST_F(ScreenTest, ShouldChangeSeesUtf16RangesAndVetoes) {
    // Notes each question before answering it, so vetoed edits are counted too.
    struct Filter : TextFieldDelegate {
        std::vector<std::pair<Range, std::string>> asked;
        bool textFieldShouldChangeCharactersInRangeReplacementString(TextField&, Range r,
                                                                     const std::string& s) override {
            asked.emplace_back(r, s);
            return s != "\n" && s != "x";
        }
    };
    auto filter = std::make_shared<Filter>();
    auto field = TextField::make({0, 0, 100, 30});
    field->setDelegate(filter);
    int changes = 0;
    field->addAction([&](const std::shared_ptr<Control>&) { ++changes; }, ControlEvent::EditingChanged);

    EXPECT_TRUE(field->insertText("中"));
    EXPECT_TRUE(field->insertText("😀"));  // two UTF-16 units
    EXPECT_FALSE(field->insertText("x"));
    EXPECT_FALSE(field->insertText("\n"));
    // The delete takes the whole emoji, both units at once, and asks about range {1, 2}; removing
    // one unit would leave half a surrogate pair.
    EXPECT_TRUE(field->deleteBackward());
    EXPECT_EQ(field->text(), "中");
    // Two insertions and one deletion; the two vetoed insertions send no EditingChanged.
    EXPECT_EQ(changes, 3);
    ASSERT_EQ(filter->asked.size(), 5u);
    // An insertion asks with an empty range at the caret: 1 after "中", then 3 once the two-unit
    // emoji has followed it.
    EXPECT_EQ(filter->asked[1].first, (Range{1, 0}));
    EXPECT_EQ(filter->asked[2].first, (Range{3, 0}));
    EXPECT_EQ(filter->asked[4].first, (Range{1, 2}));
    // A range past the end or inside a character is refused without asking.
    EXPECT_FALSE(field->replaceText({5, 1}, "a"));
    // Setting the text from code does not consult the delegate either, so the count of questions
    // stays at five. In the new text, {1, 1} would start between the emoji's two units.
    field->setText("😀");
    EXPECT_FALSE(field->replaceText({1, 1}, "a"));
    EXPECT_EQ(filter->asked.size(), 5u);
}

TEST_F(ScreenTest, AlertIndexesWithAndWithoutCancel) {
    // Keeps titles instead of indexes, so an answer also tells which of the two alerts gave it.
    struct Recorder : AlertViewDelegate {
        std::vector<std::string> got;
        void alertViewClickedButtonAtIndex(AlertView& a, int i) override { got.push_back(a.buttonTitleAtIndex(i)); }
    };
    auto r = std::make_shared<Recorder>();
    auto withCancel = AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles("t", "m", r, "取消",
                                                                                                {"确定", "更多"});
    EXPECT_EQ(withCancel->cancelButtonIndex(), 0);
    EXPECT_EQ(withCancel->firstOtherButtonIndex(), 1);
    auto without =
        AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles("t", "m", r, "", {"确定", "更多"});
    EXPECT_EQ(without->cancelButtonIndex(), -1);
    // With no cancel button the other titles start at 0, one lower than in the first alert.
    EXPECT_EQ(without->firstOtherButtonIndex(), 0);

    withCancel->show();
    without->show();                             // on top
    // The alert underneath does have a button 2, so the refusal also shows that taps go to the top
    // alert alone.
    EXPECT_FALSE(UiTesting::tapAlertButton(2));  // out of range: nothing happens
    // Index 1 is "更多" in the top alert. Once that has gone, the next tap reaches the first alert,
    // where index 0 is "取消".
    EXPECT_TRUE(UiTesting::tapAlertButton(1));
    EXPECT_TRUE(UiTesting::tapAlertButton(0));
    EXPECT_EQ(r->got, (std::vector<std::string>{"更多", "取消"}));
    EXPECT_FALSE(UiTesting::tapAlertButton(0));
}

}  // namespace
