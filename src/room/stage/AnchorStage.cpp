// The room screen's stage: its audio and video switches. Main thread (the notifications
// observed are moved there).

#include "room/stage/AnchorStage.h"

#include "base/CAutoLock.h"
#include "core/store/PDataBase.h"
#include "media/IAVModuleIOS.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/http/Reachability.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/composites/ExpandingButtonBar.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Image.h"
#include "room/ScreenHold.h"
#include "room/chat/AnchorChatLines.h"
#include "room/life/AnchorEntry.h"
#include "room/road/RoomEventRoad.h"
#include "room/road/RoomMediaState.h"
#include "room/road/RoomNotifications.h"
#include "room/road/RoomSession.h"
#include "room/stage/AnchorMedia.h"
#include "room/stage/AnchorVideoArea.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellTexts.h"

#include <fmt/format.h>

#include <functional>

namespace ui = platform::ui;

namespace {

// Turns the shown host's sound and picture on and off in answer to clicks, notifications, audio
// interruptions and moves to the background. The open and close methods change the RoomSession
// flag and the media module together under g_MicMutex, then redraw the button once the lock is
// released. The flag records what is wanted, not what is running: the background stops the
// module's video but leaves the flag, so the return can restore it. An interruption saves the
// audio flag before clearing it, and its end reads the saved value.
constexpr double kStartButtonSeconds = 0.15;

const char* yesNo(bool b) { return b ? "YES" : "NO"; }

void logFlags(const RoomSession& session) {
    platform::logf("Audio = {}, Video = {}", yesNo(session.audioOpen), yesNo(session.videoOpen));
}

}  // namespace

// Keeps references only, so the objects passed in must outlive the stage.
AnchorStage::AnchorStage(const ScreenHold& screen, RoomSession& session, AnchorChatLines& chatLines, AnchorEntry& entry,
                         AnchorVideoArea& videoArea, AnchorMedia& media)
    : m_screen(screen),
      m_session(session),
      m_chatLines(chatLines),
      m_entry(entry),
      m_videoArea(videoArea),
      m_media(media) {}

// Sets the session flags only: neither the media module nor the buttons hear of it. The settings
// row is the one stored under user id 0.
void AnchorStage::checkRoomVideoSet() {
    CORVINA_ASSERT_MAIN_THREAD();
    PDataBase store;
    store.open();
    const SetAttribute settings = store.getSetAttributeByUID(0);
    store.close();
    m_session.audioOpen = settings.roomVoice;
    m_session.videoOpen = settings.roomVideo;
    // The messages follow the stored settings, not the final flags, so video held back just by the
    // network check below gives no line in the chat.
    if (!settings.roomVoice && !settings.roomVideo)
        m_chatLines.displaySystemInfo("您的房间的音视频当前在 系统设置-房间设置 中已设为关闭状态！");
    else if (!settings.roomVoice)
        m_chatLines.displaySystemInfo("您的房间的音频当前在 系统设置-房间设置 中已设为关闭状态！");
    else if (!settings.roomVideo)
        m_chatLines.displaySystemInfo("您的房间的视频当前在 系统设置-房间设置 中已设为关闭状态！");
    // Must come after the flags are copied, or the setting would overwrite it. With roomVideo on
    // and no WiFi, videoOpen ends false while the stored setting stays on.
    if (!isInWifi()) m_session.videoOpen = false;
}

bool AnchorStage::isInWifi() { return platform::Reachability::shared().isWiFi(); }

// Does nothing until the video area has built its button, which takes its first picture from the
// same flag.
void AnchorStage::updateAudioButton() {
    if (m_videoArea.audioButton())
        m_videoArea.audioButton()->setImageForState(
            ui::Image::imageNamed(m_session.audioOpen ? "RN_AudioOpen.png" : "RN_AudioClose.png"),
            ui::ControlStates::Normal);
}

void AnchorStage::updateVideoButton() {
    if (m_videoArea.videoButton())
        m_videoArea.videoButton()->setImageForState(
            ui::Image::imageNamed(m_session.videoOpen ? "RN_VideoOpen.png" : "RN_VideoClose.png"),
            ui::ControlStates::Normal);
}

// Shared by the room audio switches and the interruption pair. The flag and the module change
// under one lock, so another holder of g_MicMutex cannot see one without the other.
void AnchorStage::switchAudio(bool open) {
    CORVINA_ASSERT_MAIN_THREAD();
    {
        CAutoLock lock(&g_MicMutex);
        // With no module the flag keeps its old value, so a click then changes nothing. A repeated
        // request also stops here, before the module call and the redraw.
        if (g_pAVModule == nullptr || m_session.audioOpen == open) return;
        m_session.audioOpen = open;
        g_pAVModule->SetAudioOpen(g_nAnchorUserid, open);
    }
    updateAudioButton();
}

void AnchorStage::closeRoomAudio() { switchAudio(false); }

void AnchorStage::openRoomAudio() { switchAudio(true); }

void AnchorStage::closeRoomVideo() {
    CORVINA_ASSERT_MAIN_THREAD();
    {
        CAutoLock lock(&g_MicMutex);
        if (g_pAVModule == nullptr || !m_session.videoOpen) return;
        m_session.videoOpen = false;
        g_pAVModule->SetVideoOpen(g_nAnchorUserid, false);
    }
    updateVideoButton();
    if (auto button = m_videoArea.videoStartBtn()) {
        // The start button comes back as it left in openRoomVideo, in reverse: set large and clear
        // at once, then animated to normal size and full opacity.
        button->setTransform(ui::AffineTransform::makeScale(1.3, 1.3));
        button->setAlpha(0);
        ui::View::animateWithDurationAnimations(kStartButtonSeconds, [button] {
            button->setAlpha(1);
            button->setTransform(ui::AffineTransform::identity());
        });
    }
}

// Does not look at the network. videoStartBtnClick does that first, while the notification for
// opening video comes straight here.
void AnchorStage::openRoomVideo() {
    CORVINA_ASSERT_MAIN_THREAD();
    {
        CAutoLock lock(&g_MicMutex);
        if (g_pAVModule == nullptr || m_session.videoOpen) return;
        m_session.videoOpen = true;
        g_pAVModule->SetVideoOpen(g_nAnchorUserid, true);
    }
    updateVideoButton();
    if (auto button = m_videoArea.videoStartBtn()) {
        // The button is only made transparent and stays in the view, left at 1.3 scale;
        // closeRoomVideo sets both values again before it fades in.
        ui::View::animateWithDurationAnimations(kStartButtonSeconds, [button] {
            button->setTransform(ui::AffineTransform::makeScale(1.3, 1.3));
            button->setAlpha(0);
        });
    }
}

void AnchorStage::audioButtonClick() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_entry.isLoginInOtherPlace()) {
        ui::Toast::showText(texts::kLoggedInElsewhere);
        return;
    }
    // The flag is read here only to choose a direction; switchAudio checks it again under the
    // lock.
    if (m_session.audioOpen)
        closeRoomAudio();
    else
        openRoomAudio();
    logFlags(m_session);
    if (m_videoArea.expandingBar()) m_videoArea.expandingBar()->hideButtonsAnimated(true);
}

void AnchorStage::videoButtonClick() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_entry.isLoginInOtherPlace()) {
        ui::Toast::showText(texts::kLoggedInElsewhere);
        return;
    }
    // Closing is direct, but opening goes through videoStartBtnClick so that the bar's button gets
    // the same WiFi question as the large start button.
    if (m_session.videoOpen)
        closeRoomVideo();
    else
        videoStartBtnClick();
    logFlags(m_session);
    if (m_videoArea.expandingBar()) m_videoArea.expandingBar()->hideButtonsAnimated(true);
}

void AnchorStage::videoStartBtnClick() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_entry.isLoginInOtherPlace()) {
        ui::Toast::showText(texts::kLoggedInElsewhere);
        return;
    }
    if (isInWifi()) {
        openRoomVideo();
        return;
    }
    // Away from WiFi nothing is opened here: the method returns with the flag still false, and the
    // screen, as the alert's delegate, receives the answer.
    auto alert = ui::AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        "提示", "您正在非Wifi网络环境下,确定要打开视频吗",
        std::dynamic_pointer_cast<platform::ui::AlertViewDelegate>(m_screen.lock()), "取消", {"确定"});
    // Tells this alert from the private-microphone one, tagged 4002, which has the same delegate.
    alert->setTag(4001);
    alert->show();
}

void AnchorStage::closeRoomAudioWhenBkStartPlay() {
    CORVINA_ASSERT_MAIN_THREAD();
    // Saved before switchAudio clears the flag; saved afterwards it would be false and the sound
    // would not return.
    m_audioIsOpenBeforeBkStartPlay = m_session.audioOpen;
    if (m_videoArea.audioButton()) m_videoArea.audioButton()->setEnabled(false);
    // The lock is released before switchAudio, which takes it again and repeats the null check, so
    // this early answer may go stale without harm.
    bool module = false;
    {
        CAutoLock lock(&g_MicMutex);
        module = g_pAVModule != nullptr;
    }
    if (module && m_session.audioOpen) {
        platform::log("------interruption----closeRoomAudioWhenBkStartPlay-------");
        switchAudio(false);
    }
}

void AnchorStage::openRoomAudioWhenBkStopPlay() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_videoArea.audioButton()) m_videoArea.audioButton()->setEnabled(true);
    bool module = false;
    {
        CAutoLock lock(&g_MicMutex);
        module = g_pAVModule != nullptr;
    }
    // Sound returns only if it was on beforehand. If the user had it off, the saved value is false
    // and just the button is enabled again.
    if (module && !m_session.audioOpen && m_audioIsOpenBeforeBkStartPlay) {
        platform::log("------interruption-----openRoomAudioWhenBkStopPlay-------");
        switchAudio(true);
    }
}

// A notification without a type, or with one other than began or ended, is ignored.
void AnchorStage::interruption(const platform::Notification& notification) {
    CORVINA_ASSERT_MAIN_THREAD();
    using Session = platform::media::AudioSession;
    const platform::Value& type = notification.userInfo[Session::InterruptionTypeKey];
    if (type.isNull()) return;
    switch (type.intValue()) {
        // Goes past beginInterruption, so this path does not set interruptionPending.
        case Session::InterruptionTypeBegan: closeRoomAudioWhenBkStartPlay(); break;
        case Session::InterruptionTypeEnded: endInterruption(); break;
        default: break;
    }
}

// The pending mark makes the next return to the foreground call endInterruption.
void AnchorStage::beginInterruption() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_session.interruptionPending = true;
    closeRoomAudioWhenBkStartPlay();
}

void AnchorStage::endInterruption() {
    CORVINA_ASSERT_MAIN_THREAD();
    using Session = platform::media::AudioSession;
    // Room audio and the view are restored first, then the shared session is set to playback that
    // mixes with others and made active.
    openRoomAudioWhenBkStopPlay();
    m_media.changAVView();
    auto& session = Session::sharedInstance();
    session.setCategory(Session::CategoryPlayback, Session::OptionMixWithOthers);
    session.setActive(true);
}

void AnchorStage::observeRoomAudioVideo() {
    CORVINA_ASSERT_MAIN_THREAD();
    auto& center = platform::NotificationCenter::defaultCenter();
    // Posted on any thread; the switches touch the video area's buttons, so they run on main.
    // Registered under the screen, which removes its observers when it leaves.
    const auto onMain = [this, weak = m_screen.weak()](std::function<void(AnchorStage&)> work) {
        // On the main thread the work runs at once, inside the post, provided the screen still
        // exists; from another thread it is queued through the screen.
        if (platform::RunLoop::isMainThread()) {
            if (weak.lock()) work(*this);
            return;
        }
        m_screen.onMain([this, work = std::move(work)] { work(*this); });
    };
    const auto observe = [&](const char* name, void (AnchorStage::*operation)()) {
        // Copies onMain and the method pointer, because the locals they come from are gone when a
        // notification arrives.
        center.addObserver(name, m_screen.owner(), [onMain, operation](const platform::Notification&) {
            onMain([operation](AnchorStage& stage) { (stage.*operation)(); });
        });
    };
    observe(notification::kCloseRoomAudio, &AnchorStage::closeRoomAudio);
    observe(notification::kOpenRoomAudio, &AnchorStage::openRoomAudio);
    observe(notification::kCloseRoomVideo, &AnchorStage::closeRoomVideo);
    observe(notification::kOpenRoomVideo, &AnchorStage::openRoomVideo);
    observe(notification::kCloseRoomAudioWhenBkStartPlay, &AnchorStage::closeRoomAudioWhenBkStartPlay);
    observe(notification::kOpenRoomAudioWhenBkStopPlay, &AnchorStage::openRoomAudioWhenBkStopPlay);
    center.addObserver(notification::kRecorderPlayerAction, m_screen.owner(), [](const platform::Notification&) {});
    // The notification is captured by value, since queued work may run after the poster's object
    // is gone.
    center.addObserver(
        platform::media::AudioSession::InterruptionNotification, m_screen.owner(),
        [onMain](const platform::Notification& n) { onMain([n](AnchorStage& stage) { stage.interruption(n); }); });
}

void AnchorStage::receiveNotificationOfEnterBackGround() {
    CORVINA_ASSERT_MAIN_THREAD();
    platform::log("receiveNotificationOfEnterBackGround");
    {
        CAutoLock lock(&g_MicMutex);
        // Only the module is told. videoOpen and the button stay as they are, which is how the
        // foreground handler knows to start the video again.
        if (g_pAVModule != nullptr && m_session.videoOpen)
            for (int i = 0; i < 3; ++i) g_pAVModule->SetVideoOpen(g_nAnchorUserid, false);
    }
    m_isInBackGround = true;
}

void AnchorStage::receiveNotificationOfEnterForeground() {
    CORVINA_ASSERT_MAIN_THREAD();
    {
        CAutoLock lock(&g_MicMutex);
        if (g_pAVModule != nullptr && m_session.videoOpen) g_pAVModule->SetVideoOpen(g_nAnchorUserid, true);
    }
    m_isInBackGround = false;
    // Reads and clears the mark in one step, so one pending interruption is ended once.
    if (m_session.interruptionPending.exchange(false)) endInterruption();
}

void AnchorStage::receiveNotificationOfReplayAV() {
    platform::log("receiveNotificationOfReplayAV...");
    platform::log("receiveNotificationOfReplayAV,end");
}
