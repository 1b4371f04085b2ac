#pragma once
// Which of the cells an alert or a sheet draws its buttons in a point falls on.

#include "platform/ui/views/Geometry.h"

#include <vector>

namespace platform::ui {

// The index of the cell holding `point`, -1 for none.
inline int cellAt(const std::vector<Rect>& cells, Point point) {
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].contains(point)) return static_cast<int>(i);
    return -1;
}

}  // namespace platform::ui
