#pragma once
// A button of a scrolling column strip, knowing its position in the strip.

#include "platform/ui/controls/Button.h"

#include <cstdint>

class ScrollButtonItem : public platform::ui::Button {
public:
    using platform::ui::Button::Button;
    int32_t index() const { return m_index; }
    void setIndex(int32_t v) { m_index = v; }
    std::string className() const override { return "ScrollButtonItem"; }

private:
    int32_t m_index = 0;
};
