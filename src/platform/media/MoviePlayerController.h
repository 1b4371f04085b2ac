#pragma once
// A model of the phone's movie player: an address, a view to place, play / pause / stop,
// the playback time (running on the installed Clock while playing) and state, and the
// notifications screens observe. No picture is decoded: the host or a test sets the
// duration (or load failure) and the player runs its timeline. Main thread only.
//
// Notifications, posted with the player (its shared_ptr) as object:
//   PlaybackDidFinishNotification {FinishReasonKey: 0 ended, 1 error, 2 user exited}
//   PlaybackStateDidChangeNotification, LoadStateDidChangeNotification,
//   WillEnterFullscreenNotification, WillExitFullscreenNotification.

#include "platform/foundation/Clock.h"
#include "platform/ui/views/View.h"

#include <memory>
#include <string>

namespace platform::media {

class MoviePlayerController : public std::enable_shared_from_this<MoviePlayerController> {
public:
    static constexpr const char* PlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
    static constexpr const char* PlaybackStateDidChangeNotification = "MPMoviePlayerPlaybackStateDidChangeNotification";
    static constexpr const char* LoadStateDidChangeNotification = "MPMoviePlayerLoadStateDidChangeNotification";
    static constexpr const char* WillEnterFullscreenNotification = "MPMoviePlayerWillEnterFullscreenNotification";
    static constexpr const char* WillExitFullscreenNotification = "MPMoviePlayerWillExitFullscreenNotification";
    static constexpr const char* FinishReasonKey = "MPMoviePlayerPlaybackDidFinishReasonUserInfoKey";

    enum class PlaybackState { Stopped = 0, Playing = 1, Paused = 2, Interrupted = 3 };
    enum class FinishReason { PlaybackEnded = 0, PlaybackError = 1, UserExited = 2 };
    enum LoadState : unsigned {
        LoadStateUnknown = 0,
        LoadStatePlayable = 1,
        LoadStatePlaythroughOK = 2,
        LoadStateStalled = 4
    };
    enum class ControlStyle { None = 0, Embedded = 1, Fullscreen = 2, Default = 1 };
    enum class SourceType { Unknown = 0, File = 1, Streaming = 2 };

    static std::shared_ptr<MoviePlayerController> make(std::string contentURL);
    explicit MoviePlayerController(std::string contentURL);
    ~MoviePlayerController();

    const std::string& contentURL() const { return m_url; }
    void setContentURL(std::string url);
    const std::shared_ptr<ui::View>& view() const { return m_view; }

    void prepareToPlay();
    void play();
    void pause();
    void stop();

    PlaybackState playbackState() const { return m_state; }
    unsigned loadState() const { return m_loadState; }
    double duration() const { return m_duration; }
    double currentPlaybackTime() const;
    void setCurrentPlaybackTime(double seconds);
    double initialPlaybackTime() const { return m_initialTime; }
    void setInitialPlaybackTime(double seconds) { m_initialTime = seconds; }

    bool allowsAirPlay() const { return m_airPlay; }
    void setAllowsAirPlay(bool allows) { m_airPlay = allows; }
    ControlStyle controlStyle() const { return m_controlStyle; }
    void setControlStyle(ControlStyle style) { m_controlStyle = style; }
    SourceType movieSourceType() const { return m_sourceType; }
    void setMovieSourceType(SourceType type) { m_sourceType = type; }
    bool isFullscreen() const { return m_fullscreen; }
    // Posts the will-enter or will-exit notification when the mode changes.
    void setFullscreen(bool fullscreen);

    // Host or test: the movie is ready with this length in seconds (load state playable);
    // or it failed to load (finish with the error reason).
    void loadFinished(double duration);
    void loadFailed();
    // Host or test: the user closed the player (finish with the user-exited reason).
    void userExited();

private:
    void setState(PlaybackState state);
    void scheduleEnd();
    void finish(FinishReason reason);
    void post(const char* name, int reason = -1);

    std::string m_url;
    std::shared_ptr<ui::View> m_view;
    PlaybackState m_state = PlaybackState::Stopped;
    unsigned m_loadState = LoadStateUnknown;
    double m_duration = 0;
    double m_initialTime = 0;
    double m_position = 0;  // seconds at m_since
    Nanos m_since{0};       // clock time playing resumed
    bool m_prepared = false;
    bool m_airPlay = false;
    bool m_fullscreen = false;
    ControlStyle m_controlStyle = ControlStyle::Default;
    SourceType m_sourceType = SourceType::Unknown;
};

}  // namespace platform::media
