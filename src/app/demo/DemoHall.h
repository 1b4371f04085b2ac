#pragma once
// Steps of `corvina --demo` on the hall, the first screen: its category strip and room grid
// read from the view tree (each category tapped in turn), the automatic sign-in of the
// returning user seen on the hall's title, and the demo room's tile found for the entry.
// Main thread.

#include "app/demo/DemoPilot.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class HallViewItem;

class DemoHall {
public:
    using Deadline = DemoPilot::Clock::time_point;
    using Stopped = std::function<bool()>;

    // Taps each category of the strip and reads the room tiles it shows; false with the reason
    // when the strip or a category's rooms did not show by `deadline`, or `wanted` was not
    // among the rooms.
    bool readDirectory(int64_t wanted, Deadline deadline, const Stopped& stopped, std::string& error);
    // Runs until the hall's title shows `nickname` (the automatic sign-in finished) and the
    // session says so.
    bool waitSignedIn(const std::string& nickname, Deadline deadline, const Stopped& stopped, std::string& error);
    // Taps the category that holds `roomId` and waits for its tile; null with the reason
    // otherwise.
    std::shared_ptr<HallViewItem> showTile(int64_t roomId, Deadline deadline, const Stopped& stopped,
                                           std::string& error);

    // What was read: one line per category with its rooms.
    const std::vector<std::string>& lines() const { return m_lines; }
    size_t roomCount() const { return m_roomCount; }

private:
    struct Category {
        std::string title;
        std::vector<int64_t> rooms;
    };
    std::vector<Category> m_categories;
    std::vector<std::string> m_lines;
    size_t m_roomCount = 0;
};
