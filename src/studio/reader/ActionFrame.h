#pragma once
// Key frames of a widget's timeline. A key frame sits at a frame of the timeline and knows the
// engine action that brings a widget to its value (a position, scale, rotation, tint or
// opacity); the base class wraps that action in the ease named by the frame's easing code.

#include "engine/GXGeometry.h"
#include "engine/GXObject.h"
#include "engine/GXTypes.h"

#include <vector>

namespace gx {
class GXActionInterval;
}

namespace gx::extension {

enum FrameType {
    kKeyframeMove = 0,
    kKeyframeScale = 1,
    kKeyframeRotate = 2,
    kKeyframeTint = 3,
    kKeyframeFade = 4,
    kKeyframeMax = 5,
};

class ActionFrame : public gx::GXObject {
public:
    ActionFrame() = default;
    ~ActionFrame() override = default;

    // The eased action that reaches this key frame in `duration` seconds (autoreleased). The
    // base frame has none: it logs and returns null.
    virtual gx::GXActionInterval* getAction(float duration);
    // The same after the key frame before it; only the rotation frame makes use of it.
    virtual gx::GXActionInterval* getAction(float duration, ActionFrame* previous);
    // Replaces the control values of the custom easing.
    virtual void setEasingParameters(const std::vector<float>& parameters);
    // The action in the ease of `easingType` (0 and unknown codes: the action itself); null for
    // a null action. A custom easing (−1) with fewer than four values leaves it unwrapped.
    virtual gx::GXActionInterval* wrapWithEasing(gx::GXActionInterval* action);

    void setFrameIndex(int index) { m_frameIndex = index; }
    int getFrameIndex() const { return m_frameIndex; }
    void setEasingType(int type) { m_easingType = type; }
    int getEasingType() const { return m_easingType; }
    int getFrameType() const { return m_frameType; }
    const std::vector<float>& getEasingParameters() const { return m_easingParameters; }

protected:
    int m_frameType = 0;
    int m_frameIndex = 0;
    int m_easingType = 0;
    std::vector<float> m_easingParameters;
};

class ActionMoveFrame : public ActionFrame {
public:
    ActionMoveFrame();
    void setPosition(const gx::GXPoint& position) { m_position = position; }
    const gx::GXPoint& getPosition() const { return m_position; }
    gx::GXActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;

private:
    gx::GXPoint m_position{0.0f, 0.0f};
};

class ActionScaleFrame : public ActionFrame {
public:
    ActionScaleFrame();
    void setScaleX(float scale) { m_scaleX = scale; }
    void setScaleY(float scale) { m_scaleY = scale; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    gx::GXActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;

private:
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
};

class ActionRotationFrame : public ActionFrame {
public:
    ActionRotationFrame();
    void setRotation(float degrees) { m_rotation = degrees; }
    float getRotation() const { return m_rotation; }
    // A rotate-to the angle.
    gx::GXActionInterval* getAction(float duration) override;
    // After a previous key frame: a rotate-by of the difference of the two angles.
    gx::GXActionInterval* getAction(float duration, ActionFrame* previous) override;

private:
    float m_rotation = 0.0f;
};

class ActionTintFrame : public ActionFrame {
public:
    ActionTintFrame();
    void setColor(const gx::gxColor3B& color) { m_color = color; }
    const gx::gxColor3B& getColor() const { return m_color; }
    gx::GXActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;

private:
    gx::gxColor3B m_color{255, 255, 255};
};

class ActionFadeFrame : public ActionFrame {
public:
    ActionFadeFrame();
    void setOpacity(int opacity) { m_opacity = static_cast<float>(opacity); }
    int getOpacity() const { return static_cast<int>(static_cast<long long>(m_opacity)); }
    gx::GXActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;

private:
    float m_opacity = 255.0f;
};

}  // namespace gx::extension
