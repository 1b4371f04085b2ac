/*
 * Turns poses into matrices and back so that a node can be re-expressed in its parent's space, and
 * also adds and subtracts poses field by field. transformFromParent builds both matrices,
 * multiplies the node's by the parent's inverse and reads the pose back out. The functions keep no
 * state and write only to their output or first argument.
 */
#include "studio/armature/utils/GXTransformMath.h"

#include <cmath>

namespace gx::extension {

void GXTransformMath::nodeToMatrix(const GXBaseData& node, GXAffineTransform& out) {
    // With opposite skews, one sine and cosine serve both axes. b is negated because sin(skewY) =
    // -sin(skewX), so the values match the general branch.
    if (node.skewX == -node.skewY) {
        // A pure rotation.
        const double s = std::sin(static_cast<double>(node.skewX));
        const double c = std::cos(static_cast<double>(node.skewX));
        out.a = static_cast<float>(node.scaleX * c);
        out.b = static_cast<float>(-(node.scaleX * s));
        out.c = static_cast<float>(node.scaleY * s);
        out.d = static_cast<float>(node.scaleY * c);
    } else {
        out.a = static_cast<float>(node.scaleX * std::cos(static_cast<double>(node.skewY)));
        out.b = static_cast<float>(node.scaleX * std::sin(static_cast<double>(node.skewY)));
        out.c = static_cast<float>(node.scaleY * std::sin(static_cast<double>(node.skewX)));
        out.d = static_cast<float>(node.scaleY * std::cos(static_cast<double>(node.skewX)));
    }
    out.tx = node.x;
    out.ty = node.y;
}

void GXTransformMath::matrixToNode(const GXAffineTransform& m, GXBaseData& out) {
    GXPoint p1 = pointApplyAffineTransform(GXPoint(0.0f, 1.0f), m);
    p1.x -= m.tx;
    p1.y -= m.ty;
    GXPoint p2 = pointApplyAffineTransform(GXPoint(1.0f, 0.0f), m);
    p2.x -= m.tx;
    p2.y -= m.ty;
    out.skewX = -(std::atan2(p1.y, p1.x) - 1.5707964f);
    out.skewY = std::atan2(p2.y, p2.x);
    // Scales are recovered as lengths and are never negative: a scaleX of -1 comes back as 1, with
    // the flip left to the skews.
    out.scaleX = static_cast<float>(std::sqrt(static_cast<double>(m.a) * m.a + static_cast<double>(m.b) * m.b));
    out.scaleY = static_cast<float>(std::sqrt(static_cast<double>(m.c) * m.c + static_cast<double>(m.d) * m.d));
    out.x = m.tx;
    out.y = m.ty;
}

// Scales are added, not multiplied, so the neutral `other` has scale 0. This undoes nodeSub: 1.5 -
// 1 = 0.5, and 0.5 + 1 = 1.5, up to rounding.
void GXTransformMath::nodeConcat(GXBaseData& node, const GXBaseData& other) {
    node.x += other.x;
    node.y += other.y;
    node.skewX += other.skewX;
    node.skewY += other.skewY;
    node.scaleX += other.scaleX;
    node.scaleY += other.scaleY;
}

void GXTransformMath::nodeSub(GXBaseData& node, const GXBaseData& other) {
    node.x -= other.x;
    node.y -= other.y;
    node.skewX -= other.skewX;
    node.skewY -= other.skewY;
    node.scaleX -= other.scaleX;
    node.scaleY -= other.scaleY;
}

void GXTransformMath::transformFromParent(GXBaseData& node, const GXBaseData& parent) {
    GXAffineTransform m;
    GXAffineTransform p;
    nodeToMatrix(node, m);
    nodeToMatrix(parent, p);

    // A parent at (10, 5) with scale 2 and no skew has det 4 and an inverse with scale 0.5 and
    // offset (-5, -2.5). A node at (30, 5) therefore becomes (10, 0). A NaN or infinite
    // determinant also leaves the node alone.
    const float det = p.a * p.d - p.b * p.c;
    if (det == 0.0f || !std::isfinite(det)) return;
    const float k = 1.0f / det;
    const GXAffineTransform inverse{
        p.d * k, -p.b * k, -p.c * k, p.a * k, k * (p.c * p.ty - p.d * p.tx), k * (p.b * p.tx - p.a * p.ty)};
    matrixToNode(affineTransformConcat(m, inverse), node);
}

}  // namespace gx::extension
