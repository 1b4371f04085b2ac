#pragma once
// What the armature file readers of each form share: the owning reference a reader holds on a
// record while it builds it, the data versions at which the documents changed, and the skew
// unwrapping of older tracks. Internal to GXDataReaderHelper*.cpp.

#include "studio/armature/datas/GXDatas.h"

#include <memory>

namespace gx::extension::readersupport {

inline constexpr double kPi = 3.141592653589793;

// Versions of the editor's data from which the documents changed.
inline constexpr float kVersionStartFrames = 0.3f;   // keyframes carry start frames, not lengths
inline constexpr float kVersionNoSkewUnwrap = 1.0f;  // skews of consecutive keyframes are stored unwrapped
inline constexpr float kVersionColorObject = 1.1f;   // a node's colour is an object under "color"

// An owning reference for a record being read: released when the reader is done with it,
// after its parent or the manager retained it.
template <typename T>
struct Releaser {
    void operator()(T* object) const { object->release(); }
};
template <typename T>
using Held = std::unique_ptr<T, Releaser<T>>;

template <typename T>
Held<T> make() {
    return Held<T>(new T());
}

// A value cut to an int, kept inside int's range (documents may hold any number).
inline int clampToInt(double value) {
    if (!(value > -2147483648.0)) return value != value ? 0 : -2147483647 - 1;
    if (value >= 2147483647.0) return 2147483647;
    return static_cast<int>(value);
}

// Older documents store each keyframe's skew on its own turn; walk back from the last
// keyframe so that consecutive keyframes never differ by more than half a turn.
void unwrapSkews(GXArray* frames);

// Appends a copy of the track's last keyframe at the track's end (`duration`), when it has one.
void appendClosingFrame(GXMovementBoneData& track);

}  // namespace gx::extension::readersupport
