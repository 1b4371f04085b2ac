/*
 * Holds the titles, the selection and the tint of a segmented control. Titles can be given all at
 * once or one by one, and the selection is an index into them that the editing methods adjust. A
 * touch reaches it through the endTracking() override, which picks the segment.
 */
#pragma once
// Equal-width segments with titles; a tap selects the segment under the finger and sends
// value-changed when the selection changes (always, when momentary).

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controls/Control.h"

namespace platform::ui {

class SegmentedControl : public Control {
public:
    static constexpr int kNoSegment = -1;

    static std::shared_ptr<SegmentedControl> initWithItems(std::vector<std::string> titles);
    explicit SegmentedControl(const Rect& frame = {}) : Control(frame) {}

    size_t numberOfSegments() const { return m_titles.size(); }
    // An index out of range gives an empty string.
    std::string titleForSegmentAtIndex(size_t index) const { return index < m_titles.size() ? m_titles[index] : ""; }
    void setTitleForSegmentAtIndex(std::string title, size_t index);
    void insertSegmentWithTitleAtIndexAnimated(std::string title, size_t index, bool animated);
    void removeSegmentAtIndexAnimated(size_t index, bool animated);
    void removeAllSegments();
    int selectedSegmentIndex() const { return m_selected; }
    // From code, no event; out of range gives no selection.
    void setSelectedSegmentIndex(int index);
    bool isMomentary() const { return m_momentary; }
    // Leaves the current selection as it is; the flag counts from the next touch that ends on a
    // segment.
    void setMomentary(bool momentary) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_momentary = momentary;
    }
    const std::optional<Color>& tintColor() const { return m_tint; }
    void setTintColor(std::optional<Color> color) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_tint = std::move(color);
    }

    std::string className() const override { return "SegmentedControl"; }
    std::vector<std::string> texts() const override { return m_titles; }

protected:
    void endTracking(Point point, bool inside) override;
    void describeProperties(std::string& out) const override;

private:
    std::vector<std::string> m_titles;
    // Either kNoSegment or a valid index into m_titles; a method that changes one of the two must
    // keep this true.
    int m_selected = kNoSegment;
    bool m_momentary = false;
    std::optional<Color> m_tint;
};

}  // namespace platform::ui
