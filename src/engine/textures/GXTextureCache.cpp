/*
 * Turns image files into textures and keeps them in one dictionary, so a path loaded before costs
 * only a lookup. addImage resolves the full path, returns the stored texture if there is one, and
 * otherwise picks a loader by the text of the lower-cased path. A failed load stores nothing, so
 * the next call tries again.
 */
#include "engine/textures/GXTextureCache.h"

#include "engine/GXDictionary.h"
#include "engine/GXImage.h"
#include "engine/platform/GXFileUtils.h"
#include "engine/textures/GXTexture2D.h"

namespace gx {

namespace {
GXTextureCache* s_sharedTextureCache = nullptr;

// The cast to unsigned char is needed because std::tolower is undefined for the negative values a
// plain char can hold.
std::string lowered(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A match anywhere in the string counts, so "hero.pvr.gz" is still found by ".pvr".
bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
}  // namespace

GXTextureCache* GXTextureCache::sharedTextureCache() {
    if (s_sharedTextureCache == nullptr) s_sharedTextureCache = new GXTextureCache();
    return s_sharedTextureCache;
}

void GXTextureCache::purgeSharedTextureCache() {
    if (s_sharedTextureCache != nullptr) s_sharedTextureCache->release();
    // Clearing the pointer lets a later sharedTextureCache call build a new, empty cache.
    s_sharedTextureCache = nullptr;
}

GXTextureCache::GXTextureCache() : m_pTextures(new GXDictionary()) {}

GXTextureCache::~GXTextureCache() { m_pTextures->release(); }

unsigned int GXTextureCache::count() const { return m_pTextures->count(); }

// The first match wins, so "a.png.jpg" gives kFmtPng. For kFmtUnKnown addImage still tries to
// decode the file.
int GXTextureCache::imageFormatForPath(const std::string& lowerPath) {
    if (contains(lowerPath, ".png")) return kFmtPng;
    if (contains(lowerPath, ".jpg") || contains(lowerPath, ".jpeg")) return kFmtJpg;
    if (contains(lowerPath, ".tif") || contains(lowerPath, ".tiff")) return kFmtTiff;
    if (contains(lowerPath, ".webp")) return kFmtWebp;
    return kFmtUnKnown;
}

GXTexture2D* GXTextureCache::addImage(const char* fileImage) {
    if (fileImage == nullptr) return nullptr;
    const std::string fullPath = GXFileUtils::sharedFileUtils()->fullPathForFilename(fileImage);
    if (fullPath.empty()) return nullptr;
    if (auto* texture = static_cast<GXTexture2D*>(m_pTextures->objectForKey(fullPath))) return texture;
    const std::string lower = lowered(fullPath);
    if (contains(lower, ".pvr")) return addPVRImage(fullPath.c_str());
    if (contains(lower, ".pkm")) return addETCImage(fullPath.c_str());
    auto* image = new GXImage();
    GXTexture2D* result = nullptr;
    if (image->initWithImageFile(fullPath.c_str(), static_cast<GXImageFormat>(imageFormatForPath(lower)))) {
        auto* texture = new GXTexture2D();
        if (texture->initWithImage(image)) {
            m_pTextures->setObject(texture, fullPath);
            result = texture;
        }
        // The creation reference is given up either way. After success the dictionary's reference
        // keeps the texture alive for the caller; after a failure this frees it.
        texture->release();
    }
    image->release();
    return result;
}

GXTexture2D* GXTextureCache::addPVRImage(const char* path) {
    if (path == nullptr) return nullptr;
    if (auto* texture = static_cast<GXTexture2D*>(m_pTextures->objectForKey(path))) return texture;
    const std::string fullPath = GXFileUtils::sharedFileUtils()->fullPathForFilename(path);
    auto* texture = new GXTexture2D();
    if (!texture->initWithPVRFile(fullPath.c_str())) {
        texture->release();
        return nullptr;
    }
    m_pTextures->setObject(texture, path);
    // The pool takes over the creation reference, so the result outlives this call even if the
    // cache drops its entry straight away.
    texture->autorelease();
    return texture;
}

GXTexture2D* GXTextureCache::addETCImage(const char* path) {
    if (path == nullptr) return nullptr;
    if (auto* texture = static_cast<GXTexture2D*>(m_pTextures->objectForKey(path))) return texture;
    const std::string fullPath = GXFileUtils::sharedFileUtils()->fullPathForFilename(path);
    auto* texture = new GXTexture2D();
    if (!texture->initWithETCFile(fullPath.c_str())) {
        texture->release();
        return nullptr;
    }
    m_pTextures->setObject(texture, path);
    texture->autorelease();
    return texture;
}

// A key that is already stored wins: its texture is returned and the image is ignored.
GXTexture2D* GXTextureCache::addUIImage(GXImage* image, const char* key) {
    std::string fullPath;
    if (key != nullptr) {
        fullPath = GXFileUtils::sharedFileUtils()->fullPathForFilename(key);
        if (auto* texture = static_cast<GXTexture2D*>(m_pTextures->objectForKey(fullPath))) return texture;
    }
    auto* texture = new GXTexture2D();
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    if (key == nullptr) return texture;
    m_pTextures->setObject(texture, fullPath);
    texture->autorelease();
    return texture;
}

GXTexture2D* GXTextureCache::textureForKey(const char* key) {
    if (key == nullptr) return nullptr;
    const std::string fullPath = GXFileUtils::sharedFileUtils()->fullPathForFilename(key);
    return static_cast<GXTexture2D*>(m_pTextures->objectForKey(fullPath));
}

// Only the cache's reference goes. A texture retained elsewhere lives on, and the next addImage
// for the path loads a second one.
void GXTextureCache::removeTextureForKey(const char* textureKeyName) {
    if (textureKeyName == nullptr) return;
    const std::string fullPath = GXFileUtils::sharedFileUtils()->fullPathForFilename(textureKeyName);
    m_pTextures->removeObjectForKey(fullPath);
}

}  // namespace gx
