#pragma once
// The base of every action: something that changes a node over time. The action manager
// starts an action on its target once (startWithTarget), steps it every frame (step) and
// stops it (stop) when isDone() turns true. An action does not retain its target.

#include "engine/GXObject.h"

namespace gx {

class GXNode;

class GXAction : public GXObject {
public:
    GXAction() = default;
    ~GXAction() override = default;

    // An autoreleased action that does nothing and is done at once.
    static GXAction* create();

    // The zone's object when it carries one, else a new GXAction; copies the tag. The caller
    // owns the result. Subclasses make their own object, put it in the zone and call this.
    GXObject* copyWithZone(GXCopyZone* zone) override;

    virtual bool isDone();
    // Remembers the node as target and start target.
    virtual void startWithTarget(GXNode* target);
    // Clears the target; the start target stays.
    virtual void stop();
    // One frame of dt seconds.
    virtual void step(float dt);
    // Shows the state at normalised time t (0 start, 1 end).
    void update(float time) override;

    GXNode* getTarget() const { return m_pTarget; }
    void setTarget(GXNode* target) { m_pTarget = target; }
    // The node the action was last started on; survives stop().
    GXNode* getStartTarget() const { return m_pStartTarget; }
    void setStartTarget(GXNode* startTarget) { m_pStartTarget = startTarget; }
    int getTag() const { return m_nTag; }
    void setTag(int tag) { m_nTag = tag; }

protected:
    GXNode* m_pStartTarget = nullptr;
    GXNode* m_pTarget = nullptr;
    int m_nTag = -1;
};

// An action with a duration in seconds.
class GXFiniteTimeAction : public GXAction {
public:
    float getDuration() const { return m_fDuration; }
    void setDuration(float duration) { m_fDuration = duration; }
    // The action that undoes this one; null when there is none.
    virtual GXFiniteTimeAction* reverse();

protected:
    float m_fDuration = 0.0f;
};

// An action of duration 0 that does nothing and is done at once.
class ExtraAction : public GXFiniteTimeAction {
public:
    static ExtraAction* create();
    GXObject* copyWithZone(GXCopyZone* zone) override;
    ExtraAction* reverse() override;
    bool isDone() override { return true; }
    void update(float time) override;
    void step(float dt) override;
};

}  // namespace gx
