/*
 * Stores armature, animation and texture data by name and remembers which configuration file
 * brought which name. addConfigFile and addArmatureFiles start the reader, which calls back into
 * the put methods; these fill both the dictionary and the file's record. removeConfigFileData
 * walks that record to undo the load. m_autoLoadSpriteFile is shared with the reader and has to be
 * set before a load starts.
 */
#include "studio/armature/utils/GXArmatureDataManager.h"

#include "engine/sprites/GXSpriteFrameCache.h"
#include "studio/armature/utils/GXDataReaderHelper.h"

namespace gx::extension {

namespace {

// Building a std::string from a null pointer is undefined, so a null name becomes the empty key.
std::string text(const char* s) { return s != nullptr ? s : ""; }

void dropFrom(GXDictionary* dictionary, const char* name) {
    if (dictionary != nullptr) dictionary->removeObjectForKey(text(name));
}

GXObject* findIn(GXDictionary* dictionary, const char* name) {
    return dictionary != nullptr ? dictionary->objectForKey(text(name)) : nullptr;
}

}  // namespace

GXFrameCacheLoader* GXFrameCacheLoader::sharedInstance() {
    static GXFrameCacheLoader loader;
    return &loader;
}

void GXFrameCacheLoader::addSpriteSheet(const char* plistPath, const char* imagePath) {
    GXSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(plistPath, imagePath);
}

GXArmatureDataManager* GXArmatureDataManager::sharedInstance() {
    // The lambda runs once, on the first call; a failed init leaves null for good, and no later
    // call tries again.
    static GXArmatureDataManager* instance = [] {
        auto* manager = new GXArmatureDataManager();
        if (!manager->init()) {
            delete manager;
            return static_cast<GXArmatureDataManager*>(nullptr);
        }
        return manager;
    }();
    return instance;
}

GXArmatureDataManager::~GXArmatureDataManager() {
    for (GXDictionary* dictionary : {m_armatureDatas, m_animationDatas, m_textureDatas}) {
        if (dictionary == nullptr) continue;
        dictionary->removeAllObjects();
        dictionary->release();
    }
    m_fileRecords.clear();
}

bool GXArmatureDataManager::init() {
    m_armatureDatas = GXDictionary::create();
    m_armatureDatas->retain();
    m_animationDatas = GXDictionary::create();
    m_animationDatas->retain();
    m_textureDatas = GXDictionary::create();
    m_textureDatas->retain();
    return true;
}

void GXArmatureDataManager::putArmatureData(const char* name, GXArmatureData* data, const char* configFilePath) {
    if (m_armatureDatas == nullptr) return;
    // Noted under the file as well, so that removeConfigFileData can find the name; the list is
    // not checked for duplicates.
    recordFor(configFilePath)->armatures.push_back(text(name));
    m_armatureDatas->setObject(data, text(name));
}

void GXArmatureDataManager::putAnimationData(const char* name, GXAnimationData* data, const char* configFilePath) {
    if (m_animationDatas == nullptr) return;
    recordFor(configFilePath)->animations.push_back(text(name));
    m_animationDatas->setObject(data, text(name));
}

void GXArmatureDataManager::putTextureData(const char* name, GXTextureData* data, const char* configFilePath) {
    if (m_textureDatas == nullptr) return;
    recordFor(configFilePath)->textures.push_back(text(name));
    m_textureDatas->setObject(data, text(name));
}

GXArmatureData* GXArmatureDataManager::findArmatureData(const char* name) const {
    return static_cast<GXArmatureData*>(findIn(m_armatureDatas, name));
}

GXAnimationData* GXArmatureDataManager::findAnimationData(const char* name) const {
    return static_cast<GXAnimationData*>(findIn(m_animationDatas, name));
}

GXTextureData* GXArmatureDataManager::findTextureData(const char* name) const {
    return static_cast<GXTextureData*>(findIn(m_textureDatas, name));
}

// Only the dictionary entry goes; the name stays in the file's record.
void GXArmatureDataManager::dropArmatureData(const char* name) { dropFrom(m_armatureDatas, name); }

void GXArmatureDataManager::dropAnimationData(const char* name) { dropFrom(m_animationDatas, name); }

void GXArmatureDataManager::dropTextureData(const char* name) { dropFrom(m_textureDatas, name); }

void GXArmatureDataManager::addConfigFile(const char* configFilePath) {
    ensureRecord(configFilePath);
    // Set before loading, because the reader asks for it during the same call to decide whether to
    // add the sheets the file names.
    m_autoLoadSpriteFile = true;
    GXDataReaderHelper::sharedInstance()->loadFile(configFilePath);
}

void GXArmatureDataManager::addArmatureFiles(const char* imagePath, const char* plistPath, const char* configFilePath) {
    ensureRecord(configFilePath);
    // Keeps the reader from adding the sheets named in the file, since the caller's own sheet is
    // added below.
    m_autoLoadSpriteFile = false;
    GXDataReaderHelper::sharedInstance()->loadFile(configFilePath);
    addSpriteSheet(plistPath, imagePath, configFilePath);
}

void GXArmatureDataManager::addSpriteSheet(const char* plistPath, const char* imagePath, const char* configFilePath) {
    recordFor(configFilePath)->spriteSheets.push_back(text(plistPath));
    GXFrameCacheLoader::sharedInstance()->addSpriteSheet(plistPath, imagePath);
}

GXArmatureFileRecord* GXArmatureDataManager::recordFor(const char* configFilePath) {
    // operator[] makes an empty record for a new path. Map entries do not move on insertion, so
    // the pointer stays valid until the entry is erased.
    return &m_fileRecords[text(configFilePath)];
}

void GXArmatureDataManager::ensureRecord(const char* configFilePath) {
    // Leaves an existing record as it is, so asking to load a file again does not lose the names
    // noted earlier.
    m_fileRecords.try_emplace(text(configFilePath));
}

void GXArmatureDataManager::removeConfigFileData(const char* configFilePath) {
    // A copy, so the loops do not depend on the map entry erased below. An unknown path gets an
    // empty record here, which goes again at the end.
    const GXArmatureFileRecord record = *recordFor(configFilePath);
    for (const std::string& name : record.armatures) dropArmatureData(name.c_str());
    for (const std::string& name : record.animations) dropAnimationData(name.c_str());
    for (const std::string& name : record.textures) dropTextureData(name.c_str());
    for (const std::string& plist : record.spriteSheets) {
        GXSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFramesFromFile(plist.c_str());
    }
    m_fileRecords.erase(text(configFilePath));
    // loadFile skips a path that is on its list, so without this a later load would do nothing.
    // The path has to be spelled as it was for loading.
    GXDataReaderHelper::sharedInstance()->forgetFile(text(configFilePath));
}

}  // namespace gx::extension
