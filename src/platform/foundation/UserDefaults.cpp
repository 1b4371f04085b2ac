/*
 * Holds settings in a dictionary in memory and mirrors it to one property-list file. The first
 * access loads the file; changes touch only memory and set a dirty flag until synchronize() turns
 * the whole dictionary into numbered text. That snapshot is written at once, or handed through a
 * single slot to a background writer. m_mutex guards the values and the slot, m_writeMutex the
 * writing; where both are held, m_writeMutex is taken first.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ProgramEnd.h"

namespace platform {

namespace fs = std::filesystem;

namespace {
constexpr const char* kFileName = "corvina.plist";
}

UserDefaults& UserDefaults::standard() {
    static UserDefaults instance;
    return instance;
}

// Callers hold m_mutex. The loaded flag is set before reading, so a missing or unreadable file
// means an empty store, not another attempt at each access.
void UserDefaults::ensureLoaded() const {
    if (m_loaded) return;
    m_loaded = true;
    m_dirty = false;
    m_values.clear();
    m_file = paths::preferences() / kFileName;

    // A crash between writing and renaming leaves a temporary file behind: drop it.
    std::error_code ec;
    const std::string prefix = atomicTempPrefix(m_file);
    for (const auto& entry : fs::directory_iterator(m_file.parent_path(), ec)) {
        // rfind with position 0 matches only at the start, which makes this a "begins with" test.
        if (entry.path().filename().string().rfind(prefix, 0) == 0) fs::remove(entry.path(), ec);
    }

    if (!fs::exists(m_file, ec)) return;
    std::string error;
    const auto text = readFile(m_file, &error);
    std::optional<Value> root;
    if (text) root = Value::fromPlist(*text, &error);
    if (root && root->isDictionary()) {
        m_values = root->dictionaryValue();
        return;
    }
    if (root) error = "the top level is not a dictionary";
    // Keep the unreadable file aside rather than overwrite it at the next synchronize.
    const fs::path aside = m_file.string() + ".unreadable";
    fs::rename(m_file, aside, ec);
    logf("User defaults: cannot read {} ({}); starting empty, the file is kept as {}", m_file.string(), error,
         aside.string());
}

// The pointer leads into m_values, so it is good only while the caller still holds m_mutex; the
// getters copy the value out before unlocking.
const Value* UserDefaults::find(std::string_view key) const {
    ensureLoaded();
    return m_values.find(key);
}

Value UserDefaults::objectForKey(std::string_view key) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const Value* v = find(key);
    return v != nullptr ? *v : Value();
}

std::string UserDefaults::stringForKey(std::string_view key) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const Value* v = find(key);
    if (v == nullptr) return {};
    // Arrays, dictionaries and dates give an empty string, the same as a missing key.
    if (v->isString() || v->isInteger() || v->isReal() || v->isBool()) return v->stringValue();
    return {};
}

int64_t UserDefaults::integerForKey(std::string_view key) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const Value* v = find(key);
    return v != nullptr ? v->longLongValue() : 0;
}

double UserDefaults::doubleForKey(std::string_view key) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const Value* v = find(key);
    return v != nullptr ? v->doubleValue() : 0.0;
}

bool UserDefaults::boolForKey(std::string_view key) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const Value* v = find(key);
    return v != nullptr && v->boolValue();
}

Value::Array UserDefaults::arrayForKey(std::string_view key) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const Value* v = find(key);
    return v != nullptr ? v->arrayValue() : Value::Array();
}

Value::Dictionary UserDefaults::dictionaryForKey(std::string_view key) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const Value* v = find(key);
    return v != nullptr ? v->dictionaryValue() : Value::Dictionary();
}

std::optional<Value::Date> UserDefaults::dateForKey(std::string_view key) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const Value* v = find(key);
    return v != nullptr && v->isDate() ? v->dateValue() : std::nullopt;
}

void UserDefaults::setObjectForKey(Value value, std::string_view key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ensureLoaded();
    // A null value means removal. Removing an absent key leaves the dirty flag alone, so it causes
    // no write.
    if (value.isNull()) {
        if (m_values.remove(key)) m_dirty = true;
        return;
    }
    m_values.set(key, std::move(value));
    m_dirty = true;
}

void UserDefaults::removeObjectForKey(std::string_view key) { setObjectForKey(Value(), key); }

Value UserDefaults::dictionaryRepresentation() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    ensureLoaded();
    return Value(m_values);
}

// With background writes on, true means only that the snapshot was handed over; a failed write
// shows up later, in flushBackgroundWrites().
bool UserDefaults::synchronize() {
    if (m_inBackground.load()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ensureLoaded();
            if (!m_dirty) return true;
            // The slot holds one snapshot, and a newer one replaces it: if 1, 2 and 3 are handed
            // over before the writer runs, only 3 is written. Nothing is lost, as each holds the
            // whole dictionary.
            m_handedText = Value(m_values).toPlist();
            m_handedFile = m_file;
            m_handedSeq = ++m_seq;
            m_handed = true;
            m_dirty = false;
            // The writer already queued looks at the slot again before it ends, so it will find
            // this snapshot.
            if (m_writerQueued) return true;
            m_writerQueued = true;
        }
        dispatch::async(dispatch::globalQueue(dispatch::Priority::Low), [this] { writeInBackground(); });
        return true;
    }
    std::lock_guard<std::mutex> writeLock(m_writeMutex);
    std::string text;
    fs::path file;
    uint64_t seq = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ensureLoaded();
        if (!m_dirty) return true;
        text = Value(m_values).toPlist();
        file = m_file;
        // Numbered under the same lock that copies the values, so a higher number is never older
        // content.
        seq = ++m_seq;
        m_dirty = false;
    }
    return writeSnapshot(text, file, seq);
}

// The caller holds m_writeMutex, which guards m_writtenSeq, but not m_mutex, which the failure
// path locks.
bool UserDefaults::writeSnapshot(const std::string& text, const fs::path& file, uint64_t seq) {
    // If the background writer took snapshot 4 but a direct synchronize() wrote 5 first, 4 is
    // dropped here instead of overwriting newer values.
    if (seq <= m_writtenSeq) return true;  // a later snapshot is on the disk already
    std::string error;
    if (!paths::ensureFolder(file.parent_path()) || !writeFileAtomically(file, text, &error)) {
        logf("User defaults: cannot save {}: {}", file.string(), error);
        std::lock_guard<std::mutex> lock(m_mutex);
        // Makes the next synchronize() try again, with the values current by then.
        m_dirty = true;
        return false;
    }
    m_writtenSeq = seq;
    return true;
}

void UserDefaults::writeInBackground() {
    for (;;) {
        std::string text;
        fs::path file;
        uint64_t seq = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_handed) {
                // Cleared under the lock that found the slot empty, so a concurrent synchronize()
                // either fills the slot before this check or sees no writer and queues a new one.
                m_writerQueued = false;
                m_writerIdle.notify_all();
                return;
            }
            text = std::move(m_handedText);
            file = m_handedFile;
            seq = m_handedSeq;
            m_handed = false;
        }
        std::lock_guard<std::mutex> writeLock(m_writeMutex);
        if (!writeSnapshot(text, file, seq)) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_backgroundFailed = true;
        }
    }
}

bool UserDefaults::flushBackgroundWrites() {
    bool ok = true;
    {
        // Writes the waiting snapshot here rather than leave it to the low-priority queue. This
        // lock must be released before the wait below, since the writer needs it to finish.
        std::lock_guard<std::mutex> writeLock(m_writeMutex);
        std::string text;
        fs::path file;
        uint64_t seq = 0;
        bool handed = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            handed = m_handed;
            text = std::move(m_handedText);
            file = m_handedFile;
            seq = m_handedSeq;
            m_handed = false;
        }
        if (handed) ok = writeSnapshot(text, file, seq);
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_writerIdle.wait(lock, [this] { return !m_writerQueued; });
    ok = ok && !m_backgroundFailed;
    // A background failure is reported by one flush, then forgotten.
    m_backgroundFailed = false;
    return ok;
}

void UserDefaults::setWritesInBackground(bool on) {
    static std::once_flag enrolled;
    if (on) {
        std::call_once(enrolled, [this] {
            ProgramEnd::enrol(ProgramEnd::Stage::Services, [this] { setWritesInBackground(false); });
        });
    }
    // Switched before the flush, so that synchronize() calls starting from here on write directly.
    m_inBackground.store(on);
    if (!on) flushBackgroundWrites();
}

void UserDefaults::reloadFromDisk() {
    // Handed-over snapshots reach the disk first, so the next load sees them; changes never
    // synchronized are discarded below.
    flushBackgroundWrites();
    std::lock_guard<std::mutex> writeLock(m_writeMutex);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loaded = false;
    m_values.clear();
    m_dirty = false;
}

fs::path UserDefaults::filePath() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    ensureLoaded();
    return m_file;
}

}  // namespace platform
