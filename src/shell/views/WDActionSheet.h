#pragma once
// A bottom sheet with a picker of texts and "取消" / "完成" segments over a lightly dimmed
// screen. "完成" hands the chosen row to the block; a sheet made without texts has no picker
// and never calls its block. Main thread.

#include "platform/ui/controls/PickerView.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/views/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class WDActionSheet : public platform::ui::View,
                      public platform::ui::PickerViewDataSource,
                      public platform::ui::PickerViewDelegate {
public:
    using Handle = std::function<void(int row)>;
    static constexpr int kPickerTag = 1002;
    static constexpr double kPanelHeight = 220;

    static std::shared_ptr<WDActionSheet> initWithArrayWithHandle(std::optional<std::vector<std::string>> array,
                                                                  Handle handle);
    WDActionSheet();

    void showInView(const std::shared_ptr<platform::ui::View>& view);
    void tappedCancel();
    void cancelSegmentAction(const std::shared_ptr<platform::ui::SegmentedControl>& sender);
    void finishSegmentAction(const std::shared_ptr<platform::ui::SegmentedControl>& sender);

    const std::shared_ptr<platform::ui::View>& backGroundView() const { return m_backGroundView; }
    const std::shared_ptr<platform::ui::PickerView>& num_picker() const { return m_numPicker; }
    const std::optional<std::vector<std::string>>& sourceArray() const { return m_sourceArray; }
    const std::shared_ptr<platform::ui::SegmentedControl>& cancelSegment() const { return m_cancelSegment; }
    const std::shared_ptr<platform::ui::SegmentedControl>& finishSegment() const { return m_finishSegment; }

    // Picker data source and delegate: one component, one row per text.
    int numberOfComponentsInPickerView(platform::ui::PickerView& picker) override;
    int pickerViewNumberOfRowsInComponent(platform::ui::PickerView& picker, int component) override;
    std::string pickerViewTitleForRowForComponent(platform::ui::PickerView& picker, int row, int component) override;

    std::string className() const override { return "WDActionSheet"; }

private:
    void build();
    void addPicker(double width);
    void addSegments();
    void handleTap(const platform::ui::Point& location);

    std::shared_ptr<platform::ui::View> m_backGroundView;
    std::shared_ptr<platform::ui::PickerView> m_numPicker;
    std::shared_ptr<platform::ui::SegmentedControl> m_cancelSegment, m_finishSegment;
    std::optional<std::vector<std::string>> m_sourceArray;
    Handle m_handle;
    bool m_closing = false;
};
