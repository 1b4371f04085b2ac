#include "app/DataRoot.h"

#include "app/Console.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"

#include <fcntl.h>

#include <unistd.h>
#include <cstdlib>
#include <system_error>
#include <vector>

DataRoot::~DataRoot() {
    if (!m_temporary) return;
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

bool DataRoot::open(const std::string& home, Default fallback, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string chosen = home;
    if (chosen.empty() && fallback == Default::Environment) {
        // CORVINA_HOME when set, else the platform's folder in the user's home.
        chosen = platform::paths::dataRoot().string();
    }
    if (chosen.empty()) {
        const fs::path temp = fs::temp_directory_path(ec);
        if (ec) {
            error = "no folder for temporary files: " + ec.message();
            return false;
        }
        std::string pattern = (temp / (m_temporaryName + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            error = "cannot make a temporary data root in " + temp.string() + ": " +
                    std::error_code(errno, std::generic_category()).message();
            return false;
        }
        m_path = pattern;
        m_temporary = true;
    } else {
        std::string reason;
        if (!platform::paths::ensureFolder(chosen, &reason)) {
            error = "cannot use " + chosen + " as the data root" + (reason.empty() ? "" : ": " + reason);
            return false;
        }
        m_path = fs::absolute(chosen, ec);
        if (ec) m_path = chosen;
    }
    // Saved logins lie under the root: it and its folders are the user's alone, also when an
    // earlier run made them open to others.
    for (const char* folder :
         {"", "Documents", "Library", "Library/Caches", "Library/Caches/Corvina", "Library/Preferences", "tmp"}) {
        const fs::path p = *folder != '\0' ? m_path / folder : m_path;
        if (fs::is_directory(fs::symlink_status(p, ec))) fs::permissions(p, fs::perms::owner_all, ec);
    }
    setAsideLinks();
    ::setenv("CORVINA_HOME", m_path.c_str(), 1);
    return true;
}

std::filesystem::path DataRoot::ownFile(const std::string& name) const {
    const std::filesystem::path file = m_path / name;
    const int fd = platform::openOwnFile(file, O_WRONLY);
    if (fd >= 0) ::close(fd);
    return file;
}

void DataRoot::setAsideLinks() const {
    namespace fs = std::filesystem;
    // The program makes no link: one in the root (to a file or a folder elsewhere, a system
    // file say) would have the program write there, or change its mode. Each is set aside,
    // what it points at untouched; those set aside before are passed over.
    std::vector<fs::path> links;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(m_path, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_symlink(ec) && it->path().filename().string().find(".aside-") == std::string::npos)
            links.push_back(it->path());
    }
    for (const auto& link : links) platform::setAside(link, "a link, not a file of the program's own");
}

bool openRootAndLog(DataRoot& root, const std::string& home, DataRoot::Default fallback, bool verbose, Console& console,
                    std::filesystem::path& log) {
    std::string error;
    if (!root.open(home, fallback, error)) {
        console.warn("corvina: " + error);
        return false;
    }
    log = root.path() / "corvina.log";
    if (!console.openLog(log, verbose, error)) {
        console.warn("corvina: " + error);
        return false;
    }
    // The sound library's own diagnostics go to the data root too, never to the console.
    ::setenv("ALSOFT_LOGFILE", root.ownFile("openal.log").c_str(), 0);
    return true;
}
