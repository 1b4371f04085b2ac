#pragma once
// The settings screen ("系统设置"): a grouped table of six switches (offline messages,
// new-message notices, sound, vibration, room video, room voice) and two clearing actions
// (the image cache, the stored offline messages). The five device switches are one row of
// the settings table under user id 0, stored after every change; the offline-message switch
// is the signed-in user's registration with the offline-message server. Portrait only.
//
// Main thread. The offline-message server is reached from a serial worker queue (connect,
// (un)register, disconnect, in that order), and the image cache's files are removed on a
// worker queue; the store writes and the notifications stay on the main thread.

#include "core/config/SetAttribute.h"
#include "core/store/ClientRecordDelegate.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableViewDelegates.h"
#include "shell/ISetView.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace platform::ui {
class TableView;
}

namespace platform::ui {
class Switch;
}  // namespace platform::ui

class ClientRecord;

class SetView : public platform::ui::ViewController,
                public platform::ui::TableViewDataSource,
                public platform::ui::TableViewDelegate,
                public ClientRecordDelegate,
                public ISetView {
public:
    static constexpr int kOffMessageTag = 30;
    static constexpr int kReceiveMsgTag = 31;
    static constexpr int kSoundTag = 32;
    static constexpr int kShakeTag = 33;
    static constexpr int kRoomVideoTag = 21;
    static constexpr int kRoomVoiceTag = 22;
    static constexpr double kHeaderHeight = 30;
    static constexpr const char* kCellIdentifier = "SetCell";
    static constexpr const char* kReenterRoom = "重新进入房间生效";
    static constexpr const char* kNeedLogin = "设置无效,请先登录";
    static constexpr const char* kCleared = "已清空...";
    static constexpr const char* kUploadFailed = "ClientRecord updateClientRecord failed...";

    // The grouped screen (what the screen registry makes).
    static std::shared_ptr<SetView> make();
    static std::shared_ptr<SetView> initWithStyle(platform::ui::TableViewStyle style);
    explicit SetView(platform::ui::TableViewStyle style);

    // ISetView
    void setIsFromMenuView(bool fromMenu) override { m_isFromMenuView = fromMenu; }
    bool isFromMenuView() const { return m_isFromMenuView; }

    void loadView() override;
    void viewDidLoad() override;
    std::string className() const override { return "SetView"; }
    bool shouldAutorotateToInterfaceOrientation(platform::ui::DeviceOrientation orientation) const {
        return orientation == platform::ui::DeviceOrientation::Portrait;
    }

    // A switch's value changed.
    void switchViewChanged(platform::ui::Switch& control);
    // Sends the push-device record (token, notices wanted, level) for the signed-in user.
    void updateClientRecordForIos();
    void deleteSystemCaches();
    void deleteSystemMessage();

    const std::shared_ptr<platform::ui::TableView>& tableView() const { return m_tableView; }
    const SetAttribute& setAttribute() const { return m_setAttribute; }
    int64_t loginUserId() const { return m_loginUserId; }
    // The switch of a tag, once its row has been shown.
    std::shared_ptr<platform::ui::Switch> switchWithTag(int tag) const;

    // Table.
    int numberOfSectionsInTableView(platform::ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    std::string tableViewTitleForHeaderInSection(platform::ui::TableView& tableView, int section) override;
    double tableViewHeightForHeaderInSection(platform::ui::TableView& tableView, int section) override;
    double tableViewHeightForFooterInSection(platform::ui::TableView& tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                          const platform::ui::IndexPath& indexPath) override;

    // ClientRecordDelegate: logged only.
    void updateClientRecordDidFailWithError(ClientRecord& loader, const std::optional<std::string>& error) override;
    void updateClientRecordDidFinishUpdateWithResult(ClientRecord& loader,
                                                     const std::optional<std::string>& result) override;

private:
    std::shared_ptr<SetView> self();
    // The offline-message switch for a signed-in user who is not a guest.
    void changeOffMessageRegistration(int64_t uid, bool on);
    void storeSetAttribute();
    // The initial state of a switch's tag.
    bool initialState(int tag) const;

    platform::ui::TableViewStyle m_style;
    std::shared_ptr<platform::ui::TableView> m_tableView;
    SetAttribute m_setAttribute;
    int64_t m_loginUserId = 0;
    std::shared_ptr<ClientRecord> m_clientRecord;
    bool m_isFromMenuView = false;
    std::map<int, std::shared_ptr<platform::ui::Switch>> m_switches;
};
