#pragma once
// The closing summary of `corvina --demo`: each step with its time and its main-loop turns (the
// longest, and how many took over a frame), the counts the steps gathered, what the scripted
// service received from the client, and the longest turn of the visit. A step adds its counts
// by name (add() on a name not there yet appends it); the usual ones are there from the start
// with 0, in the order they are printed.

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct DemoSummary {
    struct Step {
        std::string name;
        std::chrono::milliseconds took{0};
        std::chrono::milliseconds bound{0};
        bool ok = false;
        std::chrono::microseconds longestTurn{0};
        std::string longestWork;  // what took longest in that turn
        uint64_t turnsOver = 0;   // turns over a frame (16 ms)
    };

    static constexpr const char* kRooms = "rooms";
    static constexpr const char* kChatLines = "chat lines";
    static constexpr const char* kGifts = "gifts";
    static constexpr const char* kVideoFrames = "video frames";
    static constexpr const char* kAudioMs = "ms of audio";
    static constexpr const char* kPropFrames = "prop frames";

    std::vector<Step> steps;
    std::vector<std::pair<std::string, int64_t>> counts = {{kRooms, 0},       {kChatLines, 0}, {kGifts, 0},
                                                           {kVideoFrames, 0}, {kAudioMs, 0},   {kPropFrames, 0}};
    std::vector<std::string> received;  // "<server>: <what>", in the servers' order

    void add(const std::string& name, int64_t value);
    void set(const std::string& name, int64_t value);
    int64_t count(const std::string& name) const;

    // The summary's lines: "steps:", one per step, "counts: a 1, b 2", "the service received:",
    // one per received line, and last, always, "longest main-loop turn: N ms (step)".
    std::vector<std::string> lines() const;
};
