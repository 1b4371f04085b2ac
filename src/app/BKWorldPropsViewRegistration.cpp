/*
 * The dialog is built only when the registered factory is called with a frame; the two static
 * hooks pass animation kinds, unchanged, and prepare requests on to BKWorldPropsManage.
 */
#include "app/BKWorldPropsViewRegistration.h"

#include "shell/ScreenRegistry.h"
#include "worldprops/BKWorldPropsManage.h"
#include "worldprops/BKWorldPropsView.h"

void registerBKWorldPropsView() {
    ScreenRegistry::registerView("BKWorldPropsView", [](const platform::ui::Rect& frame) {
        return std::static_pointer_cast<platform::ui::View>(BKWorldPropsView::initWithFrame(frame));
    });
    IBKWorldPropsView::setAnimationHook([](int kind) { BKWorldPropsManage::worldPropsAnimationShow(kind); });
    IBKWorldPropsView::setPrepareHook([] { BKWorldPropsManage::prepareWorldProps(); });
}
