#pragma once
// Moves the target to a position: a move-by whose distance is taken at each start from the
// target's position then. Its reverse is a move by the negated distance of the last start.

#include "engine/actions/GXMoveBy.h"

namespace gx {

class GXMoveTo : public GXMoveBy {
public:
    static GXMoveTo* create(float duration, const GXPoint& position);
    bool initWithDuration(float duration, const GXPoint& position);

    GXObject* copyWithZone(GXCopyZone* zone) override;
    void startWithTarget(GXNode* target) override;

    const GXPoint& getEndPosition() const { return m_endPosition; }

protected:
    GXPoint m_endPosition;
};

}  // namespace gx
