#pragma once
// Recognises a quick stroke of at least 50 points in one of its directions that stays
// within 30 points sideways.

#include "platform/ui/views/GestureRecognizer.h"

namespace platform::ui {

class SwipeGestureRecognizer : public GestureRecognizer {
public:
    enum Direction : unsigned { Right = 1, Left = 2, Up = 4, Down = 8 };

    static std::shared_ptr<SwipeGestureRecognizer> make(unsigned direction = Right, Action action = nullptr);
    unsigned direction() const { return m_direction; }
    void setDirection(unsigned direction) { m_direction = direction; }
    std::string className() const override { return "SwipeGestureRecognizer"; }

    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;

private:
    bool matches() const;
    unsigned m_direction = Right;
    Point m_start;
};

}  // namespace platform::ui
