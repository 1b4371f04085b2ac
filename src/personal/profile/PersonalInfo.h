#pragma once
// The profile screen ("管理"). It shows one user's profile in two modes: the own profile
// (selfId equals otherId), whose nickname and birthday can be edited and saved, whose avatar
// can be replaced and uploaded, and whose account rows lead to recharge, password change,
// account switching and (as the side menu's centre screen) log-out; or another user's
// profile, read-only, with a header button that follows that user. The header also shows
// the follow and fans counts and the debate level with its progress.
//
// The opener makes it, sets selfId (the shown user), otherId (the viewer, the signed-in
// user), userFaceUrl and, from the side menu, isFromMenuView, and pushes it. Portrait only;
// main thread. The screen keeps its views, the loading and showing of the profile and the
// table, and owns its parts: the header (PersonalInfoHeader: the scroll view, avatar, name,
// counts, level and the two buttons), editing (PersonalInfoEdit: the right button, nickname,
// birthday), following (PersonalInfoFollow), the account rows (PersonalInfoAccount: recharge,
// password, accounts, log-out, back) and the avatar (PersonalInfoAvatar: picking, upload, level
// page).

#include "core/models/BKUserDelegate.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/TableViewDelegates.h"
#include "shell/IPersonalInfo.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct BKUser;
namespace platform::ui {
class Button;
class ImageView;
class Label;
class TableView;
class View;
class WebImageView;
}  // namespace platform::ui
class ParallaxScrollView;

class PersonalInfoAccount;
class PersonalInfoAvatar;
class PersonalInfoEdit;
class PersonalInfoFollow;
class PersonalInfoHeader;

class PersonalInfo : public platform::ui::ViewController,
                     public IPersonalInfo,
                     public BKUserDelegate,
                     public platform::ui::TableViewDataSource,
                     public platform::ui::TableViewDelegate {
public:
    static constexpr const char* kTitle = "管理";
    static constexpr const char* kLoading = "个人资料数据加载中...";
    static constexpr const char* kSaving = "保存中..";
    static constexpr const char* kEmptyName = "用户昵称不能为空";
    static constexpr const char* kBlankFirst = "用户昵称首字符不能为空格";
    static constexpr const char* kNameTooLong = "用户昵称不能超过20字符";
    static constexpr const char* kSaveError = "保存资料出错...";
    static constexpr const char* kDatabaseTimeout = "连接数据库超时";
    static constexpr const char* kSaveFailed = "保存失败...";
    static constexpr const char* kSaved = "修改资料成功";
    static constexpr const char* kBadBirthday = " 生日信息有误";
    static constexpr const char* kFollowed = " 关注成功...";
    static constexpr const char* kFollowFailed = " 关注失败...";
    static constexpr const char* kAlreadyFollowing = " 已关注对方...";
    static constexpr const char* kFollowingEachOther = " 已互相关注...";
    static constexpr const char* kAvatarSaveFailed = "头像保存失败...";
    static constexpr const char* kNoPhotoAccess = "不能访问用户相册!";
    static constexpr int kSourceSheetTag = 1223;
    static constexpr double kRowHeight = 40;
    static constexpr double kLateCall = 0.3;
    static constexpr int kNameLimit = 20;
    static constexpr const char* kAvatarPath = "Avatar/AvatarService.ashx";
    // The text part that marks the upload.
    static constexpr const char* kAvatarMarker = "avatar";
    static constexpr int kAvatarSide = 140;
    static constexpr int kAvatarSaveTimeout = 5;
    static constexpr const char* kLevelPage = "uplevel.htm";

    static std::shared_ptr<PersonalInfo> make();
    PersonalInfo();
    ~PersonalInfo() override;

    // Opening -----------------------------------------------------------------------------
    const std::string& selfId() const { return m_selfId; }
    void setSelfId(const std::string& id) override { m_selfId = id; }
    const std::string& otherId() const { return m_otherId; }
    void setOtherId(const std::string& id) override { m_otherId = id; }
    const std::string& userFaceUrl() const { return m_userFaceUrl; }
    void setUserFaceUrl(const std::string& url) override { m_userFaceUrl = url; }
    bool isFromMenuView() const { return m_isFromMenuView; }
    void setIsFromMenuView(bool fromMenu) override { m_isFromMenuView = fromMenu; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::DeviceOrientation orientation) const {
        return orientation == platform::ui::DeviceOrientation::Portrait;
    }
    std::string className() const override { return "PersonalInfo"; }

    // Loading and showing -------------------------------------------------------------------
    void loadUserData();
    void showData();
    // The rows' values refreshed, the table reloaded and laid out.
    void reloadTable();
    void loadUserDidFailWithError(BKUser& user, const std::optional<std::string>& error) override;
    void loadUserDidReceiveJsonData(BKUser& user, const std::string& json) override;
    void loadUserDidFinishLoadingWithResult(BKUser& user, const std::optional<std::string>& message) override;

    // The table -------------------------------------------------------------------------------
    int numberOfSectionsInTableView(platform::ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    std::string tableViewTitleForHeaderInSection(platform::ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView& tableView,
                                            const platform::ui::IndexPath& indexPath) override;

    // State, for the openers and the tests ------------------------------------------------------
    bool isSelfPersonInfo() const { return m_isSelfPersonInfo; }
    int rightBtnType() const { return m_rightBtnType; }
    const std::shared_ptr<BKUser>& user() const { return m_user; }
    const std::vector<std::vector<std::string>>& dataList() const { return m_dataList; }
    // The header's views (PersonalInfoHeader).
    const std::shared_ptr<platform::ui::Button>& rightBtn() const;
    const std::shared_ptr<platform::ui::Button>& backBtn() const;
    const std::shared_ptr<ParallaxScrollView>& parallaxScrollView() const;
    const std::shared_ptr<platform::ui::ImageView>& viewHeader() const;
    const std::shared_ptr<platform::ui::TextField>& txtScreenName() const { return m_txtScreenName; }
    const std::shared_ptr<platform::ui::WebImageView>& userFaceImageView() const;
    const std::shared_ptr<platform::ui::Label>& userName() const;
    const std::shared_ptr<platform::ui::TableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<platform::ui::Button>& logOutButton() const { return m_logOutBtn; }
    // The value button of a row (none for the nickname row).
    std::shared_ptr<platform::ui::Button> valueButton(int section, int row) const;
    // The header figures.
    const std::shared_ptr<platform::ui::Label>& followLabel() const;
    const std::shared_ptr<platform::ui::Label>& fansLabel() const;
    const std::shared_ptr<platform::ui::Button>& levelButton() const;
    const std::shared_ptr<platform::ui::Label>& progressLabel() const;
    const std::shared_ptr<platform::ui::View>& progressBar() const;

    // The parts.
    PersonalInfoEdit& edit() { return *m_edit; }
    PersonalInfoFollow& follow() { return *m_follow; }
    PersonalInfoAccount& account() { return *m_account; }
    PersonalInfoAvatar& avatar() { return *m_avatar; }
    PersonalInfoHeader& header() { return *m_header; }

private:
    std::shared_ptr<PersonalInfo> self();
    bool isGuest() const;
    bool rowsEnabled() const;
    void buildValueViews();
    void refreshValues();
    void layoutContent();

    std::string m_selfId, m_otherId, m_userFaceUrl;
    bool m_isFromMenuView = false;
    bool m_isSelfPersonInfo = false;
    int m_rightBtnType = 0;
    std::vector<std::vector<std::string>> m_dataList;

    std::shared_ptr<BKUser> m_user;  // the shown profile, anew at every load

    std::shared_ptr<platform::ui::TableView> m_tableView;
    std::shared_ptr<platform::ui::Button> m_logOutBtn;
    std::shared_ptr<platform::ui::TextField> m_txtScreenName;
    std::map<std::pair<int, int>, std::shared_ptr<platform::ui::Button>> m_valueButtons;

    std::unique_ptr<PersonalInfoEdit> m_edit;
    std::unique_ptr<PersonalInfoFollow> m_follow;
    std::unique_ptr<PersonalInfoAccount> m_account;
    std::unique_ptr<PersonalInfoAvatar> m_avatar;
    std::unique_ptr<PersonalInfoHeader> m_header;
};
