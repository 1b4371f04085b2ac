#pragma once
// A fresh, private data root (CORVINA_HOME) for as long as the object lives: a new temporary
// folder, removed with everything in it at the end, and the earlier root restored.

#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

class ScopedDataRoot {
public:
    ScopedDataRoot();
    ~ScopedDataRoot();
    ScopedDataRoot(const ScopedDataRoot&) = delete;
    ScopedDataRoot& operator=(const ScopedDataRoot&) = delete;

    // Empty when no folder could be made (the test should fail).
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::optional<std::string> m_previous;
};

}  // namespace testsupport
