#pragma once
// A view whose bounds origin is the content offset: it shows a window onto a larger
// content (content size, content insets). A finger dragging anywhere inside it scrolls it
// (its pan recogniser sees the touches of every subview); on lift it decelerates to rest
// — at once, as animations do, with did-end-decelerating on the main run loop after the
// deceleration time. Paging stops on multiples of the bounds size; bouncing lets a drag
// pull past the edges, and the content springs back on lift.
//
// Delegate calls, in the order a drag makes them: will-begin-dragging, did-scroll for every
// move, did-end-dragging(decelerate), did-scroll for the resting offset, and (when
// decelerating) did-end-decelerating. Animated offset changes call did-scroll at once and
// did-end-scrolling-animation after 0.3 s.

#include "platform/foundation/Clock.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

class PanGestureRecognizer;
class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView& /*scrollView*/) {}
    virtual void scrollViewWillBeginDragging(ScrollView& /*scrollView*/) {}
    virtual void scrollViewDidEndDraggingWillDecelerate(ScrollView& /*scrollView*/, bool /*decelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView& /*scrollView*/) {}
    virtual void scrollViewDidEndDecelerating(ScrollView& /*scrollView*/) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView& /*scrollView*/) {}
};

class ScrollView : public View {
public:
    // Seconds an animated offset change or a deceleration takes.
    static constexpr double kAnimationSeconds = 0.3;
    // Per-millisecond velocity factor while decelerating (the phone's normal rate).
    static constexpr double kDecelerationRate = 0.998;

    static std::shared_ptr<ScrollView> make(const Rect& frame = {});
    // Clips its content, as the platform's scroll views (and so tables) do.
    explicit ScrollView(const Rect& frame = {}) : View(frame) { setClipsToBounds(true); }
    ~ScrollView() override;

    virtual Size contentSize() const { return m_contentSize; }
    void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset) {
        CORVINA_ASSERT_MAIN_THREAD();
        setContentOffsetAnimated(offset, false);
    }
    void setContentOffsetAnimated(Point offset, bool animated);
    const EdgeInsets& contentInset() const { return m_contentInset; }
    void setContentInset(const EdgeInsets& insets);
    // The part of the top inset a container gives for a bar lying over the view's top (the
    // phone's automatic inset adjustment). Changing it changes the top inset by the difference;
    // content resting at the top stays at the top.
    double barInsetTop() const { return m_barInsetTop; }
    void setBarInsetTop(double top);
    // Scrolls the least needed to show `rect` (content coordinates).
    void scrollRectToVisibleAnimated(const Rect& rect, bool animated);

    bool isPagingEnabled() const { return m_paging; }
    void setPagingEnabled(bool paging) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_paging = paging;
    }
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_bounces = bounces;
    }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool on) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_alwaysBounceVertical = on;
    }
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool on) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_alwaysBounceHorizontal = on;
    }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled);
    bool showsVerticalScrollIndicator() const { return m_showsVertical; }
    void setShowsVerticalScrollIndicator(bool shows) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_showsVertical = shows;
    }
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontal; }
    void setShowsHorizontalScrollIndicator(bool shows) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_showsHorizontal = shows;
    }
    bool scrollsToTop() const { return m_scrollsToTop; }
    void setScrollsToTop(bool on) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_scrollsToTop = on;
    }
    void flashScrollIndicators() { ++m_flashCount; }
    int flashCount() const { return m_flashCount; }

    bool isTracking() const { return m_tracking; }
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }

    // The offsets the content may rest at (insets included).
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;

    std::shared_ptr<ScrollViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<ScrollViewDelegate>& delegate) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_delegate = delegate;
    }
    std::shared_ptr<PanGestureRecognizer> panGestureRecognizer();

    // Watchers besides the delegate (refresh footers): called after the delegate for
    // every did-scroll and did-end-dragging. Removed by the returned id.
    enum class Event { DidScroll, DidEndDragging };
    using Observer = std::function<void(ScrollView&, Event)>;
    int addObserver(Observer observer);
    void removeObserver(int id);

    std::shared_ptr<View> hitTest(Point point) override;
    std::string className() const override { return "ScrollView"; }

protected:
    void describeProperties(std::string& out) const override;
    // Called after every change of the offset, before the delegate's did-scroll.
    virtual void contentOffsetChanged() {}

private:
    void ensurePan();
    void handlePan();
    // A finger down: any glide stops where it is.
    void beginDragging();
    // The content follows the finger from where the drag began (held where it cannot scroll).
    void followFinger(Nanos now, Point finger);
    // The finger's speed over its last moves, in content points per second (0 after a pause).
    Point liftVelocity(Nanos now, Point finger);
    // The finger up: the content glides to its resting place, or stays.
    void endDragging(Point velocity);
    void moveTo(Point offset);
    Point clamp(Point offset) const;
    Point restingOffset(Point velocity) const;
    void endDecelerating();

    Size m_contentSize;
    EdgeInsets m_contentInset;
    double m_barInsetTop = 0;
    bool m_paging = false;
    bool m_bounces = true;
    bool m_alwaysBounceVertical = false;
    bool m_alwaysBounceHorizontal = false;
    bool m_scrollEnabled = true;
    bool m_showsVertical = true;
    bool m_showsHorizontal = true;
    bool m_scrollsToTop = true;
    bool m_tracking = false;
    bool m_dragging = false;
    bool m_decelerating = false;
    int m_flashCount = 0;
    Point m_dragStartOffset;
    struct Sample {
        Nanos time;
        Point point;
    };
    std::vector<Sample> m_samples;  // recent finger positions (root coordinates)
    std::weak_ptr<ScrollViewDelegate> m_delegate;
    std::shared_ptr<PanGestureRecognizer> m_pan;
    std::vector<std::pair<int, Observer>> m_observers;
    int m_nextObserver = 1;
    void notify(Event event);
};

}  // namespace platform::ui
