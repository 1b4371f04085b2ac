#pragma once
// What the registration screens share: the text rules, the service-terms row (check box,
// label and link), the terms shown in a blurred modal view, and the end of a registration
// once its login has answered.

#include "core/login/AutoLoginDelegate.h"
#include "platform/ui/controllers/ViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::ui {
class Button;
class Label;
class View;
}  // namespace platform::ui

class RegisterSupport {
public:
    static constexpr const char* kBackground = "#f4f5f7";
    // A disabled button's title.
    static constexpr const char* kDisabledInk = "#8a8a8f";

    // Whole-text matches.
    static bool fullMatch(const char* pattern, const std::string& text);
    static bool validateNumber(const std::string& text) { return fullMatch("^[0-9]*$", text); }
    static bool validateCharacter(const std::string& text) { return fullMatch("^[a-zA-Z]+$", text); }
    // Not digits only, not letters only, 6 to 16 letters and digits.
    static bool validatePassword(const std::string& text);
    static bool validateUserName(const std::string& text) { return fullMatch("^[A-Za-z0-9]{6,16}+$", text); }
    // A typed replacement the number and code fields accept: digits alone (deleting: always).
    static bool digitsOnly(const std::string& replacement);

    struct TermsRow {
        std::shared_ptr<platform::ui::Button> checkBox;
        std::shared_ptr<platform::ui::Label> label;
        std::shared_ptr<platform::ui::Button> link;
    };
    // The row at `y` in `parent`: the box (ticked in its normal state, empty when selected),
    // "我已阅读并同意" and the terms title between “ ” in blue. A tap on the box sets `next`
    // enabled as the box was selected before the tap, then flips it; a tap on the link
    // calls `beforeTerms` and shows the terms.
    static TermsRow addTermsRow(platform::ui::View& parent, double y, const std::shared_ptr<platform::ui::Button>& next,
                                std::function<void()> beforeTerms);
    static void showTerms();
    // A register screen's main button: `title` on the register button's picture, its blank
    // picture and a grey title while disabled.
    static void dressMainButton(platform::ui::Button& button, const std::string& title);

    // The login after a registration answered `code`: 0 reports the registration, removes the
    // indicator, pops to the root when the stack holds fewer than `depth` screens and else to
    // the one at count − (depth − 1), shows the navigation bar, sets the light status bar and
    // posts "registeSuccess"; 1, 3 and 5 remove the indicator and show their texts.
    static void doLoginResult(platform::ui::ViewController& screen, int code, size_t depth);
    // Makes `delegate` the login driver's delegate and starts the login of the new account on
    // a worker queue (whose thread ends when it is idle).
    static void startLogin(const std::shared_ptr<AutoLoginDelegate>& delegate, const std::string& user,
                           const std::string& password);
};
