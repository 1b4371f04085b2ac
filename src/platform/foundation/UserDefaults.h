#pragma once
// Small persistent settings by key, kept in a property-list file under
// Library/Preferences of the data root. Loaded at first use; synchronize() writes the file
// atomically (temporary file, flush, rename), so a crash leaves the previous file whole.
// Safe to use from any thread.

#include "platform/foundation/Value.h"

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

    // Writes pending changes; true when the file holds them (or nothing was pending).
    bool synchronize();

    // Forgets the values in memory (unsynchronised changes included) and reads the file again
    // at next use, from the current data root: what a restart does.
    void reloadFromDisk();

    std::filesystem::path filePath() const;

private:
    UserDefaults() = default;
    void ensureLoaded() const;  // m_mutex held
    const Value* find(std::string_view key) const;

    mutable std::mutex m_mutex;
    std::mutex m_writeMutex;  // keeps synchronize() calls in order
    mutable bool m_loaded = false;
    mutable bool m_dirty = false;
    mutable std::filesystem::path m_file;
    mutable Value::Dictionary m_values;
};

}  // namespace platform
