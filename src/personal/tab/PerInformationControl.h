#pragma once
// The personal tab: three segment buttons in the navigation bar ("我的收藏", "最近访问",
// "我的账户") choose which child screen fills the body: the favourites, the recent visits or
// the account summary. The children are made on first use and kept. Without a login the tab
// shows only a login prompt. It opens the payment pages for the account summary, and the
// login screen for a guest who tapped a payment button, opening the chosen page after the
// login. Main thread.

#include "personal/favorites/MyFavoriteViewDelegate.h"
#include "personal/favorites/RecentVisitViewDelegate.h"
#include "personal/tab/MyAccountViewDelegate.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/controllers/ViewController.h"
#include "shell/LoginViewControllerDelegate.h"
#include "shell/ShellTexts.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class Button;
}  // namespace platform::ui

class PerInformationControl : public platform::ui::ViewController,
                              public MyFavoriteViewDelegate,
                              public RecentVisitViewDelegate,
                              public MyAccountViewDelegate,
                              public LoginViewControllerDelegate,
                              public platform::ui::AlertViewDelegate {
public:
    static constexpr int kLoginAlertTag = 100;
    static constexpr int kChildTagBase = 10;
    static constexpr double kLoginPageDelay = 0.7;
    static constexpr std::array<const char*, 3> kSegmentTitles = {texts::kMyFavourites, texts::kRecentVisits,
                                                                  texts::kMyAccount};
    static constexpr std::array<const char*, 3> kSelectedImages = {"segment11.png", "segment21.png", "segment31.png"};
    static constexpr std::array<const char*, 3> kNormalImages = {"segment10.png", "segment20.png", "segment30.png"};
    static constexpr const char* kSelectedColor = "#e7feff";
    static constexpr const char* kNormalColor = "#00476a";

    static std::shared_ptr<PerInformationControl> make() { return std::make_shared<PerInformationControl>(); }
    ~PerInformationControl() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    std::string className() const override { return "PerInformationControl"; }

    int currentViewIndex() const { return m_currentViewIndex; }
    void setCurrentViewIndex(int index) { m_currentViewIndex = index; }
    const std::shared_ptr<platform::ui::Button>& btn1() const { return m_buttons[0]; }
    const std::shared_ptr<platform::ui::Button>& btn2() const { return m_buttons[1]; }
    const std::shared_ptr<platform::ui::Button>& btn3() const { return m_buttons[2]; }
    const std::string& whichBtnClickTitle() const { return m_whichBtnClickTitle; }
    // The child screen of a segment, or none before its first showing.
    std::shared_ptr<platform::ui::ViewController> cachedController(int index) const;

    void segmentAction(const std::shared_ptr<platform::ui::Button>& button);
    void showInformationView(int index);
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

    // MyAccountViewDelegate
    void pushTorechargeTitle(const std::string& url, const std::string& title) override;
    void pushToInAppRecharge() override;
    void pushToLoginViewController(const std::string& buttonName) override;
    // [address, title].
    void pushTorechargeView(const std::vector<std::string>& page);
    // LoginViewControllerDelegate
    void loginSuccess() override;
    void loginFailed() override {}

private:
    std::shared_ptr<PerInformationControl> self();
    std::shared_ptr<platform::ui::ViewController> controllerForSegIndex(int index);
    void hideBars();

    int m_currentViewIndex = 0;
    std::array<std::shared_ptr<platform::ui::Button>, 3> m_buttons;
    std::map<int, std::shared_ptr<platform::ui::ViewController>> m_cache;
    std::string m_whichBtnClickTitle;
};
