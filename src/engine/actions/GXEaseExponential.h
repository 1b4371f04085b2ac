#pragma once
// Exponential curves: a start or end that is all but still.

#include "engine/actions/GXActionEase.h"

namespace gx {

class GXEaseExponentialIn : public GXActionEase {
public:
    static GXEaseExponentialIn* create(GXActionInterval* action);
    GXObject* copyWithZone(GXCopyZone* zone) override;
    void update(float time) override;
    // A GXEaseExponentialOut around the inner action's reverse.
    GXActionEase* reverse() override;
};

class GXEaseExponentialOut : public GXActionEase {
public:
    static GXEaseExponentialOut* create(GXActionInterval* action);
    GXObject* copyWithZone(GXCopyZone* zone) override;
    void update(float time) override;
    // A GXEaseExponentialIn around the inner action's reverse.
    GXActionEase* reverse() override;
};

class GXEaseExponentialInOut : public GXActionEase {
public:
    static GXEaseExponentialInOut* create(GXActionInterval* action);
    GXObject* copyWithZone(GXCopyZone* zone) override;
    void update(float time) override;
    // A GXEaseExponentialInOut around the inner action's reverse.
    GXActionEase* reverse() override;
};

}  // namespace gx
