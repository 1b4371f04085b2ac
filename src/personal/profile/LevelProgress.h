#pragma once
// The debate-level figures of the profile header: the progress text and the width of the
// progress bar for a debate level and score. Levels 1 to 9 have a threshold N (20, 60, 100,
// 200, 400, 800, 1200, 1600, 2000): the text "<score>/N" and a bar of score / N × 200
// points, not capped. Level 10 shows "max" with the full bar; any other level nothing.

#include <cstdint>
#include <string>

struct LevelProgress {
    static constexpr double kFullWidth = 200;
    static constexpr double kBarHeight = 10.5;

    std::string text;
    double width = 0;
    bool hasBar = false;

    static LevelProgress forLevel(int level, int64_t score);
    // The threshold of a level 1-9, else 0.
    static int64_t threshold(int level);
};
