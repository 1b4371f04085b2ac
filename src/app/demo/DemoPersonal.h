#pragma once
// A step of `corvina --demo`: the personal tab (PerInformationControl), chosen on the tab bar.
// The pilot reads the favourite rooms the web server lists (the demo room first) and the
// recent visits, taps the first favourite's tile and follows the room-entry procedure into the
// demo room, taps the room's back button (the room is hung up), taps the tab bar's hall item
// and leaves the room through the hang-up bar's exit. Main thread.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class DemoPeers;
class DemoRoom;

class DemoPersonal {
public:
    // False with the reason when a stage did not show within `timeout`.
    bool run(DemoPeers& peers, DemoRoom& room, std::chrono::milliseconds timeout, const std::function<bool()>& stopped,
             std::string& error);
    const std::vector<std::string>& lines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
};
