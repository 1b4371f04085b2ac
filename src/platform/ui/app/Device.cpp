/*
 * Holds the one device object of the process and announces a new orientation while generation is
 * switched on.
 */
#include "platform/ui/app/Device.h"

#include "platform/foundation/NotificationCenter.h"

#include <cstdlib>

namespace platform::ui {

Device& Device::currentDevice() {
    static Device device;
    return device;
}

// Parsing stops at the second dot; text with no leading number gives 0.
double Device::systemVersionNumber() const { return std::strtod(m_systemVersion.c_str(), nullptr); }

void Device::setOrientation(DeviceOrientation orientation) {
    if (orientation == m_orientation) return;
    m_orientation = orientation;
    if (m_generating > 0) NotificationCenter::defaultCenter().post(OrientationDidChangeNotification, this);
}

void Device::reset() { *this = Device(); }

}  // namespace platform::ui
