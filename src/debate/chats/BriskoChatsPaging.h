#pragma once
// The debate screen's follow mode and paging: scrolling stops following the newest post until
// 5 s after the last scroll event; the all table's pull header asks the owner for older posts,
// or says there are none. The pull header's delegate. Main thread only (checked).

#include "platform/ui/lists/RefreshTableHeaderViewDelegate.h"

#include <cstdint>
#include <memory>

class BriskoChatsController;

namespace platform::ui {
class RefreshTableHeaderView;
class ScrollView;
class TableView;
}  // namespace platform::ui

class BriskoChatsPaging : public platform::ui::RefreshTableHeaderViewDelegate {
public:
    explicit BriskoChatsPaging(BriskoChatsController& screen);
    ~BriskoChatsPaging() override;

    // Makes the pull header over the all table, once, and refreshes its date.
    void layout(platform::ui::TableView& allTable);
    // The all table scrolled, or its drag ended.
    void scrolled(platform::ui::ScrollView& scrollView);
    void endedDragging(platform::ui::ScrollView& scrollView);

    void reSetTimer();
    void autoPlayMessage() { m_mode = 0; }
    // 0 follows the newest post, 1 leaves the list where the user scrolled it.
    int32_t mode() const { return m_mode; }

    void reloadTableViewDataSource();
    void noMoreBriskoMessage();
    void doneLoadingTableViewData();
    bool isAllLoading() const { return m_allLoading; }
    // The all table's pull-to-refresh header, made by the first layout.
    const std::shared_ptr<platform::ui::RefreshTableHeaderView>& refreshHeaderView() const {
        return m_refreshHeaderView;
    }

    // RefreshTableHeaderViewDelegate
    void refreshTableHeaderDidTriggerRefresh(platform::ui::RefreshTableHeaderView& view) override;
    bool refreshTableHeaderDataSourceIsLoading(platform::ui::RefreshTableHeaderView& view) override;
    std::optional<platform::WallTime> refreshTableHeaderDataSourceLastUpdated(
        platform::ui::RefreshTableHeaderView& view) override;

private:
    BriskoChatsController& m_screen;
    int32_t m_mode = 0;
    bool m_allLoading = false;
    bool m_myLoading = false;
    std::shared_ptr<platform::ui::RefreshTableHeaderView> m_refreshHeaderView;
};
