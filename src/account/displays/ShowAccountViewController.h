#pragma once
// The account screen: the signed-in user's login name, number, level name, points and coins
// as the web service has them. Loaded on each appearance whose session user differs from the
// one last loaded; back leaves the payment screen that pushed it as well. Main thread.

#include "core/models/BKUser.h"
#include "platform/ui/controllers/ViewController.h"

#include <memory>
#include <string>

namespace platform::ui {
class Label;
}

class ShowAccountViewController : public platform::ui::ViewController, public BKUserDelegate {
public:
    static constexpr const char* kCaptionColor = "#a5a5a5";
    static constexpr const char* kValueColor = "#474747";

    static std::shared_ptr<ShowAccountViewController> make();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::string className() const override { return "ShowAccountViewController"; }

    void updateView();
    void loadUserAccountDataPsw(int64_t userId, const std::string& psw);
    void backAction();
    // This screen's own level names: "vip" for 11, no VIP2… or "财主".
    static std::string getStatusGender(int level, int gender);

    // BKUserDelegate
    void loadUserDidFailWithError(BKUser& user, const std::optional<std::string>& error) override;
    void loadUserDidReceiveJsonData(BKUser& user, const std::string& json) override;
    void loadUserDidFinishLoadingWithResult(BKUser& user, const std::optional<std::string>& message) override;
    void updateUserInfoDidFailWithError(BKUser& user, const std::optional<std::string>& error) override;
    void updateUserInfoDidFinishUpdateWithResult(BKUser& user, const std::optional<std::string>& message) override;

    const std::shared_ptr<BKUser>& currentUser() const { return m_currentUser; }
    int64_t currentUserId() const { return m_currentUserId; }
    const std::shared_ptr<platform::ui::Label>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<platform::ui::Label>& numberLabel() const { return m_numberLabel; }
    const std::shared_ptr<platform::ui::Label>& levelLabel() const { return m_levelLabel; }
    const std::shared_ptr<platform::ui::Label>& pointLabel() const { return m_pointLabel; }
    const std::shared_ptr<platform::ui::Label>& goldLabel() const { return m_goldLabel; }
    const std::shared_ptr<platform::ui::Label>& nameContentLable() const { return m_nameContentLable; }
    const std::shared_ptr<platform::ui::Label>& numberContentLabel() const { return m_numberContentLabel; }
    const std::shared_ptr<platform::ui::Label>& levelContentLable() const { return m_levelContentLable; }
    const std::shared_ptr<platform::ui::Label>& pointContentLabel() const { return m_pointContentLabel; }
    const std::shared_ptr<platform::ui::Label>& goldContentLabel() const { return m_goldContentLabel; }

private:
    std::shared_ptr<BKUser> m_currentUser;
    int64_t m_currentUserId = 0;
    std::shared_ptr<platform::ui::Label> m_nameLabel, m_numberLabel, m_levelLabel, m_pointLabel, m_goldLabel;
    std::shared_ptr<platform::ui::Label> m_nameContentLable, m_numberContentLabel, m_levelContentLable,
        m_pointContentLabel, m_goldContentLabel;
};
