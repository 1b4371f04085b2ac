#pragma once
// A drop-down list: the chosen text on a 25-point top row, a button that opens and closes
// the list under it, and the list itself (one 25-point row per text). Its frame is outlined
// with 2-point black lines. The chat bar and the colour-bar picker each hold a slot for one.
// Main thread.

#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/View.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class Button;
class Label;
}  // namespace platform::ui

class ComboBoxView : public platform::ui::View,
                     public platform::ui::TableViewDataSource,
                     public platform::ui::TableViewDelegate {
public:
    static std::shared_ptr<ComboBoxView> initWithFrame(const platform::ui::Rect& frame);
    explicit ComboBoxView(const platform::ui::Rect& frame);

    const std::vector<std::string>& comboBoxDatasource() const { return m_datasource; }
    void setComboBoxDatasource(std::vector<std::string> texts);
    void setContent(const std::string& text);
    std::string content() const;
    bool isShowComboBox() const { return m_showComboBox; }
    void show();
    void hidden();
    void pulldownButtonWasClicked();
    const std::shared_ptr<platform::ui::TableView>& comboBoxTableView() const { return m_table; }
    const std::shared_ptr<platform::ui::View>& outline() const { return m_outline; }

    int tableViewNumberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                          const platform::ui::IndexPath& indexPath) override;

    std::string className() const override { return "ComboBoxView"; }

private:
    void build();
    void drawFrame();

    std::shared_ptr<platform::ui::Label> m_selectContentLabel;
    std::shared_ptr<platform::ui::Button> m_pulldownButton, m_hiddenButton;
    std::shared_ptr<platform::ui::TableView> m_table;
    std::shared_ptr<platform::ui::View> m_outline, m_rowLine, m_buttonLine;
    std::vector<std::string> m_datasource;
    bool m_showComboBox = false;
};
