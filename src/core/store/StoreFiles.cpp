#include "core/store/StoreFiles.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;
using platform::logf;

namespace {
constexpr const char* kJournals[] = {"-wal", "-journal", "-shm"};
}

std::optional<StoreFiles::Identity> StoreFiles::identity(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return Identity{st.st_dev, st.st_ino};
}

bool StoreFiles::privateFolder(const std::string& folder) {
    // A link (to a folder elsewhere) or a file in the folder's place is set aside: the store
    // lives in the data root, and only a folder the program made has its mode changed.
    struct stat st {};
    if (::lstat(folder.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) &&
        platform::setAside(folder, "not a folder of the program's own").empty())
        return false;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        logf("Cannot create folder {}: {}", folder, std::error_code(errno, std::generic_category()).message());
        return false;
    }
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if ((st.st_mode & 0777) != 0700) ::chmod(folder.c_str(), 0700);
    return true;
}

bool StoreFiles::privateFile(const std::string& path) {
    // A link, a pipe or a second name of another file is set aside and a file of the store's
    // own made in its place; the journals beside it likewise (SQLite would follow a link).
    const int fd = platform::openOwnFile(path, O_RDWR);
    if (fd < 0) return false;
    ::close(fd);
    for (const char* journal : kJournals) {
        const std::string file = path + journal;
        struct stat st {};
        if (::lstat(file.c_str(), &st) != 0) continue;
        if (!platform::isOwnFileOrAbsent(file)) {
            platform::setAside(file, "not a file of the program's own");
        } else if ((st.st_mode & 0777) != 0600) {
            ::chmod(file.c_str(), 0600);
        }
    }
    return true;
}

std::string StoreFiles::asideName(const std::string& path) {
    const std::string stamp = platform::formatDate(platform::Clock::current().wall(), "yyyyMMdd-HHmmss");
    std::string aside = path + ".damaged-" + stamp;
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n)
        aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
    return aside;
}

std::string StoreFiles::setAside(const std::string& path, const std::string& reason) {
    const std::string aside = asideName(path);
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        logf("{} is not a sound database ({}) and cannot be moved aside: {}", path, reason, ec.message());
        return {};
    }
    // The journals belong to the damaged file: replayed into a new one they would damage it.
    for (const char* journal : {"-wal", "-journal"}) {
        if (fs::exists(path + journal, ec)) fs::rename(path + journal, aside + journal, ec);
    }
    fs::remove(path + "-shm", ec);
    logf("{} is not a sound database ({}); moved aside as {}", path, reason, aside);
    return aside;
}

void StoreFiles::remove(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
    for (const char* journal : kJournals) fs::remove(path + journal, ec);
}
