#pragma once
// Wraps one interval action (the inner action) and changes the pace at which it runs: the
// ease lasts as long as the inner action and, each frame, hands it a reshaped time f(t)
// instead of t. The ease keeps its own elapsed time and is done when that reaches its
// duration. This plain ease passes t unchanged; the curves derive from it.

#include "engine/actions/GXActionInterval.h"

namespace gx {

class GXActionEase : public GXActionInterval {
public:
    ~GXActionEase() override;

    // Null when the action is null.
    static GXActionEase* create(GXActionInterval* action);
    // The inner action's duration (0 becomes FLT_EPSILON); the inner action is retained.
    // False for a null action.
    bool initWithAction(GXActionInterval* action);

    // The interval copy (the tag comes along), around a copy of the inner action.
    GXObject* copyWithZone(GXCopyZone* zone) override;
    void startWithTarget(GXNode* target) override;
    void stop() override;
    void update(float time) override;
    // A plain ease around the inner action's reverse; null when that has none.
    GXActionEase* reverse() override;
    virtual GXActionInterval* getInnerAction();

protected:
    // The copy of a curve ease: the zone's object or a new T, around a copy of the inner
    // action. The interval copy is not run, so the tag is not carried over.
    template <typename T>
    T* copyEase(GXCopyZone* zone) {
        T* copy = zone != nullptr && zone->m_pCopyObject != nullptr ? static_cast<T*>(zone->m_pCopyObject) : new T();
        if (m_pInner != nullptr) {
            auto* inner = static_cast<GXActionInterval*>(m_pInner->copy());
            copy->initWithAction(inner);
            inner->release();
        }
        return copy;
    }

    GXActionInterval* m_pInner = nullptr;
};

}  // namespace gx
