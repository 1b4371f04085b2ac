#include "account/AccountScreens.h"

#include "account/AccountBindingViewController.h"
#include "account/AppleIAPViewController.h"
#include "account/AuthorViewController.h"
#include "account/ChangePasswordViewController.h"
#include "account/EnterNewPwdView.h"
#include "account/NewAccountChangePwdView.h"
#include "account/RechargChangePswViewController.h"
#include "account/RechargeView.h"
#include "account/NewAccountManageViewController.h"
#include "account/NewAccountView.h"
#include "account/NormalRegisterViewController.h"
#include "account/PhoneRegisterViewController.h"
#include "account/SetPasswordViewController.h"
#include "account/ShowAccountViewController.h"
#include "account/textRegisterViewController.h"
#include "shell/ScreenRegistry.h"

void AccountScreens::registerScreens() {
    ScreenRegistry::registerViewController("PhoneRegisterViewController", [] { return PhoneRegisterViewController::make(); });
    ScreenRegistry::registerViewController("textRegisterViewController", [] { return textRegisterViewController::make(); });
    ScreenRegistry::registerViewController("SetPasswordViewController", [] { return SetPasswordViewController::make(); });
    ScreenRegistry::registerViewController("NormalRegisterViewController", [] { return NormalRegisterViewController::make(); });
    // No entry of the program opens the in-app recharge screen; it is there by name.
    ScreenRegistry::registerViewController("AppleIAPViewController", [] { return AppleIAPViewController::make(); });
    ScreenRegistry::registerViewController("ShowAccountViewController", [] { return ShowAccountViewController::make(); });
    ScreenRegistry::registerViewController("ChangePasswordViewController", [] { return ChangePasswordViewController::make(); });
    ScreenRegistry::registerViewController("RechargChangePswViewController",
                                           [] { return RechargChangePswViewController::make(); });
    ScreenRegistry::registerViewController("RechargeView", [] { return RechargeView::initWithNibNameBundle(); });
    ScreenRegistry::registerViewController("NewAccountManageViewController",
                                           [] { return NewAccountManageViewController::initWithNibNameBundle(); });
    ScreenRegistry::registerViewController("AuthorViewController", [] { return AuthorViewController::make(); });
    // No screen opens the binding screen; it is known by name only.
    ScreenRegistry::registerViewController("AccountBindingViewController", [] { return AccountBindingViewController::make(); });
    ScreenRegistry::registerView("NewAccountChangePwdView",
                                 [](const platform::ui::Rect& frame) { return NewAccountChangePwdView::initWithFrame(frame); });
    ScreenRegistry::registerView("EnterNewPwdView",
                                 [](const platform::ui::Rect& frame) { return EnterNewPwdView::initWithFrame(frame); });
    // The hall gives the card its account through INewAccountView.
    ScreenRegistry::registerView("NewAccountView", [](const platform::ui::Rect& frame) {
        return NewAccountView::initWithFrameUserIdNickName(frame, "", "");
    });
}
