#pragma once
// The feedback conversation ("用户反馈"): two fixed staff greetings, then the feedback
// client's thread of the user's messages and the staff's replies, with pull to refresh, a
// message field and send button in the bottom bar, and two contact fields (QQ and phone,
// digits only) remembered in user defaults. The side menu presents it in a navigation
// controller after setAppkey. Each appearance fetches the replies once, as a pull would.
// Portrait only, status bar hidden. Main thread.

#include "platform/foundation/NotificationCenter.h"
#include "platform/services/FeedbackClient.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/RefreshTableHeaderViewDelegate.h"
#include "platform/ui/lists/TableViewDelegates.h"
#include "shell/IFeedbackThreadViewController.h"

#include <memory>
#include <string>

namespace platform::ui {
class RefreshTableHeaderView;
class TableView;
}  // namespace platform::ui

namespace platform::ui {
class Button;
class TapGestureRecognizer;
}  // namespace platform::ui

class FeedbackThreadViewController : public platform::ui::ViewController,
                                     public IFeedbackThreadViewController,
                                     public platform::services::FeedbackClientDelegate,
                                     public platform::ui::TableViewDataSource,
                                     public platform::ui::TableViewDelegate,
                                     public platform::ui::TextFieldDelegate,
                                     public platform::ui::RefreshTableHeaderViewDelegate {
public:
    // The navigation bar's button to the plain feedback form.
    static constexpr const char* kFormTitle = "写反馈";
    static constexpr const char* kGreeting1 =
        "您好，欢迎来到Vemora视频社区！使用中遇到任何问题或有什么建议，都可以在这里告诉我们，客服会尽快回复您。";
    static constexpr const char* kGreeting2 = "欢迎加入Vemora用户QQ群：186402937，和大家一起交流吧！";
    static constexpr const char* kLeftCellId = "UMFeedbackLeftBubbleCell";
    static constexpr const char* kRightCellId = "UMFeedbackRightBubbleCell";
    static constexpr double kBarHeight = 40;
    static constexpr double kTextWidth = 226;
    static constexpr double kLoadingEndDelay = 1.0;
    // What a failed post says (the message stays in its field): where the feedback service is
    // not there, and after another failure.
    static constexpr const char* kNoFeedbackService = "反馈服务不可用，留言没有发出。";
    static constexpr const char* kNotSent = "留言没有发出，请稍后再试。";
    // The alert that says so, for the error of a failed post.
    static void showNotSent(const std::string& error);

    static std::shared_ptr<FeedbackThreadViewController> make();
    ~FeedbackThreadViewController() override;

    void setAppkey(const std::string& appkey) override { m_appkey = appkey; }
    const std::string& appkey() const { return m_appkey; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    std::string className() const override { return "FeedbackThreadViewController"; }
    unsigned supportedInterfaceOrientations() const override {
        return platform::ui::InterfaceOrientationMask::Portrait;
    }
    bool prefersStatusBarHidden() const override { return true; }

    void backToPrevious();
    void sendFeedback();
    // The height of a row showing `content`: the text in the 14-point system font wrapped at
    // 226 points, plus 60.
    static double rowHeightForContent(const std::string& content);

    // Feedback client
    void getFinishedWithError(const std::string& error) override;
    void postFinishedWithError(const std::string& error) override;

    // Table
    int tableViewNumberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView& tableView,
                                            const platform::ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(platform::ui::ScrollView& scrollView, bool decelerate) override;

    // Pull to refresh
    void refreshTableHeaderDidTriggerRefresh(platform::ui::RefreshTableHeaderView& view) override;
    bool refreshTableHeaderDataSourceIsLoading(platform::ui::RefreshTableHeaderView& view) override;
    std::optional<platform::WallTime> refreshTableHeaderDataSourceLastUpdated(
        platform::ui::RefreshTableHeaderView& view) override;

    // Fields
    bool textFieldShouldReturn(platform::ui::TextField& field) override;
    bool textFieldShouldChangeCharactersInRangeReplacementString(platform::ui::TextField& field,
                                                                 platform::ui::Range range,
                                                                 const std::string& replacement) override;

    const std::shared_ptr<platform::ui::TableView>& mTableView() const { return m_tableView; }
    const std::shared_ptr<platform::ui::View>& mToolBar() const { return m_toolBar; }
    const std::shared_ptr<platform::ui::TextField>& mTextField() const { return m_textField; }
    const std::shared_ptr<platform::ui::TextField>& phoneNumberTextField() const { return m_phoneField; }
    const std::shared_ptr<platform::ui::TextField>& QQNumberTextField() const { return m_qqField; }
    const std::shared_ptr<platform::ui::Button>& sendButton() const { return m_sendButton; }
    const std::shared_ptr<platform::ui::RefreshTableHeaderView>& refreshHeaderView() const { return m_refreshHeader; }
    // The client's thread as last taken (the greetings not included).
    const platform::Value& mFeedbackData() const { return m_feedbackData; }
    const platform::Value& topicDic1() const { return m_topicDic1; }
    const platform::Value& topicDic2() const { return m_topicDic2; }
    bool isReloading() const { return m_reloading; }
    bool shouldScrollToBottom() const { return m_shouldScrollToBottom; }

private:
    std::shared_ptr<FeedbackThreadViewController> self();
    void setupTableView();
    void setupToolbar();
    void customizeNavigationBar();
    void setFeedbackClient();
    void updateTableView();
    void handleKeyboard();
    void setQQandPhoneNumber();
    void startFetch();
    void scrollToLastRow();
    void endEditing();
    void keyboardWillShow(const platform::Notification& notification);
    void keyboardWillHide(const platform::Notification& notification);
    // The entry shown in row `row` (greetings first).
    platform::Value entryAt(int row) const;

    std::string m_appkey;
    bool m_configured = false;
    bool m_reloading = false;
    bool m_shouldScrollToBottom = false;
    platform::Value m_feedbackData = platform::Value::array();
    platform::Value m_topicDic1, m_topicDic2;

    std::shared_ptr<platform::ui::TableView> m_tableView;
    std::shared_ptr<platform::ui::View> m_toolBar;
    std::shared_ptr<platform::ui::TextField> m_textField, m_phoneField, m_qqField;
    std::shared_ptr<platform::ui::Button> m_sendButton;
    std::shared_ptr<platform::ui::RefreshTableHeaderView> m_refreshHeader;
    std::shared_ptr<platform::ui::TapGestureRecognizer> m_tap;
};
