/*
 * Turns sprite sheets into frames stored by name in one shared table, with a second table that
 * maps alias names to frame names. The file loaders skip a sheet already recorded, read it, hand
 * its dictionary and a texture to addSpriteFramesWithDictionary(), and then record the file name.
 * Lookup tries frame names before aliases. Removal by file reads the sheet again to learn which
 * names to drop, then forgets the file so that it can be loaded anew.
 */
#include "engine/sprites/GXSpriteFrameCache.h"

#include "engine/GXArray.h"
#include "engine/GXDictionary.h"
#include "engine/GXDirector.h"
#include "engine/GXMacros.h"
#include "engine/GXString.h"
#include "engine/platform/GXCommon.h"
#include "engine/platform/GXFileUtils.h"
#include "engine/sprites/GXSpriteFrame.h"
#include "engine/textures/GXTextureCache.h"

#include <cstdlib>

namespace gx {

namespace {

GXSpriteFrameCache* s_sharedSpriteFrameCache = nullptr;

// The text of a string entry; empty for a missing entry or one of another kind.
const char* textOf(GXDictionary* dict, const char* key) {
    auto* string = dynamic_cast<GXString*>(dict->objectForKey(std::string_view(key)));
    return string != nullptr ? string->getCString() : "";
}
// A missing entry reads as empty text, which atof turns into 0; intOf() behaves the same way.
float floatOf(GXDictionary* dict, const char* key) { return static_cast<float>(std::atof(textOf(dict, key))); }
int intOf(GXDictionary* dict, const char* key) { return std::atoi(textOf(dict, key)); }
// The comparison is exact: any text other than these three counts as true, even "False" or "no".
bool boolOf(GXDictionary* dict, const char* key) {
    const std::string_view text = textOf(dict, key);
    return !(text.empty() || text == "0" || text == "false");
}

// The sheet's name with its extension (after the last '.' of the file part) replaced by
// ".png"; a name without an extension gets ".png" appended.
std::string defaultTexturePath(const std::string& plist) {
    const size_t slash = plist.find_last_of('/');
    const size_t dot = plist.find_last_of('.');
    // A dot before the last slash belongs to a directory: "ui/hud.plist" gives "ui/hud.png", while
    // "v1.2/hud" gives "v1.2/hud.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return plist + ".png";
    return plist.substr(0, dot) + ".png";
}

}  // namespace

GXSpriteFrameCache* GXSpriteFrameCache::sharedSpriteFrameCache() {
    if (s_sharedSpriteFrameCache == nullptr) {
        s_sharedSpriteFrameCache = new GXSpriteFrameCache();
        GXDirector::registerCachePurge(&GXSpriteFrameCache::purgeSharedSpriteFrameCache);
    }
    return s_sharedSpriteFrameCache;
}

void GXSpriteFrameCache::purgeSharedSpriteFrameCache() { GX_SAFE_RELEASE_NULL(s_sharedSpriteFrameCache); }

GXSpriteFrameCache::GXSpriteFrameCache()
    : m_pSpriteFrames(new GXDictionary()), m_pSpriteFramesAliases(new GXDictionary()) {}

GXSpriteFrameCache::~GXSpriteFrameCache() {
    m_pSpriteFrames->release();
    m_pSpriteFramesAliases->release();
}

unsigned int GXSpriteFrameCache::frameCount() const { return m_pSpriteFrames->count(); }

void GXSpriteFrameCache::addSpriteFramesWithDictionary(GXDictionary* dictionary, GXTexture2D* texture) {
    if (dictionary == nullptr) return;
    auto* metadata = dynamic_cast<GXDictionary*>(dictionary->objectForKey("metadata"));
    auto* frames = dynamic_cast<GXDictionary*>(dictionary->objectForKey("frames"));
    // A sheet without metadata, or whose metadata has no format entry, is read as format 0.
    const int format = metadata != nullptr ? intOf(metadata, "format") : 0;
    if (frames == nullptr || frames->count() == 0) return;
    if (format < 0 || format > 3) {
        printLog("GXSpriteFrameCache: unsupported sprite sheet format %d; no frames added", format);
        return;
    }

    GXDICT_FOREACH(frames, element) {
        auto* frameDict = dynamic_cast<GXDictionary*>(element->getObject());
        if (frameDict == nullptr) continue;
        const std::string_view name(element->getStrKey(), element->getStrKeyLength());
        // The first frame loaded under a name stays. The later entry is skipped whole, its aliases
        // included.
        if (m_pSpriteFrames->objectForKey(name) != nullptr) continue;

        auto* frame = new GXSpriteFrame();
        // Format 0 keeps each number in its own entry and knows no rotation; a negative original
        // size counts by its absolute value.
        if (format == 0) {
            const GXRect rect(floatOf(frameDict, "x"), floatOf(frameDict, "y"), floatOf(frameDict, "width"),
                              floatOf(frameDict, "height"));
            const GXPoint offset(floatOf(frameDict, "offsetX"), floatOf(frameDict, "offsetY"));
            const GXSize original(static_cast<float>(std::abs(intOf(frameDict, "originalWidth"))),
                                  static_cast<float>(std::abs(intOf(frameDict, "originalHeight"))));
            frame->initWithTexture(texture, rect, false, offset, original);
        } else if (format == 1 || format == 2) {
            const GXRect rect = GXRectFromString(textOf(frameDict, "frame"));
            // Format 1 ignores a rotated entry even if the sheet has one.
            const bool rotated = format == 2 && boolOf(frameDict, "rotated");
            const GXPoint offset = GXPointFromString(textOf(frameDict, "offset"));
            const GXSize source = GXSizeFromString(textOf(frameDict, "sourceSize"));
            frame->initWithTexture(texture, rect, rotated, offset, source);
        } else {
            const GXSize spriteSize = GXSizeFromString(textOf(frameDict, "spriteSize"));
            const GXPoint spriteOffset = GXPointFromString(textOf(frameDict, "spriteOffset"));
            const GXSize sourceSize = GXSizeFromString(textOf(frameDict, "spriteSourceSize"));
            const GXRect textureRect = GXRectFromString(textOf(frameDict, "textureRect"));
            const bool rotated = boolOf(frameDict, "textureRotated");
            addAliases(frameDict, name);
            // The position comes from textureRect but the size from spriteSize: a textureRect at
            // 10, 20 of size 32 x 64 with a spriteSize of 64 x 32 gives the rectangle 10, 20, 64,
            // 32.
            frame->initWithTexture(
                texture, GXRect(textureRect.origin.x, textureRect.origin.y, spriteSize.width, spriteSize.height),
                rotated, spriteOffset, sourceSize);
        }
        m_pSpriteFrames->setObject(frame, name);
        // Drops the reference from new; the dictionary's own keeps the frame alive.
        frame->release();
    }
}

// Stores the frame's name under each alias, not the frame itself, so an alias leads to whatever
// frame holds that name at lookup time. Entries that are not strings are skipped.
void GXSpriteFrameCache::addAliases(GXDictionary* frameDict, std::string_view name) {
    auto* aliases = dynamic_cast<GXArray*>(frameDict->objectForKey("aliases"));
    if (aliases == nullptr) return;
    for (GXObject* object : *aliases) {
        auto* alias = dynamic_cast<GXString*>(object);
        if (alias == nullptr) continue;
        auto* target = new GXString(std::string(name));
        m_pSpriteFramesAliases->setObject(target, alias->getString());
        target->release();
    }
}

// The caller owns the returned dictionary and has to release it. A failed read is logged here, so
// callers just return on null.
GXDictionary* GXSpriteFrameCache::readSheet(const char* plist) {
    GXFileUtils* files = GXFileUtils::sharedFileUtils();
    GXDictionary* dict = files->createGXDictionaryWithContentsOfFile(files->fullPathForFilename(plist));
    if (dict == nullptr) printLog("GXSpriteFrameCache: cannot read the sprite sheet %s", plist);
    return dict;
}

void GXSpriteFrameCache::addSpriteFramesWithFile(const char* plist, GXTexture2D* texture) {
    if (plist == nullptr || isLoaded(plist)) return;
    GXDictionary* dict = readSheet(plist);
    if (dict == nullptr) return;
    addSpriteFramesWithDictionary(dict, texture);
    // Recorded as the caller wrote it, not as the full path that readSheet() resolves.
    m_loadedFileNames.insert(plist);
    dict->release();
}

void GXSpriteFrameCache::addSpriteFramesWithFile(const char* plist, const char* textureFileName) {
    if (plist == nullptr || textureFileName == nullptr) return;
    // The texture is fetched before the overload below checks whether the sheet is loaded. If it
    // cannot be fetched, the sheet is not read at all.
    GXTexture2D* texture = GXTextureCache::sharedTextureCache()->addImage(textureFileName);
    if (texture != nullptr) {
        addSpriteFramesWithFile(plist, texture);
    } else {
        printLog("GXSpriteFrameCache: couldn't load texture file %s", textureFileName);
    }
}

void GXSpriteFrameCache::addSpriteFramesWithFile(const char* plist) {
    if (plist == nullptr || isLoaded(plist)) return;
    GXDictionary* dict = readSheet(plist);
    if (dict == nullptr) return;
    GXFileUtils* files = GXFileUtils::sharedFileUtils();

    std::string texturePath;
    if (auto* metadata = dynamic_cast<GXDictionary*>(dict->objectForKey("metadata"))) {
        const char* textureFileName = textOf(metadata, "textureFileName");
        if (textureFileName[0] != '\0') texturePath = files->fullPathFromRelativeFile(textureFileName, plist);
    }
    // Covers missing metadata as well as a missing or empty texture name in it.
    if (texturePath.empty()) texturePath = defaultTexturePath(plist);

    if (GXTexture2D* texture = GXTextureCache::sharedTextureCache()->addImage(texturePath.c_str())) {
        addSpriteFramesWithDictionary(dict, texture);
        // Recorded only once the texture is there, so a later call can try a failed sheet again.
        m_loadedFileNames.insert(plist);
    } else {
        printLog("GXSpriteFrameCache: couldn't load texture %s", texturePath.c_str());
    }
    dict->release();
}

// The cache does not note which file a frame came from, so the sheet has to be readable again
// here. If it is not, its frames stay and the file still counts as loaded.
void GXSpriteFrameCache::removeSpriteFramesFromFile(const char* plist) {
    if (plist == nullptr) return;
    GXDictionary* dict = readSheet(plist);
    if (dict == nullptr) return;
    removeSpriteFramesFromDictionary(dict);
    m_loadedFileNames.erase(plist);
    dict->release();
}

// Frames are matched by name alone, so a frame that another sheet added under the same name is
// removed too.
void GXSpriteFrameCache::removeSpriteFramesFromDictionary(GXDictionary* dictionary) {
    if (dictionary == nullptr) return;
    auto* frames = dynamic_cast<GXDictionary*>(dictionary->objectForKey("frames"));
    if (frames == nullptr) return;
    // Collect first, then remove: the sheet may name a frame twice only through the cache.
    GXArray* keys = GXArray::createWithCapacity(frames->count());
    GXDICT_FOREACH(frames, element) {
        const std::string_view name(element->getStrKey(), element->getStrKeyLength());
        if (m_pSpriteFrames->objectForKey(name) != nullptr) keys->addObject(GXString::create(name));
    }
    m_pSpriteFrames->removeObjectsForKeys(keys);
}

// A frame name wins over an equal alias. With "hero" as an alias of "hero_1", asking for "hero"
// finds the text "hero_1" and then that frame; if the frame has been removed, the result is null.
// The frame is not retained for the caller.
GXSpriteFrame* GXSpriteFrameCache::spriteFrameByName(const char* name) {
    if (name == nullptr) return nullptr;
    if (auto* frame = dynamic_cast<GXSpriteFrame*>(m_pSpriteFrames->objectForKey(std::string_view(name)))) {
        return frame;
    }
    if (auto* key = dynamic_cast<GXString*>(m_pSpriteFramesAliases->objectForKey(std::string_view(name)))) {
        return dynamic_cast<GXSpriteFrame*>(m_pSpriteFrames->objectForKey(key->getString()));
    }
    return nullptr;
}

}  // namespace gx
