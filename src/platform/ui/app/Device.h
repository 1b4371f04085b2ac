/*
 * Keeps the device's properties in one mutable object that starts with built-in defaults. Setters
 * take effect at once, and of these only setOrientation can post a notification. Whether it does
 * depends on a counter moved by the begin and end calls, so several users can ask for
 * notifications independently.
 */
#pragma once
// The device: system version "7.0", model "iPhone", machine "iPhone6,2" and its
// orientation, all settable. Changing the orientation posts
// "UIDeviceOrientationDidChangeNotification" (object: the device) while notifications
// are being generated.

#include <string>

namespace platform::ui {

// The numbers matter: Application stores the status bar orientation as a plain int in these codes,
// and its default of 1 is Portrait.
enum class DeviceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6,
};

class Device {
public:
    static constexpr const char* OrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

    static Device& currentDevice();

    const std::string& systemVersion() const { return m_systemVersion; }
    // The leading number of the version ("7.0.3" → 7.0).
    double systemVersionNumber() const;
    void setSystemVersion(std::string version) { m_systemVersion = std::move(version); }
    const std::string& model() const { return m_model; }
    void setModel(std::string model) { m_model = std::move(model); }
    const std::string& systemName() const { return m_systemName; }
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    // The hardware identifier ("hw.machine").
    const std::string& machine() const { return m_machine; }
    void setMachine(std::string machine) { m_machine = std::move(machine); }

    DeviceOrientation orientation() const { return m_orientation; }
    void setOrientation(DeviceOrientation orientation);
    // Calls nest: after two begins and one end the count is 1 and changes are still posted.
    void beginGeneratingDeviceOrientationNotifications() { ++m_generating; }
    void endGeneratingDeviceOrientationNotifications() {
        // An end without a begin is ignored; a count of -1 would make the next begin reach only 0
        // and post nothing.
        if (m_generating > 0) --m_generating;
    }
    bool isGeneratingDeviceOrientationNotifications() const { return m_generating > 0; }

    // Also returns the count to 0, so users must begin again to get notifications.
    void reset();

private:
    std::string m_systemVersion = "7.0";
    std::string m_model = "iPhone";
    std::string m_systemName = "iPhone OS";
    std::string m_name = "iPhone";
    std::string m_machine = "iPhone6,2";
    DeviceOrientation m_orientation = DeviceOrientation::Portrait;
    int m_generating = 0;
};

}  // namespace platform::ui
