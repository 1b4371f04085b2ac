/*
 * Checks typed text, builds the terms row and finishes a registration by logging the new account
 * in. The functions are static and keep no screen state; the one lasting object is the login queue
 * inside startLogin. After the service has created an account, a screen calls startLogin with
 * itself as delegate, and the driver's answer comes back through that screen into doLoginResult,
 * which updates the navigation stack and the interface. That last step therefore belongs on the
 * main thread, while the login call itself runs on the queue.
 */
#include "account/register/RegisterSupport.h"

#include "core/login/AutoLogin.h"
#include "core/login/EventCount.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Regex.h"
#include "platform/services/AdTracking.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/composites/BlurModalView.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Image.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellTexts.h"
#include "shell/common/HallScreenSupport.h"
#include "shell/common/ViewControllerCustom.h"

using namespace platform::ui;

// A pattern that does not compile counts as no match. The offset and length tests refuse a match
// that covers just part of the text, whatever anchors the pattern has.
bool RegisterSupport::fullMatch(const char* pattern, const std::string& text) {
    const auto regex = platform::Regex::compile(pattern);
    if (!regex) return false;
    const auto match = regex->firstMatch(text);
    return match && match->offset() == 0 && match->length() == text.size();
}

// The first two tests refuse text of a single kind, the last one checks length and alphabet.
// "123456" fails the first, "abcdef" the second, "abc12" the third because it has five characters,
// and "abc123" passes.
bool RegisterSupport::validatePassword(const std::string& text) {
    if (validateNumber(text)) return false;
    if (validateCharacter(text)) return false;
    return fullMatch("^[a-zA-Z0-9]{6,16}+$", text);
}

bool RegisterSupport::digitsOnly(const std::string& replacement) {
    // The test works on bytes. Each byte of a multi-byte UTF-8 character lies outside '0' to '9',
    // so full-width digits are refused too; an empty replacement skips the loop and is accepted.
    for (char c : replacement) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

RegisterSupport::TermsRow RegisterSupport::addTermsRow(View& parent, double y, const std::shared_ptr<Button>& next,
                                                       std::function<void()> beforeTerms) {
    TermsRow row;
    row.checkBox = Button::make({20, y, 20, 20});
    row.checkBox->setImageForState(Image::imageNamed("agreeRegistRule_selecte.png"), ControlStates::Normal);
    row.checkBox->setImageForState(Image::imageNamed("agreeRegistRule_unSelecte.png"), ControlStates::Selected);
    row.label = Label::make({44, y, 100, 20});
    row.label->setText("我已阅读并同意");
    row.label->setFont(Font::systemFontOfSize(13));
    row.link = Button::make({140, y, 170, 20});
    row.link->setTitleForState(std::string("“") + custom::kAgreementTitle + "”", ControlStates::Normal);
    row.link->setTitleColorForState(Color::blueColor(), ControlStates::Normal);
    // The box stores the action below, so a strong pointer to itself would form a cycle and keep
    // it alive. The next button is held weakly as well, and the box still flips when that button
    // is gone.
    std::weak_ptr<Button> box = row.checkBox;
    std::weak_ptr<Button> weakNext = next;
    row.checkBox->addAction(
        [box, weakNext](const auto&) {
            auto b = box.lock();
            if (!b) return;
            // This must read the selection before the flip on the next line. From the initial
            // unselected, ticked state, the first tap disables the next button and empties the
            // box; the second enables the button and ticks the box again.
            if (auto n = weakNext.lock()) n->setEnabled(b->isSelected());
            b->setSelected(!b->isSelected());
        },
        ControlEvent::TouchUpInside);
    // The link keeps beforeTerms for as long as it keeps this action, so a caller should capture
    // its screen weakly. The hook runs before the modal view is shown.
    row.link->addAction(
        [beforeTerms = std::move(beforeTerms)](const auto&) {
            if (beforeTerms) beforeTerms();
            showTerms();
        },
        ControlEvent::TouchUpInside);
    parent.addSubview(row.checkBox);
    parent.addSubview(row.label);
    parent.addSubview(row.link);
    return row;
}

void RegisterSupport::dressMainButton(platform::ui::Button& button, const std::string& title) {
    using namespace platform::ui;
    button.setTitleForState(title, ControlStates::Normal);
    button.setBackgroundImageForState(Image::imageNamed("registerNext_btn.png"), ControlStates::Normal);
    button.setBackgroundImageForState(Image::imageNamed("registerNext_btn_blank.png"), ControlStates::Disabled);
    button.setTitleColorForState(*Color::fromHexString(kDisabledInk), ControlStates::Disabled);
}

void RegisterSupport::showTerms() {
    BlurModalView::makeWithTitleMessage(custom::kAgreementTitle, custom::kAgreementRules)->show();
}

void RegisterSupport::doLoginResult(ViewController& screen, int code, size_t depth) {
    switch (code) {
        case 0: {
            EventCount::registerSuccess();
            platform::services::AdTracking::onRegister(UserStatus::getGlobalUserStatus()->userid().value_or(""));
            custom::removeProgressingView(screen);
            // The tab's badge learns the new account's unread offline messages: it still showed
            // the count of the account signed in before.
            hallscreen::postUnreadOfflineMessages(UserStatus::getGlobalUserStatus()->snapshot());
            if (auto navigation = screen.navigationController()) {
                const auto stack = navigation->viewControllers();
                // The size test keeps the unsigned subtraction below from wrapping. With depth 7,
                // a stack of 6 goes to the root, one of 7 to index 1 and one of 8 to index 2. The
                // depth must be at least 2, since 1 would index one past the end.
                if (stack.size() < depth)
                    navigation->popToRootViewControllerAnimated(true);
                else
                    navigation->popToViewControllerAnimated(stack[stack.size() - (depth - 1)], true);
                navigation->setNavigationBarHidden(false);
            }
            Application::sharedApplication().setStatusBarStyle(1);
            platform::NotificationCenter::defaultCenter().post(notification::kRegisteSuccess);
            break;
        }
        case 1:
            custom::removeProgressingView(screen);
            Toast::showText(texts::kWrongAccountOrPassword);
            break;
        case 3:
            custom::removeProgressingView(screen);
            Toast::showText(texts::kIpBlocked);
            break;
        case 5:
            custom::removeProgressingView(screen);
            Toast::showText(texts::kSignInFailed);
            break;
        default: break;
    }
}

void RegisterSupport::startLogin(const std::shared_ptr<AutoLoginDelegate>& delegate, const std::string& user,
                                 const std::string& password) {
    static auto* queue = new platform::OperationQueue(1);  // outlives static destruction
    auto login = AutoLogin::getAutoLogin();
    // The driver holds its delegate weakly: a screen that goes away needs no clearing.
    login->setDelegate(delegate);
    // The delegate is set before the login is queued, so the answer finds it in place. User and
    // password are captured by copy because the operation may run after this function has
    // returned.
    queue->addOperation([login, user, password] { login->doAutoLoginSetPasswordSetGuest(user, password, false); });
}
