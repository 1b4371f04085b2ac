/*
 * Hosts a debate screen under its own navigation buttons. viewDidLoad creates the chat screen and
 * places its view in this one, while the appear and disappear callbacks hide and restore the
 * surrounding bars. The chat is not attached as a child controller here, so this class keeps it
 * alive and passes the disappearance on to it.
 */
#include "debate/chats/BriskoRoomController.h"

#include "debate/chats/BriskoChatsController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/View.h"
#include "shell/AppDelegate.h"
#include "shell/IRootViewController.h"
#include "shell/common/HallScreenSupport.h"
#include "shell/common/ViewControllerCustom.h"

std::shared_ptr<BriskoRoomController> BriskoRoomController::initWithNibNameBundle() {
    return std::make_shared<BriskoRoomController>();
}

void BriskoRoomController::viewDidLoad() {
    std::weak_ptr<BriskoRoomController> weak = std::static_pointer_cast<BriskoRoomController>(shared_from_this());
    // The style is read once, here, so setStyle must come before the view loads to have an effect.
    if (m_style == 0) {
        navigationItem().setRightBarButtonItem(custom::leftLoginSyleButtonWithTitleTargetAction(
            *this, "用户", nullptr, [weak](const std::shared_ptr<platform::ui::Control>&) {
                if (auto self = weak.lock()) self->userAction();
            }));
    }
    navigationItem().setLeftBarButtonItem(custom::leftLoginSyleButtonWithTitleTargetAction(
        *this, "返回", nullptr, [weak](const std::shared_ptr<platform::ui::Control>&) {
            if (auto self = weak.lock()) self->backAction();
        }));
    view()->setBackgroundColor(platform::ui::Color::colorWithRedGreenBlueAlpha(1, 0.5, 0, 1));
    m_chat = BriskoChatsController::initWithNibNameBundle("BriskoChatsController");
    const auto bounds = view()->bounds();
    // The chat starts 200 points down and fills the rest: a view 568 high leaves it 368.
    m_chat->view()->setFrame({0, 200, 320, bounds.size.height - 200});
    view()->addSubview(m_chat->view());
}

void BriskoRoomController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    hallscreen::hideBarsForPush();
}

void BriskoRoomController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // The chat is null if the view never loaded.
    if (m_chat) m_chat->roomWillDisappear();
    if (auto app = AppDelegate::shared()) {
        if (auto root = app->rootViewController()) root->showSScustomTab();
    }
}

void BriskoRoomController::backAction() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
