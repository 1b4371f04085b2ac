#pragma once
// The report screen: the user reports another user of a room (from the room screen) or, in
// its history form, a room and its debate topic (from the past-debate screen). A reason is
// picked from a fixed list, a remark and an e-mail address may be added, and the report goes
// to the web service through ReportAPI. Portrait only. Main thread.
//
//   auto report = ReportViewController::make();
//   report->setUserIdText(id);
//   report->setScreenName(name);
//   navigation->pushViewControllerAnimated(report, true);

#include "core/web/ReportAPIDelegate.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/TextView.h"
#include "shell/IReportViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ReportAPI;
class ReportData;
class WDActionSheet;
namespace platform::ui {
class Button;
class Label;
}  // namespace platform::ui

class ReportViewController : public platform::ui::ViewController,
                             public IReportViewController,
                             public ReportAPIDelegate,
                             public platform::ui::TextViewDelegate,
                             public platform::ui::TextFieldDelegate {
public:
    static constexpr const char* kNibName = "ReportViewController";
    static constexpr const char* kChooseTitle = "请选择";
    static constexpr const char* kNoPersonToast = "请从用户列表选择被举报人";
    static constexpr const char* kNoReasonToast = "请选择举报内容";
    static constexpr const char* kSendingText = "举报中...";
    static constexpr const char* kSuccessToast = "举报成功,我们将在24小时内处理";
    static constexpr const char* kFailedToast = "举报失败,请重试";
    static constexpr double kSuccessToastSeconds = 5.0;
    // Where the view rests, below the navigation bar (before system 7.0: under it).
    static constexpr double kRestY = 64, kRestYBefore7 = 0;

    static std::shared_ptr<ReportViewController> make();
    ReportViewController();
    ~ReportViewController() override;

    // IReportViewController
    void setUserId(int64_t userId) override { m_userId = std::to_string(userId); }
    void setScreenName(const std::string& name) override { m_screenName = name; }
    void setIsHistoryReport(bool history) override { m_isHistoryReport = history; }
    // The reported id as the room keeps it ("-1" for nobody).
    void setUserIdText(const std::string& userId) { m_userId = userId; }
    const std::string& userId() const { return m_userId; }
    const std::string& screenName() const { return m_screenName; }
    bool isHistoryReport() const { return m_isHistoryReport; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    unsigned supportedInterfaceOrientations() const override {
        return platform::ui::InterfaceOrientationMask::Portrait;
    }
    bool shouldAutorotateToInterfaceOrientation(int orientation) const { return orientation == 1; }
    std::string className() const override { return "ReportViewController"; }

    // Actions.
    void backAction();
    void sendReportContent();
    void selectReportType();
    void hideKeyBoard();
    void doReportOnThread(const std::shared_ptr<ReportData>& data);

    // Text delegates.
    void textViewDidBeginEditing(platform::ui::TextView& view) override;
    void textViewDidEndEditing(platform::ui::TextView& view) override;
    void textFieldDidBeginEditing(platform::ui::TextField& field) override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;

    // Report service answers.
    void doAddReportDataFinishWithResult(const std::optional<std::string>& result) override;
    void doAddReportDataFailWithError(const std::string& error) override;

    // The views (null before the view is loaded).
    const std::shared_ptr<platform::ui::Label>& lblUserIdDesc() const { return m_lblUserIdDesc; }
    const std::shared_ptr<platform::ui::Label>& lblScreenNameDesc() const { return m_lblScreenNameDesc; }
    const std::shared_ptr<platform::ui::Label>& lblUserIdContent() const { return m_lblUserIdContent; }
    const std::shared_ptr<platform::ui::Label>& lblScreenNameContent() const { return m_lblScreenNameContent; }
    const std::shared_ptr<platform::ui::Button>& btnReportContent() const { return m_btnReportContent; }
    const std::shared_ptr<platform::ui::Button>& sendButton() const { return m_sendButton; }
    const std::shared_ptr<platform::ui::TextView>& tvMarkContent() const { return m_tvMarkContent; }
    const std::shared_ptr<platform::ui::TextField>& tfEMailContent() const { return m_tfEMailContent; }
    const std::vector<std::string>& reportTypeList() const { return m_reportTypeList; }
    const std::shared_ptr<ReportAPI>& reportAPI() const { return m_reportAPI; }
    const std::shared_ptr<WDActionSheet>& actionSheet() const { return m_actionSheet; }

private:
    void makeSendButton();
    void buildForm();
    void buildInputs(double x, double contentWidth, const platform::ui::Color& content);
    std::shared_ptr<ReportViewController> self() {
        return std::static_pointer_cast<ReportViewController>(shared_from_this());
    }
    // Moves the view to y (from system 7.0 on) or yBefore7 in 0.3 s.
    void shiftView(double y, double yBefore7);
    // Moves the view up over the keyboard, at most to y (yBefore7).
    void riseOverKeyboard(double y, double yBefore7);
    void resignFields();
    void popScreen();

    std::string m_userId, m_screenName;
    bool m_isHistoryReport = false;
    std::vector<std::string> m_reportTypeList;
    std::shared_ptr<ReportAPI> m_reportAPI;
    std::shared_ptr<WDActionSheet> m_actionSheet;
    std::shared_ptr<platform::ui::Label> m_lblUserIdDesc, m_lblScreenNameDesc, m_lblReportDesc, m_lblMarkDesc,
        m_lblEMailDesc;
    std::shared_ptr<platform::ui::Label> m_lblUserIdContent, m_lblScreenNameContent;
    std::shared_ptr<platform::ui::Button> m_btnReportContent, m_sendButton;
    std::shared_ptr<platform::ui::TextView> m_tvMarkContent;
    std::shared_ptr<platform::ui::TextField> m_tfEMailContent;
};
