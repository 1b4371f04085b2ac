#include "app/demo/DemoSummary.h"

#include <fmt/format.h>

void DemoSummary::add(const std::string& name, int64_t value) {
    for (auto& [key, count] : counts) {
        if (key == name) {
            count += value;
            return;
        }
    }
    counts.emplace_back(name, value);
}

void DemoSummary::set(const std::string& name, int64_t value) {
    for (auto& [key, count] : counts) {
        if (key == name) {
            count = value;
            return;
        }
    }
    counts.emplace_back(name, value);
}

int64_t DemoSummary::count(const std::string& name) const {
    for (const auto& [key, count] : counts)
        if (key == name) return count;
    return 0;
}

std::vector<std::string> DemoSummary::lines() const {
    std::vector<std::string> out;
    out.push_back("steps:");
    for (const Step& step : steps)
        out.push_back(fmt::format("  {:<28} {:>6} ms  (bound {} s){}", step.name, step.took.count(),
                                  std::chrono::duration_cast<std::chrono::seconds>(step.bound).count(),
                                  step.ok ? "" : "  FAILED"));
    std::string counted;
    for (const auto& [name, count] : counts)
        counted += fmt::format("{}{} {}", counted.empty() ? "" : ", ", name, count);
    out.push_back("counts: " + counted);
    out.push_back("the service received:");
    for (const auto& line : received) out.push_back("  " + line);
    return out;
}
