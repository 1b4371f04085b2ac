#pragma once
// One finger on the screen, from touch down to lift. Locations are kept in window
// coordinates and converted on request.

#include "platform/ui/views/Geometry.h"

#include <memory>

namespace platform::ui {

class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class Touch {
public:
    // `root` is the top of the view's hierarchy (its window, or a view not yet in one).
    Touch(int id, std::shared_ptr<View> root, std::shared_ptr<View> view, Point rootPoint, int tapCount);

    int identifier() const { return m_id; }
    TouchPhase phase() const { return m_phase; }
    int tapCount() const { return m_tapCount; }
    std::shared_ptr<View> view() const { return m_view.lock(); }
    std::shared_ptr<Window> window() const;
    std::shared_ptr<View> root() const { return m_root.lock(); }
    // In `view`'s coordinates; window coordinates for nullptr.
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;
    Point windowLocation() const { return m_location; }

    // Moved by the window as the finger goes.
    void update(TouchPhase phase, Point windowPoint);

private:
    int m_id;
    std::weak_ptr<View> m_root;
    std::weak_ptr<View> m_view;
    Point m_location;
    Point m_previous;
    TouchPhase m_phase = TouchPhase::Began;
    int m_tapCount;
};

}  // namespace platform::ui
