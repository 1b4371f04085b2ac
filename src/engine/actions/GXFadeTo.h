#pragma once
// Fades a coloured node (one with GXRGBAProtocol) to an opacity; other nodes stay as they
// are. Cannot be reversed.

#include "engine/actions/GXActionInterval.h"

namespace gx {

class GXFadeTo : public GXActionInterval {
public:
    static GXFadeTo* create(float duration, unsigned char opacity);
    bool initWithDuration(float duration, unsigned char opacity);

    GXObject* copyWithZone(GXCopyZone* zone) override;
    void startWithTarget(GXNode* target) override;
    void update(float time) override;

protected:
    unsigned char m_toOpacity = 0;
    unsigned char m_fromOpacity = 0;
};

}  // namespace gx
