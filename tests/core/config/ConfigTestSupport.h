#pragma once
// Shared pieces of the configuration tests: a session delegate that records what it hears,
// and a private bundle folder.

#include "core/session/UserStatusDelegate.h"
#include "platform/foundation/Files.h"

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace configtest {

// Every report as one line: "finish", "face:<text>", "item:<text>", "version:<text>",
// "base:<text>" or "base:nil".
struct Recorder : UserStatusDelegate {
    std::vector<std::string> events;
    void loadFaceConfigXmlError(const std::string& e) override { events.push_back("face:" + e); }
    void loadItemConfigXmlError(const std::string& e) override { events.push_back("item:" + e); }
    void loadItemXmlVersionError(const std::string& e) override { events.push_back("version:" + e); }
    void loadBaseDataFromConfigXmlError(const std::optional<std::string>& e) override {
        events.push_back("base:" + e.value_or("nil"));
    }
    void loadBaseDataFromConfigXmlFinish(bool finished) override {
        events.push_back(finished ? "finish" : "finish:NO");
    }
    size_t count(const std::string& e) const {
        size_t n = 0;
        for (const auto& x : events) n += x == e;
        return n;
    }
};

// A bundle folder of its own for the test's lifetime (CORVINA_BUNDLE), removed afterwards.
class ScopedBundle {
public:
    ScopedBundle() {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvina-bundle-XXXXXX").string();
        m_dir = ::mkdtemp(pattern.data());
        ::setenv("CORVINA_BUNDLE", m_dir.c_str(), 1);
    }
    ~ScopedBundle() {
        ::unsetenv("CORVINA_BUNDLE");
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    void add(const std::string& name, const std::string& bytes) const {
        platform::writeFileAtomically(m_dir / name, bytes);
    }
    const std::filesystem::path& dir() const { return m_dir; }

private:
    std::filesystem::path m_dir;
};

}  // namespace configtest
