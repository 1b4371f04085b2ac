/*
 * Loops the input into a memfd, then names it through /proc/self/fd, so the path works only while
 * the object lives. Opening that path starts at offset zero, wherever the writes ended.
 */
#pragma once
// Puts fuzz input into an in-memory file that the engine's file readers can open by path.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

class FuzzFile {
public:
    FuzzFile(const uint8_t* data, size_t size) : m_fd(::memfd_create("engine-fuzz", 0)) {
        if (m_fd < 0) return;
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(m_fd, data + done, size - done);
            // An error here leaves a shortened file, and ok() still holds.
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        m_path = "/proc/self/fd/" + std::to_string(m_fd);
    }
    ~FuzzFile() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FuzzFile(const FuzzFile&) = delete;
    FuzzFile& operator=(const FuzzFile&) = delete;
    bool ok() const { return m_fd >= 0; }
    const char* path() const { return m_path.c_str(); }

private:
    int m_fd;
    std::string m_path;
};
