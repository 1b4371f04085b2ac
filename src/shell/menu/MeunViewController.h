#pragma once
// The side menu: the left screen of the side-menu container at the root of the main window.
// Its header shows the signed-in user (photo, name, id) with a "管理"/"登录" button; its list
// holds seven entries in three groups ("用户", "购买", "其它"). Choosing an entry puts another
// screen in the container's centre (the tab bar controller with the hall, or a new navigation
// controller around a screen made by name through the registry) or presents one modally.
// Screens that send the user back to the hall call backToHall(). Portrait only; main thread.

#include "core/web/PRequestDeletegate.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableViewDelegates.h"

#include <memory>
#include <string>
#include <vector>

class PRequest;
namespace platform::ui {
class TableView;
}

namespace platform::ui {
class Button;
class Label;
class NavigationController;
class WebImageView;
}  // namespace platform::ui

class MeunViewController : public platform::ui::ViewController,
                           public platform::ui::TableViewDataSource,
                           public platform::ui::TableViewDelegate,
                           public PRequestDeletegate {
public:
    static constexpr const char* kCellIdentifier = "cell";
    static constexpr int kTitleLabelTag = 1010;
    static constexpr double kRowHeight = 40;
    static constexpr const char* kPlaceholderImage = "main_head_profile.png";
    static constexpr const char* kFacePath = "user/getUserPhotoBuyidx.aspx";
    // The second load of a recharge page and the favourites' update come this much later.
    static constexpr double kLateCall = 0.3;

    static std::shared_ptr<MeunViewController> make() { return std::make_shared<MeunViewController>(); }

    // What the menu and the profile screen share on the way to a recharge: the payment page
    // of the signed-in user (the recharge page for a VIP, the VIP page otherwise, with the
    // account and the MD5 of the password), the popup that has a trial account on its first
    // password change it instead, and the page loaded once more kLateCall after `screen`
    // (a recharge screen) was shown.
    static std::string rechargeAddress();
    static void showTrialPasswordPopup();
    static void loadRechargeWebLater(const std::shared_ptr<platform::ui::ViewController>& screen,
                                     const std::string& url);
    ~MeunViewController() override;

    // The header and the list.
    const std::shared_ptr<platform::ui::WebImageView>& userFaceImageView() const { return m_userFaceImageView; }
    const std::vector<std::vector<std::string>>& dataList() const { return m_dataList; }
    const std::vector<std::vector<std::string>>& selectedImageNameArray() const { return m_selectedImageNameArray; }
    const std::shared_ptr<platform::ui::TableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<platform::ui::Label>& userIdLabel() const { return m_userIdLabel; }
    const std::shared_ptr<platform::ui::Label>& userNameLabel() const { return m_userNameLabel; }
    const std::shared_ptr<platform::ui::Button>& editBtn() const { return m_editBtn; }
    const std::shared_ptr<platform::ui::Button>& userInfoBtn() const { return m_userInfoBtn; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void initHeaderView();
    std::string className() const override { return "MeunViewController"; }
    bool shouldAutorotateToInterfaceOrientation(int orientation) const { return orientation == 1; }

    // Puts the hall tab back in the centre.
    void backToHall();
    // The header button ("登录" or "管理") and the header tap.
    void editAction(const std::shared_ptr<platform::ui::Button>& sender);
    void userInfoBtnClick(const std::shared_ptr<platform::ui::Button>& sender);
    // Fetches the user's photo into the header (nothing calls it).
    void getFaceImage();

    // List.
    int numberOfSectionsInTableView(platform::ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override {
        return false;
    }
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView& tableView,
                                            const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::View> tableViewViewForHeaderInSection(platform::ui::TableView& tableView,
                                                                        int section) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                          const platform::ui::IndexPath& indexPath) override;

    // The photo request.
    void requestDidFailWithError(PRequest& request, const std::string& error) override;
    void requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) override;

private:
    void addUserLabels(platform::ui::View& header);
    void addHeaderButtons(platform::ui::View& header);
    std::shared_ptr<MeunViewController> self();
    // The row actions.
    void showHall();
    void showFavorites();
    void showRecentVisits();
    void showRecharge();
    void showSettings();
    void showFeedback();
    void showAboutMe();
    void showPersonalInfo();
    // `controller` in a new navigation controller with the standard bar style, made the
    // container's centre (animated); the navigation controller, or nullptr without a container.
    std::shared_ptr<platform::ui::NavigationController> putInCentre(
        const std::shared_ptr<platform::ui::ViewController>& controller, bool opaque = false);
    void showPlaceholderFace();

    std::shared_ptr<platform::ui::WebImageView> m_userFaceImageView;
    std::vector<std::vector<std::string>> m_dataList;
    std::vector<std::vector<std::string>> m_selectedImageNameArray;
    std::shared_ptr<platform::ui::TableView> m_tableView;
    std::shared_ptr<platform::ui::Label> m_userIdLabel;
    std::shared_ptr<platform::ui::Label> m_userNameLabel;
    std::shared_ptr<platform::ui::Button> m_editBtn;
    std::shared_ptr<platform::ui::Button> m_userInfoBtn;
    std::shared_ptr<PRequest> m_faceRequest;
};
