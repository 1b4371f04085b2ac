#include "app/DataRoot.h"

#include "platform/foundation/Paths.h"

#include <unistd.h>
#include <cstdlib>
#include <system_error>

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
        std::string pattern = (temp / "corvina-demo-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            error = "cannot make a temporary data root in " + temp.string() + ": " +
                    std::error_code(errno, std::generic_category()).message();
            return false;
        }
        m_path = pattern;
        m_temporary = true;
    } else {
        fs::create_directories(chosen, ec);
        if (ec || !fs::is_directory(chosen)) {
            error = "cannot use " + chosen + " as the data root" + (ec ? ": " + ec.message() : "");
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
    ::setenv("CORVINA_HOME", m_path.c_str(), 1);
    return true;
}
