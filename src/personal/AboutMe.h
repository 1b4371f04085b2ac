#pragma once
// The about page: product name and version, the service phone, the home page and a version
// check against the web service. A confirmed current version is remembered (`lastVer`) for
// the life of the page, so later checks answer without asking the server. Main thread.

#include "core/web/PRequestDeletegate.h"
#include "core/web/ReplyEnvelope.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/controllers/ViewController.h"
#include "shell/ServiceContacts.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::ui {
class Button;
class ImageView;
class Label;
}  // namespace platform::ui

class AboutMe : public platform::ui::ViewController, public platform::ui::AlertViewDelegate, public PRequestDeletegate {
public:
    static constexpr const char* kServicePhone = kCustomerServicePhone;
    static constexpr const char* kHomePage = "http://www.corvina.cn/";
    static constexpr const char* kVersionPath = "iphone/appVersion.aspx";
    static constexpr const char* kFailureText = "获取最新版本信息失败";
    static constexpr int kUpdateAlertTag = 120;

    static std::shared_ptr<AboutMe> make();

    void loadView() override;
    void viewDidLoad() override;
    std::string className() const override { return "AboutMe"; }

    void callService();
    void visitHomeWeb();
    void checkNewVersion();
    // YES when an update exists (or `latest` is absent); NO after "已经是最新版本了".
    bool isNewVersion(const std::optional<std::string>& latest);

    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;
    void requestDidFailWithError(PRequest& request, const std::string& error) override;
    void requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) override;

    void parserUpdateJsonData(const ReplyEnvelope& reply);
    void getAppNewVersionFailWithError(const std::string& error);
    void getAppNewVersionFinishWithResult(const std::string& result);

    const std::string& curVer() const { return m_curVer; }
    const std::optional<std::string>& lastVer() const { return m_lastVer; }
    const std::shared_ptr<PRequest>& prRequest() const { return m_prRequest; }
    const std::shared_ptr<platform::ui::Button>& callservie() const { return m_callservie; }
    const std::shared_ptr<platform::ui::Button>& homeWeb() const { return m_homeWeb; }
    const std::shared_ptr<platform::ui::Button>& checkButton() const { return m_checkButton; }
    const std::shared_ptr<platform::ui::Label>& appNameText() const { return m_appNameText; }
    const std::shared_ptr<platform::ui::Label>& versionText() const { return m_versionText; }

private:
    std::shared_ptr<AboutMe> self();

    std::shared_ptr<platform::ui::ImageView> m_logoImage;
    std::shared_ptr<platform::ui::Label> m_appNameText;
    std::shared_ptr<platform::ui::Label> m_versionText;
    std::shared_ptr<platform::ui::Button> m_callservie;
    std::shared_ptr<platform::ui::Button> m_homeWeb;
    std::shared_ptr<platform::ui::Button> m_checkButton;
    std::string m_curVer;
    std::optional<std::string> m_lastVer;
    std::shared_ptr<PRequest> m_prRequest;
};
