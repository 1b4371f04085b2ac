#pragma once
// The debate screen's two post lists: the merge of arriving posts into the all list and the
// my list, the redraw, the host's status of a post, mentions and the my list, rows and
// heights, and selection. The two tables' data source and delegate (scrolling goes on to the
// paging part). Main thread only (checked): the screen queues arrivals here.

#include "debate/chats/BriskoEntryList.h"
#include "debate/models/BriskoChatsUser.h"
#include "platform/ui/lists/TableViewDelegates.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class BriskoChatsController;

namespace platform::ui {
class Button;
class TableView;
class View;
}  // namespace platform::ui

class BriskoChatsLists : public platform::ui::TableViewDataSource, public platform::ui::TableViewDelegate {
public:
    explicit BriskoChatsLists(BriskoChatsController& screen);
    ~BriskoChatsLists() override;

    // Puts the two tables, then the my-list buttons, into the screen's view.
    void loadTables(platform::ui::View& root);
    void loadMyButtons(platform::ui::View& root);
    // Lays the tables and buttons out for a screen `height` high.
    void layout(double height);

    // The merge of one post into an all-side and a my-side list (type 1 live, 0 older), the
    // redraw after a live post or a batch, the host's status of a post, the deferred deletion
    // of a post the host deleted while it played.
    void reloadNewBriskoData(const std::shared_ptr<BriskoChatMessage>& message);
    void reloadBriskoListData(const std::shared_ptr<BriskoChatMessage>& message);
    void loadDataSourceWithMessageArrayAllArrayMyAndType(const std::shared_ptr<BriskoChatMessage>& message,
                                                         BriskoEntryList& arrayAll, BriskoEntryList& arrayMy, int type);
    void updateListUI();
    void reloadResBriskoData();
    void clearData();
    // Back to the all list for a topic that starts, and the lists emptied for one that ends.
    void resetForStart(double height);
    void resetForFinish();
    void updateBriskoTableWithDic(const platform::Value& dic);
    void deleteVOiceButtonByUrl(const std::string& url);
    // A lucky prize's gifts added to the post `number` of `user`.
    void addGiftsToPost(const std::string& user, int32_t number, int32_t gifts);
    // Mentions not yet read, and the my list.
    void updateAtUnReadCount(const std::shared_ptr<BriskoChatMessage>& message);
    void showMyNewMessageBtn();
    void showMyNewMessageList();
    void hideMyNewMessageList();
    void hideSelfUnread(const std::string& url);
    // Drops the older posts gathered so far (a new page is asked for).
    void clearBatch();
    // The cell's bottom-bar buttons: 1 reply, 2 share, anything else follow.
    void cellSelectAction(int tag, const std::string& userIdx, const std::string& userName);
    // The selected post of the visible list, or null.
    std::shared_ptr<BriskoChatMessage> selectedPost() const;

    const BriskoEntryList& wholeChatEntries() const { return m_wholeChatArray; }
    const BriskoEntryList& myChatEntries() const { return m_myChatArray; }
    const std::vector<BriskoChatsUser>& usersArray() const { return m_usersArray; }
    int32_t currentAllMin() const { return m_currentAllMin; }
    int32_t allSelIndexPath() const { return m_allSelIndexPath; }
    int32_t selfSelIndexPath() const { return m_selfSelIndexPath; }
    const std::string& currentDelUrl() const { return m_currentDelUrl; }
    int32_t atUnreadCount() const { return m_atUnreadCount; }
    int32_t style() const { return m_style; }
    // Table reloads the lists asked for, and texts measured for row heights, since creation.
    size_t tableReloadCount() const { return m_tableReloads; }
    size_t textMeasureCount() const { return m_textMeasures; }
    const std::shared_ptr<platform::ui::TableView>& allTableView() const { return m_allTableView; }
    const std::shared_ptr<platform::ui::TableView>& myTableView() const { return m_myTableView; }
    const std::shared_ptr<platform::ui::Button>& showMyButn() const { return m_showMyButn; }
    const std::shared_ptr<platform::ui::Button>& closeMyButn() const { return m_closeMyButn; }

    // TableViewDataSource
    int tableViewNumberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    // TableViewDelegate
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView& tableView,
                                            const platform::ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                          const platform::ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(platform::ui::ScrollView& scrollView, bool decelerate) override;
    void scrollViewWillBeginDecelerating(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;

private:
    void notePoster(const BriskoChatMessage& m, const std::string& userText);
    void keepFirstTimeOfMinute(BriskoChatMessage& m);
    bool markSender(BriskoChatMessage& m) const;
    void insertReply(const std::shared_ptr<BriskoChatMessage>& message, BriskoEntryList& arrayMy, bool own);
    std::shared_ptr<BriskoVoiceButton> makeBubble(const std::shared_ptr<BriskoChatMessage>& message, int style,
                                                  bool rightAligned);
    void reloadTable(platform::ui::TableView& table);
    const BriskoEntryList& visibleList() const { return m_style == 1 ? m_myChatArray : m_wholeChatArray; }
    platform::ui::TableView& visibleTable() { return m_style == 1 ? *m_myTableView : *m_allTableView; }
    void setCounterTitle();
    double baseRowHeight(const BriskoChatMessage& message);
    void showPostsNote();

    BriskoChatsController& m_screen;
    BriskoEntryList m_wholeChatArray;
    BriskoEntryList m_myChatArray;
    BriskoEntryList m_tempArrayAll;
    BriskoEntryList m_tempArrayMy;
    std::vector<BriskoChatsUser> m_usersArray;
    std::unordered_set<std::string> m_userIds;  // the ids in m_usersArray
    int32_t m_currentAllMin = -1;
    int32_t m_currentMyMin = -1;
    int32_t m_allSelIndexPath = -1;
    int32_t m_selfSelIndexPath = -1;
    int32_t m_atUnreadCount = 0;
    int32_t m_style = 0;
    std::string m_currentDelUrl;
    size_t m_tableReloads = 0;
    size_t m_textMeasures = 0;
    // Measured text heights of posts, by post; the text is kept to notice a changed post.
    struct MeasuredText {
        std::string text;
        double height = 0;
    };
    std::unordered_map<const BriskoChatMessage*, MeasuredText> m_textHeights;

    std::shared_ptr<platform::ui::TableView> m_allTableView;
    std::shared_ptr<platform::ui::TableView> m_myTableView;
    std::shared_ptr<platform::ui::Button> m_showMyButn;
    std::shared_ptr<platform::ui::Button> m_closeMyButn;
};
