#pragma once
// The debate hall's tabs, topic lists and ads: the tab list and the paged topic lists of the
// chosen tab, the ad pager, the table of topic tiles two to a row, and its pull-to-refresh
// header and load-more footer. The data source and delegate of the table, the tab strip, the
// tiles, the ad pager and the list loader; a touched topic goes on to the hall screen. Main
// thread only (checked on its entry points); the service replies arrive on it.

#include "debate/models/BKRoomListDelegates.h"
#include "debate/views/BriskoAdViewDelegate.h"
#include "debate/views/BriskoCellViewDelegate.h"
#include "platform/foundation/Value.h"
#include "platform/http/Http.h"
#include "platform/ui/lists/RefreshFooterViewDelegate.h"
#include "platform/ui/lists/RefreshTableHeaderViewDelegate.h"
#include "platform/ui/lists/TableViewDelegates.h"
#include "shell/views/BriskoSwitchViewDelegate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {
class Color;
class ImageView;
class RefreshFooterView;
class RefreshTableHeaderView;
class TableView;
class View;
}  // namespace platform::ui

class BKRoomListPage;
class Brisko;
class BriskoAd;
class BriskoSwitchView;
class BriskoViewController;
class Room;

class BriskoHallLists : public BriskoAdViewDelegate,
                        public BriskoCellViewDelegate,
                        public BriskoSwitchViewDelegate,
                        public BKRoomListPageDelegate,
                        public platform::ui::TableViewDataSource,
                        public platform::ui::TableViewDelegate,
                        public platform::ui::RefreshTableHeaderViewDelegate,
                        public platform::ui::RefreshFooterViewDelegate {
public:
    explicit BriskoHallLists(BriskoViewController& screen);
    ~BriskoHallLists() override;

    // Puts the table into `root`; when the view has loaded, sets it up on `background`; then
    // adds its footer, header and no-live picture, makes the list loader and asks for the tabs.
    void loadTable(platform::ui::View& root);
    void setUpTable(const platform::ui::Color& background);
    void loadLists();

    // Tabs, lists and ads.
    void loadSwithItemInfo();
    void loadSwithItemView();
    void loadRoomList();
    // Every page shown again in one request (at least one page).
    void reloadShownPages();
    void switchButtonClick(int index) override;
    void pulltoRefresh();
    void loadMoreDate();
    void downBriskoAdInfo();
    void loadBKRoomListDidReceiveJsonData(BKRoomListPage& loader, const std::string& text) override;
    void loadBKRoomListDidFinishLoadingWithResult(BKRoomListPage& loader,
                                                  const std::optional<std::string>& error) override;
    void loadBKRoomListDidFailWithError(BKRoomListPage& loader, const std::optional<std::string>& error) override;

    // A touched tile or ad opens its topic through the screen.
    void pushToRoom(const std::shared_ptr<Brisko>& topic) override;
    void briskoAdViewDidSelectItem(BriskoAdView& pager, const std::shared_ptr<BriskoAd>& item) override;
    // The pager's task entry opens the new-user task through the screen.
    void goToNewTaskView() override;

    // The table.
    int tableViewNumberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView& tableView,
                                            const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(platform::ui::ScrollView& scrollView, bool decelerate) override;
    void refreshTableHeaderDidTriggerRefresh(platform::ui::RefreshTableHeaderView& view) override;
    bool refreshTableHeaderDataSourceIsLoading(platform::ui::RefreshTableHeaderView& view) override;
    std::optional<platform::WallTime> refreshTableHeaderDataSourceLastUpdated(
        platform::ui::RefreshTableHeaderView& view) override;
    void refreshViewBeginRefreshing(platform::ui::RefreshFooterView& footer) override;

    const std::vector<std::shared_ptr<Room>>& roomArray() const { return m_roomArray; }
    const std::vector<std::shared_ptr<BriskoAd>>& adArray() const { return m_adArray; }
    const std::vector<platform::Value>& bkSwitchInfoArray() const { return m_bkSwitchInfoArray; }
    const std::string& currentRadioTypeID() const { return m_currentRadioTypeID; }
    int32_t currentPage() const { return m_currentPage; }
    int32_t totalPage() const { return m_totalPage; }
    bool shouldRemindNetIsWrong() const { return m_shouldRemindNetIsWrong; }
    const std::shared_ptr<platform::ui::TableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<BriskoSwitchView>& bkSwitchView() const { return m_bkSwitchView; }
    const std::shared_ptr<platform::ui::ImageView>& noLiveBkImageview() const { return m_noLiveBkImageview; }
    const std::shared_ptr<platform::ui::RefreshTableHeaderView>& refreshHeaderView() const {
        return m_refreshHeaderView;
    }
    const std::shared_ptr<platform::ui::RefreshFooterView>& refreshFooterView() const { return m_refreshFooterView; }
    const std::shared_ptr<BKRoomListPage>& roomListLoader() const { return m_roomlist; }

private:
    std::shared_ptr<platform::ui::TableViewCell> makePagerCell(double width, double height);
    void showTilePair(platform::ui::View& content, size_t left);
    std::weak_ptr<BriskoHallLists> weakSelf();
    // `reply` read on the HTTP client's worker.
    void tabListReply(bool ok, platform::http::JsonReply reply, const std::string& error);
    void adReply(bool ok, platform::http::JsonReply reply, const std::string& error);
    void ensureLoader();
    void finishRefreshControls();

    BriskoViewController& m_screen;
    std::vector<std::shared_ptr<Room>> m_roomArray;
    std::shared_ptr<BKRoomListPage> m_roomlist;
    std::shared_ptr<platform::ui::RefreshTableHeaderView> m_refreshHeaderView;
    std::shared_ptr<platform::ui::RefreshFooterView> m_refreshFooterView;
    int32_t m_currentPage = 1;
    int32_t m_totalPage = 1;
    bool m_needRemoveRoomListData = false;
    bool m_shouldRemindNetIsWrong = true;
    std::shared_ptr<BriskoSwitchView> m_bkSwitchView;
    std::string m_currentRadioTypeID = "1";
    std::shared_ptr<platform::ui::TableView> m_tableView;
    std::vector<std::shared_ptr<BriskoAd>> m_adArray;
    std::shared_ptr<platform::ui::ImageView> m_noLiveBkImageview;
    std::vector<platform::Value> m_bkSwitchInfoArray;
    std::shared_ptr<void> m_tabListCall;
    std::shared_ptr<void> m_adCall;
};
