#pragma once
// Sine curves: a gentle start or end.

#include "engine/actions/GXActionEase.h"

namespace gx {

class GXEaseSineIn : public GXActionEase {
public:
    static GXEaseSineIn* create(GXActionInterval* action);
    GXObject* copyWithZone(GXCopyZone* zone) override;
    void update(float time) override;
    // A GXEaseSineOut around the inner action's reverse.
    GXActionEase* reverse() override;
};

class GXEaseSineOut : public GXActionEase {
public:
    static GXEaseSineOut* create(GXActionInterval* action);
    GXObject* copyWithZone(GXCopyZone* zone) override;
    void update(float time) override;
    // A GXEaseSineIn around the inner action's reverse.
    GXActionEase* reverse() override;
};

class GXEaseSineInOut : public GXActionEase {
public:
    static GXEaseSineInOut* create(GXActionInterval* action);
    GXObject* copyWithZone(GXCopyZone* zone) override;
    void update(float time) override;
    // A GXEaseSineInOut around the inner action's reverse.
    GXActionEase* reverse() override;
};

}  // namespace gx
