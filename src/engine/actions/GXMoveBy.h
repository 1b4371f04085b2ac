#pragma once
// Moves the target by a distance over the duration. The move is additive: each update adds
// what the target moved since the previous update (another move, a drag) to its start
// position, so such changes are carried along instead of being overwritten.

#include "engine/GXGeometry.h"
#include "engine/actions/GXActionInterval.h"

namespace gx {

class GXMoveBy : public GXActionInterval {
public:
    static GXMoveBy* create(float duration, const GXPoint& deltaPosition);
    bool initWithDuration(float duration, const GXPoint& deltaPosition);

    GXObject* copyWithZone(GXCopyZone* zone) override;
    void startWithTarget(GXNode* target) override;
    void update(float time) override;
    // A move by the negated distance.
    GXMoveBy* reverse() override;

    const GXPoint& getPositionDelta() const { return m_positionDelta; }

protected:
    GXPoint m_positionDelta;
    GXPoint m_startPosition;
    GXPoint m_previousPosition;
};

}  // namespace gx
