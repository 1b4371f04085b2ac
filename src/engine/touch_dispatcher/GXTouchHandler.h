#pragma once
// One registration with the touch dispatcher: the delegate (retained) and its priority;
// targeted registrations add the swallow flag and the touches the delegate claimed.

#include "engine/GXObject.h"

namespace gx {

class GXSet;
class GXTouchDelegate;

class GXTouchHandler : public GXObject {
public:
    ~GXTouchHandler() override;

    // Stores and retains the delegate; true.
    virtual bool initWithDelegate(GXTouchDelegate* delegate, int priority);

    GXTouchDelegate* getDelegate() const { return m_pDelegate; }
    int getPriority() const { return m_nPriority; }
    void setPriority(int priority) { m_nPriority = priority; }
    int getEnabledSelectors() const { return m_nEnabledSelectors; }

protected:
    GXTouchHandler() = default;

    GXTouchDelegate* m_pDelegate = nullptr;
    int m_nPriority = 0;
    int m_nEnabledSelectors = 0;
};

class GXStandardTouchHandler : public GXTouchHandler {
public:
    // Autoreleased; null for a delegate that is not an engine object.
    static GXStandardTouchHandler* handlerWithDelegate(GXTouchDelegate* delegate, int priority);
};

class GXTargetedTouchHandler : public GXTouchHandler {
public:
    ~GXTargetedTouchHandler() override;

    // Autoreleased; null for a delegate that is not an engine object.
    static GXTargetedTouchHandler* handlerWithDelegate(GXTouchDelegate* delegate, int priority, bool swallow);
    using GXTouchHandler::initWithDelegate;
    bool initWithDelegate(GXTouchDelegate* delegate, int priority, bool swallow);

    bool isSwallowsTouches() const { return m_bSwallowsTouches; }
    void setSwallowsTouches(bool swallows) { m_bSwallowsTouches = swallows; }
    // The touches claimed at their beginning that have not ended yet.
    GXSet* getClaimedTouches() const { return m_pClaimedTouches; }

private:
    bool m_bSwallowsTouches = false;
    GXSet* m_pClaimedTouches = nullptr;
};

}  // namespace gx
