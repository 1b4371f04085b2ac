#pragma once
// The debate screen's input side besides recording: the expanding menu (share, photo,
// mention) with its mask, the mention tool bar and the user list, the photo entry (the photo
// button and its menu: album 0, camera 1), sharing a topic or a voice post with the share
// picture fetched at load, the level alert, and the share question when a topic ends. The
// menu's, the alerts' and the photo menu's delegate. Main thread only (checked); the share
// picture's fetch comes back to it there.

#include "platform/http/Http.h"
#include "platform/ui/alerts/ActionSheetDelegate.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/composites/ExpandingButtonBarDelegate.h"
#include "platform/ui/lists/TableViewDelegates.h"

#include <chrono>
#include <memory>
#include <string>
#include <utility>

class BriskoChatsController;
class BriskoGrayViewController;
class BriskoToolBarView;
class BriskoUsersListView;

namespace platform::ui {
class ActionSheet;
class Button;
class ExpandingButtonBar;
class View;
}  // namespace platform::ui

class BriskoChatsInput : public platform::ui::AlertViewDelegate,
                         public platform::ui::ActionSheetDelegate,
                         public platform::ui::ExpandingButtonBarDelegate {
public:
    explicit BriskoChatsInput(BriskoChatsController& screen);
    ~BriskoChatsInput() override;

    // The fixed picture shared when the room's own picture cannot be fetched.
    static std::string defaultShareUrl();
    // How long the share picture may take.
    static constexpr auto kShareFetchTimeout = std::chrono::seconds(10);

    // Puts the photo button, then the menu's mask, into the screen's view.
    void loadPhotoButton(platform::ui::View& root);
    void loadMenuMask(platform::ui::View& root);
    // Lays the menu, its mask and the tool bar out for a screen `height` high.
    void layout(double height);
    void fetchSharePicture();

    // The photo entry.
    void buttonAction();
    void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index) override;

    // The expanding menu and its items.
    void loadToolBarItem();
    void menuMaskBtnAction();
    void expandingBarWillAppear(platform::ui::ExpandingButtonBar& bar) override;
    void expandingBarDidAppear(platform::ui::ExpandingButtonBar& bar) override;
    void expandingBarWillDisappear(platform::ui::ExpandingButtonBar& bar) override;
    void expandingBarDidDisappear(platform::ui::ExpandingButtonBar& bar) override;
    void menuShareAction();
    void menuImageAction();
    void menuAtAction();
    // Opens the tool bar for the user `name` (a reply, or a pick from the list).
    void menuAtActionWithName(const std::string& name);
    void showRootViewControllerWithWithWith(const std::shared_ptr<BriskoUsersListView>& list,
                                            const std::shared_ptr<BriskoGrayViewController>& gray);
    // Closes the open user list at once: what it slid aside is back in place and the list and
    // the grey overlay are gone (the room screen leaves display).
    void dropUsersList();
    // The user a recording or a reply goes to; empty for none.
    void setCurrentAt(std::string uid, std::string name) {
        m_currentAtUid = std::move(uid);
        m_currentAtName = std::move(name);
    }

    // Sharing: the share screen's addresses and the share page address.
    void customShareMenuClickHandler();
    std::string getShareContont(bool weChat);
    // The two rates of the share text ("%1.1f"); "0.0" each when nobody voted.
    static std::pair<std::string, std::string> shareRates(int32_t voteBlue, int32_t voteRed);
    // The question shown once a topic ends, unless this user already had it for the topic.
    void offerShare();

    // The level alert (tag 2) for a level of 3 (speaking, mentions) or 4 (photos), and the
    // screen's alert answers (tag 4 is the share question).
    void showTangLevelRestrictAlertView(int level);
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

    // Answers to the multi-select picker panel (it has no interface yet; nothing opens it).
    int checkPickerPanelNumberOfRowsInSection(int /*section*/) const { return 4; }
    double checkPickerPanelHeightForRowAtIndexPath(const platform::ui::IndexPath& /*indexPath*/) const { return 40; }
    void checkPickerPanelDidSelectIndexPath(const platform::ui::IndexPath& indexPath);

    const std::string& currentAtName() const { return m_currentAtName; }
    const std::string& currentAtUid() const { return m_currentAtUid; }
    int32_t shareTpye() const { return m_shareTpye; }
    void setShareTpye(int32_t v) { m_shareTpye = v; }
    const std::string& shareUrl() const { return m_shareUrl; }
    const std::shared_ptr<platform::ui::Button>& photoButn() const { return m_photoButn; }
    const std::shared_ptr<platform::ui::ActionSheet>& photoSheet() const { return m_photoSheet; }
    const std::shared_ptr<platform::ui::ExpandingButtonBar>& rneBar() const { return m_rneBar; }
    const std::shared_ptr<platform::ui::Button>& menuMaskBtn() const { return m_menuMaskBtn; }
    const std::shared_ptr<BriskoToolBarView>& bkToolbarView() const { return m_bkToolbarView; }
    // The open mention list, if any.
    const std::shared_ptr<BriskoUsersListView>& usersListView() const { return m_usersListView; }
    const std::shared_ptr<platform::ui::AlertView>& shareAlert() const { return m_shareAlert; }

private:
    void closeMenu(bool animated);
    void showToolBar(bool variantA, const std::string* title);
    void onToolBarClose(int tag, bool variantA);
    void openUsersList(bool variantA);
    static std::shared_ptr<platform::ui::View> slidAside(bool variantA);

    BriskoChatsController& m_screen;
    std::string m_currentAtName;
    std::string m_currentAtUid;
    int32_t m_shareTpye = 0;
    std::string m_shareUrl;
    platform::http::CallPtr m_shareFetch;
    std::shared_ptr<platform::ui::Button> m_photoButn;
    std::shared_ptr<platform::ui::ActionSheet> m_photoSheet;
    std::shared_ptr<platform::ui::Button> m_menuMaskBtn;
    std::shared_ptr<platform::ui::ExpandingButtonBar> m_rneBar;
    std::shared_ptr<BriskoToolBarView> m_bkToolbarView;
    std::shared_ptr<BriskoUsersListView> m_usersListView;
    std::shared_ptr<BriskoGrayViewController> m_grayController;
    std::shared_ptr<platform::ui::AlertView> m_levelAlert;
    std::shared_ptr<platform::ui::AlertView> m_shareAlert;
};
