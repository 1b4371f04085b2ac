/*
 * Gives ScreenRegistry a factory for each of two controllers under its class name; make() runs
 * when a factory is called.
 */
#include "offmsg/OffMsgScreens.h"

#include "offmsg/list/OffMsgViewController.h"
#include "offmsg/list/RegToolBarVC.h"
#include "shell/ScreenRegistry.h"

void OffMsgScreens::registerScreens() {
    ScreenRegistry::registerViewController("OffMsgViewController", [] { return OffMsgViewController::make(); });
    ScreenRegistry::registerViewController("RegToolBarVC", [] { return RegToolBarVC::make(); });
}
