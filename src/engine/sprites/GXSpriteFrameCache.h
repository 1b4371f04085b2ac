#pragma once
// The shared table of sprite frames by name, filled from sprite-sheet property lists.
//
// A sheet is a dictionary with "frames" (frame name → frame dictionary) and an optional
// "metadata" dictionary ("format" 0 to 3, "textureFileName" relative to the sheet). The
// first frame loaded under a name stays; format 3 frames may carry aliases, which
// spriteFrameByName also answers. Main thread only.

#include "engine/GXObject.h"

#include <set>
#include <string>
#include <string_view>

namespace gx {

class GXDictionary;
class GXSpriteFrame;
class GXTexture2D;

class GXSpriteFrameCache : public GXObject {
public:
    static GXSpriteFrameCache* sharedSpriteFrameCache();
    // Releases the shared cache with its frames and aliases.
    static void purgeSharedSpriteFrameCache();

    GXSpriteFrameCache();
    ~GXSpriteFrameCache() override;

    // Loads a sheet once (by the name given). The texture is the metadata's file beside the
    // sheet, else the sheet's name with ".png" for its extension. When the texture or the
    // sheet cannot be read nothing is added and the name is not recorded.
    void addSpriteFramesWithFile(const char* plist);
    void addSpriteFramesWithFile(const char* plist, GXTexture2D* texture);
    void addSpriteFramesWithFile(const char* plist, const char* textureFileName);
    void addSpriteFramesWithDictionary(GXDictionary* dictionary, GXTexture2D* texture);

    // Removes the frames the sheet names (aliases stay) and forgets the sheet.
    void removeSpriteFramesFromFile(const char* plist);
    void removeSpriteFramesFromDictionary(GXDictionary* dictionary);

    // The frame of that name, else the frame an alias of that name points at; null otherwise.
    GXSpriteFrame* spriteFrameByName(const char* name);

    bool isLoaded(const char* plist) const { return plist != nullptr && m_loadedFileNames.count(plist) > 0; }
    unsigned int frameCount() const;

private:
    // The sheet's property list (owned by the caller); null, logged, when it cannot be read.
    static GXDictionary* readSheet(const char* plist);
    // The names a format-3 frame is also known by, each leading to the frame's name.
    void addAliases(GXDictionary* frameDict, std::string_view name);
    GXDictionary* m_pSpriteFrames;
    GXDictionary* m_pSpriteFramesAliases;
    std::set<std::string> m_loadedFileNames;
};

}  // namespace gx
