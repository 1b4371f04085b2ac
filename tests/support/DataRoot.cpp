#include "support/DataRoot.h"

#include <unistd.h>
#include <cstdlib>
#include <system_error>

namespace testsupport {

ScopedDataRoot::ScopedDataRoot() {
    namespace fs = std::filesystem;
    if (const char* previous = std::getenv("CORVINA_HOME")) m_previous = previous;
    std::string pattern = (fs::temp_directory_path() / "corvina-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    m_path = pattern;
    ::setenv("CORVINA_HOME", pattern.c_str(), 1);
}

ScopedDataRoot::~ScopedDataRoot() {
    if (m_previous)
        ::setenv("CORVINA_HOME", m_previous->c_str(), 1);
    else
        ::unsetenv("CORVINA_HOME");
    // A worker may still be writing a file the case had it keep (a made identifier's): a folder it wrote into
    // while the tree was being removed is removed again.
    std::error_code ec;
    for (int tries = 0; tries < 10 && !m_path.empty() && std::filesystem::exists(m_path, ec); ++tries)
        std::filesystem::remove_all(m_path, ec);
}

}  // namespace testsupport
