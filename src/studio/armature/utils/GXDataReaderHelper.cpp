/*
 * Turns exported armature files into data records and hands them to GXArmatureDataManager.
 * loadFile notes the path, reads the bytes and chooses a parser by extension. For JSON,
 * loadJsonText walks the document from the top, and the read functions build one record each,
 * calling one another for nested records and returning owning references. ArmatureLoadContext
 * carries the content scale, base directory and document version through these calls; readArmature
 * sets the version, so armatures have to be read before animations.
 */
#include "studio/armature/utils/GXDataReaderHelper.h"

#include "engine/platform/GXFileUtils.h"
#include "studio/armature/datas/GXDatas.h"
#include "studio/armature/utils/GXArmatureDataManager.h"
#include "studio/armature/utils/GXDataReaderSupport.h"
#include "studio/reader/JsonFieldHelper.h"

#include <algorithm>
#include <memory>

namespace gx::extension {

namespace readersupport {

// Older documents store each keyframe's skew on its own turn; walk back from the last
// keyframe so that consecutive keyframes never differ by more than half a turn.
void unwrapSkews(GXArray* frames) {
    // Covers the empty list too, where count() - 1 would wrap round to a huge unsigned number.
    if (frames->count() < 2) return;
    for (unsigned int j = frames->count() - 1; j >= 1; --j) {
        auto* current = static_cast<GXFrameData*>(frames->objectAtIndex(j));
        auto* previous = static_cast<GXFrameData*>(frames->objectAtIndex(j - 1));
        for (auto field : {&GXBaseData::skewX, &GXBaseData::skewY}) {
            // Only the earlier keyframe is changed, and it is compared with a later one that has
            // already been corrected, so a shift carries on towards the start. With 3.0 followed
            // by −3.0, d is −6.0, which is below −π, and 3.0 becomes about −3.28: the pair is now
            // 0.28 apart instead of 6.0.
            const double d = static_cast<double>(current->*field) - static_cast<double>(previous->*field);
            if (d < -kPi || d > kPi) {
                previous->*field =
                    static_cast<float>(static_cast<double>(previous->*field) + (d < 0 ? -2.0 : 2.0) * kPi);
            }
        }
    }
}

void appendClosingFrame(GXMovementBoneData& track) {
    if (track.frames->count() == 0) return;
    // Repeats the last keyframe at the track's full duration, so that the last keyframe's own
    // length has an end point. With a duration of 18 the copy sits at frame 18.
    auto closing = make<GXFrameData>();
    closing->copyValues(static_cast<GXFrameData*>(track.frames->lastObject()));
    closing->frameIndex = clampToInt(track.duration);
    track.addFrame(closing.get());
}

}  // namespace readersupport

namespace {

using namespace readersupport;
using Value = rapidjson::Value;

std::vector<std::string> g_loadedArmatureFiles;

JsonFieldHelper& json() { return *JsonFieldHelper::sharedInstance(); }

// An owning reference for a record being read: released when the reader is done with it,
// after its parent or the manager retained it.
void setString(std::string& field, const Value& node, const char* key) {
    // An absent key leaves the field as it was.
    if (const char* value = json().getStringValue(node, key)) field = value;
}

void readNode(const Value& node, GXBaseData& data, const ArmatureLoadContext& context) {
    JsonFieldHelper& h = json();
    // Only positions follow the content scale: with a scale of 2, an x of 10 is stored as 20.
    // Scale factors fall back to 1, so a node that omits them keeps its size.
    data.x = h.getFloatValue(node, "x") * context.contentScale;
    data.y = h.getFloatValue(node, "y") * context.contentScale;
    data.zOrder = h.getIntValue(node, "z");
    data.skewX = h.getFloatValue(node, "kX");
    data.skewY = h.getFloatValue(node, "kY");
    data.scaleX = h.getFloatValue(node, "cX", 1.0f);
    data.scaleY = h.getFloatValue(node, "cY", 1.0f);

    const Value* color = nullptr;
    // Newer documents name the colour; older ones keep it as the node's first item.
    if (context.documentVersion >= kVersionColorObject) {
        if (h.hasMember(node, "color")) color = &h.getMember(node, "color");
    } else if (h.isValidIndex(node, 0)) {
        color = &h.getItem(node, 0);
    }
    if (color != nullptr) {
        // A component missing from the colour reads as 255. hasColor is set only here, so a node
        // without a colour can be told from one whose components all defaulted.
        data.a = h.getIntValue(*color, "a", 255);
        data.r = h.getIntValue(*color, "r", 255);
        data.g = h.getIntValue(*color, "g", 255);
        data.b = h.getIntValue(*color, "b", 255);
        data.hasColor = true;
    }
}

Held<GXDisplayData> readDisplay(const Value& node, const ArmatureLoadContext& context) {
    JsonFieldHelper& h = json();
    const int type = h.getIntValue(node, "displayType", 0);
    Held<GXDisplayData> display;
    switch (type) {
        case GXDisplayData::kSprite: {
            auto sprite = make<GXSpriteDisplayData>();
            setString(sprite->displayName, node, "name");
            const Value& skin = h.getMemberItem(node, "skin_data", 0);
            if (h.isValid(skin)) {
                sprite->skin.x = h.getFloatValue(skin, "x") * context.contentScale;
                sprite->skin.y = h.getFloatValue(skin, "y") * context.contentScale;
                sprite->skin.scaleX = h.getFloatValue(skin, "cX", 1.0f);
                sprite->skin.scaleY = h.getFloatValue(skin, "cY", 1.0f);
                sprite->skin.skewX = h.getFloatValue(skin, "kX", 1.0f);
                sprite->skin.skewY = h.getFloatValue(skin, "kY", 1.0f);
            }
            // Moves the one reference into the base-class holder; release() stops the sprite
            // holder from giving it up a second time.
            display.reset(sprite.release());
            break;
        }
        case GXDisplayData::kArmature: {
            auto armature = make<GXArmatureDisplayData>();
            setString(armature->displayName, node, "name");
            display.reset(armature.release());
            break;
        }
        case GXDisplayData::kParticle: {
            auto particle = make<GXParticleDisplayData>();
            // The plist is named relative to the configuration file: for anim/hero.json,
            // fire.plist becomes anim/fire.plist.
            if (const char* plist = h.getStringValue(node, "plist"))
                particle->displayName = context.baseDirectory + plist;
            display.reset(particle.release());
            break;
        }
        // An unknown type still yields a record, so the bone's later displays keep their indexes.
        default: display.reset(make<GXSpriteDisplayData>().release()); break;
    }
    display->displayType = type;
    return display;
}

Held<GXBoneData> readBone(const Value& node, const ArmatureLoadContext& context) {
    JsonFieldHelper& h = json();
    auto bone = make<GXBoneData>();
    bone->init();
    readNode(node, *bone, context);
    setString(bone->name, node, "name");
    setString(bone->parentName, node, "parent");
    // Displays are added in the file's order, and GXDisplayManager indexes them by that order.
    const int count = h.getArrayCount(node, "display_data");
    for (int i = 0; i < count; ++i)
        bone->addDisplay(readDisplay(h.getArrayMemberItem(node, "display_data", i), context).get());
    return bone;
}

Held<GXArmatureData> readArmature(const Value& node, ArmatureLoadContext& context) {
    JsonFieldHelper& h = json();
    auto armature = make<GXArmatureData>();
    armature->init();
    setString(armature->name, node, "name");
    armature->dataVersion = h.getFloatValue(node, "version", 0.1f);
    // Must come before the bones, whose colour format depends on it. It stays in the context, so
    // the animations read later follow the version of the last armature.
    context.documentVersion = armature->dataVersion;
    const int count = h.getArrayCount(node, "bone_data");
    for (int i = 0; i < count; ++i)
        armature->addBone(readBone(h.getArrayMemberItem(node, "bone_data", i), context).get());
    return armature;
}

Held<GXFrameData> readFrame(const Value& node, const ArmatureLoadContext& context) {
    JsonFieldHelper& h = json();
    auto frame = make<GXFrameData>();
    readNode(node, *frame, context);
    frame->tweenEasing = h.getIntValue(node, "twE");
    frame->displayIndex = h.getIntValue(node, "dI");
    frame->blendFunc.src = static_cast<unsigned int>(h.getIntValue(node, "bd_src", 1));
    frame->blendFunc.dst = static_cast<unsigned int>(h.getIntValue(node, "bd_dst", 771));
    frame->tweenEnabled = h.getBoolValue(node, "tweenFrame", true);
    setString(frame->eventName, node, "evt");
    // Older documents give a keyframe's length, from which readMovementBone works out its start;
    // newer ones give the start frame itself.
    if (context.documentVersion < kVersionStartFrames) {
        frame->duration = h.getIntValue(node, "dr", 1);
    } else {
        frame->frameIndex = h.getIntValue(node, "fi");
    }
    // −1 tells a missing array from an empty one: an empty array still calls setEasingParams, with
    // a count of 0.
    const int params = h.getArrayCount(node, "twEP", -1);
    if (params >= 0) {
        std::vector<float> values(static_cast<size_t>(params));
        for (int i = 0; i < params; ++i) values[static_cast<size_t>(i)] = h.getFloatItem(node, "twEP", i, 0.0f);
        frame->setEasingParams(values.data(), params);
    }
    return frame;
}

Held<GXMovementBoneData> readMovementBone(const Value& node, const ArmatureLoadContext& context) {
    JsonFieldHelper& h = json();
    auto track = make<GXMovementBoneData>();
    track->init();
    track->delay = h.getFloatValue(node, "dl");
    setString(track->name, node, "name");

    const bool lengths = context.documentVersion < kVersionStartFrames;
    const int count = h.getArrayCount(node, "frame_data");
    for (int i = 0; i < count; ++i) {
        Held<GXFrameData> frame = readFrame(h.getArrayMemberItem(node, "frame_data", i), context);
        track->addFrame(frame.get());
        if (lengths) {
            // The start is the total length so far, taken before this keyframe's own length is
            // added. From a duration of 0, lengths 5, 10 and 3 start at 0, 5 and 15 and bring the
            // duration to 18.
            frame->frameIndex = clampToInt(track->duration);
            track->duration += static_cast<float>(frame->duration);
        }
    }

    // Needs the whole track, since the correction runs from the last keyframe back.
    if (context.documentVersion < kVersionNoSkewUnwrap && track->frames->count() > 1) unwrapSkews(track->frames);

    if (lengths) appendClosingFrame(*track);
    return track;
}

Held<GXMovementData> readMovement(const Value& node, const ArmatureLoadContext& context) {
    JsonFieldHelper& h = json();
    auto movement = make<GXMovementData>();
    movement->loop = h.getBoolValue(node, "lp", true);
    movement->durationTween = h.getIntValue(node, "drTW");
    movement->durationTo = h.getIntValue(node, "to");
    movement->duration = h.getIntValue(node, "dr");
    // A scale counts only in a movement that also has a dr; otherwise it is 1.
    movement->scale = h.hasMember(node, "dr") ? h.getFloatValue(node, "sc", 1.0f) : 1.0f;
    movement->tweenEasing = h.getIntValue(node, "twE");
    setString(movement->name, node, "name");
    const int count = h.getArrayCount(node, "mov_bone_data");
    for (int i = 0; i < count; ++i) {
        movement->addMovementBone(readMovementBone(h.getArrayMemberItem(node, "mov_bone_data", i), context).get());
    }
    return movement;
}

Held<GXAnimationData> readAnimation(const Value& node, const ArmatureLoadContext& context) {
    JsonFieldHelper& h = json();
    auto animation = make<GXAnimationData>();
    setString(animation->name, node, "name");
    const int count = h.getArrayCount(node, "mov_data");
    for (int i = 0; i < count; ++i)
        animation->addMovement(readMovement(h.getArrayMemberItem(node, "mov_data", i), context).get());
    return animation;
}

// Contour points are stored as the file gives them: neither this function nor readTexture receives
// the context, so the content scale does not reach their values.
Held<GXContourData> readContour(const Value& node) {
    JsonFieldHelper& h = json();
    auto contour = make<GXContourData>();
    contour->init();
    // The file's points are kept in reverse order.
    for (int i = h.getArrayCount(node, "vertex") - 1; i >= 0; --i) {
        const Value& vertex = h.getArrayMemberItem(node, "vertex", i);
        contour->appendVertex(GXPoint(h.getFloatValue(vertex, "x"), h.getFloatValue(vertex, "y")));
    }
    return contour;
}

Held<GXTextureData> readTexture(const Value& node) {
    JsonFieldHelper& h = json();
    auto texture = make<GXTextureData>();
    texture->init();
    setString(texture->name, node, "name");
    texture->width = h.getFloatValue(node, "width");
    texture->height = h.getFloatValue(node, "height");
    texture->pivotX = h.getFloatValue(node, "pX");
    texture->pivotY = h.getFloatValue(node, "pY");
    const int count = h.getArrayCount(node, "contour_data");
    for (int i = 0; i < count; ++i)
        texture->addContour(readContour(h.getArrayMemberItem(node, "contour_data", i)).get());
    return texture;
}

}  // namespace

GXDataReaderHelper* GXDataReaderHelper::sharedInstance() {
    static GXDataReaderHelper* instance = new GXDataReaderHelper();
    return instance;
}

const std::vector<std::string>& GXDataReaderHelper::loadedArmatureFiles() { return g_loadedArmatureFiles; }

void GXDataReaderHelper::loadFile(const std::string& path) {
    if (std::find(g_loadedArmatureFiles.begin(), g_loadedArmatureFiles.end(), path) != g_loadedArmatureFiles.end()) {
        return;
    }
    // Noted before reading, so a file that cannot be read or has an unknown extension also counts
    // as loaded until forgetFile is called.
    g_loadedArmatureFiles.push_back(path);

    ArmatureLoadContext context;
    // The path as given, not the resolved one, so that the manager's record uses the same key as
    // its caller.
    context.filePath = path;
    const size_t slash = path.rfind('/');
    // The slash is kept, so names can be appended directly: anim/hero.json gives anim/, and
    // hero.json gives an empty directory.
    context.baseDirectory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);

    const size_t dot = path.rfind('.');
    // Includes the dot and keeps the case, so .JSON matches none of the branches below.
    const std::string extension = dot == std::string::npos ? std::string() : path.substr(dot);
    const bool binary = extension == ".gxb";

    GXFileUtils* files = GXFileUtils::sharedFileUtils();
    const std::string fullPath = files->fullPathForFilename(path.c_str());
    unsigned long size = 0;
    // Owns the buffer while the parsers work on it; text only points into it, so this must stay in
    // scope until they return.
    std::unique_ptr<unsigned char[]> bytes(files->getFileData(fullPath.c_str(), binary ? "rb" : "r", &size));
    // A null buffer gives a view of length 0, whatever size holds.
    const std::string_view text(reinterpret_cast<const char*>(bytes.get()), bytes ? size : 0);

    if (extension == ".xml") {
        loadXmlText(text, context);
    } else if (extension == ".json" || extension == ".ArmJson") {
        loadJsonText(text, context);
    } else if (binary) {
        loadBinaryText(text, context);
    }
    // Any other extension loads nothing.
}

void GXDataReaderHelper::forgetFile(const std::string& path) {
    auto it = std::find(g_loadedArmatureFiles.rbegin(), g_loadedArmatureFiles.rend(), path);
    // A reverse iterator's base() is one past the element it refers to, hence the extra step. In a
    // list of a, b, c, finding b gives a base() at c, and std::next(it).base() lands on b. An
    // unknown path changes nothing.
    if (it != g_loadedArmatureFiles.rend()) g_loadedArmatureFiles.erase(std::next(it).base());
}

void GXDataReaderHelper::loadJsonText(std::string_view text, ArmatureLoadContext& context) {
    rapidjson::Document document;
    JsonFieldHelper::parseDocument(document, text.data(), text.size());
    JsonFieldHelper& h = json();
    GXArmatureDataManager* manager = GXArmatureDataManager::sharedInstance();
    const char* file = context.filePath.c_str();

    // Read before the records, because readNode multiplies positions by it.
    context.contentScale = h.getFloatValue(document, "content_scale", 1.0f);

    const int armatures = h.getArrayCount(document, "armature_data");
    for (int i = 0; i < armatures; ++i) {
        Held<GXArmatureData> armature = readArmature(h.getArrayMemberItem(document, "armature_data", i), context);
        manager->putArmatureData(armature->name.c_str(), armature.get(), file);
    }
    const int animations = h.getArrayCount(document, "animation_data");
    for (int i = 0; i < animations; ++i) {
        Held<GXAnimationData> animation = readAnimation(h.getArrayMemberItem(document, "animation_data", i), context);
        manager->putAnimationData(animation->name.c_str(), animation.get(), file);
    }
    const int textures = h.getArrayCount(document, "texture_data");
    for (int i = 0; i < textures; ++i) {
        Held<GXTextureData> texture = readTexture(h.getArrayMemberItem(document, "texture_data", i));
        manager->putTextureData(texture->name.c_str(), texture.get(), file);
    }

    // addArmatureFiles clears this flag and adds its own sheet after the load.
    if (!manager->autoLoadsSpriteSheets()) return;
    const int sheets = h.getArrayCount(document, "config_file_path");
    for (int i = 0; i < sheets; ++i) {
        const char* entry = h.getStringItem(document, "config_file_path", i);
        // An entry that yields no string ends the loop, so the ones after it are not loaded.
        if (entry == nullptr) break;
        std::string name(entry);
        // A name without a "." is taken whole.
        if (const size_t cut = name.rfind('.'); cut != std::string::npos) name.resize(cut);
        // Both files share the name without its last extension: in anim/, hero.v2.plist gives
        // anim/hero.v2.plist and anim/hero.v2.png.
        const std::string plist = context.baseDirectory + name + ".plist";
        const std::string image = context.baseDirectory + name + ".png";
        // Goes through the manager, so the sheet is recorded under this file and its frames leave
        // with it.
        manager->addSpriteSheet(plist.c_str(), image.c_str(), file);
    }
}

}  // namespace gx::extension
