/*
 * Fills a node from one stat call on a cache file, turning size, owner and modification time into
 * the fields the purge sorts by.
 */
#include "core/session/FileNode.h"

#include "platform/foundation/Log.h"

#include <pwd.h>
#include <sys/stat.h>

void FileNode::initFileNodeByFilePathFileName(const std::string& folder, const std::string& name) {
    const std::string path = folder + "/" + name;
    platform::logf("path: {}", path);
    struct stat st {};
    // A failed stat returns before any assignment, so the node keeps whatever it held.
    if (::stat(path.c_str(), &st) != 0) {
        platform::logf("Path ({}) is invalid.", path);
        return;
    }
    // Cache files are written once, so their modification time is their creation time.
    const auto modified = platform::WallTime(std::chrono::seconds(st.st_mtim.tv_sec));
    fileName = name;
    fileCreationDate = modified;
    fileModifyDate = modified;
    fileSize = static_cast<uint64_t>(st.st_size);
    if (const passwd* pw = ::getpwuid(st.st_uid)) fileOwner = pw->pw_name;
}
