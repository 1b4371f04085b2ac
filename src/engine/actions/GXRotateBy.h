#pragma once
// Turns the target by a relative angle (degrees, positive clockwise) from where it stands at
// the start.

#include "engine/actions/GXActionInterval.h"

namespace gx {

class GXRotateBy : public GXActionInterval {
public:
    static GXRotateBy* create(float duration, float angle);
    static GXRotateBy* create(float duration, float angleX, float angleY);
    bool initWithDuration(float duration, float angleX, float angleY);

    GXObject* copyWithZone(GXCopyZone* zone) override;
    void startWithTarget(GXNode* target) override;
    void update(float time) override;
    // The same turn in the other direction.
    GXRotateBy* reverse() override;

protected:
    float m_fAngleX = 0.0f;
    float m_fStartAngleX = 0.0f;
    float m_fAngleY = 0.0f;
    float m_fStartAngleY = 0.0f;
};

}  // namespace gx
