/*
 * Holds the page count, the current page and the dot settings of a control built on Control. A
 * touch arrives in endTracking, which moves the page through setCurrentPage, the same clamped path
 * that code uses. Only the touch path sends ValueChanged; setting a page from code is silent.
 */
#pragma once
// Page dots; a tap right of the current dot goes one page on, left of it one page back,
// and sends value-changed.

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controls/Control.h"

namespace platform::ui {

class PageControl : public Control {
public:
    static std::shared_ptr<PageControl> make(const Rect& frame = {});
    explicit PageControl(const Rect& frame = {}) : Control(frame) {}

    int numberOfPages() const { return m_pages; }
    // A negative count is stored as 0, and the current page is pulled into the new range.
    void setNumberOfPages(int pages);
    int currentPage() const { return m_current; }
    // Clamped to the pages.
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return m_hidesForSingle; }
    void setHidesForSinglePage(bool hides) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_hidesForSingle = hides;
    }
    const std::optional<Color>& pageIndicatorTintColor() const { return m_tint; }
    void setPageIndicatorTintColor(std::optional<Color> c) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_tint = std::move(c);
    }
    const std::optional<Color>& currentPageIndicatorTintColor() const { return m_currentTint; }
    void setCurrentPageIndicatorTintColor(std::optional<Color> c) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_currentTint = std::move(c);
    }

    std::string className() const override { return "PageControl"; }

protected:
    void endTracking(Point point, bool inside) override;
    void describeProperties(std::string& out) const override;

private:
    int m_pages = 0;
    // Counted from 0, at most m_pages - 1, and 0 when there are no pages.
    int m_current = 0;
    bool m_hidesForSingle = false;
    std::optional<Color> m_tint, m_currentTint;
};

}  // namespace platform::ui
