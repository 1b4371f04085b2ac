// The room screen's build, its appearing and disappearing, and its alert answers.

#include "room/AnchorView.h"

#include "base/CAutoLock.h"
#include "core/CoreNotifications.h"
#include "core/session/FileHelperAPI.h"
#include "core/session/UserStatus.h"
#include "media/IAVModuleIOS.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "platform/ui/views/View.h"
#include "room/bars/AnchorBars.h"
#include "room/chat/AnchorChatLines.h"
#include "room/debate/AnchorDebateBridge.h"
#include "room/gifts/AnchorGifts.h"
#include "room/input/AnchorInput.h"
#include "room/life/AnchorEntry.h"
#include "room/life/AnchorLeave.h"
#include "room/panels/AnchorChatPanels.h"
#include "room/road/RoomEventRoad.h"
#include "room/road/RoomMediaState.h"
#include "room/road/RoomNotifications.h"
#include "room/road/RoomSession.h"
#include "room/screen/AnchorLayout.h"
#include "room/send/AnchorSendRoad.h"
#include "room/side/AnchorSide.h"
#include "room/stage/AnchorFullScreen.h"
#include "room/stage/AnchorStage.h"
#include "room/stage/AnchorVideoArea.h"
#include "room/users/AnchorUsers.h"
#include "shell/AppDelegate.h"
#include "shell/IBriskoChatsController.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellNotifications.h"
#include "shell/common/ViewControllerCustom.h"

namespace ui = platform::ui;

// The order matters: state is reset before the panels are built, the panels exist before the
// observers whose handlers use them, and the video area comes after the audio session and the
// settings check.
void AnchorView::viewDidLoad() {
    ViewController::viewDidLoad();
    m_isViewLoadedOnce = true;
    auto& app = ui::Application::sharedApplication();
    app.setStatusBarStyle(1);
    view()->setBackgroundColor(FileHelperAPI::colorWithHexString1("#f4f5f7"));
    // What waits beyond the room's edges (a marquee coming in from the right, the debate's
    // mention counter at rest) stays out of sight, also over the online-users panel that the
    // room uncovers when it slides aside.
    view()->setClipsToBounds(true);
    makeNavigationButtons();

    UserStatus::getGlobalUserStatus()->setEnterRoomDate(platform::Clock::current().wall());
    // Hidden and without size at first; its real frame is set further down. The view holds it as a
    // subview, so the local pointer may go at the end of the method.
    auto toolbar = ui::View::make(ui::Rect{0, 0, 0, 0});
    toolbar->setHidden(true);
    view()->addSubview(toolbar);

    resetScreenState();
    // Keeps the device from dimming or locking while nobody touches it. The setting belongs to the
    // whole application, so it lasts beyond this screen until something sets it back.
    app.setIdleTimerDisabled(true);
    m_users->resetPeopleNumArray();
    createPanels();

    observeScreenNotifications();
    toolbar->setFrame(ui::Rect{0, 416, ui::Screen::mainScreen().bounds().size.width, 44});
    // Audio: playback mixed with other audio; the room's audio and video switches observe
    // the interruptions and the mute requests.
    auto& session = platform::media::AudioSession::sharedInstance();
    session.setCategory(platform::media::AudioSession::CategoryPlayback,
                        platform::media::AudioSession::OptionMixWithOthers);
    // Both observers are registered before the session is made active, so an interruption or a
    // debate request arriving right after activation finds its handler in place.
    m_stage->observeRoomAudioVideo();
    m_debateBridge->observeDebateRequests();
    session.setActive(true);
    // The host video area, after the settings that choose its pictures.
    m_stage->checkRoomVideoSet();
    m_videoArea->initAVPlayerView();
    // The report button stands on the video area.
    if (const auto& report = m_input->reportBtn()) view()->bringSubviewToFront(report);
    m_side->setUpSideActions();
    m_side->getFavouriteRoomState();
}

// A screen shown again starts from the same state as a new one.
void AnchorView::resetScreenState() {
    // Called from viewDidLoad before the panels are made. It touches flags held by several of the
    // room's parts, so a new flag that must not carry over from an earlier showing belongs here
    // too.
    m_tool.set(RoomTool::Chat);
    m_input->setChatToolisClosed(true);
    m_entry->setIsInRoom(false);
    // Must be false for a room still to be entered: the handler for the program's end returns at
    // once when it is true and would then skip the hang-up.
    m_leave->setIsExitRoom(false);
    m_layout->setIsInRightView(false);
    m_stage->setIsInBackGround(false);
    m_layout->setIsInRotateAnimation(false);
    m_chatLines->setShouldShowSystemInfoInGiftView(false);
    m_entry->setIsLoginInOtherPlace(false);
    m_chatPanels->setInWhichView(0);
}

// The title, the bars, the chat tool, the chat panels with the debate tab, and the gift area.
void AnchorView::createPanels() {
    // Called once the state is reset and before any observer is added.
    m_layout->creatTitleView();
    m_bars->createNoticeView();
    m_bars->createLoudSpeakerTool();
    m_input->createChatToolView();
    m_input->createFaceView();
    m_bars->createColorBarView();
    // The private and public chat flags are cleared ahead of creatSegmentView and createChatView,
    // so both start with neither chat chosen.
    m_chatPanels->setIsPrivateChat(false);
    m_chatPanels->setIsPublicChat(false);
    m_session->chatMark = 1;
    // The debate screen and the debate tab.
    m_hold.setDebateScreen(ScreenRegistry::makeViewController("BriskoChatsController"));
    // If the registry gives no screen of this type the cast yields null, and the build goes on
    // without a delegate. The delegate pointer uses shared_ptr's aliasing form: it points to the
    // bridge but counts as a share of this screen, so the bridge needs no shared owner of its own.
    if (auto debate = std::dynamic_pointer_cast<IBriskoChatsController>(m_hold.debateScreen()))
        // The bridge answers while this screen lives (it holds the screen's share).
        debate->setDelegate(std::shared_ptr<BriskoChatsControllerDelegate>(weakScreen().lock(), m_debateBridge.get()));
    m_chatPanels->creatSegmentView();
    m_chatPanels->createChatView();
    m_input->createPopoutMenu();
    m_gifts->createGiftView(m_sendRoad->giftFlag());
    // The marquees are started after the gift view has been created.
    m_gifts->startMarquees();
}

// Builds the back button on the left and the online number on the right. Both handlers hold the
// screen weakly: the buttons hang on the screen's own navigation item, and a strong share would
// form a cycle that keeps the screen alive.
void AnchorView::makeNavigationButtons() {
    std::weak_ptr<AnchorView> weak = weakScreen();
    auto back = ui::Button::buttonWithType(ui::Button::Type::Custom);
    // While a finger is on this button, other views in the window get no touches, so leaving
    // cannot coincide with another tap.
    back->setExclusiveTouch(true);
    back->setBackgroundImageForState(ui::Image::imageNamed("Room_Back.png"), ui::ControlStates::Normal);
    back->setFrame(ui::Rect{0, 0, 44, 44});
    back->addTarget(
        nullptr,
        [weak](const std::shared_ptr<ui::Control>&) {
            if (auto s = weak.lock()) s->leave().backAction();
        },
        ui::ControlEvent::TouchUpInside);
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::initWithCustomView(back));
    // The title starts at "0" as a placeholder for the online number; tapping it runs
    // actionOnlineNumber.
    navigationItem().setRightBarButtonItem(custom::rightNormalBarItemStyleButtonWithTitleTargetAction(
        *this, "0", nullptr, [weak](const std::shared_ptr<ui::Control>&) {
            if (auto s = weak.lock()) s->bars().actionOnlineNumber();
        }));
}

void AnchorView::observeScreenNotifications() {
    auto& center = platform::NotificationCenter::defaultCenter();
    std::weak_ptr<AnchorView> weak = weakScreen();
    // Wraps a handler so that it runs only if the screen still exists; the locked share keeps the
    // screen alive until the handler returns. The helper itself captures by reference, which holds
    // because it is used within this method, while the stored inner lambda has its own copies.
    const auto observe = [&](const char* name,
                             std::function<void(AnchorView&, const platform::Notification&)> handler) {
        center.addObserver(name, this, [weak, handler = std::move(handler)](const platform::Notification& n) {
            if (auto s = weak.lock()) handler(*s, n);
        });
    };
    observe(notification::kRightViewState,
            [](AnchorView& s, const platform::Notification& n) { s.layout().changeIsRightViewState(n); });
    observe(notification::kRecordReportPerson,
            [](AnchorView& s, const platform::Notification& n) { s.input().recordReportInfo(n); });
    observe(notification::kCreatChatToolView,
            [](AnchorView& s, const platform::Notification&) { s.input().receiveNotificationCreatChatToolView(); });
    // Registered without the helper because this handler decides where its share of the screen is
    // dropped. Were it the last one, the screen's destructor would run on the posting thread;
    // instead the share moves into an empty task that the main loop runs and destroys.
    m_postMessageToken = center.addObserver(notification::kPostMessage, this, [weak](const platform::Notification& n) {
        std::shared_ptr<AnchorView> s = weak.lock();
        if (!s) return;
        // Runs on the thread that posted the message, before the share is handed over.
        s->HandleMessage(n);
        // A screen is let go on the main thread, never on the event worker.
        platform::RunLoop::main().perform([s = std::move(s)] {});
    });
    observe(notification::kAnthorRightPush,
            [](AnchorView& s, const platform::Notification&) { s.layout().anthorViewrightPush(); });
    m_sendRoad->observeSendNotifications();
    m_users->observeUserLists();
    // Going to the background and coming back are a pair, both answered by the stage part.
    observe(ui::Application::DidEnterBackgroundNotification,
            [](AnchorView& s, const platform::Notification&) { s.stage().receiveNotificationOfEnterBackGround(); });
    observe(notification::kEnterForeground,
            [](AnchorView& s, const platform::Notification&) { s.stage().receiveNotificationOfEnterForeground(); });
    observe(notification::kReconnectRoomServer,
            [](AnchorView& s, const platform::Notification&) { s.entry().reconnectRoomServer(); });
    observe(notification::kPlayVideo,
            [](AnchorView& s, const platform::Notification&) { s.stage().receiveNotificationOfReplayAV(); });
    // The program ending leaves the room still entered or hung up: its client and media threads
    // end with the screen, not among the program's statics (the one wait of the main thread on
    // the road, at the end of the run).
    observe(ui::Application::WillTerminateNotification, [](AnchorView& s, const platform::Notification&) {
        // A room already left needs no second hang-up, and then there is no wait either.
        if (s.leave().isExitRoom()) return;
        s.leave().ExitHangupRoom();
        // The wait follows the hang-up so that it also covers operations queued by then. It blocks
        // the main thread, so an operation on this queue that waited for the main thread would
        // stop the program from ending.
        g_RoomEventQueue.waitUntilAllOperationsAreFinished();
    });
}

// Counterpart of viewWillDisappear: the tagged view, the navigation bar's look and the keyboard
// observers set here are undone there, so a change on one side usually needs one on the other.
void AnchorView::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (auto tagged = view()->viewWithTag(888)) tagged->setHidden(false);
    if (auto nav = navigationController()) {
        auto bar = nav->navigationBar();
        // The bar tint exists from iOS 7 on; older systems get a background picture instead. White
        // 0 with alpha 0.2 is a black tint at one fifth strength.
        if (platform::ui::Device::currentDevice().systemVersionNumber() >= 7.0)
            bar->setBarTintColor(platform::ui::Color::colorWithWhiteAlpha(0.0, 0.2));
        else
            bar->setBackgroundImage(platform::ui::Image::imageNamed("Room_Nav_Bg.png"));
        bar->setBarStyle(2);
    }
    platform::ui::Application::sharedApplication().setStatusBarStyle(1, true);
    platform::log("AnchorView viewWillAppear...");
    auto& center = platform::NotificationCenter::defaultCenter();
    // Removing first leaves one observer per notification even when the screen appears twice
    // without disappearing in between; otherwise the keyboard handlers would run twice.
    center.removeObserversOf(this, platform::ui::Keyboard::WillShowNotification);
    center.removeObserversOf(this, platform::ui::Keyboard::WillHideNotification);
    std::weak_ptr<AnchorView> weak = weakScreen();
    center.addObserver(platform::ui::Keyboard::WillShowNotification, this, [weak](const platform::Notification& n) {
        if (auto s = weak.lock()) s->layout().keyboardWillShown(n);
    });
    center.addObserver(platform::ui::Keyboard::WillHideNotification, this, [weak](const platform::Notification& n) {
        if (auto s = weak.lock()) s->layout().keyboardWillHidden(n);
    });
    m_entry->screenWillAppear();
    // The floating controls show and hide themselves 3 s later.
    onMain([](AnchorView& s) { s.fullScreen().floatAppear(); });
    m_layout->setIsInRoomView(true);
    {
        // The lock spans both the null test and the call, so that a thread holding the same mutex
        // cannot take the module away between them. The inner braces release it before the rest of
        // the method runs.
        CAutoLock lock(&g_MicMutex);
        if (g_pAVModule != nullptr && m_session->videoOpen) g_pAVModule->SetVideoOpen(g_nAnchorUserid, true);
    }
    custom::setSubViewExtern(*this);
}

// Gives back what the room changed on things it shares with other screens: the navigation bar, the
// status bar and the application's current id.
void AnchorView::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    if (auto app = AppDelegate::shared()) app->setCurrentBriskoId("");
    auto& center = platform::NotificationCenter::defaultCenter();
    center.removeObserversOf(this, platform::ui::Keyboard::WillShowNotification);
    center.removeObserversOf(this, platform::ui::Keyboard::WillHideNotification);
    // The cancel goes by object and name, so this text must stay equal to the one floatAppear
    // schedules with.
    platform::RunLoop::main().cancelPerforms(this, "floatWillHidden");
    m_layout->setIsInRoomView(false);
    m_layout->putHomeBackAtOnce();
    if (auto tagged = view()->viewWithTag(888)) tagged->setHidden(true);
    // Turns of the device are no longer followed once the room is off the screen.
    m_fullScreen->stopOrientationNotifications();
    if (auto nav = navigationController()) {
        auto bar = nav->navigationBar();
        if (platform::ui::Device::currentDevice().systemVersionNumber() >= 7.0)
            bar->setBarTintColor(FileHelperAPI::colorWithHexString1("#3d82c9"));
        else
            bar->setBackgroundImage(platform::ui::Image::imageNamed("customNavigationBar.png"));
        bar->setBarStyle(0);
        // The floating controls may have left the bar at 0.7 or faded it out to 0; without this
        // the next screen could show no bar at all.
        bar->setAlpha(1.0);
    }
    auto& app = platform::ui::Application::sharedApplication();
    // Likewise undoes floatHidden, which hides the status bar for the whole application.
    app.setStatusBarHidden(false);
    app.setStatusBarStyle(2);
    custom::SetSubViewExternNone(*this);
}

// All three phases go to the same part, so it sees a gesture from start to end.
void AnchorView::touchesBegan(const ui::Touches& touches) { m_layout->touchesBegan(touches); }
void AnchorView::touchesMoved(const ui::Touches& touches) { m_layout->touchesMoved(touches); }
void AnchorView::touchesEnded(const ui::Touches& touches) { m_layout->touchesEnded(touches); }

// The tag tells which alert was answered and the index which button. Unknown tags are ignored, so
// a new alert that uses this screen needs its own case.
void AnchorView::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    switch (alert.tag()) {
        case 100:
        // Just the tag is passed on: the leave part is not told which button was pressed.
        case 110: m_leave->alertAnswered(alert.tag()); break;
        case 4001:
            // Any button other than the first opens the video; the first one leaves it as it is.
            if (index != 0) m_stage->openRoomVideo();
            break;
        case 4002:
            // Here the first button is the one that acts, the reverse of 4001, so the order of the
            // buttons in these alerts must not be swapped.
            if (index == 0) m_side->pushTorechargeView();
            break;
        default: break;
    }
}
