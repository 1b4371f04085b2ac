#pragma once
// Runs two actions at the same time for the longer of their durations; the shorter one is
// padded with a delay so both share the spawn's duration. Longer groups are built pairwise
// from the left.

#include "engine/actions/GXActionInterval.h"

namespace gx {

class GXArray;

class GXSpawn : public GXActionInterval {
public:
    ~GXSpawn() override;

    // Null when either action is null.
    static GXSpawn* createWithTwoActions(GXFiniteTimeAction* action1, GXFiniteTimeAction* action2);
    // Null for a null or empty array, or one holding anything but finite-time actions; a
    // single action is paired with an extra action.
    static GXSpawn* create(GXArray* arrayOfActions);

    bool initWithTwoActions(GXFiniteTimeAction* action1, GXFiniteTimeAction* action2);

    GXObject* copyWithZone(GXCopyZone* zone) override;
    void startWithTarget(GXNode* target) override;
    void stop() override;
    void update(float time) override;
    // A spawn of the reversed (padded) actions; null when either has no reverse.
    GXSpawn* reverse() override;

    GXFiniteTimeAction* getOne() const { return m_pOne; }
    GXFiniteTimeAction* getTwo() const { return m_pTwo; }

protected:
    GXFiniteTimeAction* m_pOne = nullptr;
    GXFiniteTimeAction* m_pTwo = nullptr;
};

}  // namespace gx
