#pragma once
// Gesture recognisers attached to a view. The touch router feeds them the touches that
// start on their view or inside it; when one recognises its gesture it calls its actions
// and (by default) the view's touches are cancelled. Subclasses: TapGestureRecognizer,
// LongPressGestureRecognizer, PanGestureRecognizer, SwipeGestureRecognizer.

#include "platform/ui/views/Geometry.h"
#include "platform/ui/views/Responder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class View;

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };
    using Action = std::function<void(const std::shared_ptr<GestureRecognizer>&)>;

    virtual ~GestureRecognizer() = default;

    // The action runs while `target` lives (held weakly); a null target means always.
    void addTarget(const std::shared_ptr<void>& target, Action action);
    void addAction(Action action) { addTarget(nullptr, std::move(action)); }
    void removeTargets(const std::shared_ptr<void>& target);

    std::shared_ptr<View> view() const { return m_view.lock(); }
    State state() const { return m_state; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return m_cancelsTouchesInView; }
    void setCancelsTouchesInView(bool cancels) { m_cancelsTouchesInView = cancels; }
    // Where the gesture is (the last touch), in `view`'s coordinates (root for nullptr).
    Point locationInView(const View* view) const;
    virtual std::string className() const = 0;

    // Fed by the touch router.
    virtual void touchesBegan(const Touches& touches) = 0;
    virtual void touchesMoved(const Touches& touches) = 0;
    virtual void touchesEnded(const Touches& touches) = 0;
    virtual void touchesCancelled(const Touches& touches);
    // Back to Possible once every touch has ended.
    virtual void reset();
    bool hasRecognized() const {
        return m_state == State::Began || m_state == State::Changed || m_state == State::Ended;
    }

protected:
    // Moves to `state`; Began, Changed, Ended and Cancelled call the actions.
    void setState(State state);
    void track(const Touches& touches);
    Point m_rootLocation;
    std::weak_ptr<View> m_root;

private:
    friend class View;
    struct Target {
        std::weak_ptr<void> target;
        bool hasTarget;
        Action action;
    };
    std::weak_ptr<View> m_view;
    std::vector<Target> m_targets;
    State m_state = State::Possible;
    bool m_enabled = true;
    bool m_cancelsTouchesInView = true;
};

}  // namespace platform::ui
