#pragma once
// The engine's one way from a file name to a full path and to file contents: a lookup
// dictionary, search paths and resolution directories with a cache of found paths; whole
// files and zip members; property lists to and from dictionaries and arrays.
//
// The shared instance (a GXFileUtilsLinux) installs itself as the engine core's file and
// property-list reader when it is made. Main thread only.

#include "engine/GXTypeInfo.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace gx {

class GXArray;
class GXDictionary;

class GXFileUtils : public TypeInfo {
public:
    static GXFileUtils* sharedFileUtils();
    // Deletes the shared instance; the next sharedFileUtils() builds a fresh one.
    static void purgeFileUtils();

    long getClassTypeInfo() override;
    ~GXFileUtils() override;

    virtual void purgeCachedEntries();

    // The whole file (regular files only) as a new[] block without terminator; its size in
    // *size. Null with size 0 when it cannot be read. An empty file gives a block and size 0.
    virtual unsigned char* getFileData(const char* fileName, const char* mode, unsigned long* size);
    // One member of a zip archive (case-sensitive name) as a new[] block; null with size 0
    // when the archive or member cannot be read, is short or fails its checksum.
    virtual unsigned char* getFileDataFromZip(const char* zipFilePath, const char* fileName, unsigned long* size);

    // Absolute names come back unchanged; relative ones through the lookup dictionary, then
    // each search path and within it each resolution directory; the name itself when nothing
    // is found (not cached).
    virtual std::string fullPathForFilename(const char* fileName);
    // A property list {"metadata": {"version": 1}, "filenames": {name: name}}; anything else
    // leaves the lookup as it was.
    virtual void loadFilenameLookupDictionaryFromFile(const char* fileName);
    virtual void setFilenameLookupDictionary(GXDictionary* dict);
    // The relative file's directory + the looked-up name (an autoreleased string's text).
    virtual const char* fullPathFromRelativeFile(const char* fileName, const char* relativeFile);

    virtual void setSearchResolutionsOrder(const std::vector<std::string>& orders);
    // Appended as given, after the final "" entry, without emptying the cache.
    virtual void addSearchResolutionsOrder(const char* order);
    virtual const std::vector<std::string>& getSearchResolutionsOrder();
    virtual void setSearchPaths(const std::vector<std::string>& paths);
    virtual void addSearchPath(const char* path);
    virtual void removeSearchPath(const char* path);
    virtual const std::vector<std::string>& getSearchPaths();

    virtual std::string getWritablePath() = 0;
    virtual bool isFileExist(const std::string& path) = 0;
    virtual bool isAbsolutePath(const std::string& path);

    virtual void setPopupNotify(bool notify);
    virtual bool isPopupNotify();

    // Search paths = [root], resolution directories = [""].
    virtual bool init();

    // Property lists. The results carry one reference owned by the caller.
    // Null when the file is not a readable property-list dictionary.
    virtual GXDictionary* createGXDictionaryWithContentsOfFile(const std::string& fileName);
    // The real result of the (atomic) write.
    virtual bool writeToFile(GXDictionary* dict, const std::string& fullPath);
    // An empty array when the file is not a readable property-list array.
    virtual GXArray* createGXArrayWithContentsOfFile(const std::string& fileName);

    virtual std::string getNewFilename(const char* fileName);
    virtual std::string getPathForFilename(const std::string& fileName, const std::string& resolutionDirectory,
                                           const std::string& searchPath);
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& directory, const std::string& fileName);

protected:
    GXFileUtils() = default;
    // Root prefix for a relative path, then a trailing "/" when not empty.
    std::string normalizeSearchPath(const std::string& path);

    GXDictionary* m_pFilenameLookupDict = nullptr;
    std::vector<std::string> m_searchResolutionsOrderArray;
    std::vector<std::string> m_searchPathArray;
    std::string m_strDefaultResRootPath;
    std::unordered_map<std::string, std::string> m_fullPathCache;

    static GXFileUtils* s_sharedFileUtils;
    static bool s_popupNotify;
};

}  // namespace gx
