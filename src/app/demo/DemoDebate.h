#pragma once
// A step of `corvina --demo`: a debate in the entered room. The room server (peers/demo,
// DemoDebateScript) announces a topic, begins it with its posts, and later lets it run out and
// end; between those, the pilot taps the debate tab, taps the support bar and votes for the
// blue side in the support panel, and dismisses the alerts the end brings. Each line says what
// the room screen and its debate tab show at that point. Main thread.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class DemoRoom;

class DemoDebate {
public:
    // False with the reason when a stage did not show within `timeout`.
    bool run(DemoRoom& room, std::chrono::milliseconds timeout, const std::function<bool()>& stopped,
             std::string& error);
    const std::vector<std::string>& lines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
};
