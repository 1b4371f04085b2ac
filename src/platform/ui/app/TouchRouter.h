#pragma once
// Delivers touches fed in by the host (or a test) to a view hierarchy: the view under the
// finger gets the touch for its whole life, after the gesture recognisers of that view
// and of its ancestors have seen it. Points are in the root view's coordinates (window
// coordinates for a window).

#include "platform/ui/views/Geometry.h"
#include "platform/ui/views/Responder.h"

#include <map>
#include <memory>
#include <vector>

namespace platform::ui {

class GestureRecognizer;
class View;

class TouchRouter {
public:
    explicit TouchRouter(View& root) : m_root(&root) {}
    ~TouchRouter();

    // Returns the touch id (never 0); the touch may have no view under it.
    int began(Point point);
    void moved(int id, Point point);
    void ended(int id, Point point);
    void cancelled(int id);
    void cancelAll();
    size_t activeCount() const { return m_active.size(); }
    // The view a live touch was delivered to.
    std::shared_ptr<View> viewOf(int id) const;

private:
    struct Active {
        std::shared_ptr<Touch> touch;
        std::shared_ptr<View> view;
        std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
        bool viewCancelled = false;
    };
    void deliver(Active& a, TouchPhase phase);
    void settle(Active& a);

    View* m_root;
    int m_nextId = 1;
    std::map<int, Active> m_active;
    Point m_lastTapPoint;
    int64_t m_lastTapMs = -1000000;
    int m_lastTapCount = 0;
};

}  // namespace platform::ui
