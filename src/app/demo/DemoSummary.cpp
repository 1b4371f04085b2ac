/*
 * Gathers the figures of the demo's steps and lays them out as text. The counts sit in a vector
 * searched by name, so they print in the order they were first added; the steps and received lines
 * are appended directly by the visit before it asks for the text.
 */
#include "app/demo/DemoSummary.h"

#include <fmt/format.h>

namespace {
double milliseconds(std::chrono::microseconds t) { return static_cast<double>(t.count()) / 1000; }
}  // namespace

void DemoSummary::add(const std::string& name, int64_t value) {
    for (auto& [key, count] : counts) {
        if (key == name) {
            count += value;
            return;
        }
    }
    counts.emplace_back(name, value);
}

// Replaces the value where add() accumulates: after 3 and then 5, set() leaves 5 and add() leaves
// 8.
void DemoSummary::set(const std::string& name, int64_t value) {
    for (auto& [key, count] : counts) {
        if (key == name) {
            count = value;
            return;
        }
    }
    counts.emplace_back(name, value);
}

// A name not there also gives 0, and is not added.
int64_t DemoSummary::count(const std::string& name) const {
    for (const auto& [key, count] : counts)
        if (key == name) return count;
    return 0;
}

// The visit's closing output holds back the last line to print it after everything else, so the
// longest turn must stay at the end.
std::vector<std::string> DemoSummary::lines() const {
    std::vector<std::string> out;
    out.push_back("steps:");
    const Step* longest = nullptr;
    for (const Step& step : steps) {
        out.push_back(fmt::format("  {:<28} {:>6} ms  (bound {} s)  turns: longest {:.1f} ms, {} over 16 ms{}",
                                  step.name, step.took.count(),
                                  std::chrono::duration_cast<std::chrono::seconds>(step.bound).count(),
                                  milliseconds(step.longestTurn), step.turnsOver, step.ok ? "" : "  FAILED"));
        // The strict comparison keeps the earlier step on a tie.
        if (longest == nullptr || step.longestTurn > longest->longestTurn) longest = &step;
    }
    std::string counted;
    for (const auto& [name, count] : counts)
        counted += fmt::format("{}{} {}", counted.empty() ? "" : ", ", name, count);
    out.push_back("counts: " + counted);
    out.push_back("the service received:");
    for (const auto& line : received) out.push_back("  " + line);
    out.push_back(fmt::format("longest main-loop turn: {:.1f} ms ({})",
                              longest != nullptr ? milliseconds(longest->longestTurn) : 0.0,
                              longest != nullptr ? longest->name : std::string("no step")));
    return out;
}
