#pragma once
// A plain picker: components of rows from its data source, titles from its delegate. The
// selection of each component is kept; picking a row (as the wheel would) tells the
// delegate, selecting from code does not.
//
// Touches turn the wheels. The components share the width equally; each shows its selected
// row across the middle and its other rows above and below at the delegate's row height. A
// tap picks the row under the finger; a drag turns the wheel by the rows it covered (down
// shows earlier rows) and picks where it stops.

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponentsInPickerView(PickerView& picker) = 0;
    virtual int pickerViewNumberOfRowsInComponent(PickerView& picker, int component) = 0;
};

class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual std::string pickerViewTitleForRowForComponent(PickerView& /*picker*/, int /*row*/, int /*component*/) {
        return {};
    }
    virtual void pickerViewDidSelectRowInComponent(PickerView& /*picker*/, int /*row*/, int /*component*/) {}
    virtual double pickerViewRowHeightForComponent(PickerView& /*picker*/, int /*component*/) { return 44; }
};

class PickerView : public View {
public:
    static std::shared_ptr<PickerView> make(const Rect& frame = {});
    explicit PickerView(const Rect& frame = {}) : View(frame) {}

    void setDataSource(const std::shared_ptr<PickerViewDataSource>& ds) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_dataSource = ds;
        reloadAllComponents();
    }
    void setDelegate(const std::shared_ptr<PickerViewDelegate>& d) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_delegate = d;
    }

    int numberOfComponents() const { return static_cast<int>(m_rows.size()); }
    int numberOfRowsInComponent(int component) const;
    // -1 when the component does not exist or is empty.
    int selectedRowInComponent(int component) const;
    void selectRowInComponentAnimated(int row, int component, bool animated);
    // The user turns `component` to `row`; false when out of range.
    bool pickRow(int row, int component);
    void reloadAllComponents();
    void reloadComponent(int component);
    std::string titleForRow(int row, int component);
    // The height of a row of `component` (the delegate's, 44 without one).
    double rowHeight(int component);
    // Where `row` of `component` is drawn, in the picker's bounds: each component a column of
    // equal width, its selected row across the middle, the others above and below it.
    Rect rowRect(int row, int component);
    // The rows that show (those whose box meets the bounds), for each component in turn:
    // (component, row) pairs.
    std::vector<std::pair<int, int>> shownRows();

    std::string className() const override { return "PickerView"; }
    // The title of each component's selected row.
    std::vector<std::string> texts() const override;

    void touchesBegan(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;

protected:
    void describeProperties(std::string& out) const override;

private:
    std::weak_ptr<PickerViewDataSource> m_dataSource;
    std::weak_ptr<PickerViewDelegate> m_delegate;
    std::vector<int> m_rows;
    std::vector<int> m_selected;
    // The touch turning a wheel: its id, the component and where it went down.
    int m_touchID = -1;
    int m_touchComponent = -1;
    Point m_touchStart;
};

}  // namespace platform::ui
