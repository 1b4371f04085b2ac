#pragma once
// A centred popover over a dimmed full-screen layer: a title bar, a list whose rows come
// from a data source, and a "确定" button that closes it. A row titled "已授权" toggles its
// check mark when tapped (any other row loses its mark); `mulDic` keeps each tapped row's
// state ("YES"/"NO") under its number. Without a delegate rows are 0 high and taps change
// nothing. A touch that ends on the popover's own surface asks the delegate to cancel.
// Main thread.
//
//   auto panel = CheckPickerPanel::initWithFrame({0, 0, 292, 300});
//   panel->setDatasource(owner);
//   panel->setDelegate(owner);
//   panel->setTitle("...");
//   panel->show();

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "shell/views/CheckPickerPanelDelegate.h"

#include <map>
#include <memory>
#include <string>

class CheckPickerPanel : public platform::ui::View,
                         public platform::ui::TableViewDataSource,
                         public platform::ui::TableViewDelegate {
public:
    static constexpr const char* kAuthorisedRow = "已授权";
    static constexpr const char* kConfirmTitle = "确定";
    static constexpr double kTitleHeight = 40;
    static constexpr double kFadeSeconds = 0.35;
    static constexpr double kFadeScale = 1.3;

    static std::shared_ptr<CheckPickerPanel> initWithFrame(const platform::ui::Rect& frame);
    explicit CheckPickerPanel(const platform::ui::Rect& frame);

    // Not held.
    void setDatasource(const std::shared_ptr<CheckPickerPanelDataSource>& d) { m_datasource = d; }
    void setDelegate(const std::shared_ptr<CheckPickerPanelDelegate>& d) { m_delegate = d; }

    void setTitle(const std::string& title);
    // Adds the dimming layer and the popover to the key window, centred, and fades in.
    void show();
    void fadeIn();
    // Fades out; the layer and the popover leave the window when the animation has ended.
    void fadeOut();

    const std::shared_ptr<platform::ui::TableView>& listView() const { return m_listView; }
    const std::shared_ptr<platform::ui::Label>& titleView() const { return m_titleView; }
    const std::shared_ptr<platform::ui::Control>& overlayView() const { return m_overlayView; }
    const std::shared_ptr<platform::ui::Button>& confirmButton() const { return m_confirm; }
    const std::map<std::string, std::string>& mulDic() const { return m_mulDic; }

    // TableViewDataSource / TableViewDelegate
    int tableViewNumberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView& tableView,
                                            const platform::ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                          const platform::ui::IndexPath& indexPath) override;

    void touchesEnded(const platform::ui::Touches& touches) override;
    std::string className() const override { return "CheckPickerPanel"; }

private:
    std::weak_ptr<CheckPickerPanelDataSource> m_datasource;
    std::weak_ptr<CheckPickerPanelDelegate> m_delegate;
    std::shared_ptr<platform::ui::TableView> m_listView;
    std::shared_ptr<platform::ui::Label> m_titleView;
    std::shared_ptr<platform::ui::Control> m_overlayView;
    std::shared_ptr<platform::ui::Button> m_confirm;
    std::map<std::string, std::string> m_mulDic;
};
