/*
 * Keeps a scroll offset, measured in items, and turns it into a small set of placed item views.
 * Drags, flings and programmatic scrolls go through moveTo(), which limits the offset, refreshes
 * the views and then tells the delegate. loadVisible() does the refresh in a fixed order: choose
 * the wanted indices, recycle the others, place the wanted ones, then set the stacking.
 * reloadData() has to run first, since it fetches the count, wrap mode and item width on which the
 * rest depends. Movement is immediate; only the callbacks that report its end are delayed on the
 * main run loop.
 */
#include "platform/ui/composites/Carousel.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {
// Only finger samples this recent count towards the speed on lift, so a finger that rests before
// lifting causes no fling.
constexpr Nanos kVelocityWindow = std::chrono::milliseconds(100);
}  // namespace

std::shared_ptr<Carousel> Carousel::make(const Rect& frame) { return std::make_shared<Carousel>(frame); }

// Delayed calls are registered under this address, so they are withdrawn before it becomes
// invalid.
Carousel::~Carousel() { RunLoop::main().cancelPerforms(this); }

void Carousel::setType(CarouselType type) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_type = type;
    setNeedsLayout();
}

// The remainder in C++ keeps the sign of the dividend, hence the second step: with 5 items, -1
// gives -1, then 4, and 4 % 5 is 4.
int Carousel::wrapIndex(int index) const {
    if (m_count <= 0) return 0;
    return ((index % m_count) + m_count) % m_count;
}

int Carousel::currentItemIndex() const {
    if (m_count <= 0) return 0;
    const int i = static_cast<int>(std::lround(m_offset));
    return m_wrap ? wrapIndex(i) : std::clamp(i, 0, m_count - 1);
}

// A wrapping strip keeps its raw offset, which may be negative or beyond the count; wrapIndex()
// maps it to an item later. NaN passes through the clamp and is caught in moveTo().
double Carousel::clampOffset(double offset) const {
    if (m_count <= 0) return 0;
    if (m_wrap) return offset;
    return std::clamp(offset, 0.0, static_cast<double>(m_count - 1));
}

// Starts from nothing: loaded views, the reuse pool and placeholders are all dropped, so no view
// from the earlier data is offered back. The item width must be settled before loadVisible(),
// which divides and multiplies by it.
void Carousel::reloadData() {
    CORVINA_ASSERT_MAIN_THREAD();
    auto ds = dataSource();
    auto d = delegate();
    for (auto& [i, v] : m_items) v->removeFromSuperview();
    m_items.clear();
    m_reuse.clear();
    for (auto& p : m_placeholders) p->removeFromSuperview();
    m_placeholders.clear();
    m_count = ds ? std::max(0, ds->numberOfItemsInCarousel(*this)) : 0;
    m_wrap = d ? d->carouselShouldWrap(*this, false) : false;
    m_itemWidth = d ? d->carouselItemWidth(*this) : -1;
    // Written as a negated comparison so that NaN, as well as zero and negative widths, takes the
    // fallback.
    if (!(m_itemWidth > 0) && ds && m_count > 0) {
        // The first item view sets the width; it is kept for reuse.
        if (auto first = ds->carouselViewForItemAtIndexReusingView(*this, 0, nullptr)) {
            m_itemWidth = first->bounds().width();
            m_reuse.push_back(first);
        }
    }
    if (!(m_itemWidth > 0)) m_itemWidth = 1;
    // A wrapping strip has no ends, so it gets no placeholders.
    if (ds && !m_wrap) {
        const int n = std::max(0, ds->numberOfPlaceholdersInCarousel(*this));
        for (int i = 0; i < n; ++i)
            if (auto p = ds->carouselPlaceholderViewAtIndexReusingView(*this, i, nullptr)) {
                m_placeholders.push_back(p);
                addSubview(p);
            }
    }
    // Folds the old position into the new count: offset 7 with 5 items becomes 2. The inner max
    // avoids a zero divisor.
    m_offset = clampOffset(m_count > 0 ? std::fmod(m_offset, std::max(1, m_count)) : 0);
    // Set directly, so a reload by itself does not report an index change; later moves are
    // compared with this item.
    m_lastIndex = currentItemIndex();
    loadVisible();
}

void Carousel::loadVisible() {
    CORVINA_ASSERT_MAIN_THREAD();
    const std::map<int, double> wanted = wantedItems();
    // Recycling comes before placing so that views leaving the strip can be reused in the same
    // pass.
    recycleUnwanted(wanted);
    placeItems(wanted);
    // Nearest the centre in front of the other items; the items stay behind whatever else the
    // carousel holds (a close button laid over the strip stays in front of its pages).
    std::vector<std::pair<double, std::shared_ptr<View>>> order;
    for (const auto& [index, off] : wanted) order.emplace_back(std::fabs(off), m_items[index]);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Going from nearest to farthest, each view is sent behind the ones before it, which leaves
    // the nearest item in front.
    for (auto& [dist, v] : order) sendSubviewToBack(v);
    placePlaceholders();
}

std::map<int, double> Carousel::wantedItems() {
    auto ds = dataSource();
    const double w = bounds().width();
    int visible = ds ? ds->numberOfVisibleItemsInCarousel(*this) : -1;
    // Width 300 with items 100 wide gives 3 + 2 = 5, the extra two covering items partly in view
    // at the edges.
    if (visible < 0) visible = static_cast<int>(std::ceil(w / m_itemWidth)) + 2;
    visible = std::min(visible, std::max(0, m_count));
    const int centre = static_cast<int>(std::lround(m_offset));
    const int first = centre - visible / 2;
    // Which indices are on screen (positions may run past the ends when wrapping).
    std::map<int, double> wanted;  // item index → offset from the centre
    for (int k = 0; k < visible; ++k) {
        const int pos = first + k;
        // Positions beyond an end are skipped, not replaced: with 5 visible and the centre at 0,
        // positions -2 and -1 drop out and 0 to 2 remain.
        if (!m_wrap && (pos < 0 || pos >= m_count)) continue;
        const int index = m_wrap ? wrapIndex(pos) : pos;
        // The distance uses the unwrapped position. With 5 wrapping items at offset 4.6, position
        // 5 is item 0 and lies 0.4 right of the centre, not 4.6 to the left.
        if (wanted.count(index) == 0) wanted[index] = pos - m_offset;
    }
    return wanted;
}

void Carousel::recycleUnwanted(const std::map<int, double>& wanted) {
    for (auto it = m_items.begin(); it != m_items.end();) {
        if (wanted.count(it->first) == 0) {
            it->second->removeFromSuperview();
            m_reuse.push_back(it->second);
            it = m_items.erase(it);
        } else {
            ++it;
        }
    }
}

void Carousel::placeItems(const std::map<int, double>& wanted) {
    auto ds = dataSource();
    auto d = delegate();
    const double w = bounds().width();
    for (const auto& [index, off] : wanted) {
        // Indexing the map creates an empty slot for an item not loaded yet; a loaded item keeps
        // its view, and the data source is not asked again.
        auto& slot = m_items[index];
        if (!slot && ds) {
            std::shared_ptr<View> reusing;
            if (!m_reuse.empty()) {
                reusing = m_reuse.back();
                m_reuse.pop_back();
            }
            slot = ds->carouselViewForItemAtIndexReusingView(*this, index, reusing);
            // A data source that returns null still gets a blank view, so the code below can use
            // the slot.
            if (!slot) slot = View::make(Rect(0, 0, m_itemWidth, bounds().height()));
        }
        const double o = off;
        slot->setCenter({w / 2 + o * m_itemWidth, bounds().height() / 2});
        const bool cover = m_type == CarouselType::CoverFlow || m_type == CarouselType::CoverFlow2;
        // Cover-flow scale falls from 1 at the centre to 0.9 at half an item and stays at 0.8 from
        // one item outwards.
        const double s = cover ? 1 - 0.2 * std::min(1.0, std::fabs(o)) : 1;
        slot->setTransform(AffineTransform::makeScale(s, s));
        const double alpha = d ? d->carouselItemAlphaForOffset(*this, o) : -1;
        slot->setAlpha(alpha >= 0 ? alpha : 1);
        if (slot->superview().get() != this) addSubview(slot);
    }
}

void Carousel::placePlaceholders() {
    const double w = bounds().width();
    for (size_t i = 0; i < m_placeholders.size(); ++i) {
        // Half before the first item, half after the last.
        const auto half = static_cast<long>(m_placeholders.size() / 2);
        // With 10 items, 4 placeholders take slots -2, -1, 10 and 11; with 3, the odd one goes
        // after the end: -1, 10, 11.
        const long slot =
            static_cast<long>(i) < half ? static_cast<long>(i) - half : m_count + static_cast<long>(i) - half;
        m_placeholders[i]->setCenter(
            {w / 2 + (static_cast<double>(slot) - m_offset) * m_itemWidth, bounds().height() / 2});
    }
}

void Carousel::layoutSubviews() {
    // Until the first reload the item width is 0, and wantedItems() could divide by it.
    if (m_count == 0 && m_items.empty()) return;
    loadVisible();
}

// The single path for changing the offset after a reload. Views are placed before the delegate is
// called, so its callbacks see the strip at its new position.
void Carousel::moveTo(double offset) {
    offset = clampOffset(offset);
    if (std::isnan(offset) || offset == m_offset) return;
    // A delegate callback may release the carousel; this reference keeps it alive to the end of
    // the method.
    auto self = shared_from_this();
    m_offset = offset;
    // Endless wrapping would let the offset grow without limit. Removing whole turns leaves the
    // same item centred: with 5 items, 51 becomes 1.
    if (m_wrap && m_count > 0 && std::fabs(m_offset) > 10.0 * m_count) m_offset = std::fmod(m_offset, m_count);
    loadVisible();
    auto d = delegate();
    if (d) d->carouselDidScroll(*this);
    const int index = currentItemIndex();
    if (index != m_lastIndex) {
        // Stored before the callback, so a scroll started from inside it is compared with the new
        // index.
        m_lastIndex = index;
        if (d) d->carouselCurrentItemIndexDidChange(*this);
    }
}

void Carousel::scrollToItemAtIndexAnimated(int index, bool animated) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_count <= 0) return;
    double target = m_wrap ? index : std::clamp(index, 0, m_count - 1);
    if (m_wrap) {
        // The shortest way round.
        const double base = std::round(m_offset);
        double delta = wrapIndex(index) - wrapIndex(static_cast<int>(base));
        // More than half a turn is replaced by the opposite way round: with 10 items, going from 9
        // to 1 gives -8, which becomes 2, so the target is 11, item 1 again.
        if (delta > m_count / 2.0) delta -= m_count;
        if (delta < -m_count / 2.0) delta += m_count;
        target = base + delta;
    }
    moveTo(target);
    // The strip has already moved; the flag only decides whether an end-of-animation callback
    // follows.
    if (!animated) return;
    std::weak_ptr<View> weak = weak_from_this();
    // A newer animated scroll replaces the pending callback, so a quick series reports its end
    // once.
    RunLoop::main().cancelPerforms(this, "scrollAnimation");
    RunLoop::main().performAfter(
        secondsToNanos(kSettleSeconds),
        [weak] {
            auto c = std::static_pointer_cast<Carousel>(weak.lock());
            if (!c) return;
            if (auto d = c->delegate()) d->carouselDidEndScrollingAnimation(*c);
        },
        this, "scrollAnimation");
}

std::shared_ptr<View> Carousel::itemViewAtIndex(int index) const {
    auto it = m_items.find(index);
    return it == m_items.end() ? nullptr : it->second;
}

int Carousel::indexOfItemViewOrSubview(const View* view) const {
    for (const auto& [i, v] : m_items)
        if (view != nullptr && view->isDescendantOfView(v.get())) return i;
    return -1;
}

std::vector<std::shared_ptr<View>> Carousel::visibleItemViews() const {
    std::vector<std::shared_ptr<View>> out;
    for (const auto& [i, v] : m_items) out.push_back(v);
    return out;
}

std::shared_ptr<View> Carousel::hitTest(Point point) {
    // Recognizers are made on the first hit test because shared_from_this() cannot be used in the
    // constructor.
    ensureGestures();
    return View::hitTest(point);
}

void Carousel::ensureGestures() {
    if (m_pan) return;
    // The carousel holds the recognizers, so their handlers refer back to it weakly to avoid a
    // cycle.
    std::weak_ptr<Carousel> weak = std::static_pointer_cast<Carousel>(shared_from_this());
    m_pan = PanGestureRecognizer::make([weak](const std::shared_ptr<GestureRecognizer>&) {
        if (auto c = weak.lock()) c->handlePan();
    });
    m_tap = TapGestureRecognizer::make([weak](const std::shared_ptr<GestureRecognizer>& r) {
        if (auto c = weak.lock()) c->handleTap(r->locationInView(c.get()));
    });
    addGestureRecognizer(m_pan);
    addGestureRecognizer(m_tap);
}

void Carousel::handleTap(Point point) {
    // Front-most item under the finger.
    const auto& subs = subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        if (!(*it)->frame().contains(point)) continue;
        const int index = indexOfItemViewOrSubview(it->get());
        // Subviews that belong to no item, such as placeholders, are passed over so that an item
        // beneath can take the tap.
        if (index < 0) continue;
        auto self = shared_from_this();
        auto d = delegate();
        // A refusal stops both the scroll and the selection.
        if (d && !d->carouselShouldSelectItemAtIndex(*this, index)) return;
        if (index != currentItemIndex()) scrollToItemAtIndexAnimated(index, true);
        if (d) d->carouselDidSelectItemAtIndex(*this, index);
        return;
    }
}

void Carousel::handlePan() {
    auto self = shared_from_this();
    auto d = delegate();
    const auto state = m_pan->state();
    const double x = m_pan->locationInView(nullptr).x;
    const Nanos now = Clock::now();
    if (!m_scrollEnabled || m_count <= 0) return;
    if (state == GestureRecognizer::State::Began) {
        // A new drag takes over from a settling strip, so the pending end-of-deceleration callback
        // is withdrawn.
        RunLoop::main().cancelPerforms(this, "decelerate");
        m_decelerating = false;
        m_dragging = true;
        m_dragStartOffset = m_offset;
        m_samples.clear();
        if (d) d->carouselWillBeginDragging(*this);
    }
    if (state == GestureRecognizer::State::Began || state == GestureRecognizer::State::Changed) {
        m_samples.push_back({now, x});
        // Bounds the history on long drags by dropping the oldest 32 samples.
        if (m_samples.size() > 64) m_samples.erase(m_samples.begin(), m_samples.begin() + 32);
        // Measured from the drag's start, so rounding errors do not add up: 50 to the left with
        // items 100 wide moves offset 2 to 2.5.
        moveTo(m_dragStartOffset - m_pan->translationInView(nullptr).x / m_itemWidth);
        return;
    }
    if (state != GestureRecognizer::State::Ended && state != GestureRecognizer::State::Cancelled) return;
    double velocity = 0;  // items per second
    if (state == GestureRecognizer::State::Ended && !m_samples.empty() &&
        now - m_samples.back().time <= kVelocityWindow) {
        // Walks back to the oldest sample within the window, averaging the speed over that
        // stretch. A cancelled drag skips this and settles with zero velocity.
        const Sample* first = &m_samples.back();
        for (auto it = m_samples.rbegin(); it != m_samples.rend() && now - it->time <= kVelocityWindow; ++it)
            first = &*it;
        const double dt = std::chrono::duration<double>(now - first->time).count();
        // Moving left raises the offset, hence the minus: from x 200 to 150 in 0.1 s with items
        // 100 wide is 5 items per second.
        if (dt > 0) velocity = -(x - first->x) / dt / m_itemWidth;
    }
    m_samples.clear();
    m_dragging = false;
    // At that speed the fling adds 5 × 0.25 = 1.25 items, so offset 2.5 reaches 3.75 and settles
    // on 4.
    const double target = clampOffset(std::round(m_offset + velocity * kFlingSeconds));
    const bool decelerate = target != m_offset;
    if (d) d->carouselDidEndDraggingWillDecelerate(*this, decelerate);
    if (!decelerate) return;
    // Set before moving so that scroll callbacks already see the strip as decelerating.
    m_decelerating = true;
    moveTo(target);
    std::weak_ptr<View> weak = weak_from_this();
    RunLoop::main().performAfter(
        secondsToNanos(kSettleSeconds),
        [weak] {
            auto c = std::static_pointer_cast<Carousel>(weak.lock());
            if (!c || !c->m_decelerating) return;
            c->m_decelerating = false;
            if (auto dd = c->delegate()) dd->carouselDidEndDecelerating(*c);
        },
        this, "decelerate");
}

void Carousel::describeProperties(std::string& out) const {
    out += fmt::format(" type={} items={} index={}", static_cast<int>(m_type), m_count, currentItemIndex());
}

}  // namespace platform::ui
