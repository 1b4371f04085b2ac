#pragma once
// A strip of item views, one per index, scrolled sideways a whole item at a time. The
// data source gives the count and the views (a view that went off screen is offered back
// for reuse); the delegate gives the item width, wrap, the alpha for an item's offset from
// the centre, and hears scrolling, index changes and selections.
//
// Linear (0) lays items side by side; the cover-flow types (7, 8) keep the same spacing
// and shrink the items off the centre, the centre item in front. A drag moves the strip
// with the finger; on lift it travels velocity × 0.25 s further and settles on the nearest
// item (at once; did-end-decelerating after 0.3 s on the main run loop). A tap on an item
// scrolls it to the centre and selects it.

#include "platform/foundation/Clock.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/views/View.h"

#include <map>

namespace platform::ui {

class Carousel;
class PanGestureRecognizer;
class TapGestureRecognizer;

enum class CarouselType { Linear = 0, CoverFlow = 7, CoverFlow2 = 8, Custom = 11 };

class CarouselDataSource {
public:
    virtual ~CarouselDataSource() = default;
    virtual int numberOfItemsInCarousel(Carousel& /*carousel*/) { return 0; }
    virtual std::shared_ptr<View> carouselViewForItemAtIndexReusingView(Carousel& /*carousel*/, int /*index*/,
                                                                        std::shared_ptr<View> reusingView) {
        return reusingView;
    }
    virtual int numberOfPlaceholdersInCarousel(Carousel& /*carousel*/) { return 0; }
    virtual std::shared_ptr<View> carouselPlaceholderViewAtIndexReusingView(Carousel& /*carousel*/, int /*index*/,
                                                                            std::shared_ptr<View> reusingView) {
        return reusingView;
    }
    // Negative: as many as the width shows.
    virtual int numberOfVisibleItemsInCarousel(Carousel& /*carousel*/) { return -1; }
};

class CarouselDelegate {
public:
    virtual ~CarouselDelegate() = default;
    // Negative: the width of the first item view.
    virtual double carouselItemWidth(Carousel& /*carousel*/) { return -1; }
    virtual bool carouselShouldWrap(Carousel& /*carousel*/, bool defaultValue) { return defaultValue; }
    // Negative: fully opaque.
    virtual double carouselItemAlphaForOffset(Carousel& /*carousel*/, double /*offset*/) { return -1; }
    virtual void carouselDidScroll(Carousel& /*carousel*/) {}
    virtual void carouselCurrentItemIndexDidChange(Carousel& /*carousel*/) {}
    virtual void carouselWillBeginDragging(Carousel& /*carousel*/) {}
    virtual void carouselDidEndDraggingWillDecelerate(Carousel& /*carousel*/, bool /*decelerate*/) {}
    virtual void carouselDidEndDecelerating(Carousel& /*carousel*/) {}
    virtual void carouselDidEndScrollingAnimation(Carousel& /*carousel*/) {}
    virtual bool carouselShouldSelectItemAtIndex(Carousel& /*carousel*/, int /*index*/) { return true; }
    virtual void carouselDidSelectItemAtIndex(Carousel& /*carousel*/, int /*index*/) {}
};

class Carousel : public View {
public:
    static constexpr double kFlingSeconds = 0.25;
    static constexpr double kSettleSeconds = 0.3;

    static std::shared_ptr<Carousel> make(const Rect& frame = {});
    explicit Carousel(const Rect& frame = {}) : View(frame) {}
    ~Carousel() override;

    std::shared_ptr<CarouselDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(const std::shared_ptr<CarouselDataSource>& d) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_dataSource = d;
    }
    std::shared_ptr<CarouselDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<CarouselDelegate>& d) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_delegate = d;
    }
    CarouselType type() const { return m_type; }
    void setType(CarouselType type);
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_scrollEnabled = enabled;
    }

    void reloadData();
    int numberOfItems() const { return m_count; }
    double itemWidth() const { return m_itemWidth; }
    bool isWrapEnabled() const { return m_wrap; }
    // The item at the centre (0 when there are none).
    int currentItemIndex() const;
    void setCurrentItemIndex(int index) {
        CORVINA_ASSERT_MAIN_THREAD();
        scrollToItemAtIndexAnimated(index, false);
    }
    // In items: 2.5 means halfway between items 2 and 3.
    double scrollOffset() const { return m_offset; }
    void scrollToItemAtIndexAnimated(int index, bool animated);
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }

    // Loaded item views (those on screen).
    std::shared_ptr<View> itemViewAtIndex(int index) const;
    // The index of a loaded item view, or of the item a subview belongs to; -1 if none.
    int indexOfItemViewOrSubview(const View* view) const;
    std::vector<std::shared_ptr<View>> visibleItemViews() const;
    std::vector<std::shared_ptr<View>> placeholderViews() const { return m_placeholders; }

    std::shared_ptr<View> hitTest(Point point) override;
    void layoutSubviews() override;
    std::string className() const override { return "Carousel"; }

protected:
    void describeProperties(std::string& out) const override;

private:
    void ensureGestures();
    void handlePan();
    void handleTap(Point point);
    void moveTo(double offset);
    double clampOffset(double offset) const;
    int wrapIndex(int index) const;
    void loadVisible();
    // The item indices on screen, each with its offset from the centre (positions may run past
    // the ends when wrapping).
    std::map<int, double> wantedItems();
    // Items no longer on screen leave it and wait for reuse.
    void recycleUnwanted(const std::map<int, double>& wanted);
    // Each item on screen, made or reused, at its place, scale and alpha.
    void placeItems(const std::map<int, double>& wanted);
    // Half the placeholders before the first item, half after the last.
    void placePlaceholders();

    std::weak_ptr<CarouselDataSource> m_dataSource;
    std::weak_ptr<CarouselDelegate> m_delegate;
    CarouselType m_type = CarouselType::Linear;
    bool m_scrollEnabled = true;
    int m_count = 0;
    double m_itemWidth = 0;
    bool m_wrap = false;
    double m_offset = 0;
    int m_lastIndex = 0;
    bool m_dragging = false;
    bool m_decelerating = false;
    double m_dragStartOffset = 0;
    struct Sample {
        Nanos time;
        double x;
    };
    std::vector<Sample> m_samples;
    std::map<int, std::shared_ptr<View>> m_items;  // loaded item views by index
    std::vector<std::shared_ptr<View>> m_reuse;
    std::vector<std::shared_ptr<View>> m_placeholders;
    std::shared_ptr<PanGestureRecognizer> m_pan;
    std::shared_ptr<TapGestureRecognizer> m_tap;
};

}  // namespace platform::ui
