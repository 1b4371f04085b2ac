#pragma once
// Steps of `corvina --demo` in the room: the world props. Another user's spacecraft, which the
// room's server broadcasts, plays on the world-props overlay and every frame it presents is
// written as a PNG into OUT/worldprops/; then the user sends a missile through the world-prop
// send dialog (the gift picker's world-prop entry), typing the receiver's number (looked up by
// the room server) and a message; the server broadcasts it back and it plays too (its frames
// into OUT/worldprops/missile/). The pilot taps and types only, and reads the overlay's state
// from the view tree. Main thread.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class BKWorldPropsView;
class DemoRoom;

class DemoWorldProps {
public:
    // The receiver typed into the dialog, the message and the look-up's answer shown.
    static constexpr const char* kReceiver = "2002";
    static constexpr const char* kMessage = "接招吧";

    DemoWorldProps(DemoRoom& room, std::filesystem::path out) : m_room(room), m_out(std::move(out)) {}

    bool spacecraft(std::chrono::seconds timeout, const std::function<bool()>& stopped, std::vector<std::string>& lines,
                    std::string& error);
    bool missile(std::chrono::seconds timeout, const std::function<bool()>& stopped, std::vector<std::string>& lines,
                 std::string& error);

    // The frames written for the spacecraft.
    unsigned long spacecraftFrames() const { return m_spacecraftFrames; }
    // The frames written for the missile.
    unsigned long missileFrames() const { return m_missileFrames; }

private:
    // Plays until the overlay has come, delivered frames into `folder` and hidden again, and
    // looks at the frames at a quarter, half and three quarters of the play: the prop must
    // cover enough of them, lie within them and move. `looked` tells what the look found.
    bool recordPlay(const std::filesystem::path& folder, const std::function<void()>& cue, std::chrono::seconds timeout,
                    const std::function<bool()>& stopped, unsigned long& frames, std::string& looked,
                    std::string& error);

    // The steps of missile, in order: the send dialog opened from the gift picker's luxury tab
    // (null when it did not open), the receiver and message typed, the missile sent and played.
    std::shared_ptr<BKWorldPropsView> openSendDialog(std::chrono::seconds timeout, const std::function<bool()>& stopped,
                                                     std::string& error);
    bool fillSendDialog(BKWorldPropsView& dialog, std::chrono::seconds timeout, const std::function<bool()>& stopped,
                        std::vector<std::string>& lines, std::string& error);
    bool sendMissile(BKWorldPropsView& dialog, std::chrono::seconds timeout, const std::function<bool()>& stopped,
                     std::vector<std::string>& lines, std::string& error);

    DemoRoom& m_room;
    std::filesystem::path m_out;
    unsigned long m_spacecraftFrames = 0;
    unsigned long m_missileFrames = 0;
};
