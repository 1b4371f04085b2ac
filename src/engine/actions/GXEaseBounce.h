#pragma once
// Bounce curves: the inner action lands on its end (or leaves its start) in three
// decreasing bounces.

#include "engine/actions/GXActionEase.h"

namespace gx {

class GXEaseBounce : public GXActionEase {
public:
    // The bounce-out curve for t in [0, 1]; bounceTime(1) = 1.
    float bounceTime(float time);
};

class GXEaseBounceIn : public GXEaseBounce {
public:
    static GXEaseBounceIn* create(GXActionInterval* action);
    GXObject* copyWithZone(GXCopyZone* zone) override;
    void update(float time) override;
    // A GXEaseBounceOut around the inner action's reverse.
    GXActionEase* reverse() override;
};

class GXEaseBounceOut : public GXEaseBounce {
public:
    static GXEaseBounceOut* create(GXActionInterval* action);
    GXObject* copyWithZone(GXCopyZone* zone) override;
    void update(float time) override;
    // A GXEaseBounceIn around the inner action's reverse.
    GXActionEase* reverse() override;
};

class GXEaseBounceInOut : public GXEaseBounce {
public:
    static GXEaseBounceInOut* create(GXActionInterval* action);
    GXObject* copyWithZone(GXCopyZone* zone) override;
    void update(float time) override;
    // A GXEaseBounceInOut around the inner action's reverse.
    GXActionEase* reverse() override;
};

}  // namespace gx
