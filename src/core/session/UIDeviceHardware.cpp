/*
 * Turns the machine identifier reported by the platform's device object into a readable product
 * name. seriesString feeds platform() into seriesStringForPlatform, which searches a fixed table
 * and falls back to the device's model text or the identifier itself. The table is built once and
 * never changed.
 */
#include "core/session/UIDeviceHardware.h"

#include "platform/ui/app/Device.h"

#include <array>
#include <initializer_list>

namespace {

// Both members only refer to their text and lists, which last because the table is static and
// built from literals.
struct Model {
    std::initializer_list<std::string_view> identifiers;
    std::string_view name;
};

// Compared in this order; the first match names the device.
const std::array<Model, 24>& models() {
    // The size must follow the rows: one row too many does not compile, while a missing one leaves
    // an empty entry that matches nothing.
    static const std::array<Model, 24> table = {{
        {{"iPhone1,1"}, "iPhone 1G"},
        {{"iPhone1,2"}, "iPhone 3G"},
        {{"iPhone2,1"}, "iPhone 3GS"},
        {{"iPhone3,1", "iPhone3,3"}, "iPhone 4"},
        {{"iPhone4,1"}, "iPhone 4S"},
        {{"iPhone5,1", "iPhone5,2"}, "iPhone 5"},
        {{"iPhone5,3", "iPhone5,4"}, "iPhone 5C"},
        {{"iPhone6,1", "iPhone6,2"}, "iPhone 5S"},
        {{"iPhone7,1"}, "iPhone 6 Plus"},
        {{"iPhone7,2"}, "iPhone 6"},
        {{"iPod1,1"}, "iPod Touch 1G"},
        {{"iPod2,1"}, "iPod Touch 2G"},
        {{"iPod3,1"}, "iPod Touch 3G"},
        {{"iPod4,1"}, "iPod Touch 4G"},
        {{"iPod5,1"}, "iPod Touch 5G"},
        {{"iPad1,1"}, "iPad"},
        {{"iPad2,1", "iPad2,2", "iPad2,3"}, "iPad 2"},
        {{"iPad2,5", "iPad2,6", "iPad2,7"}, "iPad Mini"},
        {{"iPad3,1", "iPad3,2", "iPad3,3"}, "iPad 3"},
        {{"iPad3,4", "iPad3,5", "iPad3,6"}, "iPad 4"},
        {{"iPad4,1", "iPad4,2", "iPad4,3"}, "iPad Air"},
        {{"iPad5,3", "iPad5,4"}, "iPad Air 2"},
        {{"iPad4,4", "iPad4,5"}, "iPad Mini Retina"},
        {{"iPad4,7", "iPad4,8", "iPad4,9"}, "iPad Mini 3"},
    }};
    return table;
}

}  // namespace

std::string UIDeviceHardware::platform() { return platform::ui::Device::currentDevice().machine(); }

std::string UIDeviceHardware::seriesString() { return seriesStringForPlatform(platform()); }

// Identifiers must match whole and in case: "iPad2,6" gives "iPad Mini", while the unlisted
// "iPhone8,1" comes back unchanged.
std::string UIDeviceHardware::seriesStringForPlatform(std::string_view machine) {
    for (const Model& model : models())
        for (std::string_view id : model.identifiers)
            if (id == machine) return std::string(model.name);
    // These are processor architectures, as a simulator reports, so the device object's model is
    // used instead.
    if (machine == "i386" || machine == "x86_64") return platform::ui::Device::currentDevice().model();
    return std::string(machine);
}
