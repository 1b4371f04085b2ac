#pragma once
// Back curves: the in curve first pulls back below 0, the out curve overshoots 1; the
// inner action gets these values unclamped.

#include "engine/actions/GXActionEase.h"

namespace gx {

class GXEaseBackIn : public GXActionEase {
public:
    static GXEaseBackIn* create(GXActionInterval* action);
    GXObject* copyWithZone(GXCopyZone* zone) override;
    void update(float time) override;
    // A GXEaseBackOut around the inner action's reverse.
    GXActionEase* reverse() override;
};

class GXEaseBackOut : public GXActionEase {
public:
    static GXEaseBackOut* create(GXActionInterval* action);
    GXObject* copyWithZone(GXCopyZone* zone) override;
    void update(float time) override;
    // A GXEaseBackIn around the inner action's reverse.
    GXActionEase* reverse() override;
};

class GXEaseBackInOut : public GXActionEase {
public:
    static GXEaseBackInOut* create(GXActionInterval* action);
    GXObject* copyWithZone(GXCopyZone* zone) override;
    void update(float time) override;
    // A GXEaseBackInOut around the inner action's reverse.
    GXActionEase* reverse() override;
};

}  // namespace gx
