/*
 * Scrolls by moving the origin of the view's bounds; moveTo does this and tells the delegate and
 * the observers. A drag runs from the pan recogniser through handlePan to beginDragging,
 * followFinger and endDragging. That last step jumps straight to the resting offset and lets
 * endDecelerating follow after a delay as long as the slowing down would take. Delayed calls sit
 * on the main run loop with this view as their owner, and callbacks may release the view, so
 * strong or weak references are held around them.
 */
#include "platform/ui/controls/ScrollView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

// Only finger samples this recent count towards the lift speed, so a finger that rests before
// lifting gives none.
constexpr Nanos kVelocityWindow = std::chrono::milliseconds(100);
// A lift faster than this (points per second) turns the page.
constexpr double kPagingFlick = 250;

// Drags only along an axis the scroll view can move on; a stroke across it fails, so that
// other recognisers (a swipe on a cell) get it.
class ScrollPanGestureRecognizer : public PanGestureRecognizer {
public:
    explicit ScrollPanGestureRecognizer(std::weak_ptr<ScrollView> owner) : m_owner(std::move(owner)) {}
    void touchesBegan(const Touches& touches) override {
        PanGestureRecognizer::touchesBegan(touches);
        m_down = m_rootLocation;
    }
    void touchesMoved(const Touches& touches) override {
        if (state() == State::Possible) {
            track(touches);
            const double dx = m_rootLocation.x - m_down.x;
            const double dy = m_rootLocation.y - m_down.y;
            auto owner = m_owner.lock();
            // Below 10 points the direction is not judged yet, and the base class handles the
            // move.
            if (std::hypot(dx, dy) < 10 || !owner) {
                PanGestureRecognizer::touchesMoved(touches);
                return;
            }
            const Point lo = owner->minimumContentOffset();
            const Point hi = owner->maximumContentOffset();
            const bool horizontal = hi.x > lo.x || owner->alwaysBounceHorizontal();
            // A bouncing view that cannot move sideways counts as vertical even when its content
            // is shorter than the view.
            const bool vertical = hi.y > lo.y || owner->alwaysBounceVertical() || (owner->bounces() && !horizontal);
            // The longer side of the stroke decides: (12, 5) is sideways and fails in a view that
            // moves only vertically. A tie counts as vertical.
            const bool across = std::fabs(dx) > std::fabs(dy) ? !horizontal : !vertical;
            if (!owner->isScrollEnabled() || across) {
                setState(State::Failed);
                return;
            }
        }
        PanGestureRecognizer::touchesMoved(touches);
    }

private:
    std::weak_ptr<ScrollView> m_owner;
    Point m_down;
};

}  // namespace

std::shared_ptr<ScrollView> ScrollView::make(const Rect& frame) { return std::make_shared<ScrollView>(frame); }

ScrollView::~ScrollView() { RunLoop::main().cancelPerforms(this); }

void ScrollView::setContentSize(Size size) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_contentSize = size;
    setNeedsLayout();
}

void ScrollView::setContentInset(const EdgeInsets& insets) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_contentInset = insets;
    setNeedsLayout();
}

void ScrollView::setBarInsetTop(double top) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (std::isnan(top) || top == m_barInsetTop) return;
    // Read before the inset changes, because the minimum offset is derived from it.
    const bool atTop = contentOffset().y <= minimumContentOffset().y;
    // Adds only the difference, keeping the rest of the inset: with 10 already there, a bar of 64
    // gives 74, and a later bar of 44 gives 54.
    m_contentInset.top += top - m_barInsetTop;
    m_barInsetTop = top;
    setNeedsLayout();
    // A view resting at its top follows the bar; one scrolled further down keeps its offset.
    if (atTop) moveTo({contentOffset().x, minimumContentOffset().y});
}

void ScrollView::setScrollEnabled(bool enabled) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_scrollEnabled = enabled;
    if (m_pan) m_pan->setEnabled(enabled);
}

Point ScrollView::minimumContentOffset() const { return {-m_contentInset.left, -m_contentInset.top}; }

Point ScrollView::maximumContentOffset() const {
    const Point lo = minimumContentOffset();
    const Size content = contentSize();
    // Content smaller than the view would put the maximum below the minimum; raising it leaves an
    // empty range, which std::clamp needs to be in order.
    return {std::max(lo.x, content.width + m_contentInset.right - bounds().width()),
            std::max(lo.y, content.height + m_contentInset.bottom - bounds().height())};
}

Point ScrollView::clamp(Point p) const {
    const Point lo = minimumContentOffset();
    const Point hi = maximumContentOffset();
    return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

void ScrollView::moveTo(Point offset) {
    if (std::isnan(offset.x) || std::isnan(offset.y)) return;
    // An unchanged offset is reported to nobody.
    if (offset == contentOffset()) return;
    Rect b = bounds();
    b.origin = offset;
    setBounds(b);
    auto self = shared_from_this();  // a delegate may drop the view
    // The bounds are already set, so this hook, the delegate and the observers, told in that
    // order, find the view moved.
    contentOffsetChanged();
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
    notify(Event::DidScroll);
}

int ScrollView::addObserver(Observer observer) {
    CORVINA_ASSERT_MAIN_THREAD();
    // An empty observer is not stored and gets 0.
    if (!observer) return 0;
    m_observers.emplace_back(m_nextObserver, std::move(observer));
    return m_nextObserver++;
}

void ScrollView::removeObserver(int id) {
    CORVINA_ASSERT_MAIN_THREAD();
    std::erase_if(m_observers, [id](const auto& o) { return o.first == id; });
}

void ScrollView::notify(Event event) {
    // Runs over a copy, so an observer may add or remove observers; one removed midway is still
    // called this time.
    const auto observers = m_observers;
    for (const auto& [id, fn] : observers) fn(*this, event);
}

void ScrollView::setContentOffsetAnimated(Point offset, bool animated) {
    CORVINA_ASSERT_MAIN_THREAD();
    // The offset is set at once and is not clamped; the flag only adds the delayed end call.
    moveTo(offset);
    if (!animated) return;
    std::weak_ptr<View> weak = weak_from_this();
    // A newer animated move replaces the pending end call, so a quick series reports one end.
    RunLoop::main().cancelPerforms(this, "scrollAnimation");
    RunLoop::main().performAfter(
        secondsToNanos(kAnimationSeconds),
        [weak] {
            auto self = std::static_pointer_cast<ScrollView>(weak.lock());
            if (!self) return;
            if (auto d = self->delegate()) d->scrollViewDidEndScrollingAnimation(*self);
        },
        this, "scrollAnimation");
}

void ScrollView::scrollRectToVisibleAnimated(const Rect& rect, bool animated) {
    CORVINA_ASSERT_MAIN_THREAD();
    const Rect visible = bounds();
    // Moves no further than needed on each axis. With 100 to 300 visible, a rect from 320 to 360
    // gives min(320, 360 - 200) = 160; a rect larger than the view is shown from its near edge.
    Point target = visible.origin;
    if (rect.minX() < visible.minX())
        target.x = rect.minX();
    else if (rect.maxX() > visible.maxX())
        target.x = std::min(rect.minX(), rect.maxX() - visible.width());
    if (rect.minY() < visible.minY())
        target.y = rect.minY();
    else if (rect.maxY() > visible.maxY())
        target.y = std::min(rect.minY(), rect.maxY() - visible.height());
    setContentOffsetAnimated(clamp(target), animated);
}

std::shared_ptr<PanGestureRecognizer> ScrollView::panGestureRecognizer() {
    ensurePan();
    return m_pan;
}

std::shared_ptr<View> ScrollView::hitTest(Point point) {
    ensurePan();
    return View::hitTest(point);
}

// Cannot be done in the constructor, since shared_from_this needs a shared_ptr that already owns
// the view.
void ScrollView::ensurePan() {
    if (m_pan) return;
    auto self = std::static_pointer_cast<ScrollView>(shared_from_this());
    m_pan = std::make_shared<ScrollPanGestureRecognizer>(self);
    // The view holds the recogniser, so a strong reference in its action would keep both alive for
    // good.
    std::weak_ptr<ScrollView> weak = self;
    m_pan->addAction([weak](const std::shared_ptr<GestureRecognizer>&) {
        if (auto s = weak.lock()) s->handlePan();
    });
    m_pan->setEnabled(m_scrollEnabled);
    addGestureRecognizer(m_pan);
}

void ScrollView::handlePan() {
    auto self = shared_from_this();
    const auto state = m_pan->state();
    const Point finger = m_pan->locationInView(nullptr);
    const Nanos now = Clock::now();
    // The start offset must be recorded before followFinger measures from it.
    if (state == GestureRecognizer::State::Began) beginDragging();
    if (state == GestureRecognizer::State::Began || state == GestureRecognizer::State::Changed) {
        followFinger(now, finger);
        return;
    }
    // A cancelled pan also ends the drag, but with zero velocity.
    if (state != GestureRecognizer::State::Ended && state != GestureRecognizer::State::Cancelled) return;
    // Lift: the finger's speed over its last moves, in content points per second.
    const Point velocity = state == GestureRecognizer::State::Ended ? liftVelocity(now, finger) : Point{};
    endDragging(velocity);
}

void ScrollView::beginDragging() {
    // A new drag takes over from the slowing down, whose pending end is dropped and not reported.
    if (m_decelerating) {
        RunLoop::main().cancelPerforms(this, "decelerate");
        m_decelerating = false;
    }
    m_tracking = m_dragging = true;
    m_dragStartOffset = contentOffset();
    m_samples.clear();
    if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
}

void ScrollView::followFinger(Nanos now, Point finger) {
    m_samples.push_back({now, finger});
    // Bounds the memory of a long drag: at 65 samples the oldest 32 go and 33 stay.
    if (m_samples.size() > 64) m_samples.erase(m_samples.begin(), m_samples.begin() + 32);
    const Point t = m_pan->translationInView(nullptr);
    const Point lo = minimumContentOffset();
    const Point hi = maximumContentOffset();
    // The offset runs against the finger: from 100, a finger 30 up gives 130. Measuring from the
    // start of the drag keeps errors from adding up.
    Point target{m_dragStartOffset.x - t.x, m_dragStartOffset.y - t.y};
    if (hi.x <= lo.x && !m_alwaysBounceHorizontal) target.x = m_dragStartOffset.x;
    // An axis without range stays put unless it always bounces; the vertical one also moves when
    // bouncing is on and there is no sideways range.
    if (hi.y <= lo.y && !m_alwaysBounceVertical && !(m_bounces && hi.x <= lo.x)) target.y = m_dragStartOffset.y;
    if (!m_bounces) target = clamp(target);
    moveTo(target);
}

Point ScrollView::liftVelocity(Nanos now, Point finger) {
    Point velocity;
    if (!m_samples.empty() && now - m_samples.back().time <= kVelocityWindow) {
        m_samples.push_back({now, finger});
        const Sample* first = &m_samples.back();
        // Walks back to the oldest sample in the window, so the speed is an average over that
        // span.
        for (auto it = m_samples.rbegin(); it != m_samples.rend() && now - it->time <= kVelocityWindow; ++it)
            first = &*it;
        const double dt = std::chrono::duration<double>(now - first->time).count();
        // The sign is turned to match the offset: a finger going 20 up in 0.05 s gives +400. A
        // zero time span leaves the velocity at zero.
        if (dt > 0) velocity = {-(finger.x - first->point.x) / dt, -(finger.y - first->point.y) / dt};
    }
    return velocity;
}

void ScrollView::endDragging(Point velocity) {
    m_samples.clear();
    m_tracking = m_dragging = false;
    const bool decelerate = restingOffset(velocity) != contentOffset();
    if (auto d = delegate()) d->scrollViewDidEndDraggingWillDecelerate(*this, decelerate);
    notify(Event::DidEndDragging);
    // The delegate may have changed the insets (a refresh header holding its place).
    const Point rest = restingOffset(velocity);
    // Once the delegate has heard that the view will decelerate, the begin and end calls follow
    // even if the new resting place is where the view already is.
    if (!decelerate && rest == contentOffset()) return;
    m_decelerating = true;
    if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
    double duration = kAnimationSeconds;
    const double speed = std::hypot(velocity.x, velocity.y) / 1000;  // points per millisecond
    // Time until a speed shrinking by the rate each millisecond falls to 0.05: from 1 point per
    // millisecond at a rate of 0.998, ln 0.05 / ln 0.998 is about 1496 ms.
    if (!m_paging && speed > 0.05)
        duration = std::clamp(std::log(0.05 / speed) / std::log(kDecelerationRate) / 1000, kAnimationSeconds, 3.0);
    moveTo(rest);
    std::weak_ptr<View> weak = weak_from_this();
    RunLoop::main().performAfter(
        secondsToNanos(duration),
        [weak] {
            if (auto s = std::static_pointer_cast<ScrollView>(weak.lock())) s->endDecelerating();
        },
        this, "decelerate");
}

Point ScrollView::restingOffset(Point velocity) const {
    const Point now = contentOffset();
    if (m_paging) {
        Point out = now;
        const double size[2] = {bounds().width(), bounds().height()};
        const double pos[2] = {now.x, now.y};
        const double start[2] = {m_dragStartOffset.x, m_dragStartOffset.y};
        const double v[2] = {velocity.x, velocity.y};
        double* dst[2] = {&out.x, &out.y};
        for (int axis = 0; axis < 2; ++axis) {
            // An axis without size cannot be divided into pages and keeps its offset.
            if (size[axis] <= 0) continue;
            double page = std::round(pos[axis] / size[axis]);
            const double startPage = std::round(start[axis] / size[axis]);
            // With pages of 320, a drag from 0 to 100 rounds back to page 0, but a flick gives
            // min(0 + 1, ceil(0.31)) = 1. The start page holds a flick to one page.
            if (v[axis] > kPagingFlick)
                page = std::min(startPage + 1, std::ceil(pos[axis] / size[axis]));
            else if (v[axis] < -kPagingFlick)
                page = std::max(startPage - 1, std::floor(pos[axis] / size[axis]));
            *dst[axis] = page * size[axis];
        }
        return clamp(out);
    }
    // The sum of the shrinking steps: a rate of 0.998 gives 0.998 / 2 = 0.499 s, so 1000 points
    // per second carry 499 points.
    const double travel = kDecelerationRate / (1000 * (1 - kDecelerationRate));  // seconds
    return clamp({now.x + velocity.x * travel, now.y + velocity.y * travel});
}

void ScrollView::endDecelerating() {
    // The flag is cleared before the delegate is called, so one slowing down reports its end once.
    if (!m_decelerating) return;
    m_decelerating = false;
    auto self = shared_from_this();
    if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
}

void ScrollView::describeProperties(std::string& out) const {
    fmt::format_to(std::back_inserter(out), " contentSize={{{:g}, {:g}}} contentOffset={{{:g}, {:g}}}",
                   contentSize().width, contentSize().height, contentOffset().x, contentOffset().y);
    if (m_paging) out += " paging";
}

}  // namespace platform::ui
