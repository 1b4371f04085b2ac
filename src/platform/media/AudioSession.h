#pragma once
// The process's audio session: its category and options, whether it is active, the
// interruptions the system announces, and the microphone permission.
//
// Interruptions are posted on the default notification center as
// "AVAudioSessionInterruptionNotification" with the session as object and the user info
// {"AVAudioSessionInterruptionTypeKey": 1 (began) or 0 (ended)}; the listener given to
// initialize() hears the same (1 or 0). A test (or the host) calls beginInterruption() and
// endInterruption(). The record permission starts undetermined; a test sets the answer the
// user would give.

#include <functional>
#include <mutex>
#include <string>

namespace platform::media {

class AudioSession {
public:
    static constexpr const char* CategoryPlayback = "AVAudioSessionCategoryPlayback";
    static constexpr const char* CategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";
    static constexpr const char* CategoryAmbient = "AVAudioSessionCategoryAmbient";
    static constexpr const char* CategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
    static constexpr const char* CategoryRecord = "AVAudioSessionCategoryRecord";
    static constexpr unsigned OptionMixWithOthers = 1;

    static constexpr const char* InterruptionNotification = "AVAudioSessionInterruptionNotification";
    static constexpr const char* InterruptionTypeKey = "AVAudioSessionInterruptionTypeKey";
    static constexpr int InterruptionTypeBegan = 1;
    static constexpr int InterruptionTypeEnded = 0;

    enum class RecordPermission { Undetermined, Denied, Granted };

    static AudioSession& sharedInstance();

    // The listener is called with 1 when an interruption begins and 0 when it ends.
    void initialize(std::function<void(int state)> interruptionListener);

    // False with `error` set for an unknown category or options.
    bool setCategory(const std::string& category, unsigned options = 0, std::string* error = nullptr);
    std::string category() const;
    unsigned categoryOptions() const;
    bool setActive(bool active, std::string* error = nullptr);
    bool isActive() const;

    RecordPermission recordPermission() const;
    // Answers at once when the permission is settled; while undetermined the answer is
    // `undeterminedAnswer()` (granted unless a test set otherwise), which then becomes the
    // settled permission. The reply runs on the calling thread before this returns.
    void requestRecordPermission(const std::function<void(bool granted)>& reply);

    // Test controls.
    void setRecordPermission(RecordPermission permission);
    void setUndeterminedAnswer(bool grant);
    void beginInterruption();
    void endInterruption();
    // Back to a fresh process: playback-less default category, inactive, undetermined.
    void reset();

private:
    AudioSession() = default;
    void interrupt(int type);

    mutable std::mutex m_mutex;
    std::string m_category = CategorySoloAmbient;
    unsigned m_options = 0;
    bool m_active = false;
    RecordPermission m_permission = RecordPermission::Undetermined;
    bool m_undeterminedAnswer = true;
    std::function<void(int)> m_listener;
};

}  // namespace platform::media
