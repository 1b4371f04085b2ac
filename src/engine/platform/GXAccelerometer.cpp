/*
 * Passes each host sample to the one registered delegate, with the engine-side front forwarding
 * its settings to the shared dispatcher.
 */
#include "engine/platform/GXAccelerometer.h"

namespace gx {

GXAccelerometerDispatcher* GXAccelerometerDispatcher::sharedAccelerometerDispatcher() {
    static auto* dispatcher = new GXAccelerometerDispatcher();
    return dispatcher;
}

void GXAccelerometerDispatcher::feedAcceleration(double x, double y, double z, double timestamp) {
    if (m_delegate == nullptr) return;
    // The sample lives on the stack, so a delegate must copy what it needs before didAccelerate()
    // returns.
    GXAcceleration acceleration{x, y, z, timestamp};
    m_delegate->didAccelerate(&acceleration);
}

void GXAccelerometer::setDelegate(GXAccelerometerDelegate* delegate) {
    GXAccelerometerDispatcher::sharedAccelerometerDispatcher()->setDelegate(delegate);
}

void GXAccelerometer::setAccelerometerInterval(float seconds) {
    GXAccelerometerDispatcher::sharedAccelerometerDispatcher()->setAccelerometerInterval(seconds);
}

}  // namespace gx
