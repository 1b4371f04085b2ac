#pragma once
// Conversions between the editor's pose (position, skews in radians, scales) and a 2D affine
// matrix, and field-wise sums and differences of poses. Trigonometry runs in double
// precision; results are stored as floats. Main thread only.

#include "engine/GXAffineTransform.h"
#include "studio/armature/datas/GXDatas.h"

namespace gx::extension {

class GXTransformMath {
public:
    static void nodeToMatrix(const GXBaseData& node, GXAffineTransform& out);
    static void matrixToNode(const GXAffineTransform& m, GXBaseData& out);
    // Adds (subtracts) other's position, skews and scales to (from) node's.
    static void nodeConcat(GXBaseData& node, const GXBaseData& other);
    static void nodeSub(GXBaseData& node, const GXBaseData& other);
    // Rewrites node relative to parent. A parent whose matrix cannot be inverted
    // (a·d − b·c = 0) leaves node as it was.
    static void transformFromParent(GXBaseData& node, const GXBaseData& parent);
};

}  // namespace gx::extension
