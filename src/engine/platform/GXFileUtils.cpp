/*
 * Turns file names into full paths and paths into bytes. A read goes from getFileData to
 * fullPathForFilename, which consults the path cache, then the lookup dictionary, then tries
 * search paths and resolution directories until a candidate exists. The cache is keyed by the
 * requested name, so replacing the dictionary or either list empties it. Paths are joined by plain
 * concatenation, which is why directories carry their trailing slash. The first sharedFileUtils()
 * call builds the instance, runs init() and installs the two reader functions for the engine core.
 */
#include "engine/platform/GXFileUtils.h"

#include "engine/GXDictionary.h"
#include "engine/GXString.h"
#include "engine/platform/GXFileUtilsLinux.h"
#include "engine/support/gxFileAccess.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <new>

namespace gx {

GXFileUtils* GXFileUtils::s_sharedFileUtils = nullptr;
bool GXFileUtils::s_popupNotify = true;

namespace {

unsigned char* readThroughFileUtils(const char* fileName, const char* mode, unsigned long* size) {
    return GXFileUtils::sharedFileUtils()->getFileData(fileName, mode, size);
}

GXDictionary* readPlistThroughFileUtils(const char* path) {
    return GXFileUtils::sharedFileUtils()->createGXDictionaryWithContentsOfFile(path ? path : "");
}

bool endsWithSlash(const std::string& s) { return !s.empty() && s.back() == '/'; }

}  // namespace

GXFileUtils* GXFileUtils::sharedFileUtils() {
    if (s_sharedFileUtils == nullptr) {
        s_sharedFileUtils = new GXFileUtilsLinux();
        s_sharedFileUtils->init();
        // Both readers go back through sharedFileUtils() on each call, so they hold no pointer to
        // an instance that purgeFileUtils() may delete.
        setFileDataReader(readThroughFileUtils);
        setPlistDictionaryReader(readPlistThroughFileUtils);
    }
    return s_sharedFileUtils;
}

void GXFileUtils::purgeFileUtils() {
    // The readers are removed before the instance is deleted; left in place, the next read through
    // them would build a new instance.
    setFileDataReader(nullptr);
    setPlistDictionaryReader(nullptr);
    delete s_sharedFileUtils;
    s_sharedFileUtils = nullptr;
}

// typeid(*this) gives the dynamic type, so a derived class gets its own value without overriding
// this.
long GXFileUtils::getClassTypeInfo() { return hashTypeName(typeid(*this)); }

GXFileUtils::~GXFileUtils() {
    if (m_pFilenameLookupDict != nullptr) m_pFilenameLookupDict->release();
}

void GXFileUtils::purgeCachedEntries() { m_fullPathCache.clear(); }

bool GXFileUtils::init() {
    m_searchPathArray.push_back(m_strDefaultResRootPath);
    m_searchResolutionsOrderArray.push_back("");
    return true;
}

unsigned char* GXFileUtils::getFileData(const char* fileName, const char* mode, unsigned long* size) {
    if (size != nullptr) *size = 0;
    if (fileName == nullptr || mode == nullptr) return nullptr;
    // A name that was not found comes back as given and is still handed to the reader, so the read
    // itself decides between data and null.
    const std::string fullPath = fullPathForFilename(fileName);
    return readRegularFile(fullPath.c_str(), mode, size);
}

unsigned char* GXFileUtils::getFileDataFromZip(const char* zipFilePath, const char* fileName, unsigned long* size) {
    if (size != nullptr) *size = 0;
    if (zipFilePath == nullptr || *zipFilePath == '\0' || fileName == nullptr) return nullptr;
    unzFile file = unzOpen(zipFilePath);
    if (file == nullptr) return nullptr;
    unsigned char* buffer = nullptr;
    // The loop body runs once; it lets every failure break out to the single unzClose below.
    do {
        if (unzLocateFile(file, fileName, 1) != UNZ_OK) break;
        char memberName[260];
        unz_file_info info{};
        if (unzGetCurrentFileInfo(file, &info, memberName, sizeof memberName, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        if (unzOpenCurrentFile(file) != UNZ_OK) break;
        const unsigned long want = info.uncompressed_size;
        // At least one byte is allocated, so an empty member returns a non-null block with size 0
        // and stays distinct from a failure. A failed allocation gives null instead of throwing,
        // which still lets the archive be closed.
        buffer = new (std::nothrow) unsigned char[want > 0 ? want : 1];
        bool ok = buffer != nullptr;
        unsigned long got = 0;
        while (ok && got < want) {
            // unzReadCurrentFile reports its count as an int, so each request is capped at
            // 1073741824 bytes to keep the result positive. A member of 3 GiB therefore takes at
            // least three reads.
            const unsigned chunk = static_cast<unsigned>(std::min<unsigned long>(want - got, 1u << 30));
            const int n = unzReadCurrentFile(file, buffer + got, chunk);
            // Zero means the data ended before the stated size and a negative value is a read
            // error; both discard the member.
            if (n <= 0) {
                ok = false;
                break;
            }
            got += static_cast<unsigned long>(n);
        }
        // Closing checks the CRC once the whole member was read.
        if (unzCloseCurrentFile(file) != UNZ_OK) ok = false;
        if (!ok || got != want) {
            delete[] buffer;
            buffer = nullptr;
            break;
        }
        // The size is stored only after the length and the close check have passed, so a null
        // result keeps the 0 set at the top.
        if (size != nullptr) *size = want;
    } while (false);
    unzClose(file);
    return buffer;
}

std::string GXFileUtils::getNewFilename(const char* fileName) {
    std::string name = fileName ? fileName : "";
    if (m_pFilenameLookupDict != nullptr) {
        // A missing entry, a value that is not a string and an empty string all leave the name
        // unchanged.
        auto* value = dynamic_cast<GXString*>(m_pFilenameLookupDict->objectForKey(name));
        if (value != nullptr && value->length() > 0) return value->getString();
    }
    return name;
}

std::string GXFileUtils::getPathForFilename(const std::string& fileName, const std::string& resolutionDirectory,
                                            const std::string& searchPath) {
    std::string file = fileName;
    std::string filePath;
    // The resolution directory goes between the name's own folder and the file. For
    // "ui/button.png" with search path "/data/" and resolution "hd/", the split gives "ui/" and
    // "button.png", and the candidate is "/data/ui/hd/button.png".
    const size_t pos = fileName.find_last_of('/');
    if (pos != std::string::npos) {
        filePath = fileName.substr(0, pos + 1);
        file = fileName.substr(pos + 1);
    }
    return getFullPathForDirectoryAndFilename(searchPath + filePath + resolutionDirectory, file);
}

std::string GXFileUtils::getFullPathForDirectoryAndFilename(const std::string& directory, const std::string& fileName) {
    std::string path = directory + fileName;
    return isFileExist(path) ? path : std::string();
}

std::string GXFileUtils::fullPathForFilename(const char* fileName) {
    if (fileName == nullptr) return std::string();
    const std::string name(fileName);
    if (isAbsolutePath(name)) return name;
    // A hit also skips the lookup dictionary, because the key is the name before renaming.
    auto cached = m_fullPathCache.find(name);
    if (cached != m_fullPathCache.end()) return cached->second;
    const std::string newName = getNewFilename(fileName);
    // Search paths are the outer loop, so an earlier path wins over a better resolution in a later
    // one. With paths A/ and B/ and resolutions "hd/" and "", the order is A/hd/, A/, B/hd/, B/.
    for (const std::string& searchPath : m_searchPathArray) {
        for (const std::string& resolution : m_searchResolutionsOrderArray) {
            std::string fullPath = getPathForFilename(newName, resolution, searchPath);
            if (!fullPath.empty()) {
                m_fullPathCache.emplace(name, fullPath);
                return fullPath;
            }
        }
    }
    return name;
}

const char* GXFileUtils::fullPathFromRelativeFile(const char* fileName, const char* relativeFile) {
    std::string relative = relativeFile ? relativeFile : "";
    const size_t pos = relative.find_last_of('/');
    // Keeps the folder with its slash, or nothing when there is none: "maps/town.tmx" with
    // "tiles.png" gives "maps/tiles.png". The result is neither searched for nor checked for
    // existence.
    relative = pos == std::string::npos ? std::string() : relative.substr(0, pos + 1);
    return GXString::create(relative + getNewFilename(fileName))->getCString();
}

void GXFileUtils::loadFilenameLookupDictionaryFromFile(const char* fileName) {
    const std::string fullPath = fullPathForFilename(fileName);
    GXDictionary* dict = createGXDictionaryWithContentsOfFile(fullPath);
    if (dict == nullptr) return;
    auto* metadata = dynamic_cast<GXDictionary*>(dict->objectForKey("metadata"));
    // The entry is tested for presence before valueForKey is asked for its number; a version other
    // than 1 is ignored.
    if (metadata != nullptr && metadata->objectForKey("version") != nullptr &&
        metadata->valueForKey("version")->intValue() == 1) {
        setFilenameLookupDictionary(dynamic_cast<GXDictionary*>(dict->objectForKey("filenames")));
    }
    // Drops the reference that came with the loaded dictionary. The inner "filenames" dictionary
    // outlives it because setFilenameLookupDictionary retained it.
    dict->release();
}

void GXFileUtils::setFilenameLookupDictionary(GXDictionary* dict) {
    m_fullPathCache.clear();
    // The new dictionary is retained before the old one is released, so passing the current one
    // again cannot free it. Null removes the lookup.
    if (dict != nullptr) dict->retain();
    if (m_pFilenameLookupDict != nullptr) m_pFilenameLookupDict->release();
    m_pFilenameLookupDict = dict;
}

std::string GXFileUtils::normalizeSearchPath(const std::string& path) {
    // An absolute path is kept and a relative one is placed under the resource root, so "img"
    // becomes the root followed by "img/".
    std::string prefixed = isAbsolutePath(path) ? path : m_strDefaultResRootPath + path;
    if (!prefixed.empty() && !endsWithSlash(prefixed)) prefixed += '/';
    return prefixed;
}

void GXFileUtils::setSearchResolutionsOrder(const std::vector<std::string>& orders) {
    m_fullPathCache.clear();
    m_searchResolutionsOrderArray.clear();
    bool hasEmpty = false;
    // Each entry is copied because a missing slash is added to it: "hd" is stored as "hd/".
    for (std::string order : orders) {
        if (order.empty()) hasEmpty = true;
        if (!order.empty() && !endsWithSlash(order)) order += '/';
        m_searchResolutionsOrderArray.push_back(std::move(order));
    }
    // Without an empty entry from the caller, one is added last, so the plain folder is the final
    // fallback; a given one keeps its place in the order.
    if (!hasEmpty) m_searchResolutionsOrderArray.push_back("");
}

void GXFileUtils::addSearchResolutionsOrder(const char* order) {
    // No slash is added here, so the caller supplies it, as in "hd/".
    m_searchResolutionsOrderArray.push_back(order ? order : "");
}

const std::vector<std::string>& GXFileUtils::getSearchResolutionsOrder() { return m_searchResolutionsOrderArray; }

void GXFileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    m_fullPathCache.clear();
    m_searchPathArray.clear();
    bool hasRoot = false;
    for (const std::string& path : paths) {
        std::string normalized = normalizeSearchPath(path);
        // Compared after normalizing, so the root is recognised in the form it is stored in. When
        // it is not listed it is appended as the last place to look.
        if (normalized == m_strDefaultResRootPath) hasRoot = true;
        m_searchPathArray.push_back(std::move(normalized));
    }
    if (!hasRoot) m_searchPathArray.push_back(m_strDefaultResRootPath);
}

void GXFileUtils::addSearchPath(const char* path) {
    m_searchPathArray.push_back(normalizeSearchPath(path ? path : ""));
}

void GXFileUtils::removeSearchPath(const char* path) {
    // Normalized as in addSearchPath, so "img" and "img/" remove the same entry. Only the first
    // match goes; a path added twice stays once.
    const std::string normalized = normalizeSearchPath(path ? path : "");
    auto it = std::find(m_searchPathArray.begin(), m_searchPathArray.end(), normalized);
    if (it != m_searchPathArray.end()) m_searchPathArray.erase(it);
}

const std::vector<std::string>& GXFileUtils::getSearchPaths() { return m_searchPathArray; }

bool GXFileUtils::isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

void GXFileUtils::setPopupNotify(bool notify) { s_popupNotify = notify; }
bool GXFileUtils::isPopupNotify() { return s_popupNotify; }

// The base class knows no property-list format, so these three report failure until a derived
// class overrides them.
GXDictionary* GXFileUtils::createGXDictionaryWithContentsOfFile(const std::string&) { return nullptr; }
bool GXFileUtils::writeToFile(GXDictionary*, const std::string&) { return false; }
GXArray* GXFileUtils::createGXArrayWithContentsOfFile(const std::string&) { return nullptr; }

}  // namespace gx
