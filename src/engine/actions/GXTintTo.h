#pragma once
// Tints a coloured node (one with GXRGBAProtocol) to a colour; other nodes stay as they are.
// Cannot be reversed.

#include "engine/GXRGBAProtocol.h"
#include "engine/actions/GXActionInterval.h"

namespace gx {

class GXTintTo : public GXActionInterval {
public:
    static GXTintTo* create(float duration, unsigned char red, unsigned char green, unsigned char blue);
    bool initWithDuration(float duration, unsigned char red, unsigned char green, unsigned char blue);

    GXObject* copyWithZone(GXCopyZone* zone) override;
    void startWithTarget(GXNode* target) override;
    void update(float time) override;

protected:
    _gxColorRGB m_to{0, 0, 0};
    _gxColorRGB m_from{0, 0, 0};
};

}  // namespace gx
