#pragma once
// Image files become textures here, once per full path; the loader is chosen by the
// lower-cased path (".pvr", ".pkm", else the image decoder with a hint from the extension).

#include "engine/GXObject.h"

#include <string>

namespace gx {

class GXDictionary;
class GXImage;
class GXTexture2D;

class GXTextureCache : public GXObject {
public:
    static GXTextureCache* sharedTextureCache();
    static void purgeSharedTextureCache();

    GXTextureCache();
    ~GXTextureCache() override;

    // The cached or newly loaded texture of the file; null when it cannot be loaded.
    GXTexture2D* addImage(const char* fileImage);
    GXTexture2D* addPVRImage(const char* path);
    GXTexture2D* addETCImage(const char* path);
    // With a key: cached under the key's full path. Without: a new texture the caller owns.
    GXTexture2D* addUIImage(GXImage* image, const char* key);
    GXTexture2D* textureForKey(const char* key);
    void removeTextureForKey(const char* textureKeyName);
    unsigned int count() const;

    // The decoder hint for a lower-cased path.
    static int imageFormatForPath(const std::string& lowerPath);

private:
    GXDictionary* m_pTextures;
};

}  // namespace gx
