#pragma once
// Turns the target to an absolute angle the short way round: the start angle is reduced into
// (-360, 360) and the difference into [-180, 180]. Cannot be reversed.

#include "engine/actions/GXActionInterval.h"

namespace gx {

class GXRotateTo : public GXActionInterval {
public:
    // Both destination angles (degrees) equal `angle`.
    static GXRotateTo* create(float duration, float angle);
    // Sets the duration (0 becomes FLT_EPSILON) and both destination angles; true.
    virtual bool initWithDuration(float duration, float angleX, float angleY);

    GXObject* copyWithZone(GXCopyZone* zone) override;
    void startWithTarget(GXNode* target) override;
    void update(float time) override;

    float getDstAngleX() const { return m_fDstAngleX; }
    float getDstAngleY() const { return m_fDstAngleY; }

protected:
    float m_fDstAngleX = 0.0f;
    float m_fStartAngleX = 0.0f;
    float m_fDiffAngleX = 0.0f;
    float m_fDstAngleY = 0.0f;
    float m_fStartAngleY = 0.0f;
    float m_fDiffAngleY = 0.0f;
};

}  // namespace gx
