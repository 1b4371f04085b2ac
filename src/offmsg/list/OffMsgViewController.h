#pragma once
// The conversation list: one row per partner, newest first, with unread count, last text,
// time and online state. Decides at every appearance between switched off, guest and working;
// follows arriving messages, the partners' online state and the channel's state. Main thread;
// notifications from other threads move their work here.

#include "core/models/BriskoChatMessage.h"
#include "offmsg/list/RegToolBarVC.h"
#include "offmsg/views/OffMsgClassCellDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableViewDelegates.h"
#include "shell/LoginViewControllerDelegate.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class TableView;
}

class OffChatFaicalView;
class PDataBase;
struct OffMsgListItem;
namespace platform {
class Timer;
}
namespace platform::ui {
class ActivityIndicatorView;
class Button;
class ImageView;
}  // namespace platform::ui

class OffMsgViewController : public platform::ui::ViewController,
                             public platform::ui::TableViewDataSource,
                             public platform::ui::TableViewDelegate,
                             public OffMsgClassCellDelegate,
                             public LoginViewControllerDelegate,
                             public RegToolBarVCDelegate {
public:
    static constexpr const char* kCellIdentifier = "MessageCell";
    static constexpr double kRowHeight = 61;
    static constexpr double kStatusInterval = 60.0;
    // The client's text field holds this many bytes; longer queries go out in pieces.
    static constexpr std::size_t kStatusQueryLimit = 1024;

    static std::shared_ptr<OffMsgViewController> make() { return std::make_shared<OffMsgViewController>(); }
    OffMsgViewController() = default;
    ~OffMsgViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::string className() const override { return "OffMsgViewController"; }

    const std::vector<std::shared_ptr<OffMsgListItem>>& listArray() const { return m_listArray; }
    const std::vector<std::shared_ptr<OffChatFaicalView>>& allVoiceBtnArray() const { return m_allVoiceBtnArray; }
    int64_t currentUID() const { return m_currentUID; }
    bool bOpenRevOffMsg() const { return m_bOpenRevOffMsg; }
    const std::shared_ptr<platform::ui::TableView>& offMsgTableView() const { return m_offMsgTableView; }

    // The own id (the signed-in user's id; 0 when there is none).
    static int64_t ownId();
    // The buddy key of the status query and reply.
    static std::string buddyKey(const OffMsgListItem& item);
    // The status query text(s) for the rows: whole entries, each piece within the limit.
    static std::vector<std::string> statusQueries(const std::vector<std::shared_ptr<OffMsgListItem>>& rows,
                                                  std::size_t limit = kStatusQueryLimit);
    int unreadSum() const;

    void readOffMessages();
    void connectToOffMsgServer();
    void getUerStatus();
    void reloadUIWithUserStatus(const platform::Value& status);
    void reloadUIWithMessageStatus(BriskoChatMessage message, bool online);
    void RegisterOffMsg();
    // The navigation bar's "消息": the community news, pushed with the tab bar still shown.
    void showCommunityNews();
    static constexpr const char* kNewsTitle = "消息";
    void showRegLoginView() override;
    void closeOffMsgStatusAndHeartTimer();
    void deleteRowAt(int row);
    // The close button that leads to the settings.
    void showCloseOffMsgButton();
    void hideCloseOffMsgButton();
    void applyCloseButtonRule(int setting);
    // The hang-up banner.
    std::string hangeTextFromStore() const;
    void showTopViewWithContent(const std::string& text);
    // Where the banner goes: the top of what shows of the list, below a bar it runs under.
    double bannerTop() const;
    const std::string& hangeContent() const { return m_hangeContent; }
    // The connection mark.
    void updateOffState();
    const std::shared_ptr<platform::ui::ImageView>& stateImageView() const { return m_stateImageView; }
    const std::shared_ptr<platform::ui::ActivityIndicatorView>& indicatorView() const { return m_indicatorView; }
    const std::shared_ptr<platform::ui::View>& notiImageView() const { return m_notiImageView; }
    const std::shared_ptr<platform::ui::View>& loginToolView() const { return m_loginToolView; }
    const std::shared_ptr<platform::ui::Button>& openOffmsgBtn() const { return m_openOffmsgBtn; }
    const std::shared_ptr<platform::ui::Button>& closeOffMsgBtn() const { return m_closeOffMsgBtn; }
    const std::shared_ptr<platform::ui::View>& topView() const { return m_topView; }
    const std::shared_ptr<platform::Timer>& statusTimer() const { return m_statusTimer; }

    // Table.
    int tableViewNumberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override {
        return kRowHeight;
    }
    void tableViewCommitEditingStyleForRowAtIndexPath(platform::ui::TableView& tableView,
                                                      platform::ui::TableViewCellEditingStyle style,
                                                      const platform::ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                          const platform::ui::IndexPath& indexPath) override;

    void OffMsgCellDidDownloadAvatarCellIndex(const std::string& url, int index) override;
    void loginSuccess() override { RegisterOffMsg(); }

private:
    void buildTitleView();
    void buildBarButtons();
    void observeNotifications();
    void reconnectInForeground();
    void buildLoginBar();
    std::shared_ptr<OffMsgViewController> self();
    void postUnreadCount(int count);
    std::shared_ptr<OffChatFaicalView> makePreview(const std::string& content) const;
    void showEmptyPicture(bool show);
    // The steps of reloadUIWithMessageStatus.
    void raiseRowForMessage(std::size_t index, const BriskoChatMessage& message, bool online, PDataBase& db);
    void insertRowForMessage(const BriskoChatMessage& message, bool online, PDataBase& db);
    void showArrival(int setting);
    void restartStatusTimer();

    std::vector<std::shared_ptr<OffMsgListItem>> m_listArray;
    std::vector<std::shared_ptr<OffChatFaicalView>> m_allVoiceBtnArray;
    int64_t m_currentUID = 0;
    bool m_bOpenRevOffMsg = false;
    std::shared_ptr<platform::Timer> m_statusTimer;
    std::shared_ptr<platform::ui::TableView> m_offMsgTableView;
    std::shared_ptr<platform::ui::View> m_notiImageView;
    std::shared_ptr<platform::ui::View> m_loginToolView;
    std::shared_ptr<platform::ui::Button> m_openOffmsgBtn;
    std::shared_ptr<platform::ui::Button> m_closeOffMsgBtn;
    std::shared_ptr<platform::ui::View> m_topView;
    std::shared_ptr<platform::ui::ImageView> m_stateImageView;
    std::shared_ptr<platform::ui::ActivityIndicatorView> m_indicatorView;
    std::shared_ptr<platform::Timer> m_closeTimer;
    std::string m_hangeContent;
    uint64_t m_sockToken = 0;
};
