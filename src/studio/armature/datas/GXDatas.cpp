/*
 * Makes, fills and frees the reference-counted records that describe an armature, and does the
 * keyframe arithmetic that tweening rests on. Records that own an array build it in init(), those
 * that own a dictionary build it in their constructor, and the destructors drop the reference.
 * Named children are filed under the name they carry at that moment, so the name has to be set
 * before the child is added. For a tween, setToDelta() turns two keyframes into a difference that
 * a player can scale and add to the first.
 */
#include "studio/armature/datas/GXDatas.h"

#include <cstring>

namespace gx::extension {

namespace {

constexpr double kPi = 3.141592653589793;
// The correction is the single-precision full turn.
constexpr float kTwoPiF = 6.2831855f;

// Hands the creation reference to the autorelease pool, so a caller that wants to keep the object
// must retain it or put it in a container that does.
template <typename T>
T* autoreleased(T* object) {
    object->autorelease();
    return object;
}

// Brings a skew difference into (−π, π] with one correction each way.
float limitTurn(float skew) {
    // A turn from 170° to −170° arrives as −5.934 and leaves as 0.349, which is 20° the short way
    // instead of 340° the long way. One correction is enough only while the difference stays
    // within one and a half turns.
    if (skew > kPi) skew -= kTwoPiF;
    if (skew < -kPi) skew += kTwoPiF;
    return skew;
}

}  // namespace

GXBaseData* GXBaseData::create() { return autoreleased(new GXBaseData()); }

void GXBaseData::copyValues(const GXBaseData* other) {
    x = other->x;
    y = other->y;
    zOrder = other->zOrder;
    skewX = other->skewX;
    skewY = other->skewY;
    scaleX = other->scaleX;
    scaleY = other->scaleY;
    tweenRotate = other->tweenRotate;
    hasColor = other->hasColor;
    a = other->a;
    r = other->r;
    g = other->g;
    b = other->b;
}

// Scales become differences too, so equal scales give 0 and not the default 1. The z order and
// tweenRotate of this record are not touched.
void GXBaseData::setToDelta(const GXBaseData* from, const GXBaseData* to, bool limitRotation) {
    x = to->x - from->x;
    y = to->y - from->y;
    scaleX = to->scaleX - from->scaleX;
    scaleY = to->scaleY - from->scaleY;
    skewX = to->skewX - from->skewX;
    skewY = to->skewY - from->skewY;

    // This record's own flag counts as well: a reused delta that once carried colour goes on
    // computing channel differences, which come out as 0 when both ends have the same colour.
    // Channel differences can be negative, for example 55 − 255 = −200, which is why channels are
    // kept as int.
    if (hasColor || from->hasColor || to->hasColor) {
        a = to->a - from->a;
        r = to->r - from->r;
        g = to->g - from->g;
        b = to->b - from->b;
        hasColor = true;
    } else {
        a = r = g = b = 0;
        hasColor = false;
    }

    if (limitRotation) {
        skewX = limitTurn(skewX);
        skewY = limitTurn(skewY);
    }

    // The turns must come after the limiting, which would otherwise fold them away again: with
    // tweenRotate 1 about 6.283 is added to skewX and taken from skewY, and limitTurn() would
    // cancel just that amount.
    if (to->tweenRotate != 0.0f) {
        const double turns = static_cast<double>(to->tweenRotate) * 2.0 * kPi;
        skewX = static_cast<float>(skewX + turns);
        skewY = static_cast<float>(skewY - turns);
    }
}

void GXBaseData::setColorBytes(const gxColor4B& color) {
    r = color.r;
    g = color.g;
    b = color.b;
    a = color.a;
}

// The casts keep the low eight bits without clamping, so channels have to be within 0 to 255 here;
// 300 would come out as 44.
gxColor4B GXBaseData::getColorBytes() const {
    return gxColor4B{static_cast<unsigned char>(r), static_cast<unsigned char>(g), static_cast<unsigned char>(b),
                     static_cast<unsigned char>(a)};
}

GXDisplayData* GXDisplayData::create() { return autoreleased(new GXDisplayData()); }

void GXDisplayData::copyValues(const GXDisplayData* other) {
    displayName = other->displayName;
    displayType = other->displayType;
}

GXSpriteDisplayData* GXSpriteDisplayData::create() { return autoreleased(new GXSpriteDisplayData()); }

// The base copy takes over the type as well as the name. When the other record is no sprite
// display, the cast gives null and the skin keeps its present values.
void GXSpriteDisplayData::copyValues(const GXDisplayData* other) {
    GXDisplayData::copyValues(other);
    if (const auto* sprite = dynamic_cast<const GXSpriteDisplayData*>(other)) skin.copyValues(&sprite->skin);
}

GXArmatureDisplayData* GXArmatureDisplayData::create() { return autoreleased(new GXArmatureDisplayData()); }

GXParticleDisplayData* GXParticleDisplayData::create() { return autoreleased(new GXParticleDisplayData()); }

GXBoneData::~GXBoneData() {
    if (displays != nullptr) displays->release();
}

GXBoneData* GXBoneData::create() {
    return gxCreateWith(new GXBoneData(), [](GXBoneData* bone) { return bone->init(); });
}

bool GXBoneData::init() {
    // Calling init() again lets go of the earlier list, so displays added before are no longer
    // part of the bone. addDisplay() uses the list unchecked and needs init() to have run.
    if (displays != nullptr) displays->release();
    displays = new GXArray();
    return displays->init();
}

void GXBoneData::addDisplay(GXDisplayData* display) { displays->addObject(display); }

// Building the dictionary here means it exists for the record's whole life, so the destructor and
// addBone() need no null check.
GXArmatureData::GXArmatureData() { bones = new GXDictionary(); }

GXArmatureData::~GXArmatureData() { bones->release(); }

GXArmatureData* GXArmatureData::create() { return autoreleased(new GXArmatureData()); }

// The key is taken once, at this call; renaming the bone afterwards does not move its entry.
void GXArmatureData::addBone(GXBoneData* bone) { bones->setObject(bone, bone->name); }

GXBoneData* GXArmatureData::findBone(const std::string& boneName) const {
    return static_cast<GXBoneData*>(bones->objectForKey(boneName));
}

GXFrameData::~GXFrameData() { delete[] easingParams; }

GXFrameData* GXFrameData::create() { return autoreleased(new GXFrameData()); }

void GXFrameData::copyValues(const GXBaseData* other) {
    GXBaseData::copyValues(other);
    // A plain base record supplies only transform and colour, and the keyframe's own timing and
    // easing then stay as they were.
    const auto* frame = dynamic_cast<const GXFrameData*>(other);
    if (frame == nullptr) return;
    duration = frame->duration;
    displayIndex = frame->displayIndex;
    tweenEasing = frame->tweenEasing;
    // Goes through the setter to get a separate array, because each keyframe deletes its own in
    // the destructor.
    setEasingParams(frame->easingParams, frame->easingParamCount);
    blendFunc = frame->blendFunc;
    tweenEnabled = frame->tweenEnabled;
}

void GXFrameData::setEasingParams(const float* values, int count) {
    // The old array is freed before the new values are read, so `values` must not point into this
    // record's own parameters. A negative count is treated as 0, and a null `values` with count 3
    // gives three zeros.
    delete[] easingParams;
    easingParams = nullptr;
    easingParamCount = count > 0 ? count : 0;
    if (easingParamCount == 0) return;
    easingParams = new float[static_cast<size_t>(easingParamCount)];
    if (values != nullptr) {
        std::memcpy(easingParams, values, sizeof(float) * static_cast<size_t>(easingParamCount));
    } else {
        std::memset(easingParams, 0, sizeof(float) * static_cast<size_t>(easingParamCount));
    }
}

GXMovementBoneData::~GXMovementBoneData() {
    if (frames != nullptr) frames->release();
}

GXMovementBoneData* GXMovementBoneData::create() {
    return gxCreateWith(new GXMovementBoneData(), [](GXMovementBoneData* track) { return track->init(); });
}

bool GXMovementBoneData::init() {
    if (frames != nullptr) frames->release();
    frames = new GXArray();
    return frames->init();
}

void GXMovementBoneData::addFrame(GXFrameData* frame) { frames->addObject(frame); }

GXFrameData* GXMovementBoneData::frameAt(unsigned int index) const {
    return static_cast<GXFrameData*>(frames->objectAtIndex(index));
}

GXMovementData::GXMovementData() { movementBones = new GXDictionary(); }

GXMovementData::~GXMovementData() { movementBones->release(); }

GXMovementData* GXMovementData::create() { return autoreleased(new GXMovementData()); }

// Tracks are looked up by bone name, so a track has to carry the name of the bone it moves.
void GXMovementData::addMovementBone(GXMovementBoneData* track) { movementBones->setObject(track, track->name); }

GXMovementBoneData* GXMovementData::findMovementBone(const std::string& boneName) const {
    return static_cast<GXMovementBoneData*>(movementBones->objectForKey(boneName));
}

GXAnimationData::GXAnimationData() { movements = new GXDictionary(); }

GXAnimationData::~GXAnimationData() { movements->release(); }

GXAnimationData* GXAnimationData::create() { return autoreleased(new GXAnimationData()); }

void GXAnimationData::addMovement(GXMovementData* movement) {
    movements->setObject(movement, movement->name);
    // The list grows on each call while the dictionary holds one entry per name: adding "run"
    // twice gives a movement count of 2, with both indices leading to the same record.
    movementNames.push_back(movement->name);
}

GXMovementData* GXAnimationData::findMovement(const std::string& movementName) const {
    return static_cast<GXMovementData*>(movements->objectForKey(movementName));
}

GXContourData::~GXContourData() {
    if (vertices != nullptr) vertices->release();
}

GXContourData* GXContourData::create() {
    return gxCreateWith(new GXContourData(), [](GXContourData* contour) { return contour->init(); });
}

bool GXContourData::init() {
    if (vertices != nullptr) vertices->release();
    vertices = new GXArray();
    return vertices->init();
}

void GXContourData::appendVertex(const GXPoint& point) {
    auto* vertex = new GXContourVertex2(point.x, point.y);
    vertices->addObject(vertex);
    // The array holds its own reference, so the one from `new` is given up here and the vertex
    // lives as long as the array keeps it.
    vertex->release();
}

GXTextureData::~GXTextureData() {
    if (contours != nullptr) contours->release();
}

GXTextureData* GXTextureData::create() {
    return gxCreateWith(new GXTextureData(), [](GXTextureData* texture) { return texture->init(); });
}

bool GXTextureData::init() {
    // A repeated init() starts over with an empty list and drops the contours added so far.
    if (contours != nullptr) contours->release();
    contours = new GXArray();
    return contours->init();
}

void GXTextureData::addContour(GXContourData* contour) { contours->addObject(contour); }

}  // namespace gx::extension
