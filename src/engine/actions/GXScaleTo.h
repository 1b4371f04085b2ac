#pragma once
// Scales the target to absolute x and y scales. Cannot be reversed.

#include "engine/actions/GXActionInterval.h"

namespace gx {

class GXScaleTo : public GXActionInterval {
public:
    static GXScaleTo* create(float duration, float scaleX, float scaleY);
    bool initWithDuration(float duration, float scaleX, float scaleY);

    GXObject* copyWithZone(GXCopyZone* zone) override;
    void startWithTarget(GXNode* target) override;
    void update(float time) override;

protected:
    float m_fStartScaleX = 0.0f;
    float m_fStartScaleY = 0.0f;
    float m_fEndScaleX = 0.0f;
    float m_fEndScaleY = 0.0f;
    float m_fDeltaX = 0.0f;
    float m_fDeltaY = 0.0f;
};

}  // namespace gx
