#pragma once
// A step of `corvina --demo`: the debate hall, reached by its tab. A first visit offers the
// new-user task (its pop-up is closed); the hall lists the service's debate that is over, whose
// tile opens the past debate with its recorded posts; its "实时评论" tab shows the comments.
// Back on the debate hall, the hall's tab is chosen again. A picture of each screen. Main thread.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class DemoDebateHall {
public:
    // False with the reason when a screen did not show within `timeout`.
    bool run(std::chrono::milliseconds timeout, const std::function<bool()>& stopped, std::string& error);
    const std::vector<std::string>& lines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
};
