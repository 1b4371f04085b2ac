#include "platform/foundation/LogFile.h"

#include "platform/foundation/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

LogFile::~LogFile() { close(); }

bool LogFile::open(const std::filesystem::path& path, std::string& error, uint64_t bound) {
    close();
    const int fd = openOwnFile(path, O_WRONLY | O_APPEND, &error);
    if (fd < 0) return false;
    m_fd = fd;
    m_path = path;
    m_bound = bound;
    return true;
}

bool LogFile::rotateIfFull() {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || static_cast<uint64_t>(st.st_size) < m_bound) return false;
    const std::filesystem::path old = m_path.string() + ".1";
    // The name of the older file is replaced, a link there too (not what it points at); a
    // folder in its way is set aside first.
    if (::rename(m_path.c_str(), old.c_str()) != 0 &&
        (setAside(old, "not a file of the program's own").empty() || ::rename(m_path.c_str(), old.c_str()) != 0))
        return false;
    const int fresh = openOwnFile(m_path, O_WRONLY | O_APPEND);
    if (fresh < 0) return false;  // the full file goes on (under its old name)
    ::close(m_fd);
    m_fd = fresh;
    return true;
}

void LogFile::close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

}  // namespace platform
