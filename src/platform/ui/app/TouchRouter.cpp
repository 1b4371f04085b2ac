/*
 * Follows each finger from its landing to its lift or cancellation, keeping one record per touch
 * id. At the start it fixes the view hit and the list of gesture recognisers from that view
 * outwards; later phases go to that same set wherever the finger moves. In each phase the
 * recognisers come first, and one that recognises may shut out the others and the view. The place,
 * time and tap count of the last finished touch are kept to tell double taps from single ones.
 */
#include "platform/ui/app/TouchRouter.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/views/GestureRecognizer.h"
#include "platform/ui/views/Touch.h"
#include "platform/ui/views/View.h"

#include <cmath>

namespace platform::ui {

namespace {
constexpr int64_t kMultiTapMs = 350;
constexpr double kMultiTapDistance = 20;

// An enabled control takes its own taps, and so does an editable text view (a tap puts the
// caret in it): the tap recognisers of the views around them do not get those.
bool takesItsTaps(const View& view) {
    if (const auto* control = dynamic_cast<const Control*>(&view)) return control->isEnabled();
    if (const auto* text = dynamic_cast<const TextView*>(&view)) return text->isEditable();
    return false;
}
}  // namespace

TouchRouter::~TouchRouter() = default;

int TouchRouter::began(Point point) {
    // shared_from_this needs a root already owned by a shared_ptr, so touches cannot be fed in
    // from the root's constructor.
    auto root = std::static_pointer_cast<View>(m_root->shared_from_this());
    // A touch lands on the views as they are laid out: a layout still pending (a tree changed
    // since it was last drawn) is done first, or the touch would be tested against old frames.
    root->layoutIfNeeded();
    auto view = root->hitTest(point);
    const int64_t now = platform::Clock::nowMs();
    int taps = 1;
    // The time runs from the last lift to this landing. A lift at 1000 ms with count 1 and a
    // landing at 1300 ms, 5 away, make count 2; a landing at 1400 ms starts again at 1.
    if (now - m_lastTapMs <= kMultiTapMs &&
        std::hypot(point.x - m_lastTapPoint.x, point.y - m_lastTapPoint.y) <= kMultiTapDistance)
        taps = m_lastTapCount + 1;
    const int id = m_nextId++;
    Active a;
    a.touch = std::make_shared<Touch>(id, root, view, point, taps);
    a.view = view;
    if (view) {
        const bool viewTakesTaps = takesItsTaps(*view);
        // Walking up from the hit view puts inner recognisers first, so they get the first chance
        // to win.
        for (auto v = view; v; v = v->superview()) {
            for (const auto& r : v->gestureRecognizers()) {
                if (!r->isEnabled()) continue;
                // The view's own tap recognisers stay in, and so do other kinds on its ancestors.
                // A disabled control holds nothing back.
                if (viewTakesTaps && v != view && dynamic_cast<TapGestureRecognizer*>(r.get()) != nullptr) continue;
                a.recognizers.push_back(r);
            }
        }
    }
    auto& stored = m_active[id] = std::move(a);
    deliver(stored, TouchPhase::Began);
    return id;
}

void TouchRouter::moved(int id, Point point) {
    auto it = m_active.find(id);
    if (it == m_active.end()) return;
    it->second.touch->update(TouchPhase::Moved, point);
    deliver(it->second, TouchPhase::Moved);
}

void TouchRouter::ended(int id, Point point) {
    auto it = m_active.find(id);
    if (it == m_active.end()) return;
    // Taken out of the map before delivery, so a handler that calls cancelAll does not cancel this
    // touch a second time.
    Active a = std::move(it->second);
    m_active.erase(it);
    a.touch->update(TouchPhase::Ended, point);
    deliver(a, TouchPhase::Ended);
    // Recorded for ended touches alone: a cancelled touch does not count towards a multiple tap.
    m_lastTapMs = platform::Clock::nowMs();
    m_lastTapPoint = point;
    m_lastTapCount = a.touch->tapCount();
    for (const auto& r : a.recognizers) r->reset();
}

void TouchRouter::cancelled(int id) {
    auto it = m_active.find(id);
    if (it == m_active.end()) return;
    Active a = std::move(it->second);
    m_active.erase(it);
    // A cancellation brings no point of its own, so the last known one is used again.
    a.touch->update(TouchPhase::Cancelled, a.touch->windowLocation());
    deliver(a, TouchPhase::Cancelled);
    for (const auto& r : a.recognizers) r->reset();
}

void TouchRouter::cancelAll() {
    // The ids are copied first because cancelled erases from the map; an id that has gone
    // meanwhile is ignored there.
    std::vector<int> ids;
    for (const auto& [id, a] : m_active) ids.push_back(id);
    for (int id : ids) cancelled(id);
}

std::shared_ptr<View> TouchRouter::viewOf(int id) const {
    auto it = m_active.find(id);
    return it == m_active.end() ? nullptr : it->second.view;
}

void TouchRouter::deliver(Active& a, TouchPhase phase) {
    const Touches touches{a.touch};
    // A copy, because settle replaces a.recognizers while this loop is running.
    const auto recognizers = a.recognizers;
    for (const auto& r : recognizers) {
        if (r->state() == GestureRecognizer::State::Failed || r->state() == GestureRecognizer::State::Cancelled)
            continue;
        switch (phase) {
            case TouchPhase::Began: r->touchesBegan(touches); break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary: r->touchesMoved(touches); break;
            case TouchPhase::Ended: r->touchesEnded(touches); break;
            case TouchPhase::Cancelled: r->touchesCancelled(touches); break;
        }
        if (r->hasRecognized()) {
            // The first recognised gesture wins the touch.
            settle(a);
            break;
        }
    }
    // Reached after a win too: a winner that does not cancel touches in its view lets the view go
    // on receiving them.
    if (!a.view || a.viewCancelled) return;
    switch (phase) {
        case TouchPhase::Began: a.view->touchesBegan(touches); break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary: a.view->touchesMoved(touches); break;
        case TouchPhase::Ended: a.view->touchesEnded(touches); break;
        case TouchPhase::Cancelled: a.view->touchesCancelled(touches); break;
    }
}

void TouchRouter::settle(Active& a) {
    std::shared_ptr<GestureRecognizer> winner;
    for (const auto& r : a.recognizers)
        if (r->hasRecognized()) winner = r;
    if (!winner) return;
    for (const auto& r : a.recognizers)
        if (r != winner) r->reset();
    // From here on the winner is the touch's only recogniser; the losers have been reset and get
    // no more phases.
    a.recognizers = {winner};
    if (winner->cancelsTouchesInView() && a.view && !a.viewCancelled) {
        a.viewCancelled = true;
        // In the Began phase the view has not heard of the touch yet, so there is nothing to
        // cancel and the flag alone keeps it out. A gesture recognised at Ended gives the view
        // touchesCancelled in place of touchesEnded.
        if (a.touch->phase() != TouchPhase::Began) a.view->touchesCancelled(Touches{a.touch});
    }
}

}  // namespace platform::ui
