/*
 * Holds the process's one audio session as plain state behind m_mutex; no sound device is touched
 * here. Setters and getters each take the lock for themselves, while interruptions and permission
 * replies call out to other code only after letting it go. An interruption reaches the registered
 * listener first and the notification center second.
 */
#include "platform/media/AudioSession.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

namespace platform::media {

AudioSession& AudioSession::sharedInstance() {
    // Allocated once and not deleted, so the session can still be used while other static objects
    // are destroyed at exit.
    static auto* session = new AudioSession();
    return *session;
}

void AudioSession::initialize(std::function<void(int state)> interruptionListener) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_listener = std::move(interruptionListener);
}

bool AudioSession::setCategory(const std::string& category, unsigned options, std::string* error) {
    const bool known = category == CategoryPlayback || category == CategoryPlayAndRecord ||
                       category == CategoryAmbient || category == CategorySoloAmbient || category == CategoryRecord;
    // A refused call leaves the earlier category and options in place. The mask rejects any bit
    // but OptionMixWithOthers: options 0 and 1 pass, 2 and 3 fail.
    if (!known || (options & ~OptionMixWithOthers) != 0) {
        if (error != nullptr) *error = "The operation couldn't be completed: unknown audio session category or option";
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_category = category;
    m_options = options;
    return true;
}

std::string AudioSession::category() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_category;
}

unsigned AudioSession::categoryOptions() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_options;
}

bool AudioSession::setActive(bool active, std::string* /*error*/) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_active = active;
    return true;
}

bool AudioSession::isActive() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_active;
}

AudioSession::RecordPermission AudioSession::recordPermission() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_permission;
}

void AudioSession::requestRecordPermission(const std::function<void(bool granted)>& reply) {
    bool granted;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The first request settles the permission, so later requests get the same answer until
        // setRecordPermission() or reset() changes it.
        if (m_permission == RecordPermission::Undetermined) {
            m_permission = m_undeterminedAnswer ? RecordPermission::Granted : RecordPermission::Denied;
        }
        granted = m_permission == RecordPermission::Granted;
    }
    // Called with the lock released, because the mutex is not recursive and a reply that queried
    // the session would otherwise deadlock. An empty reply still settles the permission.
    if (reply) reply(granted);
}

void AudioSession::setRecordPermission(RecordPermission permission) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_permission = permission;
}

void AudioSession::setUndeterminedAnswer(bool grant) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_undeterminedAnswer = grant;
}

void AudioSession::interrupt(int type) {
    std::function<void(int)> listener;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only the beginning changes the active flag. The end does not restore it, so whoever
        // wants sound again must call setActive(true).
        if (type == InterruptionTypeBegan) m_active = false;
        // The listener is copied under the lock and called outside it, so it may call setActive()
        // or even initialize() from within.
        listener = m_listener;
    }
    if (listener) listener(type);
    NotificationCenter::defaultCenter().post(InterruptionNotification, this,
                                             Value::dictionary({{InterruptionTypeKey, Value(type)}}));
}

void AudioSession::beginInterruption() { interrupt(InterruptionTypeBegan); }

void AudioSession::endInterruption() { interrupt(InterruptionTypeEnded); }

void AudioSession::reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // These values must match the member initialisers in the header. The listener is dropped too,
    // so initialize() has to be called again afterwards.
    m_category = CategorySoloAmbient;
    m_options = 0;
    m_active = false;
    m_permission = RecordPermission::Undetermined;
    m_undeterminedAnswer = true;
    m_listener = nullptr;
}

}  // namespace platform::media
