#include "platform/foundation/Files.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace platform {

namespace {
std::mutex g_fileHookMutex;
std::function<bool(const std::filesystem::path&)> g_beforeRename;

std::string errnoText(const char* what, const std::filesystem::path& p) {
    return fmt::format("{} {}: {}", what, p.string(), std::strerror(errno));
}
}  // namespace

std::optional<std::string> readFile(const std::filesystem::path& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error != nullptr) *error = errnoText("cannot open", path);
        return std::nullopt;
    }
    std::string out;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (error != nullptr) *error = errnoText("cannot read", path);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

std::string atomicTempPrefix(const std::filesystem::path& path) { return "." + path.filename().string() + ".tmp-"; }

void setBeforeRenameHookForTesting(std::function<bool(const std::filesystem::path&)> hook) {
    std::lock_guard<std::mutex> lock(g_fileHookMutex);
    g_beforeRename = std::move(hook);
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view data, std::string* error) {
    auto failWith = [&](std::string why) {
        if (error != nullptr) *error = std::move(why);
        return false;
    };
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string temp = (folder / (atomicTempPrefix(path) + "XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return failWith(errnoText("cannot create a temporary file in", folder));
    auto discard = [&](std::string why) {
        ::close(fd);
        ::unlink(temp.c_str());
        return failWith(std::move(why));
    };
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return discard(errnoText("cannot write", temp));
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) return discard(errnoText("cannot flush", temp));
    if (::close(fd) != 0) {
        ::unlink(temp.c_str());
        return failWith(errnoText("cannot close", temp));
    }
    {
        std::function<bool(const std::filesystem::path&)> hook;
        {
            std::lock_guard<std::mutex> lock(g_fileHookMutex);
            hook = g_beforeRename;
        }
        if (hook && !hook(temp)) return failWith("stopped before rename");
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string why = errnoText("cannot rename over", path);
        ::unlink(temp.c_str());
        return failWith(why);
    }
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace platform
