#pragma once
// The process-wide registry of what armature export files define: armature data (bone
// trees), animation data (movements) and texture data (pivots and contours), each by name.
// It remembers which names and sprite sheets came from which configuration file, so that one
// file's data can be dropped again as a whole. Main thread only.

#include "engine/GXDictionary.h"
#include "engine/GXObject.h"
#include "studio/armature/datas/GXDatas.h"

#include <map>
#include <string>
#include <vector>

namespace gx::extension {

// What one configuration file contributed.
struct GXArmatureFileRecord {
    std::vector<std::string> spriteSheets;  // plist paths
    std::vector<std::string> armatures;
    std::vector<std::string> animations;
    std::vector<std::string> textures;
};

// Hands sprite sheets to the engine's sprite-frame cache.
class GXFrameCacheLoader {
public:
    static GXFrameCacheLoader* sharedInstance();
    // The image goes through the texture cache; the sheet's frames are added under their names.
    void addSpriteSheet(const char* plistPath, const char* imagePath);
};

class GXArmatureDataManager : public GXObject {
public:
    // Made on first use and kept for the life of the process; null only if it cannot start.
    static GXArmatureDataManager* sharedInstance();

    ~GXArmatureDataManager() override;

    virtual bool init();
    // Drops the file's armature, animation and texture names and its sheets' sprite frames,
    // forgets the record, and lets a later load read the file again.
    virtual void removeConfigFileData(const char* configFilePath);

    void putArmatureData(const char* name, GXArmatureData* data, const char* configFilePath);
    void putAnimationData(const char* name, GXAnimationData* data, const char* configFilePath);
    void putTextureData(const char* name, GXTextureData* data, const char* configFilePath);
    GXArmatureData* findArmatureData(const char* name) const;
    GXAnimationData* findAnimationData(const char* name) const;
    GXTextureData* findTextureData(const char* name) const;
    void dropArmatureData(const char* name);
    void dropAnimationData(const char* name);
    void dropTextureData(const char* name);

    // A configuration file alone: the reader also loads the sprite sheets it names.
    void addConfigFile(const char* configFilePath);
    // An image, its sprite sheet and a configuration file: the data is loaded first, then the
    // given sheet is added.
    void addArmatureFiles(const char* imagePath, const char* plistPath, const char* configFilePath);
    void addSpriteSheet(const char* plistPath, const char* imagePath, const char* configFilePath);
    bool autoLoadsSpriteSheets() const { return m_autoLoadSpriteFile; }

    // The file's record, made empty when there is none; never null.
    GXArmatureFileRecord* recordFor(const char* configFilePath);
    void ensureRecord(const char* configFilePath);

    GXDictionary* getArmatureDatas() const { return m_armatureDatas; }
    GXDictionary* getAnimationDatas() const { return m_animationDatas; }
    GXDictionary* getTextureDatas() const { return m_textureDatas; }

private:
    GXArmatureDataManager() = default;

    GXDictionary* m_armatureDatas = nullptr;
    GXDictionary* m_animationDatas = nullptr;
    GXDictionary* m_textureDatas = nullptr;
    bool m_autoLoadSpriteFile = false;
    std::map<std::string, GXArmatureFileRecord> m_fileRecords;
};

}  // namespace gx::extension
