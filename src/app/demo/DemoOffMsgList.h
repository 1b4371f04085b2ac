#pragma once
// A step of `corvina --demo`: the offline-message tab of the main window. It selects the tab,
// prints the conversation list's rows (partner, unread count, last line, time), opens the first
// conversation and prints what its chat screen holds, then goes back to the hall's tab.
// Main thread.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class DemoOffMsgList {
public:
    // The transcript lines; empty with `error` set when the tab could not be shown.
    std::vector<std::string> run(std::chrono::seconds timeout, const std::function<bool()>& stopped,
                                 std::string& error);
};
