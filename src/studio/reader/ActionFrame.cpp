/*
 * Turns animation keyframes into engine interval actions. A concrete frame's getAction builds an
 * action from its stored target value and the duration handed in, then passes it through
 * wrapWithEasing, which nests it in the curve chosen by the easing type. The two-argument form
 * hands a frame its predecessor, which rotation alone makes use of here. Easing type and
 * parameters must be set before getAction, because they are read while the action is built.
 */
#include "studio/reader/ActionFrame.h"

#include "engine/actions/GXEaseBack.h"
#include "engine/actions/GXEaseBounce.h"
#include "engine/actions/GXEaseElastic.h"
#include "engine/actions/GXEaseExponential.h"
#include "engine/actions/GXEaseSine.h"
#include "engine/actions/GXFadeTo.h"
#include "engine/actions/GXMoveTo.h"
#include "engine/actions/GXRotateBy.h"
#include "engine/actions/GXRotateTo.h"
#include "engine/actions/GXScaleTo.h"
#include "engine/actions/GXTintTo.h"
#include "engine/platform/GXCommon.h"
#include "studio/reader/GXExtraEases.h"

namespace gx::extension {

// Fallback for a frame with no action of its own: it logs and yields null, so callers have to be
// ready for null.
gx::GXActionInterval* ActionFrame::getAction(float) {
    gx::printLog("Need a definition of <getAction> for ActionFrame");
    return nullptr;
}

// Drops the previous frame, which suits targets that are absolute values.
gx::GXActionInterval* ActionFrame::getAction(float duration, ActionFrame*) { return getAction(duration); }

// Replaces the old list with a copy of any length; the count is checked in wrapWithEasing, where
// the values are needed.
void ActionFrame::setEasingParameters(const std::vector<float>& parameters) {
    m_easingParameters.clear();
    m_easingParameters.insert(m_easingParameters.end(), parameters.begin(), parameters.end());
}

gx::GXActionInterval* ActionFrame::wrapWithEasing(gx::GXActionInterval* action) {
    // Null passes straight through, so the easing factories below never receive it.
    if (action == nullptr) return nullptr;
    switch (m_easingType) {
        case -1: {
            // The editor writes four control values; a file with fewer gets the plain action
            // rather than values read from beyond the list.
            if (m_easingParameters.size() < 4) return action;
            GXEaseBezierAction* bezier = GXEaseBezierAction::create(action);
            // The first four values are used in list order; further ones are ignored.
            bezier->setBezierParams(m_easingParameters[0], m_easingParameters[1], m_easingParameters[2],
                                    m_easingParameters[3]);
            return bezier;
        }
        case 1: return gx::GXEaseSineIn::create(action);
        case 2: return gx::GXEaseSineOut::create(action);
        case 3: return gx::GXEaseSineInOut::create(action);
        case 4: return GXEaseQuadraticActionIn::create(action);
        case 5: return GXEaseQuadraticActionOut::create(action);
        case 6: return GXEaseQuadraticActionInOut::create(action);
        case 7: return GXEaseCubicActionIn::create(action);
        case 8: return GXEaseCubicActionOut::create(action);
        case 9: return GXEaseCubicActionInOut::create(action);
        case 10: return GXEaseQuarticActionIn::create(action);
        case 11: return GXEaseQuadraticActionOut::create(action);  // there is no quartic ease-out
        case 12: return GXEaseQuarticActionInOut::create(action);
        case 13: return GXEaseQuinticActionIn::create(action);
        case 14: return GXEaseQuinticActionOut::create(action);
        case 15: return GXEaseQuinticActionInOut::create(action);
        case 16: return gx::GXEaseExponentialIn::create(action);
        case 17: return gx::GXEaseExponentialOut::create(action);
        case 18: return gx::GXEaseExponentialInOut::create(action);
        case 19: return GXEaseCircleActionIn::create(action);
        case 20: return GXEaseCircleActionOut::create(action);
        case 21: return GXEaseCircleActionInOut::create(action);
        case 22: return gx::GXEaseElasticIn::create(action);
        case 23: return gx::GXEaseElasticOut::create(action);
        case 24: return gx::GXEaseElasticInOut::create(action);
        case 25: return gx::GXEaseBackIn::create(action);
        case 26: return gx::GXEaseBackOut::create(action);
        case 27: return gx::GXEaseBackInOut::create(action);
        case 28: return gx::GXEaseBounceIn::create(action);
        case 29: return gx::GXEaseBounceOut::create(action);
        case 30: return gx::GXEaseBounceInOut::create(action);
        // Type 0 and other numbers without a case mean no easing: the action goes back unwrapped.
        default: return action;
    }
}

ActionMoveFrame::ActionMoveFrame() { m_frameType = kKeyframeMove; }

gx::GXActionInterval* ActionMoveFrame::getAction(float duration) {
    return wrapWithEasing(gx::GXMoveTo::create(duration, m_position));
}

ActionScaleFrame::ActionScaleFrame() { m_frameType = kKeyframeScale; }

gx::GXActionInterval* ActionScaleFrame::getAction(float duration) {
    return wrapWithEasing(gx::GXScaleTo::create(duration, m_scaleX, m_scaleY));
}

ActionRotationFrame::ActionRotationFrame() { m_frameType = kKeyframeRotate; }

gx::GXActionInterval* ActionRotationFrame::getAction(float duration) {
    return wrapWithEasing(gx::GXRotateTo::create(duration, m_rotation));
}

// Turns by the difference between the two keyframes, which keeps direction and full turns: 30 to
// 390 gives +360, and 350 to 10 gives -340. Being relative, the turn ends on this frame's angle
// only if the node starts at the previous frame's.
gx::GXActionInterval* ActionRotationFrame::getAction(float duration, ActionFrame* previous) {
    auto* before = dynamic_cast<ActionRotationFrame*>(previous);
    // Without a previous rotation frame there is no angle to subtract, so the absolute form is
    // used.
    if (before == nullptr) return getAction(duration);
    return wrapWithEasing(gx::GXRotateBy::create(duration, m_rotation - before->m_rotation));
}

ActionTintFrame::ActionTintFrame() { m_frameType = kKeyframeTint; }

gx::GXActionInterval* ActionTintFrame::getAction(float duration) {
    return wrapWithEasing(gx::GXTintTo::create(duration, m_color.r, m_color.g, m_color.b));
}

ActionFadeFrame::ActionFadeFrame() { m_frameType = kKeyframeFade; }

gx::GXActionInterval* ActionFadeFrame::getAction(float duration) {
    // The opacity is first cut to a whole number and then to eight bits: 127.9 becomes 127, while
    // 256 would wrap to 0.
    return wrapWithEasing(
        gx::GXFadeTo::create(duration, static_cast<unsigned char>(static_cast<long long>(m_opacity))));
}

}  // namespace gx::extension
