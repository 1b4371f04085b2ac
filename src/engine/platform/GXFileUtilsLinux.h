#pragma once
// File utilities over a read-only resource folder (the bundle, by default the program's
// resources folder) and the file system. Relative names resolve inside the resource folder,
// absolute ones in the file system; only regular files count. Property lists are XML.

#include "engine/platform/GXFileUtils.h"

namespace gx {

class GXFileUtilsLinux : public GXFileUtils {
public:
    GXFileUtilsLinux();

    // The resource folder relative names resolve in; empties the path cache.
    void setBundlePath(const std::string& path);
    const std::string& getBundlePath() const { return m_bundlePath; }

    // The documents folder of the data root + "/".
    std::string getWritablePath() override;
    bool isFileExist(const std::string& path) override;
    bool isAbsolutePath(const std::string& path) override;
    std::string getFullPathForDirectoryAndFilename(const std::string& directory, const std::string& fileName) override;
    GXDictionary* createGXDictionaryWithContentsOfFile(const std::string& fileName) override;
    bool writeToFile(GXDictionary* dict, const std::string& fullPath) override;
    GXArray* createGXArrayWithContentsOfFile(const std::string& fileName) override;

private:
    std::string m_bundlePath;  // ends with "/"
};

}  // namespace gx
