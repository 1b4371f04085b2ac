#pragma once
// The engine's three input interfaces in one, for components that take input: switches for
// touch, accelerometer and keypad input that register with the director's dispatchers only
// when they change, and a touch mode and priority that re-register while touch is on.
// Targeted touches are accepted; every other callback does nothing. Main thread only.

#include "engine/GXKeypadDelegate.h"
#include "engine/platform/GXAccelerometer.h"
#include "engine/touch_dispatcher/GXTouchDelegateProtocol.h"

namespace gx::extension {

class GXInputDelegate : public gx::GXTouchDelegate, public gx::GXAccelerometerDelegate, public gx::GXKeypadDelegate {
public:
    GXInputDelegate() = default;
    // Clears itself as the accelerometer's delegate when still set: the accelerometer keeps a
    // plain pointer.
    ~GXInputDelegate() override;
    GXInputDelegate(const GXInputDelegate&) = delete;
    GXInputDelegate& operator=(const GXInputDelegate&) = delete;

    bool gxTouchBegan(gx::GXTouch* touch, gx::GXEvent* event) override;
    void didAccelerate(gx::GXAcceleration* acceleration) override;

    virtual bool isTouchEnabled() const { return m_touchEnabled; }
    // On: a targeted delegate at the touch priority, swallowing when the mode is not 0, or a
    // standard delegate at priority 0; off: removed.
    virtual void setTouchEnabled(bool enabled);
    virtual bool isAccelerometerEnabled() const { return m_accelerometerEnabled; }
    virtual void setAccelerometerEnabled(bool enabled);
    virtual bool isKeypadEnabled() const { return m_keypadEnabled; }
    virtual void setKeypadEnabled(bool enabled);
    // 0: all touches at once; any other value: one touch at a time.
    virtual void setTouchMode(int mode);
    virtual int getTouchMode() const { return m_touchMode; }
    virtual void setTouchPriority(int priority);
    virtual int getTouchPriority() const { return m_touchPriority; }

private:
    void registerTouch();

    bool m_touchEnabled = false;
    bool m_accelerometerEnabled = false;
    bool m_keypadEnabled = false;
    int m_touchPriority = 0;
    int m_touchMode = 0;
};

}  // namespace gx::extension
