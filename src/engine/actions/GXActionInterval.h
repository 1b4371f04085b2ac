#pragma once
// An action that runs over a duration: each step adds the frame's delta to the elapsed time
// and calls update(t) with t = elapsed / duration clamped to [0, 1]. The first step after a
// start shows t = 0 (its delta is dropped). A requested duration of 0 is kept as FLT_EPSILON,
// so t reaches 1 on the next step with any positive delta.

#include "engine/actions/GXAction.h"

namespace gx {

class GXActionInterval : public GXFiniteTimeAction {
public:
    // Autoreleased; its update does nothing (a subclass gives it meaning).
    static GXActionInterval* create(float duration);
    // duration 0 becomes FLT_EPSILON; elapsed 0; the next step is a first tick. True.
    bool initWithDuration(float duration);

    float getElapsed() const { return m_fElapsed; }
    bool isFirstTick() const { return m_bFirstTick; }

    // GXAction's copy, then initWithDuration(duration) on the copy.
    GXObject* copyWithZone(GXCopyZone* zone) override;
    bool isDone() override;
    void startWithTarget(GXNode* target) override;
    void step(float dt) override;
    // Null: an interval without a reverse of its own cannot be reversed.
    GXActionInterval* reverse() override;

protected:
    float m_fElapsed = 0.0f;
    bool m_bFirstTick = false;
};

}  // namespace gx
