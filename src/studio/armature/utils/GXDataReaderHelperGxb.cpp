// The binary form of an armature file: the same document as the JSON form in the gxb
// container. Where it differs from the JSON form: some nodes are read by a child's position
// instead of its key, every value is a text (atoi, atof; a boolean is true only for "1"),
// the root's members act in file order (a "content_scale" after "armature_data" scales only
// what follows), skins default to skew 0, textures to pivot 0.5, and a movement's "sc" is
// read whether or not it has a "dr".
#include "studio/armature/utils/GXDataReaderHelper.h"

#include "studio/armature/datas/GXDatas.h"
#include "studio/armature/utils/GXArmatureDataManager.h"
#include "studio/armature/utils/GXDataReaderSupport.h"
#include "studio/reader/GxbLoader.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace gx::extension {

namespace {

using namespace readersupport;

// A node's children, taken only as far as the node area holds them.
class Children {
public:
    // A null node gives a null pointer and a count of 0, so begin() equals end() and loops over an
    // absent child simply do nothing. Callers can therefore chain children(keys.at(3)) without
    // testing for null first.
    Children(const GxbLoader& loader, const GxbNode* node)
        : m_first(node != nullptr ? node->getChildren(loader) : nullptr),
          m_count(node != nullptr ? node->childCount(loader) : 0) {}
    const GxbNode* begin() const { return m_first; }
    const GxbNode* end() const { return m_first + m_count; }
    int size() const { return m_count; }
    // Child `index`, or null when the node does not have it.
    const GxbNode* at(int index) const { return index >= 0 && index < m_count ? m_first + index : nullptr; }

private:
    // Points at the first of m_count nodes that lie next to each other, which is why at() can use
    // plain pointer arithmetic. The nodes are borrowed: this class frees nothing.
    const GxbNode* m_first;
    int m_count;
};

// Turns nodes into records. It holds references, so it must not outlive the loader or the context
// it was built with. The methods that build a record return it in a Held and leave registering it
// to loadBinaryText.
struct Reader {
    const GxbLoader& loader;
    // The methods are const, yet they can write through this reference: readArmatureGxb stores the
    // version that later bones and keyframes are read by.
    ArmatureLoadContext& context;

    // Name and key are compared as C strings, so getName has to give a terminated, non-null text;
    // the string_view keys below rely on the same.
    bool is(const GxbNode& node, const char* key) const { return std::strcmp(node.getName(loader), key) == 0; }
    // An absent node reads as the empty text, which makes integer() and real() give 0 and
    // boolean() give false. Positional reads depend on this when a child is missing.
    const char* text(const GxbNode* node) const { return node != nullptr ? node->getValue(loader) : ""; }
    // Takes the leading number and ignores what follows it: "12abc" gives 12, while a text that
    // starts with no number gives 0.
    int integer(const GxbNode* node) const { return std::atoi(text(node)); }
    float real(const GxbNode* node) const { return static_cast<float>(std::atof(text(node))); }
    bool boolean(const GxbNode* node) const { return std::strcmp(text(node), "1") == 0; }
    Children children(const GxbNode* node) const { return Children(loader, node); }

    // The pose keys of a bone or a keyframe, and its colour as the document's version keeps it.
    void readNodeGxb(const GxbNode& node, GXBaseData& data) const {
        // The version comes from the armature read last, not from the node itself. Keyframes read
        // before any armature thus use the version the context came in with.
        const bool colorObject = context.documentVersion >= kVersionColorObject;
        // Members may come in any order. A repeated key overwrites the earlier value, an unknown
        // key is skipped, and a field whose key is absent keeps what the record already held.
        for (const GxbNode& member : children(&node)) {
            const std::string_view key = member.getName(loader);
            if (key == "x") {
                // Positions are multiplied by the content scale, while skews and scale factors are
                // taken as written: with a scale of 0.5, an "x" of "10" becomes 5 but a "cX" of
                // "2" stays 2.
                data.x = real(&member) * context.contentScale;
            } else if (key == "y") {
                data.y = real(&member) * context.contentScale;
            } else if (key == "z") {
                data.zOrder = integer(&member);
            } else if (key == "kX") {
                data.skewX = real(&member);
            } else if (key == "kY") {
                data.skewY = real(&member);
            } else if (key == "cX") {
                data.scaleX = real(&member);
            } else if (key == "cY") {
                data.scaleY = real(&member);
            } else if (colorObject && key == "color") {
                readColor(member, data);
                // Depends on the key being there, not on its content: readColor leaves the
                // channels untouched when the value is not an object of four.
                data.hasColor = true;
            }
        }
        if (!colorObject) {
            // Older documents keep the colour as the node's first child.
            const GxbNode* first = children(&node).at(0);
            // A first child without children of its own is an ordinary value such as "x", not a
            // colour, so the record's colour and hasColor stay as they were.
            if (first != nullptr && children(first).size() > 0) {
                data.hasColor = true;
                readColor(*first, data);
            }
        }
    }

    // An object of exactly four values: alpha, red, green, blue by position.
    void readColor(const GxbNode& node, GXBaseData& data) const {
        // Values "255", "128", "0", "64" give a = 255, r = 128, g = 0, b = 64. Both the type and
        // the count must fit, so an array of four values is refused. The numbers are stored
        // without a range check.
        const Children values = children(&node);
        if (node.getType(loader) != GxbNode::kObject || values.size() != 4) return;
        data.a = integer(values.at(0));
        data.r = integer(values.at(1));
        data.g = integer(values.at(2));
        data.b = integer(values.at(3));
    }

    // A sprite display's skin: its place (scaled to the content), scale and skew.
    void readSkinGxb(const GxbNode& skin, GXBaseData& s) const {
        // Similar to the pose loop of readNodeGxb, but draw order and colour are not part of a
        // skin, so those keys are ignored here.
        for (const GxbNode& member : children(&skin)) {
            const std::string_view key = member.getName(loader);
            if (key == "x") {
                s.x = real(&member) * context.contentScale;
            } else if (key == "y") {
                s.y = real(&member) * context.contentScale;
            } else if (key == "cX") {
                s.scaleX = real(&member);
            } else if (key == "cY") {
                s.scaleY = real(&member);
            } else if (key == "kX") {
                s.skewX = real(&member);
            } else if (key == "kY") {
                s.skewY = real(&member);
            }
        }
    }

    // Expects the name at position 0, the type at position 1 and, for a sprite, the skin array at
    // position 2. Returns null when the type is not in its place, and readBoneGxb then adds
    // nothing for that entry.
    Held<GXDisplayData> readDisplayGxb(const GxbNode& node) const {
        const Children keys = children(&node);
        const GxbNode* typeNode = keys.at(1);
        // The position is confirmed by its key before the number is used. The null test must come
        // first because is() takes a reference.
        if (typeNode == nullptr || !is(*typeNode, "displayType")) return nullptr;
        const int type = integer(typeNode);
        Held<GXDisplayData> display;
        switch (type) {
            case GXDisplayData::kSprite: {
                auto sprite = make<GXSpriteDisplayData>();
                if (const GxbNode* name = keys.at(0)) sprite->displayName = text(name);
                // The skin: the first element of the array at position 2, when it has one.
                if (const GxbNode* skin = children(keys.at(2)).at(0)) readSkinGxb(*skin, sprite->skin);
                // The typed holder gives up the record before the base-class holder takes it, so
                // the two do not own it at once.
                display.reset(sprite.release());
                break;
            }
            case GXDisplayData::kArmature: {
                auto armature = make<GXArmatureDisplayData>();
                if (const GxbNode* name = keys.at(0)) armature->displayName = text(name);
                display.reset(armature.release());
                break;
            }
            case GXDisplayData::kParticle: {
                auto particle = make<GXParticleDisplayData>();
                // Particles are searched by key instead of position. The file name is joined to
                // the directory of the armature file: "fx/" and "smoke.plist" give
                // "fx/smoke.plist". With several "plist" keys the last one counts.
                for (const GxbNode& member : keys) {
                    const std::string_view key = member.getName(loader);
                    if (key == "plist") particle->displayName = context.baseDirectory + text(&member);
                }
                display.reset(particle.release());
                break;
            }
            // An unknown type still yields a record, so the entry keeps its place among the bone's
            // displays. No name or skin is read for it.
            default: display.reset(make<GXSpriteDisplayData>().release()); break;
        }
        // Stores the number from the file even for an unknown type, so such a record has the
        // sprite class but not the type kSprite.
        display->displayType = type;
        return display;
    }

    Held<GXBoneData> readBoneGxb(const GxbNode& node) const {
        auto bone = make<GXBoneData>();
        // Comes before any reading, so that values from the file replace what init() sets and not
        // the other way round.
        bone->init();
        // The children are walked twice: this call takes the pose and colour, the loop below the
        // names and displays. Each pass skips the keys of the other.
        readNodeGxb(node, *bone);
        for (const GxbNode& member : children(&node)) {
            const std::string_view key = member.getName(loader);
            if (key == "name") {
                bone->name = text(&member);
            } else if (key == "parent") {
                bone->parentName = text(&member);
            } else if (key == "display_data") {
                for (const GxbNode& item : children(&member)) {
                    // A null display is dropped without leaving an empty entry. get() lends the
                    // pointer while the local holder keeps its own hold until the end of the
                    // statement.
                    if (Held<GXDisplayData> display = readDisplayGxb(item)) bone->addDisplay(display.get());
                }
            }
        }
        return bone;
    }

    // By position: [1] the version, [2] the name, [3] the bones; [0] is not read.
    Held<GXArmatureData> readArmatureGxb(const GxbNode& node) const {
        auto armature = make<GXArmatureData>();
        armature->init();
        const Children keys = children(&node);
        if (const GxbNode* version = keys.at(1)) {
            armature->dataVersion = real(version);
            // Must be set before the bones are read, since readNodeGxb picks the colour layout by
            // it. It also stays in force for animations that follow. An armature with no child at
            // position 1 leaves the previous value in place.
            context.documentVersion = armature->dataVersion;
        }
        if (const GxbNode* name = keys.at(2)) armature->name = text(name);
        // With fewer than four children, at(3) is null and the loop runs over nothing: the
        // armature is kept without bones.
        for (const GxbNode& item : children(keys.at(3))) armature->addBone(readBoneGxb(item).get());
        return armature;
    }

    Held<GXFrameData> readFrameGxb(const GxbNode& node) const {
        auto frame = make<GXFrameData>();
        readNodeGxb(node, *frame);
        // Documents below this version give a keyframe's length in "dr"; later ones give its start
        // in "fi". The key that does not belong to the version is ignored, so just one of the two
        // fields is filled from the file.
        const bool lengths = context.documentVersion < kVersionStartFrames;
        for (const GxbNode& member : children(&node)) {
            const std::string_view key = member.getName(loader);
            if (key == "twE") {
                frame->tweenEasing = integer(&member);
            } else if (key == "dI") {
                frame->displayIndex = integer(&member);
            } else if (key == "bd_src") {
                // Blend factors are taken as the raw numbers of the file, with no mapping from a
                // blend mode as in the XML form.
                frame->blendFunc.src = static_cast<unsigned int>(integer(&member));
            } else if (key == "bd_dst") {
                frame->blendFunc.dst = static_cast<unsigned int>(integer(&member));
            } else if (key == "tweenFrame") {
                frame->tweenEnabled = boolean(&member);
            } else if (key == "evt") {
                frame->eventName = text(&member);
            } else if (key == "dr") {
                if (lengths) frame->duration = integer(&member);
            } else if (key == "fi") {
                if (!lengths) frame->frameIndex = integer(&member);
            } else if (key == "twEP") {
                std::vector<float> values;
                for (const GxbNode& item : children(&member)) values.push_back(real(&item));
                // The pointer is good only during this call, as the vector ends with the branch.
                // An empty "twEP" passes a count of 0, and data() may then be null.
                frame->setEasingParams(values.data(), static_cast<int>(values.size()));
            }
        }
        return frame;
    }

    // Builds one bone's track. In the older form the start frames are worked out here from the
    // lengths; in the newer one readFrameGxb has already read them.
    Held<GXMovementBoneData> readMovementBoneGxb(const GxbNode& node) const {
        auto track = make<GXMovementBoneData>();
        track->init();
        const bool lengths = context.documentVersion < kVersionStartFrames;
        for (const GxbNode& member : children(&node)) {
            const std::string_view key = member.getName(loader);
            if (key == "name") {
                track->name = text(&member);
            } else if (key == "dl") {
                track->delay = real(&member);
            } else if (key == "frame_data") {
                for (const GxbNode& item : children(&member)) {
                    Held<GXFrameData> frame = readFrameGxb(item);
                    track->addFrame(frame.get());
                    if (lengths) {
                        // The start is the sum of the lengths before it, so it must be taken
                        // before the duration grows. Counting from 0, lengths 5, 3 and 4 give
                        // starts 0, 5 and 8 and a track duration of 12. The running sum is a
                        // float, hence the conversion.
                        frame->frameIndex = clampToInt(track->duration);
                        track->duration += static_cast<float>(frame->duration);
                    }
                }
            }
        }
        // Waits until the whole track is read because it works on the list of keyframes, and runs
        // before a closing keyframe is appended, as in the XML form.
        if (context.documentVersion < kVersionNoSkewUnwrap) unwrapSkews(track->frames);
        // Just for the form with lengths, where the track's end is known from the running sum;
        // documents with start frames get no extra keyframe here.
        if (lengths) appendClosingFrame(*track);
        return track;
    }

    Held<GXMovementData> readMovementGxb(const GxbNode& node) const {
        auto movement = make<GXMovementData>();
        // Set before the loop so that a movement without "sc" keeps the scale 1 and one with it
        // overwrites that.
        movement->scale = 1.0f;
        for (const GxbNode& member : children(&node)) {
            const std::string_view key = member.getName(loader);
            if (key == "name") {
                movement->name = text(&member);
            } else if (key == "lp") {
                movement->loop = boolean(&member);
            } else if (key == "drTW") {
                movement->durationTween = integer(&member);
            } else if (key == "to") {
                movement->durationTo = integer(&member);
            } else if (key == "dr") {
                movement->duration = integer(&member);
            } else if (key == "sc") {
                movement->scale = real(&member);
            } else if (key == "twE") {
                movement->tweenEasing = integer(&member);
            } else if (key == "mov_bone_data") {
                // Tracks are handed over in file order, including repeated names; the XML form
                // skips a name the movement already has.
                for (const GxbNode& item : children(&member))
                    movement->addMovementBone(readMovementBoneGxb(item).get());
            }
        }
        return movement;
    }

    // Unlike the XML form, this needs no armature record, since tracks are not converted from a
    // parent's. It still depends on the version left in the context, so an armature read earlier
    // in the file decides how the keyframes are understood.
    Held<GXAnimationData> readAnimationGxb(const GxbNode& node) const {
        auto animation = make<GXAnimationData>();
        for (const GxbNode& member : children(&node)) {
            const std::string_view key = member.getName(loader);
            if (key == "name") {
                animation->name = text(&member);
            } else if (key == "mov_data") {
                for (const GxbNode& item : children(&member)) animation->addMovement(readMovementGxb(item).get());
            }
        }
        return animation;
    }

    // The first "vertex" key ends the contour; its points are kept in reverse order.
    Held<GXContourData> readContourGxb(const GxbNode& node) const {
        auto contour = make<GXContourData>();
        contour->init();
        for (const GxbNode& member : children(&node)) {
            const std::string_view key = member.getName(loader);
            if (key != "vertex") continue;
            const Children points = children(&member);
            // Points A, B, C are appended as C, B, A. An empty list starts at -1 and appends
            // nothing.
            for (int i = points.size() - 1; i >= 0; --i) {
                const Children xy = children(points.at(i));
                // A point lacking a coordinate gets 0 for it. Neither the content scale nor a
                // change of sign is applied to contour points.
                contour->appendVertex(GXPoint(real(xy.at(0)), real(xy.at(1))));
            }
            // Leaves after the first "vertex" even when it held no points, so a second one is not
            // added to the contour.
            break;
        }
        return contour;
    }

    // Size and pivot are stored as written: the content scale is not applied, and the pivot is not
    // divided by the size as it is in the XML form.
    Held<GXTextureData> readTextureGxb(const GxbNode& node) const {
        auto texture = make<GXTextureData>();
        texture->init();
        for (const GxbNode& member : children(&node)) {
            const std::string_view key = member.getName(loader);
            if (key == "name") {
                texture->name = text(&member);
            } else if (key == "width") {
                texture->width = real(&member);
            } else if (key == "height") {
                texture->height = real(&member);
            } else if (key == "pX") {
                texture->pivotX = real(&member);
            } else if (key == "pY") {
                texture->pivotY = real(&member);
            } else if (key == "contour_data") {
                for (const GxbNode& item : children(&member)) texture->addContour(readContourGxb(item).get());
            }
        }
        return texture;
    }
};

}  // namespace

void GXDataReaderHelper::loadBinaryText(std::string_view bytes, ArmatureLoadContext& context) {
    // Has to live until the end of the function, because nodes, names and values are reached
    // through it in both passes below.
    GxbLoader loader;
    // Both early returns come before the context is changed or anything is registered, so a
    // refused file leaves no trace in either.
    if (!loader.load(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())) return;
    const GxbNode* root = loader.getRoot();
    if (root->getType(loader) != GxbNode::kObject) return;

    GXArmatureDataManager* manager = GXArmatureDataManager::sharedInstance();
    // Stays valid as long as filePath is not modified; the readers change other fields of the
    // context but not this one.
    const char* file = context.filePath.c_str();
    const Reader reader{loader, context};
    // Drops a scale left from an earlier use of the context. The document version is not reset
    // here, so it starts as the caller passed it.
    context.contentScale = 1.0f;

    const Children members = reader.children(root);
    // The first pass registers records as it meets them. Order in the file matters, since the
    // scale and the version found so far apply to what comes next.
    for (const GxbNode& member : members) {
        const std::string_view key = member.getName(loader);
        if (key == "content_scale") {
            context.contentScale = reader.real(&member);
        } else if (key == "armature_data") {
            for (const GxbNode& item : reader.children(&member)) {
                Held<GXArmatureData> armature = reader.readArmatureGxb(item);
                // Registered under its own name together with the file path. The name is read from
                // the record, so the whole armature is built before the call.
                manager->putArmatureData(armature->name.c_str(), armature.get(), file);
            }
        } else if (key == "animation_data") {
            for (const GxbNode& item : reader.children(&member)) {
                Held<GXAnimationData> animation = reader.readAnimationGxb(item);
                manager->putAnimationData(animation->name.c_str(), animation.get(), file);
            }
        } else if (key == "texture_data") {
            for (const GxbNode& item : reader.children(&member)) {
                Held<GXTextureData> texture = reader.readTextureGxb(item);
                manager->putTextureData(texture->name.c_str(), texture.get(), file);
            }
        }
    }

    // Records are registered by now whatever the answer; the setting decides only about the sprite
    // sheets.
    if (members.size() == 0 || !manager->autoLoadsSpriteSheets()) return;
    // A second pass, so that sheets are added after the file's armatures, animations and textures
    // are registered, wherever "config_file_path" stands in the file.
    for (const GxbNode& member : members) {
        const std::string_view key = member.getName(loader);
        if (key != "config_file_path") continue;
        for (const GxbNode& item : reader.children(&member)) {
            // A copy, because the extension is cut off in place and the loader's text must stay as
            // it is.
            std::string name = reader.text(&item);
            // A name without a "." is taken whole.
            if (const size_t cut = name.rfind('.'); cut != std::string::npos) name.resize(cut);
            // Only the part after the last dot was cut: "hero.v2.plist" under "art/" gives
            // "art/hero.v2.plist" and "art/hero.v2.png". Both files are thus expected beside each
            // other under the same name.
            const std::string plist = context.baseDirectory + name + ".plist";
            const std::string image = context.baseDirectory + name + ".png";
            manager->addSpriteSheet(plist.c_str(), image.c_str(), file);
        }
    }
}

}  // namespace gx::extension
