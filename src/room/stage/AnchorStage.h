#pragma once
// The room screen's stage: for now its audio and video switches — the user's settings and the
// network at screen load, the video area's buttons, muting while the debate screen plays or
// records a voice post, the audio session's interruptions, and the shown host's video stopped
// while the program is in the background. Every switch reaches the media
// module for the shown host. Owned by the room screen (AnchorView::stage()), which it never
// outlives; its observers are registered under the screen, which removes them when it leaves.
//
// Threads: main thread only (checked); the notifications it observes are moved there.

namespace platform {
struct Notification;
}

class ScreenHold;
class RoomSession;
class AnchorChatLines;
class AnchorEntry;
class AnchorVideoArea;
class AnchorMedia;

class AnchorStage {
public:
    AnchorStage(const ScreenHold& screen, RoomSession& session, AnchorChatLines& chatLines, AnchorEntry& entry,
                AnchorVideoArea& videoArea, AnchorMedia& media);
    AnchorStage(const AnchorStage&) = delete;
    AnchorStage& operator=(const AnchorStage&) = delete;

    // The switches from the user's settings; video stays off away from WiFi (screen load).
    void checkRoomVideoSet();
    static bool isInWifi();
    void openRoomAudio();
    void closeRoomAudio();
    void openRoomVideo();
    void closeRoomVideo();
    // The video area's buttons (refused while the account is signed in elsewhere).
    void audioButtonClick();
    void videoButtonClick();
    void videoStartBtnClick();
    // Room audio off while something else plays, and back as it was after.
    void closeRoomAudioWhenBkStartPlay();
    void openRoomAudioWhenBkStopPlay();
    bool audioIsOpenBeforeBkStartPlay() const { return m_audioIsOpenBeforeBkStartPlay; }
    // The audio session's interruptions.
    void interruption(const platform::Notification& notification);
    void beginInterruption();
    void endInterruption();
    // Observers of the switches' notifications (screen load).
    void observeRoomAudioVideo();
    // The program going to the background and back: the shown host's video stops and starts
    // again (when wanted), and an interruption left pending ends.
    void receiveNotificationOfEnterBackGround();
    void receiveNotificationOfEnterForeground();
    void receiveNotificationOfReplayAV();
    bool isInBackGround() const { return m_isInBackGround; }
    void setIsInBackGround(bool v) { m_isInBackGround = v; }

private:
    void updateAudioButton();
    void updateVideoButton();
    void switchAudio(bool open);

    const ScreenHold& m_screen;
    RoomSession& m_session;
    AnchorChatLines& m_chatLines;
    AnchorEntry& m_entry;
    AnchorVideoArea& m_videoArea;
    AnchorMedia& m_media;
    bool m_audioIsOpenBeforeBkStartPlay = true;
    bool m_isInBackGround = false;
};
