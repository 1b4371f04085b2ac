/*
 * Binds the general file lookup to a resource folder and the POSIX file system. Relative
 * candidates get the folder put in front before they are tested, so paths found by the inherited
 * search already include it. Property lists are read through the inherited getFileData, and so
 * through the same lookup, before the XML functions convert them.
 */
#include "engine/platform/GXFileUtilsLinux.h"

#include "engine/GXArray.h"
#include "engine/GXDictionary.h"
#include "engine/platform/GXPlistXml.h"
#include "engine/support/gxFileAccess.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"

#include <sys/stat.h>

namespace gx {

namespace {

// stat follows symbolic links, so a link to a regular file counts while a folder does not.
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The whole file through the normal lookup, as text for the XML reader.
std::string readWhole(GXFileUtils& utils, const std::string& fileName, bool* ok) {
    unsigned long size = 0;
    unsigned char* data = utils.getFileData(fileName.c_str(), "rb", &size);
    *ok = data != nullptr;
    std::string text;
    // Copied by length, so zero bytes do not cut the text short. An empty file sets ok but gives
    // empty text, which the XML reader then rejects.
    if (data != nullptr) text.assign(reinterpret_cast<const char*>(data), size);
    delete[] data;
    return text;
}

}  // namespace

GXFileUtilsLinux::GXFileUtilsLinux() { setBundlePath(platform::paths::bundle().string()); }

void GXFileUtilsLinux::setBundlePath(const std::string& path) {
    m_bundlePath = path;
    if (!m_bundlePath.empty() && m_bundlePath.back() != '/') m_bundlePath += '/';
    // Cached paths contain the previous folder, so they must not outlive the change.
    m_fullPathCache.clear();
}

std::string GXFileUtilsLinux::getWritablePath() {
    std::string path = platform::paths::documents().string();
    platform::paths::ensureFolder(path);
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

bool GXFileUtilsLinux::isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

bool GXFileUtilsLinux::isFileExist(const std::string& path) {
    if (path.empty()) return false;
    if (path[0] == '/') return isRegularFile(path);
    return isRegularFile(m_bundlePath + path);
}

std::string GXFileUtilsLinux::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                                 const std::string& fileName) {
    // With bundle "/app/res/", directory "ui/" and file "a.png" this tests "/app/res/ui/a.png"; a
    // directory starting with "/" is used without the bundle.
    const std::string path =
        (directory.empty() || directory[0] != '/' ? m_bundlePath : std::string()) + directory + fileName;
    return isRegularFile(path) ? path : std::string();
}

GXDictionary* GXFileUtilsLinux::createGXDictionaryWithContentsOfFile(const std::string& fileName) {
    bool ok = false;
    const std::string text = readWhole(*this, fileName, &ok);
    return ok ? plistDictionaryFromXml(text.data(), text.size()) : nullptr;
}

GXArray* GXFileUtilsLinux::createGXArrayWithContentsOfFile(const std::string& fileName) {
    bool ok = false;
    const std::string text = readWhole(*this, fileName, &ok);
    GXArray* array = ok ? plistArrayFromXml(text.data(), text.size()) : nullptr;
    // Callers get an array to release on every path, even after a failed read or parse.
    return array != nullptr ? array : new GXArray();
}

bool GXFileUtilsLinux::writeToFile(GXDictionary* dict, const std::string& fullPath) {
    if (dict == nullptr || fullPath.empty()) return false;
    const std::optional<std::string> text = plistXmlFromDictionary(dict);
    // The write starts only once the whole dictionary has been converted, so a failed conversion
    // leaves an existing file untouched.
    return text && platform::writeFileAtomically(fullPath, *text);
}

}  // namespace gx
