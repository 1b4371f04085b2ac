/*
 * Fills the screen registry with pairs of a class name and a function that makes the object. View
 * controllers are registered with functions that take no arguments, views with functions that take
 * the frame to fill. The functions capture nothing, so registering builds no screen and keeps no
 * state here.
 */
#include "account/AccountScreens.h"

#include "account/displays/NewAccountView.h"
#include "account/displays/ShowAccountViewController.h"
#include "account/manage/AccountBindingViewController.h"
#include "account/manage/AuthorViewController.h"
#include "account/manage/NewAccountManageViewController.h"
#include "account/password/ChangePasswordViewController.h"
#include "account/password/EnterNewPwdView.h"
#include "account/password/NewAccountChangePwdView.h"
#include "account/password/RechargChangePswViewController.h"
#include "account/payment/RechargeView.h"
#include "account/purchase/AppleIAPViewController.h"
#include "account/register/NormalRegisterViewController.h"
#include "account/register/PhoneRegisterViewController.h"
#include "account/register/SetPasswordViewController.h"
#include "account/register/textRegisterViewController.h"
#include "shell/ScreenRegistry.h"

// Must run before any of these screens is looked up by name. The strings are the lookup keys, so
// renaming a class here means changing the places that ask for it by that string too; the compiler
// does not check them.
void AccountScreens::registerScreens() {
    ScreenRegistry::registerViewController("PhoneRegisterViewController",
                                           [] { return PhoneRegisterViewController::make(); });
    ScreenRegistry::registerViewController("textRegisterViewController",
                                           [] { return textRegisterViewController::make(); });
    ScreenRegistry::registerViewController("SetPasswordViewController",
                                           [] { return SetPasswordViewController::make(); });
    ScreenRegistry::registerViewController("NormalRegisterViewController",
                                           [] { return NormalRegisterViewController::make(); });
    // No entry of the program opens the in-app recharge screen; it is there by name.
    ScreenRegistry::registerViewController("AppleIAPViewController", [] { return AppleIAPViewController::make(); });
    ScreenRegistry::registerViewController("ShowAccountViewController",
                                           [] { return ShowAccountViewController::make(); });
    ScreenRegistry::registerViewController("ChangePasswordViewController",
                                           [] { return ChangePasswordViewController::make(); });
    ScreenRegistry::registerViewController("RechargChangePswViewController",
                                           [] { return RechargChangePswViewController::make(); });
    // This class and NewAccountManageViewController are made through initWithNibNameBundle, called
    // without arguments, where the other controllers use make.
    ScreenRegistry::registerViewController("RechargeView", [] { return RechargeView::initWithNibNameBundle(); });
    ScreenRegistry::registerViewController("NewAccountManageViewController",
                                           [] { return NewAccountManageViewController::initWithNibNameBundle(); });
    ScreenRegistry::registerViewController("AuthorViewController", [] { return AuthorViewController::make(); });
    // No screen opens the binding screen; it is known by name only.
    ScreenRegistry::registerViewController("AccountBindingViewController",
                                           [] { return AccountBindingViewController::make(); });
    // The frame comes from whoever asks for the view and is handed on unchanged, so size and
    // position stay the caller's choice.
    ScreenRegistry::registerView("NewAccountChangePwdView", [](const platform::ui::Rect& frame) {
        return NewAccountChangePwdView::initWithFrame(frame);
    });
    ScreenRegistry::registerView("EnterNewPwdView",
                                 [](const platform::ui::Rect& frame) { return EnterNewPwdView::initWithFrame(frame); });
    // The hall gives the card its account through INewAccountView.
    ScreenRegistry::registerView("NewAccountView", [](const platform::ui::Rect& frame) {
        // The registry's function has room for a frame alone, so the user id and the nickname
        // start out empty here.
        return NewAccountView::initWithFrameUserIdNickName(frame, "", "");
    });
}
