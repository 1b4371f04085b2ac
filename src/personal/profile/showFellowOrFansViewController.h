#pragma once
// The follows list ("关注", isconcern "1") or the fans list ("粉丝") of the user `userIdx`,
// loaded from "user/concerns.aspx" every time the screen is about to be shown. Each row can
// follow or unfollow its user (acting as `userIdx`); a row tap opens that user's profile.
// The entry's flag (myConcern in the follows list, isConcern in the fans list) is set before
// the request and set back when the service refuses it or does not answer, so the list never
// claims a state the service does not have. Main thread.

#include "platform/http/Http.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableViewDelegates.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct BCFanFellowEntity;
namespace platform::ui {
class TableView;
}

class showFellowOrFansViewController : public platform::ui::ViewController,
                                       public platform::ui::TableViewDataSource,
                                       public platform::ui::TableViewDelegate {
public:
    static constexpr const char* kListPath = "user/concerns.aspx";
    static constexpr const char* kCellIdentifier = "tableIdentifier";
    static constexpr const char* kBackground = "#f4f5f7";
    static constexpr const char* kListFailed = "获取关注列表失败...";
    static constexpr const char* kNoSelfFollow = "不能关注自己！";
    static constexpr const char* kNoSelfUnfollow = "不能对自己取消关注！";
    static constexpr const char* kFollowFailed = " 关注失败...";
    static constexpr double kRowHeight = 70;
    static constexpr int kTimeoutSeconds = 5;

    static std::shared_ptr<showFellowOrFansViewController> make();
    ~showFellowOrFansViewController() override;

    const std::string& userIdx() const { return m_userIdx; }
    void setUserIdx(std::string idx) { m_userIdx = std::move(idx); }
    const std::string& isconcern() const { return m_isconcern; }
    void setIsconcern(std::string value) { m_isconcern = std::move(value); }
    int showType() const { return m_showType; }
    const std::vector<std::shared_ptr<BCFanFellowEntity>>& dataListArray() const { return m_dataListArray; }
    const std::shared_ptr<platform::ui::TableView>& tableView() const { return m_tableView; }
    const std::string& otherId() const { return m_otherId; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::string className() const override { return "showFellowOrFansViewController"; }

    void getFellowOrFansDateFromUserIdxAnd(const std::string& userIdx, const std::string& isconcern);
    void followUserMyIdPwd(const std::string& targetId, const std::string& myId, const std::string& pwd);
    void cancleFollowUserMyIdPwd(const std::string& targetId, const std::string& myId, const std::string& pwd);
    void followUserSuccessed();
    void cancelFollowUserSuccessed();
    void backAction();

    int tableViewNumberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView& tableView,
                                            const platform::ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                          const platform::ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<showFellowOrFansViewController> self();
    // What a row's button asks for.
    void selectRow(int index, const std::string& uidx, bool follow);
    // The follow or unfollow request; `done` hears whether the service took it.
    void request(bool follow, const std::string& targetId, const std::string& myId, const std::string& pwd,
                 std::function<void(bool taken)> done);

    std::string m_userIdx;
    std::string m_isconcern;
    int m_showType = 1;
    std::string m_otherId;
    std::vector<std::shared_ptr<BCFanFellowEntity>> m_dataListArray;
    std::shared_ptr<platform::ui::TableView> m_tableView;
    platform::http::CallPtr m_listCall;
    std::vector<platform::http::CallPtr> m_followCalls;
};
