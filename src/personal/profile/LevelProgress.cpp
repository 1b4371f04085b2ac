/*
 * Turns a level and score into the text and width of a progress bar.
 */
#include "personal/profile/LevelProgress.h"

#include <array>

int64_t LevelProgress::threshold(int level) {
    static constexpr std::array<int64_t, 9> kThresholds = {20, 60, 100, 200, 400, 800, 1200, 1600, 2000};
    // Zero marks a level outside 1 to 9, and forLevel then returns without setting a bar.
    if (level < 1 || level > static_cast<int>(kThresholds.size())) return 0;
    return kThresholds[static_cast<size_t>(level - 1)];
}

LevelProgress LevelProgress::forLevel(int level, int64_t score) {
    LevelProgress progress;
    // Handled before the lookup, since the table ends at level 9.
    if (level == 10) {
        progress.text = "max";
        progress.width = kFullWidth;
        progress.hasBar = true;
        return progress;
    }
    const int64_t n = threshold(level);
    if (n == 0) return progress;
    progress.text = std::to_string(score) + "/" + std::to_string(n);
    // Level 3 with score 50 gives "50/100" and half of kFullWidth.
    progress.width = static_cast<double>(score) / static_cast<double>(n) * kFullWidth;
    progress.hasBar = true;
    return progress;
}
