#include "account/AccountScreens.h"

#include "account/NormalRegisterViewController.h"
#include "account/PhoneRegisterViewController.h"
#include "account/SetPasswordViewController.h"
#include "account/textRegisterViewController.h"
#include "shell/ScreenRegistry.h"

void AccountScreens::registerScreens() {
    ScreenRegistry::registerViewController("PhoneRegisterViewController", [] { return PhoneRegisterViewController::make(); });
    ScreenRegistry::registerViewController("textRegisterViewController", [] { return textRegisterViewController::make(); });
    ScreenRegistry::registerViewController("SetPasswordViewController", [] { return SetPasswordViewController::make(); });
    ScreenRegistry::registerViewController("NormalRegisterViewController", [] { return NormalRegisterViewController::make(); });
}
