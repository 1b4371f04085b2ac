#pragma once
// Small persistent settings by key, kept in a property-list file under
// Library/Preferences of the data root. Loaded at first use; synchronize() writes the file
// atomically (temporary file, flush, rename), so a crash leaves the previous file whole.
// With background writes on (the program turns them on: a flush to the disk held its main thread
// for tens of milliseconds), synchronize() hands the new contents to a worker and returns at once.
// Safe to use from any thread.

#include "platform/foundation/Value.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class UserDefaults {
public:
    static UserDefaults& standard();

    // The stored value, or null.
    Value objectForKey(std::string_view key) const;
    // A text as it is, a number as its text; "" otherwise.
    std::string stringForKey(std::string_view key) const;
    // Lenient number readers (a stored text "12" reads 12); 0 when absent.
    int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    float floatForKey(std::string_view key) const { return static_cast<float>(doubleForKey(key)); }
    // Numbers: non-zero; texts: "YES", "true", "1" and the like; false when absent.
    bool boolForKey(std::string_view key) const;
    // The stored array / dictionary, or an empty one for any other kind.
    Value::Array arrayForKey(std::string_view key) const;
    Value::Dictionary dictionaryForKey(std::string_view key) const;
    std::optional<Value::Date> dateForKey(std::string_view key) const;

    // A null value removes the key.
    void setObjectForKey(Value value, std::string_view key);
    void setIntegerForKey(int64_t value, std::string_view key) { setObjectForKey(Value(value), key); }
    void setBoolForKey(bool value, std::string_view key) { setObjectForKey(Value(value), key); }
    void setDoubleForKey(double value, std::string_view key) { setObjectForKey(Value(value), key); }
    void setFloatForKey(float value, std::string_view key) { setObjectForKey(Value(value), key); }
    void removeObjectForKey(std::string_view key);

    // Every stored key and value.
    Value dictionaryRepresentation() const;

    // Writes pending changes; true when the file holds them (or nothing was pending). With
    // background writes on: hands them to a worker (the latest contents win) and returns true; a
    // write that fails there is logged and leaves the changes pending for the next synchronize().
    bool synchronize();

    // Background writes, off at first. Turning them off writes what the worker has not yet
    // written, on the calling thread; so does the program's end (ProgramEnd).
    void setWritesInBackground(bool on);
    // Writes what was handed to the worker and is not written yet, here and now, and waits for
    // a write the worker is doing; false when a write failed.
    bool flushBackgroundWrites();

    // Forgets the values in memory (unsynchronised changes included) and reads the file again
    // at next use, from the current data root: what a restart does.
    void reloadFromDisk();

    std::filesystem::path filePath() const;

private:
    UserDefaults() = default;
    void ensureLoaded() const;  // m_mutex held
    const Value* find(std::string_view key) const;
    // Writes `text` (snapshot number `seq`) unless a later snapshot is written already;
    // m_writeMutex held. False when it could not be written (the changes are pending again).
    bool writeSnapshot(const std::string& text, const std::filesystem::path& file, uint64_t seq);
    // The worker's loop: writes the latest handed-over contents until none is left.
    void writeInBackground();

    mutable std::mutex m_mutex;
    std::mutex m_writeMutex;  // keeps synchronize() calls in order
    mutable bool m_loaded = false;
    mutable bool m_dirty = false;
    mutable std::filesystem::path m_file;
    mutable Value::Dictionary m_values;
    // Snapshots of the values, numbered; the one handed to the worker and not yet taken.
    std::atomic<bool> m_inBackground{false};
    uint64_t m_seq = 0;                    // m_mutex
    uint64_t m_writtenSeq = 0;             // m_writeMutex
    bool m_handed = false;                 // m_mutex: a snapshot waits for the worker
    bool m_writerQueued = false;           // m_mutex: the worker's loop is queued or running
    std::condition_variable m_writerIdle;  // notified when it is no longer
    bool m_backgroundFailed = false;       // m_mutex: a write of the worker's failed since the last flush
    std::string m_handedText;              // m_mutex
    std::filesystem::path m_handedFile;
    uint64_t m_handedSeq = 0;
};

}  // namespace platform
