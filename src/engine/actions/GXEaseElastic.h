#pragma once
// Elastic curves: the inner action swings past its start or end and settles, one swing per
// `period` of normalised time. The ends are exact: f(0) = 0 and f(1) = 1.

#include "engine/actions/GXActionEase.h"

namespace gx {

class GXEaseElastic : public GXActionEase {
public:
    // The inner action as for any ease; the period is stored once that succeeded.
    bool initWithAction(GXActionInterval* action, float period = 0.3f);

    float getPeriod() const { return m_fPeriod; }
    void setPeriod(float period) { m_fPeriod = period; }

protected:
    // The period the curves divide by: a period of 0 becomes 0.45 (the float product
    // 0.3 × 1.5) and is stored back, so no curve yields NaN.
    float swingPeriod();

    float m_fPeriod = 0.3f;
};

class GXEaseElasticIn : public GXEaseElastic {
public:
    // Period 0.3.
    static GXEaseElasticIn* create(GXActionInterval* action);
    static GXEaseElasticIn* create(GXActionInterval* action, float period);
    GXObject* copyWithZone(GXCopyZone* zone) override;
    void update(float time) override;
    // A GXEaseElasticOut with the same period around the inner action's reverse.
    GXActionEase* reverse() override;
};

class GXEaseElasticOut : public GXEaseElastic {
public:
    // Period 0.3.
    static GXEaseElasticOut* create(GXActionInterval* action);
    static GXEaseElasticOut* create(GXActionInterval* action, float period);
    GXObject* copyWithZone(GXCopyZone* zone) override;
    void update(float time) override;
    // A GXEaseElasticIn with the same period around the inner action's reverse.
    GXActionEase* reverse() override;
};

class GXEaseElasticInOut : public GXEaseElastic {
public:
    // Period 0.3.
    static GXEaseElasticInOut* create(GXActionInterval* action);
    static GXEaseElasticInOut* create(GXActionInterval* action, float period);
    GXObject* copyWithZone(GXCopyZone* zone) override;
    void update(float time) override;
    // A GXEaseElasticInOut with the same period around the inner action's reverse.
    GXActionEase* reverse() override;
};

}  // namespace gx
