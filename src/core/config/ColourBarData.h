#pragma once
// The built-in list of ten colour bars.

#include "core/config/ColourBar.h"

#include <memory>
#include <vector>

class ColourBarData {
public:
    // The ten built-in colour bars, ids 1 to 10.
    void initWithColourBarDefaultData();

    const std::vector<std::shared_ptr<ColourBar>>& colourBars() const { return m_colourBars; }
    void setColourBars(std::vector<std::shared_ptr<ColourBar>> bars) { m_colourBars = std::move(bars); }

private:
    std::vector<std::shared_ptr<ColourBar>> m_colourBars;
};
