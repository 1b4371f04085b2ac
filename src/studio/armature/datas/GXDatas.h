#pragma once
// The in-memory form of an animation editor's armature export: bones with their displays,
// movements made of per-bone keyframe tracks, and the pivots and contours of the atlas
// images. Readers build these records; the armature data manager keeps the top-level ones by
// name; the armature runtime only reads them (and copies and subtracts keyframes while
// tweening).
//
// Every record is an engine object with a count of one when made: a reader hands it to its
// parent record or to the manager (both retain it) and then releases its own reference.
// Main thread only, like the rest of the engine.

#include "engine/GXArray.h"
#include "engine/GXDictionary.h"
#include "engine/GXGeometry.h"
#include "engine/GXObject.h"
#include "engine/GXTypes.h"

#include <string>
#include <vector>

namespace gx::extension {

// The transform and colour of a bone's rest pose or of a keyframe.
class GXBaseData : public GXObject {
public:
    float x = 0.0f;
    float y = 0.0f;
    int zOrder = 0;
    // Skews in radians; equal skews are a rotation.
    float skewX = 0.0f;
    float skewY = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // Whole extra turns added when tweening towards this record.
    float tweenRotate = 0.0f;
    bool hasColor = false;
    int a = 255;
    int r = 255;
    int g = 255;
    int b = 255;

    static GXBaseData* create();

    // Copies all thirteen fields of `other`.
    virtual void copyValues(const GXBaseData* other);
    // Makes this record the difference `to` − `from` (position, skews, scales; the colour when
    // either record carries one). With `limitRotation` skews are brought into (−π, π]; the
    // extra turns of `to` are added last.
    virtual void setToDelta(const GXBaseData* from, const GXBaseData* to, bool limitRotation);
    // Red, green, blue, alpha; `hasColor` is left alone.
    virtual void setColorBytes(const gxColor4B& color);
    virtual gxColor4B getColorBytes() const;
};

// One display of a bone: 0 sprite, 1 nested armature, 2 particle system; 3 means not set.
class GXDisplayData : public GXObject {
public:
    enum Type { kSprite = 0, kArmature = 1, kParticle = 2, kUnset = 3 };

    int displayType = kUnset;
    std::string displayName;

    static GXDisplayData* create();
    virtual void copyValues(const GXDisplayData* other);
};

// An image of the sprite-frame cache named by `displayName`, placed in its bone by `skin`.
class GXSpriteDisplayData : public GXDisplayData {
public:
    GXSpriteDisplayData() { displayType = kSprite; }

    static GXSpriteDisplayData* create();
    // The base copy, and the skin too when `other` is a sprite display.
    void copyValues(const GXDisplayData* other) override;

    // Places the image inside its bone; part of this record, never shared.
    GXBaseData skin;
};

// A nested armature; `displayName` names the armature data to build.
class GXArmatureDisplayData : public GXDisplayData {
public:
    GXArmatureDisplayData() { displayType = kArmature; }
    static GXArmatureDisplayData* create();
};

// A particle system; `displayName` is the particle plist's path.
class GXParticleDisplayData : public GXDisplayData {
public:
    GXParticleDisplayData() { displayType = kParticle; }
    static GXParticleDisplayData* create();
};

// A bone: its rest transform in the base fields, its parent and its displays.
class GXBoneData : public GXBaseData {
public:
    std::string name;
    // Empty for a bone directly under the armature.
    std::string parentName;
    // GXDisplayData in file order; a keyframe's displayIndex indexes it. Made by init().
    GXArray* displays = nullptr;

    ~GXBoneData() override;
    static GXBoneData* create();
    // A fresh, empty display list.
    virtual bool init();
    void addDisplay(GXDisplayData* display);
};

// One skeleton: bones by name.
class GXArmatureData : public GXObject {
public:
    std::string name;
    GXDictionary* bones = nullptr;
    // The editor's data version of the document that defined the armature.
    float dataVersion = 0.1f;

    GXArmatureData();
    ~GXArmatureData() override;
    static GXArmatureData* create();
    bool init() { return true; }
    // A bone of the same name is replaced.
    void addBone(GXBoneData* bone);
    GXBoneData* findBone(const std::string& boneName) const;
};

// One keyframe of a bone track.
class GXFrameData : public GXBaseData {
public:
    // Frame at which the keyframe starts on its track.
    int frameIndex = 0;
    // Length in frames (older documents give lengths instead of start frames).
    int duration = 1;
    // Tween type code of the easing towards the next keyframe; 0 linear.
    int tweenEasing = 0;
    int easingParamCount = 0;
    // Owned; easingParamCount entries, null when there are none.
    float* easingParams = nullptr;
    // False holds the keyframe instead of tweening to the next one.
    bool tweenEnabled = true;
    int displayIndex = 0;
    _gxBlendFunc blendFunc{1, 771};  // GL_ONE, GL_ONE_MINUS_SRC_ALPHA
    std::string eventName;
    std::string movementName;
    std::string soundName;
    std::string soundEffectName;

    GXFrameData() = default;
    ~GXFrameData() override;
    static GXFrameData* create();
    // The base copy; from another keyframe also its timing, easing, display, blending and
    // tween flag. The frame index and the four names stay.
    void copyValues(const GXBaseData* other) override;
    // Replaces the easing parameters with `count` values (none when count is 0).
    void setEasingParams(const float* values, int count);
};

// One bone's track within a movement.
class GXMovementBoneData : public GXObject {
public:
    // Start delay as a fraction of the movement.
    float delay = 0.0f;
    // Speed factor of the track.
    float scale = 1.0f;
    // Length of the track in frames.
    float duration = 0.0f;
    std::string name;
    // GXFrameData in time order. Made by init().
    GXArray* frames = nullptr;

    ~GXMovementBoneData() override;
    static GXMovementBoneData* create();
    virtual bool init();
    void addFrame(GXFrameData* frame);
    // The caller keeps the index in range.
    GXFrameData* frameAt(unsigned int index) const;
};

// One named movement: a track per bone.
class GXMovementData : public GXObject {
public:
    std::string name;
    int duration = 0;
    float scale = 1.0f;
    // Frames of the transition into this movement.
    int durationTo = 0;
    // Frames the tween of the whole movement takes.
    int durationTween = 0;
    bool loop = true;
    int tweenEasing = 0;
    GXDictionary* movementBones = nullptr;

    GXMovementData();
    ~GXMovementData() override;
    static GXMovementData* create();
    void addMovementBone(GXMovementBoneData* track);
    GXMovementBoneData* findMovementBone(const std::string& boneName) const;
};

// The movements of one armature.
class GXAnimationData : public GXObject {
public:
    // The armature the movements belong to.
    std::string name;
    GXDictionary* movements = nullptr;
    // The order in which movements were added; a repeated name is listed again. The runtime
    // plays movements by index through this list.
    std::vector<std::string> movementNames;

    GXAnimationData();
    ~GXAnimationData() override;
    static GXAnimationData* create();
    void addMovement(GXMovementData* movement);
    GXMovementData* findMovement(const std::string& movementName) const;
    int getMovementCount() const { return static_cast<int>(movementNames.size()); }
};

class GXContourVertex2 : public GXObject {
public:
    GXContourVertex2(float px, float py) : x(px), y(py) {}
    float x = 0.0f;
    float y = 0.0f;
};

// One contour polygon of an atlas image.
class GXContourData : public GXObject {
public:
    // GXContourVertex2. Made by init().
    GXArray* vertices = nullptr;

    ~GXContourData() override;
    static GXContourData* create();
    virtual bool init();
    virtual void appendVertex(const GXPoint& point);
};

// One image of the atlas: its size, pivot (fractions of the size) and contours.
class GXTextureData : public GXObject {
public:
    float height = 0.0f;
    float width = 0.0f;
    float pivotX = 0.5f;
    float pivotY = 0.5f;
    std::string name;
    // GXContourData. Made by init().
    GXArray* contours = nullptr;

    ~GXTextureData() override;
    static GXTextureData* create();
    virtual bool init();
    void addContour(GXContourData* contour);
};

}  // namespace gx::extension
