#pragma once
// Runs actions: per target node, the list of its running actions in the order they were
// added, each stepped once per frame while the target is not paused; finished actions are
// stopped and dropped. Actions and targets may be removed at any moment, also from inside an
// action's own step: the current action and target stay alive until that step returns.
// The manager holds one reference to each target with actions and to each action.
// Main thread only.

#include "engine/GXObject.h"

namespace gx {

class GXAction;
class GXNode;
struct _hashElement;

class GXActionManager : public GXObject {
public:
    GXActionManager() = default;
    ~GXActionManager() override;

    // Starts the action on the target. A target's first action sets its paused flag; later
    // additions leave the flag as it is.
    void addAction(GXAction* action, GXNode* target, bool paused);
    // Stops nothing: only drops the action from its start target's list.
    void removeAction(GXAction* action);
    void removeAllActionsFromTarget(GXObject* target);
    void removeAllActions();

    void pauseTarget(GXObject* target);
    void resumeTarget(GXObject* target);

    // Running actions of the target (diagnostics, tests).
    unsigned int numberOfRunningActionsInTarget(GXObject* target) const;
    // Targets that currently have an entry.
    unsigned int targetCount() const;

    // Steps every action of every unpaused target.
    void update(float dt) override;

private:
    void removeActionAtIndex(unsigned int index, _hashElement* element);
    void deleteHashElement(_hashElement* element);

    _hashElement* m_pTargets = nullptr;
    _hashElement* m_pCurrentTarget = nullptr;
    bool m_bCurrentTargetSalvaged = false;
};

}  // namespace gx
