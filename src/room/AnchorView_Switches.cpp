// Room audio and video switches: the user's settings and the network at screen load, the
// video area's buttons, muting while the debate screen plays or records a voice post,
// and the audio session's interruptions. Every switch reaches the media module for the
// shown host. Main thread (the notifications the screen observes are moved there).

#include "room/AnchorView.h"

#include "base/CAutoLock.h"
#include "core/store/PDataBase.h"
#include "media/IAVModuleIOS.h"
#include "platform/foundation/Log.h"
#include "platform/http/Reachability.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/views/ExpandingButtonBar.h"
#include "room/RoomEventRoad.h"
#include "room/RoomMediaState.h"
#include "room/RoomNotifications.h"
#include "room/chat/AnchorChatLines.h"
#include "shell/ShellNotifications.h"

#include <fmt/format.h>

namespace ui = platform::ui;

namespace {

constexpr const char* kElsewhereToast = " 您的帐号在另一地点重复登录，请退出房间后重新进入房间";
constexpr double kStartButtonSeconds = 0.15;

const char* yesNo(bool b) { return b ? "YES" : "NO"; }

void logFlags() { platform::logf("Audio = {}, Video = {}", yesNo(g_bAudioOpen), yesNo(g_bVideoOpen)); }

}  // namespace

// Sets both flags from the stored settings and tells the user in the chat which of them are off.
// It only sets flags and does not call the media module.
void AnchorView::checkRoomVideoSet() {
    PDataBase store;
    store.open();
    const SetAttribute settings = store.getSetAttributeByUID(0);
    store.close();
    g_bAudioOpen = settings.roomVoice;
    g_bVideoOpen = settings.roomVideo;
    // Both off must be tested first, or the user would be told about the audio alone.
    if (!settings.roomVoice && !settings.roomVideo)
        m_chatLines->displaySystemInfo("您的房间的音视频当前在 系统设置-房间设置 中已设为关闭状态！");
    else if (!settings.roomVoice)
        m_chatLines->displaySystemInfo("您的房间的音频当前在 系统设置-房间设置 中已设为关闭状态！");
    else if (!settings.roomVideo)
        m_chatLines->displaySystemInfo("您的房间的视频当前在 系统设置-房间设置 中已设为关闭状态！");
    // Applied after the messages, because they speak of the user's own settings and not of the
    // network. With video enabled in the settings but no Wi-Fi, no line is shown and the flag
    // still ends up false.
    if (!isInWifi()) g_bVideoOpen = false;
}

bool AnchorView::isInWifi() { return platform::Reachability::shared().isWiFi(); }

void AnchorView::updateAudioButton() {
    if (m_audioButton)
        m_audioButton->setImageForState(ui::Image::imageNamed(g_bAudioOpen ? "RN_AudioOpen.png" : "RN_AudioClose.png"),
                                        ui::ControlStates::Normal);
}

void AnchorView::updateVideoButton() {
    if (m_videoButton)
        m_videoButton->setImageForState(ui::Image::imageNamed(g_bVideoOpen ? "RN_VideoOpen.png" : "RN_VideoClose.png"),
                                        ui::ControlStates::Normal);
}

// Shared by the buttons, the notifications and the voice post muting. The flag and the module
// change together under g_MicMutex, so they stay in step for the host in g_nAnchorUserid.
void AnchorView::switchAudio(bool open) {
    {
        CAutoLock lock(&g_MicMutex);
        // Without a module the flag stays as it was, and asking for the present state does
        // nothing, so repeated notifications do not reach the module again.
        if (g_pAVModule == nullptr || g_bAudioOpen == open) return;
        g_bAudioOpen = open;
        g_pAVModule->SetAudioOpen(g_nAnchorUserid, open);
    }
    // Done once the lock is free; the button reads the flag that was just set.
    updateAudioButton();
}

void AnchorView::closeRoomAudio() { switchAudio(false); }

void AnchorView::openRoomAudio() { switchAudio(true); }

// Turns the video off and brings the start button back, so the user can open it again from the
// video area.
void AnchorView::closeRoomVideo() {
    {
        CAutoLock lock(&g_MicMutex);
        if (g_pAVModule == nullptr || !g_bVideoOpen) return;
        g_bVideoOpen = false;
        g_pAVModule->SetVideoOpen(g_nAnchorUserid, false);
    }
    updateVideoButton();
    if (auto button = m_videoStartBtn) {
        // Start values of the animation: the button begins enlarged and transparent, then shrinks
        // to normal size as it fades in. openRoomVideo plays the same change in the other
        // direction.
        button->setTransform(ui::AffineTransform::makeScale(1.3, 1.3));
        button->setAlpha(0);
        // The block holds its own reference to the button, so it does not depend on the member
        // staying set.
        ui::View::animateWithDurationAnimations(kStartButtonSeconds, [button] {
            button->setAlpha(1);
            button->setTransform(ui::AffineTransform::identity());
        });
    }
}

// Does not look at the network. The question about leaving Wi-Fi is asked in videoStartBtnClick,
// so a caller that comes here directly, such as the notification, opens the video without it.
void AnchorView::openRoomVideo() {
    {
        CAutoLock lock(&g_MicMutex);
        if (g_pAVModule == nullptr || g_bVideoOpen) return;
        g_bVideoOpen = true;
        g_pAVModule->SetVideoOpen(g_nAnchorUserid, true);
    }
    updateVideoButton();
    if (auto button = m_videoStartBtn) {
        ui::View::animateWithDurationAnimations(kStartButtonSeconds, [button] {
            button->setTransform(ui::AffineTransform::makeScale(1.3, 1.3));
            button->setAlpha(0);
        });
    }
}

void AnchorView::audioButtonClick() {
    if (isLoginInOtherPlace()) {
        ui::Toast::showText(kElsewhereToast);
        return;
    }
    if (g_bAudioOpen)
        closeRoomAudio();
    else
        openRoomAudio();
    logFlags();
    if (m_expandingBar) m_expandingBar->hideButtonsAnimated(true);
}

// Closing is immediate, but opening goes through videoStartBtnClick for its Wi-Fi check. Off Wi-Fi
// the log line can therefore still say Video = NO, because the user has not answered yet.
void AnchorView::videoButtonClick() {
    if (isLoginInOtherPlace()) {
        ui::Toast::showText(kElsewhereToast);
        return;
    }
    if (g_bVideoOpen)
        closeRoomVideo();
    else
        videoStartBtnClick();
    logFlags();
    if (m_expandingBar) m_expandingBar->hideButtonsAnimated(true);
}

void AnchorView::videoStartBtnClick() {
    if (isLoginInOtherPlace()) {
        ui::Toast::showText(kElsewhereToast);
        return;
    }
    if (isInWifi()) {
        openRoomVideo();
        return;
    }
    auto alert = ui::AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        "提示", "您正在非Wifi网络环境下,确定要打开视频吗", self(), "取消", {"确定"});
    // Sets this question apart from the private microphone alert, which has the same delegate and
    // carries 4002.
    alert->setTag(4001);
    alert->show();
}

// First half of a pair with openRoomAudioWhenBkStopPlay. It remembers whether the audio was on and
// disables the button, so the user cannot switch it while something else is playing.
void AnchorView::closeRoomAudioWhenBkStartPlay() {
    // Has to be stored before switchAudio clears the flag, or the audio would not come back
    // afterwards.
    m_audioIsOpenBeforeBkStartPlay = g_bAudioOpen;
    if (m_audioButton) m_audioButton->setEnabled(false);
    bool module = false;
    {
        // The lock covers just the pointer test and is released before switchAudio, which takes it
        // again and repeats the test.
        CAutoLock lock(&g_MicMutex);
        module = g_pAVModule != nullptr;
    }
    if (module && g_bAudioOpen) {
        platform::log("------interruption----closeRoomAudioWhenBkStartPlay-------");
        switchAudio(false);
    }
}

// Second half of the pair: the button works again in every case, but the audio returns only if it
// was on before. A user who had muted the room stays muted.
void AnchorView::openRoomAudioWhenBkStopPlay() {
    if (m_audioButton) m_audioButton->setEnabled(true);
    bool module = false;
    {
        CAutoLock lock(&g_MicMutex);
        module = g_pAVModule != nullptr;
    }
    if (module && !g_bAudioOpen && m_audioIsOpenBeforeBkStartPlay) {
        platform::log("------interruption-----openRoomAudioWhenBkStopPlay-------");
        switchAudio(true);
    }
}

void AnchorView::interruption(const platform::Notification& notification) {
    using Session = platform::media::AudioSession;
    const platform::Value& type = notification.userInfo[Session::InterruptionTypeKey];
    // A notification without a type can be neither a beginning nor an end, so it changes nothing.
    if (type.isNull()) return;
    switch (type.intValue()) {
    case Session::InterruptionTypeBegan: closeRoomAudioWhenBkStartPlay(); break;
    case Session::InterruptionTypeEnded: endInterruption(); break;
    default: break;
    }
}

// Does the same muting as the notification's "began" case, and also sets g_bInterruptionPending.
void AnchorView::beginInterruption() {
    g_bInterruptionPending = true;
    closeRoomAudioWhenBkStartPlay();
}

// Restores the sound switch first, then renews the output and the session.
void AnchorView::endInterruption() {
    using Session = platform::media::AudioSession;
    openRoomAudioWhenBkStopPlay();
    changAVView();
    auto& session = Session::sharedInstance();
    // An interruption leaves the audio session inactive, so it is set up and activated again.
    // Mixing lets other apps' sound go on beside the room.
    session.setCategory(Session::CategoryPlayback, Session::OptionMixWithOthers);
    session.setActive(true);
}

void AnchorView::observeRoomAudioVideo() {
    auto& center = platform::NotificationCenter::defaultCenter();
    // The observers hold the screen weakly, so being registered does not keep it alive.
    std::weak_ptr<AnchorView> weak = self();
    // Posted on any thread; the switches touch the video area's buttons, so they run on main.
    const auto observe = [&](const char* name, void (AnchorView::*operation)()) {
        center.addObserver(name, this, [weak, operation](const platform::Notification&) {
            auto s = weak.lock();
            if (!s) return;
            if (platform::RunLoop::isMainThread())
                ((*s).*operation)();
            else
                s->onMain([operation](AnchorView& v) { (v.*operation)(); });
        });
    };
    observe(notification::kCloseRoomAudio, &AnchorView::closeRoomAudio);
    observe(notification::kOpenRoomAudio, &AnchorView::openRoomAudio);
    observe(notification::kCloseRoomVideo, &AnchorView::closeRoomVideo);
    observe(notification::kOpenRoomVideo, &AnchorView::openRoomVideo);
    observe(notification::kCloseRoomAudioWhenBkStartPlay, &AnchorView::closeRoomAudioWhenBkStartPlay);
    observe(notification::kOpenRoomAudioWhenBkStopPlay, &AnchorView::openRoomAudioWhenBkStopPlay);
    center.addObserver(notification::kRecorderPlayerAction, this, [](const platform::Notification&) {});
    center.addObserver(platform::media::AudioSession::InterruptionNotification, this,
                       [weak](const platform::Notification& n) {
                           auto s = weak.lock();
                           if (!s) return;
                           if (platform::RunLoop::isMainThread())
                               s->interruption(n);
                           else
                               s->onMain([n](AnchorView& v) { v.interruption(n); });
                       });
}
