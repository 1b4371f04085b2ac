/*
 * Runs a movie's timeline without decoding anything. The time is m_position plus, while playing,
 * the clock time since m_since, so both must be updated together. The end of the movie is one
 * delayed call on the main run loop, which is cancelled or rescheduled whenever playing, position
 * or duration changes. Observers are told through notifications and may call back into the player.
 */
#include "platform/media/MoviePlayerController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

#include <chrono>
#include <cmath>

namespace platform::media {

namespace {
constexpr const char* kEndCall = "movieEnd";
}

std::shared_ptr<MoviePlayerController> MoviePlayerController::make(std::string contentURL) {
    return std::make_shared<MoviePlayerController>(std::move(contentURL));
}

MoviePlayerController::MoviePlayerController(std::string contentURL)
    : m_url(std::move(contentURL)), m_view(ui::View::make()) {}

MoviePlayerController::~MoviePlayerController() { RunLoop::main().cancelPerforms(this, kEndCall); }

void MoviePlayerController::setContentURL(std::string url) {
    stop();
    m_url = std::move(url);
    // Makes the next play() begin at the initial time again, even if the old movie had left
    // m_position at its end.
    m_prepared = false;
    m_loadState = LoadStateUnknown;
    m_duration = 0;
}

void MoviePlayerController::post(const char* name, int reason) {
    // A negative reason means that the notification carries no user info. shared_from_this()
    // requires the player to be owned by a shared_ptr, as make() arranges.
    Value info = reason >= 0 ? Value::dictionary({{FinishReasonKey, Value(reason)}}) : Value();
    NotificationCenter::defaultCenter().post(name, shared_from_this(), std::move(info));
}

void MoviePlayerController::setState(PlaybackState state) {
    if (m_state == state) return;
    m_state = state;
    post(PlaybackStateDidChangeNotification);
}

void MoviePlayerController::prepareToPlay() {
    if (m_prepared) return;
    m_prepared = true;
    // Done once per address, so resuming after a pause does not jump back to the initial time.
    m_position = m_initialTime > 0 ? m_initialTime : 0;
}

double MoviePlayerController::currentPlaybackTime() const {
    if (m_state != PlaybackState::Playing) return m_position;
    const double t = m_position + std::chrono::duration<double>(Clock::now() - m_since).count();
    // A duration of 0 means unknown and sets no limit. From position 10, 2.5 seconds of playing
    // give 12.5, or 12 if the movie is 12 seconds long.
    return m_duration > 0 ? std::min(t, m_duration) : t;
}

void MoviePlayerController::setCurrentPlaybackTime(double seconds) {
    if (std::isnan(seconds)) return;
    m_position = std::max(0.0, m_duration > 0 ? std::min(seconds, m_duration) : seconds);
    // Without this the time played before the seek would be added to the new position.
    m_since = Clock::now();
    if (m_state == PlaybackState::Playing) scheduleEnd();
}

void MoviePlayerController::scheduleEnd() {
    // Cancelling first keeps at most one end call pending. With no known duration none is made
    // until loadFinished() calls here again.
    RunLoop::main().cancelPerforms(this, kEndCall);
    if (m_state != PlaybackState::Playing || m_duration <= 0) return;
    const double left = std::max(0.0, m_duration - currentPlaybackTime());
    std::weak_ptr<MoviePlayerController> weakSelf = weak_from_this();
    RunLoop::main().performAfter(
        secondsToNanos(left),
        [weakSelf] {
            if (auto self = weakSelf.lock()) self->finish(FinishReason::PlaybackEnded);
        },
        this, kEndCall);
}

void MoviePlayerController::play() {
    prepareToPlay();
    if (m_state == PlaybackState::Playing) return;
    // Playing again after the end starts over from the beginning.
    if (m_duration > 0 && m_position >= m_duration) m_position = 0;
    m_since = Clock::now();
    setState(PlaybackState::Playing);
    // Comes after the notification: if an observer paused or stopped the player there,
    // scheduleEnd() sees that and schedules nothing.
    scheduleEnd();
}

void MoviePlayerController::pause() {
    if (m_state != PlaybackState::Playing) return;
    // Must precede the state change, since currentPlaybackTime() adds the elapsed time only while
    // Playing.
    m_position = currentPlaybackTime();
    RunLoop::main().cancelPerforms(this, kEndCall);
    setState(PlaybackState::Paused);
}

void MoviePlayerController::stop() {
    RunLoop::main().cancelPerforms(this, kEndCall);
    if (m_state == PlaybackState::Stopped) return;
    m_position = 0;
    setState(PlaybackState::Stopped);
}

void MoviePlayerController::finish(FinishReason reason) {
    RunLoop::main().cancelPerforms(this, kEndCall);
    auto keep = shared_from_this();  // an observer may drop the player
    // A player that is already stopped, for instance when loading fails before play(), still posts
    // the finish notification. A plain stop() never does.
    if (m_state != PlaybackState::Stopped) {
        m_position = reason == FinishReason::PlaybackEnded ? m_duration : currentPlaybackTime();
        setState(PlaybackState::Stopped);
    }
    post(PlaybackDidFinishNotification, static_cast<int>(reason));
}

void MoviePlayerController::setFullscreen(bool fullscreen) {
    if (m_fullscreen == fullscreen) return;
    // Posted before the flag changes, so observers still read the old mode from isFullscreen().
    post(fullscreen ? WillEnterFullscreenNotification : WillExitFullscreenNotification);
    m_fullscreen = fullscreen;
}

void MoviePlayerController::loadFinished(double duration) {
    m_duration = std::isnan(duration) ? 0 : std::max(0.0, duration);
    m_loadState = LoadStatePlayable | LoadStatePlaythroughOK;
    post(LoadStateDidChangeNotification);
    // play() may have been called before the length was known; its end can only be scheduled now.
    scheduleEnd();
}

void MoviePlayerController::loadFailed() {
    m_loadState = LoadStateUnknown;
    post(LoadStateDidChangeNotification);
    finish(FinishReason::PlaybackError);
}

void MoviePlayerController::userExited() { finish(FinishReason::UserExited); }

}  // namespace platform::media
