/*
 * Switches touch, accelerometer and keypad input on and off by registering this object with the
 * engine. Each switch first compares the request with its stored flag, so repeating a call does
 * not register the object twice. Touch mode and priority take effect only at registration, which
 * is why their setters go through setTouchEnabled again.
 */
#include "studio/components/GXInputDelegate.h"

#include "engine/GXDirector.h"
#include "engine/GXKeypadDispatcher.h"
#include "engine/touch_dispatcher/GXTouchDispatcher.h"

namespace gx::extension {

GXInputDelegate::~GXInputDelegate() {
    gx::GXAccelerometerDispatcher* accelerometer = gx::GXAccelerometerDispatcher::sharedAccelerometerDispatcher();
    // With several base classes, the accelerometer part can have a different address from the
    // object itself, so the comparison is made on that base's pointer. A delegate set by another
    // object is left alone.
    if (accelerometer->getDelegate() == static_cast<gx::GXAccelerometerDelegate*>(this)) {
        accelerometer->setDelegate(nullptr);
    }
}

bool GXInputDelegate::gxTouchBegan(gx::GXTouch*, gx::GXEvent*) { return true; }

void GXInputDelegate::didAccelerate(gx::GXAcceleration*) {}

void GXInputDelegate::registerTouch() {
    gx::GXTouchDispatcher* dispatcher = gx::GXDirector::sharedDirector()->getTouchDispatcher();
    if (dispatcher == nullptr) return;
    if (m_touchMode != 0) {
        dispatcher->addTargetedDelegate(this, m_touchPriority, true);
    } else {
        dispatcher->addStandardDelegate(this, 0);
    }
}

void GXInputDelegate::setTouchEnabled(bool enabled) {
    if (enabled == m_touchEnabled) return;
    m_touchEnabled = enabled;
    if (enabled) {
        registerTouch();
    } else if (gx::GXTouchDispatcher* dispatcher = gx::GXDirector::sharedDirector()->getTouchDispatcher()) {
        dispatcher->removeDelegate(this);
    }
}

void GXInputDelegate::setAccelerometerEnabled(bool enabled) {
    if (enabled == m_accelerometerEnabled) return;
    m_accelerometerEnabled = enabled;
    gx::GXAccelerometer* accelerometer = gx::GXDirector::sharedDirector()->getAccelerometer();
    if (accelerometer == nullptr) return;
    accelerometer->setDelegate(enabled ? this : nullptr);
}

void GXInputDelegate::setKeypadEnabled(bool enabled) {
    if (enabled == m_keypadEnabled) return;
    m_keypadEnabled = enabled;
    gx::GXKeypadDispatcher* dispatcher = gx::GXDirector::sharedDirector()->getKeypadDispatcher();
    if (dispatcher == nullptr) return;
    if (enabled) {
        dispatcher->addDelegate(this);
    } else {
        dispatcher->removeDelegate(this);
    }
}

void GXInputDelegate::setTouchMode(int mode) {
    if (mode == m_touchMode) return;
    m_touchMode = mode;
    if (m_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void GXInputDelegate::setTouchPriority(int priority) {
    if (priority == m_touchPriority) return;
    m_touchPriority = priority;
    if (m_touchEnabled) {
        // Off then on is needed because setTouchEnabled ignores a call that repeats its current
        // state. Going from priority 0 to 5 in a mode other than 0 removes the delegate, then adds
        // it back at 5.
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

}  // namespace gx::extension
