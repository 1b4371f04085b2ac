#pragma once
// The main tab bar controller at the centre of the side-menu container: the hall
// ("直播大厅"), the debate hall ("辩论"), the offline-message list ("离线消息"), the personal tab
// ("我的") and the more tab ("设置"), each in a navigation controller made by name through the
// registry, behind the program's own bottom bar; the tab screens are laid out above that bar
// while it shows. It shows the unread count of offline messages over the offline tab, stores
// room invitations for the community list, drives the information bar and the hang-up bar,
// and takes a tap on the invitation bar to the hall, which enters the inviting room. The
// hang-up bar stands only over the two halls, which answer it: a screen pushed on any tab
// hides both bars at once (the halls show the hang-up bar again as they come back), and so
// does choosing a tab whose screen does not answer it. Main thread; "offchat.new.message"
// may be posted from any thread.

#include "platform/foundation/Value.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "shell/IRootViewController.h"
#include "shell/tabbar/SSCustomTabBarViewDelegate.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class ImageView;
class Label;
}  // namespace platform::ui

class RootViewController : public platform::ui::TabBarController,
                           public IRootViewController,
                           public SSCustomTabBarViewDelegate,
                           public platform::ui::NavigationControllerDelegate {
public:
    // The stored invitation rows.
    static constexpr int kInviteMessageType = 100;

    // The screens of the tabs, by registry name, in the bar's order.
    static constexpr const char* kTabScreens[kTabCount] = {
        "HallViewControl", "BriskoViewController", "OffMsgViewController", "PerInformationControl", "MoreControl"};

    // With its tab screens made by name.
    static std::shared_ptr<RootViewController> make();
    ~RootViewController() override;

    const std::vector<std::string>& theTitleList() const { return m_theTitleList; }
    const std::vector<std::string>& theIconList() const { return m_theIconList; }
    const std::vector<std::string>& theSelectedIconList() const { return m_theSelectedIconList; }
    std::shared_ptr<SSCustomTabBarView> tabBarView() const override { return m_tabBarView; }
    const std::shared_ptr<platform::ui::ImageView>& notReadBtn() const { return m_notReadBtn; }
    const std::shared_ptr<platform::ui::Label>& notReadLabel() const { return m_notReadLabel; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::string className() const override { return "RootViewController"; }

    // The bottom bar asks before each selection: selects the tab and always agrees. The offline
    // tab hides both bars at once, the personal and the more tab the hang-up bar.
    bool selectedItemIndex(int index) override;
    void setSelectedIndex(std::size_t index) override { TabBarController::setSelectedIndex(index); }
    // Hiding the bar gives the tab screen the whole height (a screen pushed next has it);
    // showing it lays the tab screen out above the bar again.
    void hideSScustomTab() override;
    void showSScustomTab() override;
    // Where the selected tab screen stands: above the bottom bar while the bar shows.
    platform::ui::Rect tabScreenFrame();
    // Hide / remove the platform's own tab bar.
    void hideTabBar() override;
    void removeTabBar();
    // The badge: 0 or less hidden, up to 9 narrow, up to 99 wider, more "99+".
    void setOffMsgUnReadCount(int count);

    // Handlers of the announcements (main thread).
    void newInviteMessage(const platform::Value& info);
    void hangupRoomMsg(const platform::Value& info);
    // A tap on the invitation bar on another tab than the hall's: the hall's tab is chosen (its
    // own stack back at the hall) and the tap is announced again for the hall, which enters the
    // room. On the hall's tab the hall alone answers.
    void enterInviteRoom(const std::string& roomNumber);

    // A tab's navigation is about to show `controller`: a screen pushed over the tab's first
    // one takes the bars away.
    void navigationControllerWillShowViewControllerAnimated(platform::ui::NavigationController& navigation,
                                                            platform::ui::ViewController& controller,
                                                            bool animated) override;

    // A fresh id for a stored invitation: milliseconds since 1970, past every id given before.
    static int64_t nextInviteMessageId();

protected:
    void layOutSelectedScreen(const std::shared_ptr<platform::ui::ViewController>& screen) override;

private:
    void addUnreadBadge();
    void observeShellMessages();
    // The hall's screen is at the top of the chosen tab (and so observes the invitation bar).
    bool hallShowing() const;

    std::vector<std::string> m_theTitleList;
    std::vector<std::string> m_theIconList;
    std::vector<std::string> m_theSelectedIconList;
    std::shared_ptr<SSCustomTabBarView> m_tabBarView;
    std::shared_ptr<platform::ui::ImageView> m_notReadBtn;
    std::shared_ptr<platform::ui::Label> m_notReadLabel;
};
