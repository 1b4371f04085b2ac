/*
 * Reads whole files, replaces whole files in one step, and hands out descriptors only for files
 * that pass an ownership check. A replacement goes through a temporary file that is written,
 * flushed, closed and then renamed, with the test hook called just before the rename.
 * openOwnFile() judges the descriptor it has opened and calls setAside() to clear the path before
 * trying again. Failed reads, writes and opens put the reason in `error` when the caller passed
 * one; setAside() logs its reason instead.
 */
#include "platform/foundation/Files.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace platform {

namespace {
std::mutex g_fileHookMutex;
std::function<bool(const std::filesystem::path&)> g_beforeRename;

// Reads errno, so it has to run before any other call that could change it, such as close() or
// unlink().
std::string errnoText(const char* what, const std::filesystem::path& p) {
    return fmt::format("{} {}: {}", what, p.string(), std::strerror(errno));
}
}  // namespace

// Reads until read() returns 0 rather than asking for the size first. An empty file gives an empty
// string; only a failure gives nullopt.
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
            // A signal arrived before any data was read: nothing is lost by asking again.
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
    // A bare name such as "a.json" has no parent path, so its folder is ".". The temporary file
    // must share the folder because rename() cannot cross file systems.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // mkstemp() overwrites the six X's in place, so from then on `temp` holds the real name that
    // is unlinked or renamed below.
    std::string temp = (folder / (atomicTempPrefix(path) + "XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return failWith(errnoText("cannot create a temporary file in", folder));
    // For failures while the descriptor is still open. Callers build `why` as the argument, so
    // errno is read before close() and unlink() run.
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
        // write() may take only part: if it takes 4 of 10 bytes, the next round sends the
        // remaining 6 from offset 4.
        done += static_cast<size_t>(n);
    }
    // The contents must reach the disk before the rename, or a crash could leave the new name on
    // an incomplete file.
    if (::fsync(fd) != 0) return discard(errnoText("cannot flush", temp));
    if (::close(fd) != 0) {
        ::unlink(temp.c_str());
        return failWith(errnoText("cannot close", temp));
    }
    {
        std::function<bool(const std::filesystem::path&)> hook;
        {
            std::lock_guard<std::mutex> lock(g_fileHookMutex);
            // Copied under the lock and called outside it, so a hook may itself set or clear the
            // hook without deadlock.
            hook = g_beforeRename;
        }
        if (hook && !hook(temp)) return failWith("stopped before rename");
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string why = errnoText("cannot rename over", path);
        ::unlink(temp.c_str());
        return failWith(why);
    }
    // The rename itself is recorded in the folder, hence this second flush. Its result does not
    // change the answer, as the new file is already in place.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

namespace {
// A link count above 1 means the same file has another name, through which a write here would also
// show.
bool ownFile(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1; }
}  // namespace

bool isOwnFileOrAbsent(const std::filesystem::path& path) {
    struct stat st {};
    // lstat() looks at a link itself, so even a dangling link counts as present and is refused.
    // Errors other than ENOENT also give false.
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    return ownFile(st);
}

std::filesystem::path setAside(const std::filesystem::path& path, std::string_view why) {
    const std::string stamp = formatDate(Clock::current().wall(), "yyyyMMdd-HHmmss");
    std::string aside = path.string() + ".aside-" + stamp;
    struct stat st {};
    // The first name has no number and later ones start at 2: "x.aside-20240102-030405", then
    // "x.aside-20240102-030405-2".
    for (int n = 2; ::lstat(aside.c_str(), &st) == 0; ++n)
        aside = path.string() + ".aside-" + stamp + "-" + std::to_string(n);
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        logf("{} is {} and cannot be set aside: {}", path.string(), why, std::strerror(errno));
        return {};
    }
    logf("{} is {}: set aside as {}", path.string(), why, aside);
    return aside;
}

int openOwnFile(const std::filesystem::path& path, int flags, std::string* error) {
    // The first round accepts an existing file. Later rounds add O_EXCL, so they succeed only by
    // creating the file, after the previous round has moved away what stood there.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Not blocking: a pipe standing at the path must not hold the program up.
        // Truncated only once it is known to be the program's own.
        const int fd = ::open(
            path.c_str(),
            (flags & ~O_TRUNC) | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (attempt > 0 ? O_EXCL : 0), 0600);
        struct stat st {};
        // Checked through the descriptor, not the path, so the file judged is the very one that is
        // returned even if the path is changed meanwhile.
        if (fd >= 0 && ::fstat(fd, &st) == 0 && ownFile(st)) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            if ((flags & O_TRUNC) != 0 && ::ftruncate(fd, 0) != 0) {
                if (error != nullptr) *error = fmt::format("cannot empty {}: {}", path.string(), std::strerror(errno));
                ::close(fd);
                return -1;
            }
            // The mode given to open() counts only for a new file; an existing one with, say, 0644
            // is narrowed here.
            if ((st.st_mode & 07777) != 0600) ::fchmod(fd, 0600);
            return fd;
        }
        // Saved before close() can change it. It matters only when open() failed; a descriptor
        // that failed the ownership check goes straight to setAside().
        const int openError = errno;
        if (fd >= 0) ::close(fd);
        // Anything but a regular file of its own (ELOOP: a link; EISDIR: a folder; ENXIO: a pipe
        // or socket without a reader; EEXIST: something came back in between) is set aside.
        if (fd < 0 && openError != ELOOP && openError != EISDIR && openError != ENXIO && openError != EEXIST &&
            openError != EWOULDBLOCK) {
            if (error != nullptr) *error = fmt::format("cannot open {}: {}", path.string(), std::strerror(openError));
            return -1;
        }
        // An empty path means the rename failed, so another round would meet the same obstacle.
        if (setAside(path, "not a file of the program's own").empty()) break;
    }
    if (error != nullptr) *error = fmt::format("cannot make {} a file of the program's own", path.string());
    return -1;
}

}  // namespace platform
