#pragma once
// The one procedure by which every list of rooms enters the room the user picked: it checks
// that a room may be entered now, deals with a hung-up room (kept in the background with its
// connection), records the selected and entered room and the recent visit, and makes the room
// screen ("AnchorView", by name, on a worker queue) and pushes it on the owning screen's
// navigation controller. Around it: entering an invitation's room, showing and leaving a
// hung-up room, the invitation and hang-up announcements, and the room's online-users panel.
//
// Each list screen owns one RoomEntry with the options that describe how its entry differs
// (hallOptions(), roomSearchOptions(), communityOptions(), debateHallOptions()), registers
// the notifications it answers and calls the handlers here. Main thread.

#include "platform/ui/alerts/AlertView.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::ui {
class ViewController;
}  // namespace platform::ui

class IOnlineUsers;
class Room;

class RoomEntry : public platform::ui::AlertViewDelegate, public std::enable_shared_from_this<RoomEntry> {
public:
    static constexpr const char* kLoading = "房间加载中...";
    static constexpr const char* kNoReferrer = "*** 没有邀请人及房间信息！";
    static constexpr int kPanelTag = 100001;
    static constexpr int kLoginAlertTag = 100;
    static constexpr double kPanelTop = 20;
    static constexpr int64_t kInviteCapacity = 500;
    static constexpr int64_t kAnnounceSeconds = 86400;

    // When a selected room other than the tapped one blocks the tap.
    enum class Blocking { OutsideReviewMode, Never, Always };
    // The online-users panel: made once and kept (tagged or not), or made anew for every entry.
    enum class Panel { KeptTagged, NewTagged, NewUntagged, KeptUntagged };

    struct Options {
        // Step 1: log the entry and hide the information bar first.
        bool logAndHideInfoBar = true;
        Blocking blocking = Blocking::OutsideReviewMode;
        // The sign-in test comes before the selection test (and a refusal selects nothing).
        bool signInFirst = false;
        std::string signInToast = "需要先登录才能进入房间";
        // Instead of the toast, the "提示" alert (tag 100) whose "登录" pushes the login screen.
        bool signInAlert = false;
        // Step 6: in review mode, the usage-rules agreement before the first entry.
        bool reviewAgreement = true;
        // Step 5b: the hang-up bar hides before the kept screen is pushed again.
        bool hideHangupBarForKeptScreen = true;
        // In review mode from system version 7 the room screen keeps the bottom bar.
        bool keepBottomBarInReviewFrom7 = false;
        Panel panel = Panel::KeptTagged;
        // The entered room and the recent visit are recorded before the panel is made.
        bool storeBeforePanel = false;
        // The window's subview count is logged when the panel is placed.
        bool logWindowSubviews = true;
        // After the push: the used invitation's referrer is cleared, the entry reported, logged.
        bool afterPush = true;
        // makeRightViewUnVisible checks isHidden first and posts "AnthorRightPush".
        bool panelHideChecksAndPosts = true;
        // QuitMyHangupRoom hides the hang-up bar itself (its callers here hide it first when not).
        bool quitHidesHangupBar = true;
        // Taps count only while the screen allows them (setCanEnterRoom).
        bool needsCanEnterRoom = false;
        // An invitation without a stored room needs a complete referrer record (7 entries).
        bool referrerNeedsSevenEntries = false;
    };

    static Options hallOptions();
    static Options roomSearchOptions();
    static Options communityOptions();
    static Options debateHallOptions();
    // The favourites and recent-visit lists of the personal centre.
    static Options favoriteListOptions();

    // `owner`: the list screen whose navigation controller shows the room screen (held weakly).
    static std::shared_ptr<RoomEntry> make(const std::shared_ptr<platform::ui::ViewController>& owner, Options options);
    RoomEntry(const std::shared_ptr<platform::ui::ViewController>& owner, Options options);

    const Options& options() const { return m_options; }
    // The room's online-users panel ("OnlineUsers"), or none.
    const std::shared_ptr<platform::ui::ViewController>& onUsers() const { return m_onUsers; }
    bool canEnterRoom() const { return m_canEnterRoom; }
    void setCanEnterRoom(bool can) { m_canEnterRoom = can; }
    // When set, every room screen this entry pushes (made or kept) gets the flag
    // (IAnchorView::setIsFromMenuView): the list is a side-menu centre screen.
    void setRoomScreenIsFromMenuView(bool fromMenu) { m_roomScreenFromMenuView = fromMenu; }

    // The entry procedure.
    void pushToRoom(const std::shared_ptr<Room>& room);
    // Leaves the hung-up room for good (also the answer to "QuitMyHangUpRoom").
    void QuitMyHangupRoom();
    // The bars' notifications, given their object (the room number as text).
    void QuitHangupRoom(const std::string& roomNumber);
    void EnterHangupRoom(const std::string& roomNumber);
    void EnterInviteRoom(const std::string& roomNumber);
    // The announcements that feed the bars.
    void showInviteRoomMsgBar();
    void showHangupRoomMsgBar();
    // The room screen's "showOnline" and "hiddenOnline".
    void makeRightViewVisible();
    void makeRightViewUnVisible();

    // The sign-in alert (tag 100); tags of 200 and more go to the screens' common handler.
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

    // The leading decimal digits of a notification's text; 0 for anything else.
    static int roomNumberOf(const std::string& text);
    // The room an invitation to `roomId` leads to: a copy of its stored row when the room list
    // holds exactly one, else the referrer's room from the session; nullptr (logged when the
    // referrer is missing or incomplete) when there is neither. Main thread.
    static std::shared_ptr<Room> invitedRoom(int roomId, bool referrerNeedsSevenEntries);

private:
    bool signInRefused();
    // Steps 7 (the panel; false when it has no view) and 8 (the records).
    bool placePanel();
    bool settleHungUpScreen(const Room& room);
    static bool agreementUnread();
    void pushMadeScreen(const std::shared_ptr<platform::ui::ViewController>& screen);
    void recordEntry(const std::shared_ptr<Room>& room);
    // Pushes the hung-up screen again.
    void pushKeptScreen(const std::shared_ptr<platform::ui::ViewController>& screen);
    void hideBottomBars();
    bool hidesBottomBarWhenPushed() const;
    void passMenuFlag(const std::shared_ptr<platform::ui::ViewController>& screen) const;
    // QuitMyHangupRoom's steps 3 to 5.
    void leaveEnteredRoom();
    void dropPanel();

    std::weak_ptr<platform::ui::ViewController> m_owner;
    Options m_options;
    std::shared_ptr<platform::ui::ViewController> m_onUsers;
    bool m_canEnterRoom = true;
    std::optional<bool> m_roomScreenFromMenuView;
};
