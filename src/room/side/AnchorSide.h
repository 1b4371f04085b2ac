#pragma once
// The room screen's side actions: the favourite state of the room, the recharge and VIP pages
// (a guest signs in first, the holder of the trial account changes its password first), the
// in-app web page, the report screen, the debate's share screen and the world-prop animation
// switch. Owned by the room screen (AnchorView::side()), which it never outlives; the login
// screen, the favourites service and the item catalogue loader answer it through a delegate
// that holds the room screen weakly.
//
// Threads: main thread only (checked).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ScreenHold;
class AnchorSideAdapter;
class Room;
class RoomDelegate;
namespace platform::ui {
class View;
}

class AnchorSide {
public:
    // What the side actions ask of the parts made after them (wired by the screen): the room
    // became a favourite (the video area's collect button shows it); the user id and name the
    // report is about (the input part's); the debate's share screen.
    struct Calls {
        std::function<void()> favouriteMarked;
        std::function<std::string()> reportUserId;
        std::function<std::string()> reportUserName;
        std::function<void()> shareAsked;
    };
    explicit AnchorSide(const ScreenHold& screen);
    ~AnchorSide();
    AnchorSide(const AnchorSide&) = delete;
    AnchorSide& operator=(const AnchorSide&) = delete;
    void wire(Calls calls) { m_calls = std::move(calls); }

    // The pay page of the signed-in user: the payment root, the page, the user id, name, the
    // password's upper-case MD5 and the in-room master id ("0" for none), each escaped.
    static std::string payPageAddress(const std::string& page);
    // The user holds the trial VIP account and has not changed its password yet.
    static bool isTrialAccount();
    // Observers and flags of the side actions (screen load).
    void setUpSideActions();

    // Favourites: the state query, the receiver of the service's replies and their end.
    void getFavouriteRoomState();
    std::shared_ptr<RoomDelegate> favouriteDelegate();
    void createFavoriteRoomDidFinishLoadingWithResult(const std::optional<std::string>& errorMsg);
    bool favouriteToast() const { return m_favouriteToast; }
    void setFavouriteToast(bool v) { m_favouriteToast = v; }

    // The recharge screen: the user's own page; the page of a panel's link; with its address
    // and title (network test, trial check); after a login ([address, title]; no network test,
    // the tab bars hidden).
    void pushTorechargeView();
    void recharge(const std::string& parameter);
    void pushTorechargeView(const std::string& url, const std::string& title);
    void pushTorechargeView(const std::vector<std::string>& page);
    void openLoginView();
    void loginSuccess();
    void loginFailed();
    void showNewAccountChangePwdView();
    bool isShowNewAccountChangePwdView() const { return m_isShowNewAccountChangePwdView; }
    const std::string& whichBtnClickTitle() const { return m_whichBtnClickTitle; }

    // Web pages, the report screen, sharing and the world-prop animation switch.
    void showWeb(const std::string& parameter);
    void showReportView();
    void presentShareGui();
    void openOrCloseWorldPropsAnimation();
    bool shouldShowWorldPropsAnimation() const { return m_shouldShowWorldPropsAnimation; }
    void setShouldShowWorldPropsAnimation(bool v) { m_shouldShowWorldPropsAnimation = v; }

private:
    std::shared_ptr<AnchorSideAdapter> sideAdapter();

    const ScreenHold& m_screen;
    Calls m_calls;
    std::shared_ptr<AnchorSideAdapter> m_sideAdapter;
    std::shared_ptr<Room> m_favouriteRoom;
    bool m_favouriteToast = false;
    bool m_shouldShowWorldPropsAnimation = true;
    bool m_isShowNewAccountChangePwdView = false;
    std::string m_whichBtnClickTitle;
    std::shared_ptr<platform::ui::View> m_changePwdPopup;
};
