// The debate hall's side of the new-user task guide: when it opens, what the hall does with
// the pop-up's and the task screen's answers, the login with a new account, and the entry
// into the guide's debate room.
#include "debate/hall/BriskoViewController.h"

#include "debate/hall/BriskoHallLists.h"
#include "platform/ui/lists/TableView.h"

#include "core/login/AutoLogin.h"
#include "core/models/OffMsgListItem.h"
#include "core/models/Room.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "debate/DebateSettingsKeys.h"
#include "debate/models/Brisko.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/views/Screen.h"
#include "shell/AppDelegate.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellSettingsKeys.h"
#include "shell/bars/JBInfoBarManager.h"
#include "shell/common/HallScreenSupport.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/guide/NewTaskViewController.h"
#include "shell/guide/UserGuidePopView.h"
#include "shell/login/LoginResultDelivery.h"
#include "shell/room/RoomEntry.h"

#include <chrono>

using namespace platform::ui;
using platform::Value;

namespace {

std::shared_ptr<UserStatus> status() { return UserStatus::getGlobalUserStatus(); }

// Prefers the window held by the app delegate and falls back to the key window. Either may be
// null, so the caller tests the result before adding a view to it.
std::shared_ptr<Window> appWindow() {
    if (auto app = AppDelegate::shared(); app && app->window()) return app->window();
    return Application::sharedApplication().keyWindow();
}

}  // namespace

// The first visit while signed in sets kHaveEnterBKView whether or not the guide then opens, so
// the level test is made once: level 2 opens the guide, level 3 does not, and later visits skip
// the block.
void BriskoViewController::guideStartUpChecks() {
    observe(notification::kShowNewTask, &BriskoViewController::onShowNewTask);
    auto& defaults = platform::UserDefaults::standard();
    const auto session = status()->snapshot();
    if (session.isLogin && !defaults.boolForKey(settings::kHaveEnterBKView)) {
        defaults.setBoolForKey(true, settings::kHaveEnterBKView);
        if (!defaults.boolForKey(settings::kHaveFinishedNewTask) && status()->bkLevel() <= kGuideMaxLevel &&
            status()->isLogin())
            goToNewTaskView();
    }
    // goToNewTaskView clears kShowNewTask, so if the block above has just opened the pop-up this
    // reads false and no second pop-up is laid over it.
    if (defaults.boolForKey(settings::kShowNewTask)) goToNewTaskView();
}

void BriskoViewController::goToNewTaskView() {
    // A room still held by the hang-up bar is left first, and its bar hidden, before the pop-up
    // covers the window.
    if (status()->hangupAnchorView()) {
        JBInfoBarManager::sharedManager().hideHangupBarAtOnce();
        QuitMyHangupRoom();
    }
    auto pop = UserGuidePopView::initWithFrame(Screen::mainScreen().bounds());
    pop->setDelegate(std::dynamic_pointer_cast<UserGuidePopViewDelegate>(shared_from_this()));
    if (auto window = appWindow()) window->addSubview(pop);
    pop->showPopView();
    platform::UserDefaults::standard().setBoolForKey(false, settings::kShowNewTask);
}

void BriskoViewController::goFinishBtnClick() {
    auto task = NewTaskViewController::initWithNibNameBundle();
    task->setDelegate(std::dynamic_pointer_cast<NewTaskViewControllerDelegate>(shared_from_this()));
    task->showGuide();
    // The hall's strong handle is what keeps the task alive after this method returns. Opening
    // another task replaces it and drops the hall's hold on the earlier one.
    m_newTask = task;
}

void BriskoViewController::popViewCancelBtnClick() { m_lists->tableView()->reloadData(); }

// From system version 7.0 on, just the origin moves, to y 64, and the height stays. Below that the
// view starts at y 0 and gives up 20 of its height, so 460 becomes 440.
void BriskoViewController::guideViewWillHidden() {
    Application::sharedApplication().setStatusBarHidden(false, false);
    const Rect frame = view()->frame();
    if (Device::currentDevice().systemVersionNumber() >= 7.0)
        view()->setFrame({frame.origin.x, 64, frame.size.width, frame.size.height});
    else
        view()->setFrame({frame.origin.x, 0, frame.size.width, frame.size.height - 20});
}

void BriskoViewController::guideViewDidHidden() {}

void BriskoViewController::guideViewBack() { m_lists->tableView()->reloadData(); }

void BriskoViewController::newTaskFinishedWithGoToBkRoom() {
    custom::showLevelUpView(*this);
    // The delayed block holds the hall weakly: if the screen has gone before the 2.6 seconds are
    // over, the lock yields null and no room is entered.
    std::weak_ptr<ViewController> weak = weak_from_this();
    platform::dispatch::after(
        std::chrono::duration_cast<platform::Nanos>(std::chrono::duration<double>(kGuideRoomDelaySeconds)),
        platform::dispatch::mainQueue(), [weak] {
            if (auto self = std::static_pointer_cast<BriskoViewController>(weak.lock())) self->deleyGoToRoom();
        });
}

void BriskoViewController::newTaskFinishedWithNewUserNamePwd(const std::string& userName, const std::string& pwd) {
    m_lists->tableView()->reloadData();
    custom::addProgressingViewToNavigationViewWithMessage(*this, "登录中...12");
    startLoginOnWorker(std::dynamic_pointer_cast<AutoLoginDelegate>(shared_from_this()), userName, pwd);
    // Setting this after the login has started still precedes the answer, because the driver
    // reports on the main thread, which this method occupies until it returns. autoLoginSuccess
    // reads the flag to enter the guide's room.
    m_needGotoBkRoom = true;
}

// Looks for kGuideRoomId among the rooms the lists have loaded, skipping null entries and stopping
// at the first match. If the room is absent or already over, the hall simply stays as it is.
void BriskoViewController::deleyGoToRoom() {
    m_lists->tableView()->reloadData();
    std::shared_ptr<Room> guideRoom;
    for (const auto& room : m_lists->roomArray()) {
        if (room && room->roomId() == kGuideRoomId) {
            guideRoom = room;
            break;
        }
    }
    if (!guideRoom || guideRoom->isHistory()) return;
    pushToRoom(Brisko::shortItemWithRoom(guideRoom));
}

void BriskoViewController::autoLoginSuccess() {
    custom::removeProgressingView1(*this);
    auto session = status()->snapshot();
    hallscreen::postUnreadOfflineMessages(session);
    // Taken before deleyGoToRoom, so that the comparison below can tell a selection made earlier
    // from one made by entering the guide's room.
    const auto selectedBefore = status()->selRoom();
    if (m_needGotoBkRoom) {
        // Cleared before the room is entered, so a later successful login does not lead into the
        // guide's room again.
        m_needGotoBkRoom = false;
        deleyGoToRoom();
    }
    // The guide's room, once selected above, is on its way: entering the selection again
    // would push a second room screen for it.
    const auto selected = status()->selRoom();
    if (selected && selected == selectedBefore) m_roomEntry->pushToRoom(selected);
}

void BriskoViewController::autoLoginFailed(int code) {
    custom::removeProgressingView1(*this);
    hallscreen::toastAutoLoginFailure(code);
}
