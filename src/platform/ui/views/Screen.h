#pragma once
// The main screen: 320 × 568 points at scale 2 unless a test sets otherwise.

#include "platform/ui/views/Geometry.h"

namespace platform::ui {

class Screen {
public:
    static Screen& mainScreen();

    Rect bounds() const { return {0, 0, m_size.width, m_size.height}; }
    // The bounds less the 20-point status bar.
    Rect applicationFrame() const { return {0, 20, m_size.width, m_size.height - 20}; }
    double scale() const { return m_scale; }
    // In pixels (640 × 1136 by default).
    Size currentModeSize() const { return {m_size.width * m_scale, m_size.height * m_scale}; }

    void setSize(Size points) { m_size = points; }
    void setScale(double scale) { m_scale = scale; }
    void reset() { *this = Screen(); }

private:
    Size m_size{320, 568};
    double m_scale = 2;
};

}  // namespace platform::ui
