#pragma once
// A popover menu: a column of titled rows shown in a view, hanging below a point of that
// view (centred on it, moved inside the view where it would stick out), over a clear layer
// that covers the view. A tap on a row closes the menu and then calls back with the row's
// index; a tap anywhere else closes it without a choice. Main thread.
//
//   PopoverMenu::showInViewFromPoint(panel, {140, 33}, {"a", "b"}, [](int row) { ... });

#include "platform/ui/controls/Button.h"
#include "platform/ui/views/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class PopoverMenu : public View {
public:
    static constexpr double kRowHeight = 30;
    static constexpr double kWidth = 120;
    using Choice = std::function<void(int row)>;

    // The menu, already in `view`; nullptr (nothing shown) without a view or titles.
    static std::shared_ptr<PopoverMenu> showInViewFromPoint(const std::shared_ptr<View>& view, Point point,
                                                            std::vector<std::string> titles, Choice choice);
    explicit PopoverMenu(const Rect& frame) : View(frame) {}

    const std::vector<std::string>& titles() const { return m_titles; }
    // The box holding the rows, and the rows in order.
    const std::shared_ptr<View>& box() const { return m_box; }
    const std::vector<std::shared_ptr<Button>>& rows() const { return m_rows; }
    // Closes the menu without a choice.
    void dismiss();

    std::string className() const override { return "PopoverMenu"; }

private:
    void choose(int row);

    std::vector<std::string> m_titles;
    Choice m_choice;
    std::shared_ptr<View> m_box;
    std::vector<std::shared_ptr<Button>> m_rows;
};

}  // namespace platform::ui
