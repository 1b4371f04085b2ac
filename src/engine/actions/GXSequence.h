#pragma once
// Runs two actions one after the other; longer chains are built pairwise from the left,
// ((a0, a1), a2), ... The first action gets the share `split` of the duration. The inner
// actions are driven only through update, never stepped themselves.

#include <initializer_list>
#include <type_traits>

#include "engine/actions/GXActionInterval.h"

namespace gx {

class GXArray;

class GXSequence : public GXActionInterval {
public:
    ~GXSequence() override;

    // Null when either action is null.
    static GXSequence* createWithTwoActions(GXFiniteTimeAction* actionOne, GXFiniteTimeAction* actionTwo);
    // create(a, b, c, nullptr): the actions up to the first null, chained from the left. A
    // single action is paired with an extra action; null when the first action is null.
    template <typename... Actions>
    static GXSequence* create(GXFiniteTimeAction* first,
                              Actions... rest) requires(std::is_convertible_v<Actions, GXFiniteTimeAction*>&&...) {
        return createWithList({first, static_cast<GXFiniteTimeAction*>(rest)...});
    }
    // Null for a null or empty array, or one holding anything but finite-time actions.
    static GXSequence* create(GXArray* arrayOfActions);
    static GXSequence* createWithList(std::initializer_list<GXFiniteTimeAction*> actions);

    bool initWithTwoActions(GXFiniteTimeAction* actionOne, GXFiniteTimeAction* actionTwo);

    GXObject* copyWithZone(GXCopyZone* zone) override;
    void startWithTarget(GXNode* target) override;
    void stop() override;
    void update(float time) override;
    // The reversed second action, then the reversed first; null when either has no reverse.
    GXSequence* reverse() override;

    GXFiniteTimeAction* getAction(int index) const { return m_pActions[index & 1]; }
    float getSplit() const { return m_split; }
    // -1 before the first update, else the index of the action updated last.
    int getLast() const { return m_last; }

protected:
    GXFiniteTimeAction* m_pActions[2] = {nullptr, nullptr};
    float m_split = 0.0f;
    int m_last = -1;
};

}  // namespace gx
