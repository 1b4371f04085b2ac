#pragma once
// The program's log file in its data root: a file of the program's own (never written through
// a link), kept below a bound by rotation: when it has grown to the bound it becomes
// "<name>.1" (the older one goes) and a new file takes its name.

#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {

class LogFile {
public:
    static constexpr uint64_t kBound = 4 * 1024 * 1024;

    LogFile() = default;
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Opens `path` for appending (see openOwnFile()); false with the reason.
    bool open(const std::filesystem::path& path, std::string& error, uint64_t bound = kBound);
    int fd() const { return m_fd; }
    const std::filesystem::path& path() const { return m_path; }
    // When the file has reached the bound: it is renamed "<path>.1" and a new one opened at the
    // path. True when fd() is another descriptor now (the old one is closed).
    bool rotateIfFull();
    void close();

private:
    std::filesystem::path m_path;
    uint64_t m_bound = kBound;
    int m_fd = -1;
};

}  // namespace platform
