/*
 * Keeps a tree of views with their geometry, layout marks, touch handling, animations and text
 * descriptions. Superviews own their subviews, ordered from back to front, and subviews point back
 * weakly. Setters store the model value at once but first report through willChange(), which hands
 * the change to a capturing Animator or drops the track it replaces; presentation() then lays what
 * is running over the model. setNeedsLayout() only leaves marks, which a later layoutIfNeeded()
 * follows down the tree. Views must be owned by a shared_ptr, because tree changes call
 * shared_from_this().
 */
#include "platform/ui/views/View.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/views/Animation.h"
#include "platform/ui/views/Animator.h"
#include "platform/ui/views/GestureRecognizer.h"
#include "platform/ui/views/Image.h"

#include <fmt/format.h>
#include <algorithm>

namespace platform::ui {

std::shared_ptr<View> View::make(const Rect& frame) { return std::make_shared<View>(frame); }

// The frame itself is not stored, only a size and a centre: a frame at (10, 20) of 100 × 40 gives
// bounds of 100 × 40 at the origin and the centre (60, 40).
View::View(const Rect& frame) {
    m_bounds = Rect(0, 0, frame.size.width, frame.size.height);
    m_center = frame.center();
}

View::~View() {
    // The first responder is a plain pointer, which would otherwise go on pointing at the
    // destroyed view.
    if (Responder::firstResponder() == this) setFirstResponder(nullptr);
}

// Geometry ------------------------------------------------------------------------------

Rect View::frame() const {
    // Laid around (0, 0) so that the transform turns and scales about the centre. With centre (60,
    // 40), size 100 × 40 and scale 2, the frame starts at (-40, 0) and measures 200 × 80.
    const Rect local(-m_bounds.size.width / 2, -m_bounds.size.height / 2, m_bounds.size.width, m_bounds.size.height);
    if (m_transform.isIdentity()) return local.offsetBy(m_center.x, m_center.y);
    return m_transform.apply(local).offsetBy(m_center.x, m_center.y);
}

void View::setFrame(const Rect& frame) {
    CORVINA_ASSERT_MAIN_THREAD();
    Size size = frame.size;
    if (!m_transform.isIdentity()) {
        // Keep the untransformed size when the transform only moves or turns by right angles.
        const Size t = m_transform.invert().apply(frame.size);
        // A half turn or a mirror gives negative lengths, of which only the size counts. With
        // scale 2, a frame of 200 × 80 leaves bounds of 100 × 40.
        size = {std::fabs(t.width), std::fabs(t.height)};
    }
    const Size old = m_bounds.size;
    // Both reports come before the fields change, while the view still holds the old values that
    // an animation starts from.
    willChange(MotionProperty::Bounds, old != size);
    willChange(MotionProperty::Center, m_center != frame.center());
    // Only the size: the origin of the bounds, which shifts the subviews, stays as it was.
    m_bounds.size = size;
    m_center = frame.center();
    // A mere move needs no layout. The subviews are resized before boundsSizeChanged(), so that
    // hook sees them at their new frames.
    if (old != size) {
        setNeedsLayout();
        resizeSubviews(old);
        boundsSizeChanged();
    }
}

void View::setBounds(const Rect& bounds) {
    CORVINA_ASSERT_MAIN_THREAD();
    const Size old = m_bounds.size;
    willChange(MotionProperty::Bounds, m_bounds != bounds);
    m_bounds = bounds;
    // Asked for even when only the origin moved, whereas setFrame() asks only when the size
    // changed. The centre stays, so the view grows or shrinks around it.
    setNeedsLayout();
    if (old != bounds.size) {
        resizeSubviews(old);
        boundsSizeChanged();
    }
}

namespace {

// One axis of an autoresized frame: the leading margin, the size and the trailing margin that
// are flexible share `change` in proportion to their lengths (equally when all are 0).
void stretch(double& position, double& length, double trailing, double change, bool flexLead, bool flexSize,
             bool flexTrail) {
    const int count = int(flexLead) + int(flexSize) + int(flexTrail);
    if (count == 0 || change == 0) return;
    // Negative lengths count as 0, so that a subview reaching outside its superview does not turn
    // the shares round.
    const double total = (flexLead ? std::max(position, 0.0) : 0) + (flexSize ? std::max(length, 0.0) : 0) +
                         (flexTrail ? std::max(trailing, 0.0) : 0);
    auto share = [&](bool flexible, double part) {
        if (!flexible) return 0.0;
        // With margins of 10, a width of 80 and all three flexible, a superview growing from 100
        // to 200 gives shares of 10, 80 and 10: the margins become 20 and the width 160.
        return total > 0 ? change * std::max(part, 0.0) / total : change / count;
    };
    const double lead = share(flexLead, position);
    length = std::max(0.0, length + share(flexSize, length));
    // The trailing share is not stored: that margin is whatever remains after position and length.
    position += lead;
}

}  // namespace

void View::resizeSubviews(Size old) {
    const Size now = m_bounds.size;
    // Walks a copy, because setFrame() calls hooks that may add or remove subviews.
    for (const auto& sub : std::vector<std::shared_ptr<View>>(m_subviews)) {
        const unsigned mask = sub->m_autoresizingMask;
        if (mask == 0) continue;
        Rect f = sub->frame();
        // The trailing margin is measured against the old size, since the subview has not moved
        // yet.
        stretch(f.origin.x, f.size.width, old.width - f.maxX(), now.width - old.width, mask & FlexibleLeftMargin,
                mask & FlexibleWidth, mask & FlexibleRightMargin);
        stretch(f.origin.y, f.size.height, old.height - f.maxY(), now.height - old.height, mask & FlexibleTopMargin,
                mask & FlexibleHeight, mask & FlexibleBottomMargin);
        // Going through setFrame() resizes the subview's own subviews in turn and lets an
        // animation block capture the change.
        sub->setFrame(f);
    }
}

void View::setCenter(Point center) {
    CORVINA_ASSERT_MAIN_THREAD();
    willChange(MotionProperty::Center, m_center != center);
    m_center = center;
}

void View::setTransform(const AffineTransform& transform) {
    CORVINA_ASSERT_MAIN_THREAD();
    willChange(MotionProperty::Transform, m_transform != transform);
    m_transform = transform;
}

void View::setAlpha(double alpha) {
    CORVINA_ASSERT_MAIN_THREAD();
    // std::clamp would let NaN through, and as NaN equals nothing, each later set would count as a
    // change.
    const double value = std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0, 1.0);
    willChange(MotionProperty::Alpha, m_alpha != value);
    m_alpha = value;
}

void View::setWayBack(std::function<void()> wayBack) {
    CORVINA_ASSERT_MAIN_THREAD();
    // An empty function clears the way back, so goBackWay() then does nothing.
    m_wayBack = wayBack ? std::make_unique<std::function<void()>>(std::move(wayBack)) : nullptr;
}

void View::goBackWay() const {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!m_wayBack) return;
    const auto wayBack = *m_wayBack;  // it may let this view go
    wayBack();
}

void View::setHidden(bool hidden) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_hidden = hidden;
    // A hidden text input, or one inside a hidden view, should not keep the keyboard.
    if (hidden) endEditing(true);
}

void View::setBackgroundColor(std::optional<Color> color) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_backgroundColor = std::move(color);
    noteChanged();
}

void View::noteChanged() {
    Animator& animator = Animator::shared();
    // Reported without a property, since MotionProperty has none for this change and so there is
    // no track to make.
    if (animator.isCapturing()) animator.noteChange(*this, std::nullopt);
}

// While an animation block captures, each set is reported, even one to the same value. Outside a
// block, a real change ends just the track of that property, and the view's other tracks run on.
void View::willChange(MotionProperty property, bool differs) {
    Animator& animator = Animator::shared();
    if (animator.isCapturing()) {
        animator.noteChange(*this, property);
    } else if (differs && !m_tracks.empty()) {
        // Set outside an animation: the new value shows at once.
        std::erase_if(m_tracks, [property](const MotionTrack& t) { return t.property == property; });
    }
}

MotionState View::modelState() const { return {m_center, m_bounds, m_transform, m_alpha}; }

// Tracks go first and layer animations over them, so a layer animation wins where both move the
// same property. The model values are not touched.
MotionState View::presentation() const {
    MotionState state = modelState();
    if (m_tracks.empty() && m_animations.empty()) return state;
    // Read once, so that all tracks and animations are taken at the same moment.
    const Nanos now = Clock::now();
    for (const MotionTrack& track : m_tracks) motion::applyTrack(state, track, now);
    for (const auto& [key, animation] : m_animations)
        if (animation->isRunning()) motion::applyLayerAnimation(state, *animation, animation->m_addedAt, now);
    return state;
}

bool View::isAnimating() const {
    // A track counts until it is dropped, even when its run is over.
    if (!m_tracks.empty()) return true;
    return std::any_of(m_animations.begin(), m_animations.end(), [](const auto& a) { return a.second->isRunning(); });
}

void View::addTrack(MotionTrack track) {
    // One track per property: a new one replaces the old, whichever block it came from.
    std::erase_if(m_tracks, [&track](const MotionTrack& t) { return t.property == track.property; });
    m_tracks.push_back(std::move(track));
}

// The model already holds the final values, so without its tracks the view simply shows those.
void View::dropTracks(uint64_t block) {
    std::erase_if(m_tracks, [block](const MotionTrack& t) { return t.block == block; });
}

// Tree ----------------------------------------------------------------------------------

std::shared_ptr<Window> View::window() const { return root()->asWindow(); }

// A view without a superview is its own root.
const View* View::root() const {
    const View* v = this;
    while (auto s = v->m_superview.lock()) v = s.get();
    return v;
}

// A view counts as its own descendant; nullptr gives false.
bool View::isDescendantOfView(const View* view) const {
    for (const View* v = this; v != nullptr;) {
        if (v == view) return true;
        auto s = v->m_superview.lock();
        v = s.get();
    }
    return false;
}

void View::attach(const std::shared_ptr<View>& view, size_t index) {
    if (!view) return;
    // Adding a superview under its own subview would close a ring, and the walks up to the root
    // would never end.
    if (view.get() == this || isDescendantOfView(view.get())) {
        platform::log("addSubview: a view cannot be added to itself or to its own subview");
        return;
    }
    auto keep = view;  // the view may be held only by its old superview
    const bool sameParent = view->m_superview.lock().get() == this;
    // Taken before the move, to be compared with the new window at the end.
    const std::shared_ptr<Window> oldWindow = view->window();
    // Within the same superview this is only a change of order, without hooks or a layout.
    if (sameParent) {
        auto& subs = m_subviews;
        auto it = std::find(subs.begin(), subs.end(), view);
        const auto old = static_cast<size_t>(it - subs.begin());
        subs.erase(it);
        // The index was counted with the view still in the list. Moving A above B in A, B, C asks
        // for index 2; with A taken out that becomes 1, giving B, A, C.
        if (index > old) --index;
        subs.insert(subs.begin() + static_cast<std::ptrdiff_t>(std::min(index, subs.size())), view);
        return;
    }
    view->willMoveToSuperview(this);
    if (auto old = view->m_superview.lock()) {
        // Called while the view is still in the old superview's list.
        old->willRemoveSubview(view.get());
        auto& subs = old->m_subviews;
        subs.erase(std::remove(subs.begin(), subs.end(), view), subs.end());
    }
    // An index past the end puts the view in front of all others.
    m_subviews.insert(m_subviews.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_subviews.size())), view);
    view->m_superview = std::static_pointer_cast<View>(shared_from_this());
    // Also leads the next pass into the new subview, whose own layout marks may have been set
    // while it was elsewhere.
    setNeedsLayout();
    view->didMoveToSuperview();
    didAddSubview(view.get());
    // A move between superviews of the same window tells nobody about windows.
    if (oldWindow != view->window()) view->movedToWindow();
}

void View::movedToWindow() {
    // Once the tree has left its window, a text input inside it gives up the keyboard.
    if (!window()) {
        if (auto* fr = Responder::firstResponder(); fr != nullptr) {
            // The first responder need not be a view.
            auto* frView = dynamic_cast<View*>(fr);
            if (frView != nullptr && frView->isDescendantOfView(this)) fr->resignFirstResponder();
        }
    }
    didMoveToWindow();
    // The view's own hook runs before those of its subviews. The copy keeps the walk steady when a
    // hook changes the list.
    const auto subs = m_subviews;
    for (const auto& s : subs) s->movedToWindow();
}

void View::addSubview(const std::shared_ptr<View>& view) {
    CORVINA_ASSERT_MAIN_THREAD();
    attach(view, m_subviews.size());
}

void View::insertSubviewAtIndex(const std::shared_ptr<View>& view, size_t index) {
    CORVINA_ASSERT_MAIN_THREAD();
    attach(view, index);
}

void View::insertSubviewAboveSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
    CORVINA_ASSERT_MAIN_THREAD();
    auto it = std::find(m_subviews.begin(), m_subviews.end(), sibling);
    // With a sibling that is not here, the view goes in front of all others.
    if (it == m_subviews.end()) return addSubview(view);
    // Later in the list is further in front, so one past the sibling is just above it.
    attach(view, static_cast<size_t>(it - m_subviews.begin()) + 1);
}

void View::insertSubviewBelowSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
    CORVINA_ASSERT_MAIN_THREAD();
    auto it = std::find(m_subviews.begin(), m_subviews.end(), sibling);
    if (it == m_subviews.end()) return addSubview(view);
    // Takes the sibling's own place, which pushes the sibling one step forward.
    attach(view, static_cast<size_t>(it - m_subviews.begin()));
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    CORVINA_ASSERT_MAIN_THREAD();
    auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
    if (it == m_subviews.end()) return;
    // Keeps the order of the others: B brought to the front of A, B, C, D gives A, C, D, B.
    std::rotate(it, it + 1, m_subviews.end());
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
    CORVINA_ASSERT_MAIN_THREAD();
    auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
    if (it == m_subviews.end()) return;
    // The reverse: C sent to the back of A, B, C, D gives C, A, B, D.
    std::rotate(m_subviews.begin(), it, it + 1);
}

void View::exchangeSubviewAtIndexWithSubviewAtIndex(size_t a, size_t b) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (a >= m_subviews.size() || b >= m_subviews.size()) return;
    std::swap(m_subviews[a], m_subviews[b]);
}

void View::removeFromSuperview() {
    CORVINA_ASSERT_MAIN_THREAD();
    auto parent = m_superview.lock();
    if (!parent) return;
    // The superview's list may hold the last reference; without this one the erase could destroy
    // the view in the middle of the call.
    auto self = std::static_pointer_cast<View>(shared_from_this());
    // Read now, because once the superview is reset the window can no longer be reached.
    const bool hadWindow = window() != nullptr;
    willMoveToSuperview(nullptr);
    parent->willRemoveSubview(this);
    auto& subs = parent->m_subviews;
    subs.erase(std::remove(subs.begin(), subs.end(), self), subs.end());
    m_superview.reset();
    didMoveToSuperview();
    if (hadWindow) movedToWindow();
}

// Looks at the view itself first, then through each subview's whole branch from back to front, and
// returns the first match.
std::shared_ptr<View> View::viewWithTag(int tag) {
    if (m_tag == tag) return std::static_pointer_cast<View>(shared_from_this());
    for (const auto& s : m_subviews)
        if (auto found = s->viewWithTag(tag)) return found;
    return nullptr;
}

// Layout --------------------------------------------------------------------------------

void View::setNeedsLayout() {
    CORVINA_ASSERT_MAIN_THREAD();
    // This mark asks for the view's own layout; m_layoutBelow on the superviews only says that
    // some view beneath them has asked.
    m_needsLayout = true;
    // Up to the first superview already marked: those above it are too.
    for (std::shared_ptr<View> up = m_superview.lock(); up && !up->m_layoutBelow; up = up->m_superview.lock())
        up->m_layoutBelow = true;
}

void View::layoutIfNeeded() {
    CORVINA_ASSERT_MAIN_THREAD();
    // A branch without marks is skipped whole, so a pass costs little when little has changed.
    if (!m_needsLayout && !m_layoutBelow) return;
    // Cleared first: what a layout below asks for again marks this view anew, for the next pass.
    m_layoutBelow = false;
    if (m_needsLayout) {
        m_needsLayout = false;
        layoutSubviews();
    }
    // By index: a layout may add or remove subviews.
    for (size_t i = 0; i < m_subviews.size(); ++i) {
        // A copy of the pointer keeps the subview alive if its layout takes it out of the list.
        auto sub = m_subviews[i];
        sub->layoutIfNeeded();
    }
}

void View::sizeToFit() {
    CORVINA_ASSERT_MAIN_THREAD();
    const Size fit = sizeThatFits(m_bounds.size);
    // Changing only the frame's size keeps its top left corner: at (10, 10), shrinking from 100 ×
    // 20 to 60 × 20 moves the centre from (60, 20) to (40, 20).
    Rect f = frame();
    f.size = fit;
    setFrame(f);
}

// Coordinates ---------------------------------------------------------------------------

Point View::convertToSuperview(Point p) const {
    // Measured from the middle of the bounds, so their origin shifts the content: with bounds of
    // 320 × 200 starting at y = 100 and centre (160, 100), the point (0, 100) lands on (0, 0) of
    // the superview.
    const Point local{p.x - m_bounds.midX(), p.y - m_bounds.midY()};
    const Point moved = m_transform.isIdentity() ? local : m_transform.apply(local);
    return {moved.x + m_center.x, moved.y + m_center.y};
}

// Undoes convertToSuperview() in the opposite order: the centre, then the transform, then the
// middle of the bounds.
Point View::convertFromSuperview(Point p) const {
    Point local{p.x - m_center.x, p.y - m_center.y};
    if (!m_transform.isIdentity()) local = m_transform.invert().apply(local);
    return {local.x + m_bounds.midX(), local.y + m_bounds.midY()};
}

Point View::toRoot(Point p) const {
    for (const View* v = this;;) {
        auto s = v->m_superview.lock();
        // Stops before applying the root's own centre and transform, so the result is in the
        // root's own coordinates.
        if (!s) return p;
        p = v->convertToSuperview(p);
        v = s.get();
    }
}

Point View::fromRoot(Point p) const {
    // Collected on the way up and applied from the top down, since each step needs the point in
    // that view's superview coordinates.
    std::vector<const View*> chain;
    for (const View* v = this;;) {
        auto s = v->m_superview.lock();
        if (!s) break;
        chain.push_back(v);
        v = s.get();
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = (*it)->convertFromSuperview(p);
    return p;
}

Point View::convertPointToView(Point point, const View* view) const {
    // The two views meet in root coordinates, so they must share a root for the result to mean
    // anything. For nullptr the root point itself is the answer.
    const Point r = toRoot(point);
    return view != nullptr ? view->fromRoot(r) : r;
}

Point View::convertPointFromView(Point point, const View* view) const {
    const Point r = view != nullptr ? view->toRoot(point) : point;
    return fromRoot(r);
}

Rect View::convertRectToView(const Rect& rect, const View* view) const {
    const Point a = convertPointToView(rect.origin, view);
    const Point b = convertPointToView({rect.maxX(), rect.maxY()}, view);
    // A half turn or a mirror swaps the converted corners, so the smaller coordinates become the
    // origin and the distances the size.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

Rect View::convertRectFromView(const Rect& rect, const View* view) const {
    const Point a = convertPointFromView(rect.origin, view);
    const Point b = convertPointFromView({rect.maxX(), rect.maxY()}, view);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

// Touches -------------------------------------------------------------------------------

bool View::pointInside(Point point) const { return m_bounds.contains(point); }

// Finds the deepest view in front at the point. It goes by the model values, so a view in the
// middle of an animation is hit where its model places it and not where it is shown.
std::shared_ptr<View> View::hitTest(Point point) {
    // A view this faint counts as hidden, and its whole branch goes with it.
    if (m_hidden || !m_userInteractionEnabled || m_alpha < 0.01) return nullptr;
    // Subviews are not asked when the point is outside this view, even where they reach beyond its
    // bounds.
    if (!pointInside(point)) return nullptr;
    // From the last subview to the first, because the last lies in front.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        const auto sub = *it;
        if (auto hit = sub->hitTest(sub->convertFromSuperview(point))) return hit;
    }
    return std::static_pointer_cast<View>(shared_from_this());
}

Responder* View::nextResponder() const {
    // The view of a controller passes its touches to that controller instead of straight to the
    // superview.
    if (auto vc = m_controllerResponder.lock()) return vc.get();
    return m_superview.lock().get();
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!recognizer) return;
    // A recognizer belongs to one view at a time. Adding it again to the same view moves it to the
    // end instead of listing it twice.
    if (auto old = recognizer->view()) old->removeGestureRecognizer(recognizer);
    m_recognizers.push_back(recognizer);
    recognizer->m_view = std::static_pointer_cast<View>(shared_from_this());
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    CORVINA_ASSERT_MAIN_THREAD();
    auto it = std::find(m_recognizers.begin(), m_recognizers.end(), recognizer);
    if (it == m_recognizers.end()) return;
    (*it)->m_view.reset();
    m_recognizers.erase(it);
}

bool View::endEditing(bool /*force*/) {
    CORVINA_ASSERT_MAIN_THREAD();
    Responder* fr = Responder::firstResponder();
    auto* v = dynamic_cast<View*>(fr);
    // Nothing being edited inside this view counts as success.
    if (v == nullptr || !v->isDescendantOfView(this)) return true;
    return fr->resignFirstResponder();
}

// Animations ----------------------------------------------------------------------------

void View::animateWithDurationAnimations(double duration, std::function<void()> animations) {
    // The zeros are the delay and the options.
    Animator::shared().runBlock(duration, 0, 0, animations, nullptr);
}

void View::animateWithDurationAnimationsCompletion(double duration, std::function<void()> animations,
                                                   std::function<void(bool)> completion) {
    Animator::shared().runBlock(duration, 0, 0, animations, std::move(completion));
}

void View::animateWithDurationDelayOptionsAnimationsCompletion(double duration, double delay, unsigned options,
                                                               std::function<void()> animations,
                                                               std::function<void(bool)> completion) {
    Animator::shared().runBlock(duration, delay, options, animations, std::move(completion));
}

// Opens the form in which settings and property changes are made one by one until
// commitAnimations(), all on the one shared Animator.
void View::beginAnimationsContext(std::string name) {
    CORVINA_ASSERT_MAIN_THREAD();
    Animator::shared().begin(std::move(name));
}
void View::setAnimationDuration(double seconds) {
    CORVINA_ASSERT_MAIN_THREAD();
    Animator::shared().setDuration(seconds);
}
void View::setAnimationDelay(double seconds) {
    CORVINA_ASSERT_MAIN_THREAD();
    Animator::shared().setDelay(seconds);
}
void View::setAnimationCurve(int curve) {
    CORVINA_ASSERT_MAIN_THREAD();
    Animator::shared().setCurve(curve);
}
void View::setAnimationRepeatCount(double count) {
    CORVINA_ASSERT_MAIN_THREAD();
    Animator::shared().setRepeatCount(count);
}
void View::setAnimationRepeatAutoreverses(bool autoreverses) {
    CORVINA_ASSERT_MAIN_THREAD();
    Animator::shared().setAutoreverses(autoreverses);
}
void View::setAnimationDidStopHandler(std::function<void(const std::string&, bool)> handler) {
    CORVINA_ASSERT_MAIN_THREAD();
    Animator::shared().setStopHandler(std::move(handler));
}
void View::commitAnimations() { Animator::shared().commit(); }

void View::addAnimationForKey(const std::shared_ptr<Animation>& animation, const std::string& key) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!animation) return;
    // A key holds one animation, so the old one is stopped before the new one takes its place.
    removeAnimationForKey(key);
    m_animations[key] = animation;
    Animator::shared().startLayerAnimation(*this, animation, key);
}

std::shared_ptr<Animation> View::animationForKey(const std::string& key) const {
    auto it = m_animations.find(key);
    return it == m_animations.end() ? nullptr : it->second;
}

std::vector<std::string> View::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& [k, a] : m_animations) keys.push_back(k);
    return keys;
}

void View::removeAnimationForKey(const std::string& key) {
    CORVINA_ASSERT_MAIN_THREAD();
    auto it = m_animations.find(key);
    if (it == m_animations.end()) return;
    // Keeps the animation alive after the erase. It leaves the map before it is stopped, so
    // whatever the stop sets off already finds the key free.
    auto animation = it->second;
    m_animations.erase(it);
    Animator::shared().stopLayerAnimation(animation);
}

void View::removeAllAnimations() {
    CORVINA_ASSERT_MAIN_THREAD();
    // Moved out first, so that the loop does not walk a map that a stopped animation's handler may
    // change.
    auto all = std::move(m_animations);
    m_animations.clear();
    for (auto& [k, a] : all) Animator::shared().stopLayerAnimation(a);
    // Block animations are not in the map and are cancelled separately.
    Animator::shared().cancelBlocksOf(*this);
}

// Text ----------------------------------------------------------------------------------

std::string View::describeSelf() const {
    std::string out;
    describeLine(out);
    return out;
}

// Writes the class name and frame always, and other properties only where they differ from their
// defaults, which keeps the lines of a large tree short.
void View::describeLine(std::string& out) const {
    // The iterator refers to the string and not to a place in it, so it can be mixed with plain
    // appends.
    auto it = std::back_inserter(out);
    const Rect f = frame();
    out += className();
    // Doubled braces print one brace: " frame={{10, 20}, {100, 40}}".
    fmt::format_to(it, " frame={{{{{:g}, {:g}}}, {{{:g}, {:g}}}}}", f.x(), f.y(), f.width(), f.height());
    if (m_tag != 0) fmt::format_to(it, " tag={}", m_tag);
    if (m_hidden) out += " hidden";
    if (m_alpha != 1) fmt::format_to(it, " alpha={:g}", m_alpha);
    if (m_backgroundColor && !m_backgroundColor->isClear()) out += " bg=" + m_backgroundColor->describe();
    if (!m_transform.isIdentity())
        fmt::format_to(it, " transform=[{:g} {:g} {:g} {:g} {:g} {:g}]", m_transform.a, m_transform.b, m_transform.c,
                       m_transform.d, m_transform.tx, m_transform.ty);
    if (m_cornerRadius != 0) fmt::format_to(it, " radius={:g}", m_cornerRadius);
    if (m_borderWidth != 0) fmt::format_to(it, " border={:g} {}", m_borderWidth, m_borderColor.describe());
    if (m_shadowOpacity != 0)
        fmt::format_to(it, " shadow={} {:g} ({:g},{:g}) r{:g}", m_shadowColor.describe(), m_shadowOpacity,
                       m_shadowOffset.width, m_shadowOffset.height, m_shadowRadius);
    if (m_clipsToBounds) out += " clips";
    describeProperties(out);
}

namespace {

// Copies the values' memory as it stands, for comparing within one run and not for reading. An
// array goes in whole, as it is passed by reference.
template <typename... T>
void appendBytes(std::string& out, const T&... values) {
    (out.append(reinterpret_cast<const char*>(&values), sizeof values), ...);
}

void appendColor(std::string& out, const Color& color) {
    const Image* pattern = color.patternImage().get();
    appendBytes(out, color.red(), color.green(), color.blue(), color.alpha(), pattern);
    // A pattern let go of may leave its address to the next one: its name tells them apart too.
    if (pattern != nullptr) out += pattern->name();
}

}  // namespace

// Two equal strings mean that the view itself would be drawn alike. The subviews are not included,
// and the geometry is the model's, without running animations.
void View::appendDrawnState(std::string& out) const {
    // Field by field: a structure's padding holds no value to compare.
    appendBytes(out, m_center.x, m_center.y, m_bounds.x(), m_bounds.y(), m_bounds.width(), m_bounds.height());
    appendBytes(out, m_transform.a, m_transform.b, m_transform.c, m_transform.d, m_transform.tx, m_transform.ty);
    // The third flag says whether a background colour follows, so a view without one cannot be
    // mistaken for a view with one.
    const char flags[] = {static_cast<char>(m_hidden), static_cast<char>(m_clipsToBounds),
                          static_cast<char>(m_backgroundColor.has_value())};
    appendBytes(out, flags, m_alpha, m_cornerRadius, m_borderWidth, m_shadowOpacity, m_shadowRadius,
                m_shadowOffset.width, m_shadowOffset.height);
    if (m_backgroundColor) appendColor(out, *m_backgroundColor);
    appendColor(out, m_borderColor);
    appendColor(out, m_shadowColor);
    describeProperties(out);
}

void View::describeInto(std::string& out, int depth) const {
    // Two spaces for each level, with every view written before its subviews and these from back
    // to front.
    out.append(static_cast<size_t>(depth) * 2, ' ');
    describeLine(out);
    out += '\n';
    for (const auto& s : m_subviews) s->describeInto(out, depth + 1);
}

std::string View::describe() const {
    std::string out;
    out.reserve(4096);
    describeInto(out, 0);
    return out;
}

}  // namespace platform::ui
