#pragma once
// Does nothing for its duration: the pause between the parts of a sequence.

#include "engine/actions/GXActionInterval.h"

namespace gx {

class GXDelayTime : public GXActionInterval {
public:
    static GXDelayTime* create(float duration);

    GXObject* copyWithZone(GXCopyZone* zone) override;
    void update(float time) override;
    // A delay of the same duration.
    GXDelayTime* reverse() override;
};

}  // namespace gx
