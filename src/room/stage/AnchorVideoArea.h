#pragma once
// The room screen's video area: the paging video view with one page picture per microphone
// slot, the arrows, the expanding bar (video, audio, favourite), the start-video button, the
// live badge, the one-time hint, the debate title strip and the host's level badge; moving
// between slots by drag and arrow (private slots for VIP users only); the tap and the swipes on
// the video. The seat carousel inside it is the seats' (AnchorView::seats()). Owned by the room
// screen (AnchorView::videoArea()), which it never outlives; the paging view and the bar hold it
// through a pointer that shares the screen's ownership, weakly.
//
// Threads: main thread only (checked), but for the music player's volume (any thread).

#include "platform/ui/composites/ExpandingButtonBarDelegate.h"
#include "platform/ui/controls/ScrollView.h"

#include <functional>
#include <memory>
#include <vector>

class ScreenHold;
class RoomSession;
class AnchorSide;
class AnchorLayout;
class AnchorEntry;
class AnchorSeats;
namespace platform::ui {
class AlertView;
class Button;
class ExpandingButtonBar;
class ImageView;
class Label;
class View;
}  // namespace platform::ui

class AnchorVideoArea final : public platform::ui::ScrollViewDelegate, public platform::ui::ExpandingButtonBarDelegate {
public:
    // What the video area asks of the stage's parts made after it (wired by the screen): the
    // stage's video and audio buttons, the media part's switch to the shown slot, and the full
    // screen's floating controls (shown; shown or hidden by a tap) and its turn back upright.
    struct Calls {
        std::function<void()> videoStartBtnClick;
        std::function<void()> videoButtonClick;
        std::function<void()> audioButtonClick;
        std::function<void()> changAVView;
        std::function<void()> floatAppear;
        std::function<void()> toggleFloatControls;
        std::function<void()> rotateToPortrait;
    };
    AnchorVideoArea(const ScreenHold& screen, RoomSession& session, AnchorSide& side, AnchorLayout& layout,
                    AnchorEntry& entry, AnchorSeats& seats);
    ~AnchorVideoArea() override;
    AnchorVideoArea(const AnchorVideoArea&) = delete;
    AnchorVideoArea& operator=(const AnchorVideoArea&) = delete;
    void wire(Calls calls) { m_calls = std::move(calls); }

    // The application music player's volume (0 to 1) that the swipes change.
    static double musicPlayerVolume();
    static void setMusicPlayerVolume(double volume);

    // The area made and added to the screen's view, the seat carousel inside (view load).
    void initAVPlayerView();
    // The level badge just after the last text of the host's line in the title view.
    void placeLevelBadge();
    // The pages laid out around the shown one, and the shown slot moved after a drag or an arrow.
    void scrollViewwill();
    void avScrollViewSetContentSet();
    void leftArrowAction();
    void rightArrowAction();
    // The alert offering a private slot to VIP users (tag 4002, the screen its delegate).
    void showPrivateAlertView();
    // A tap shows or hides the floating controls and picks the shown host as the target.
    void singleTap();
    // Up (true) raises, down lowers the music player's volume.
    void handleSwipeFrom(bool up);
    void collectButtonClick();
    // Refused (with its toast) while the account is signed in elsewhere.
    bool refuseWhenElsewhere();
    static bool vipRefused();

    // The paging view's and the expanding bar's delegate.
    void scrollViewWillBeginDragging(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;
    void expandingBarWillAppear(platform::ui::ExpandingButtonBar& bar) override;
    void expandingBarDidAppear(platform::ui::ExpandingButtonBar& bar) override;
    void expandingBarDidDisappear(platform::ui::ExpandingButtonBar& bar) override;

    // The area's views (null before the view is loaded).
    const std::shared_ptr<platform::ui::View>& avplayserView() const { return m_avplayserView; }
    const std::shared_ptr<platform::ui::ScrollView>& avScrollView() const { return m_avScrollView; }
    const std::shared_ptr<platform::ui::ImageView>& avmainImage() const { return m_avmainImage; }
    const std::vector<std::shared_ptr<platform::ui::ImageView>>& imgViewArray() const { return m_imgViewArray; }
    const std::shared_ptr<platform::ui::ExpandingButtonBar>& expandingBar() const { return m_expandingBar; }
    const std::shared_ptr<platform::ui::Button>& audioButton() const { return m_audioButton; }
    const std::shared_ptr<platform::ui::Button>& videoButton() const { return m_videoButton; }
    const std::shared_ptr<platform::ui::Button>& collectButton() const { return m_collectButton; }
    const std::shared_ptr<platform::ui::Button>& videoStartBtn() const { return m_videoStartBtn; }
    const std::shared_ptr<platform::ui::Button>& leftbtn() const { return m_leftbtn; }
    const std::shared_ptr<platform::ui::Button>& rightbtn() const { return m_rightbtn; }
    const std::shared_ptr<platform::ui::View>& briskoTitleBg() const { return m_briskoTitleBg; }
    const std::shared_ptr<platform::ui::Label>& briskoTitleLabel() const { return m_briskoTitleLabel; }
    const std::shared_ptr<platform::ui::ImageView>& levelImageview() const { return m_levelImageview; }
    const std::shared_ptr<platform::ui::AlertView>& privateAlertView() const { return m_privateAlertView; }
    // The controls that fade with the floating controls (arrows, bar, live badge).
    std::vector<std::shared_ptr<platform::ui::View>> floatingControls() const;
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page) { m_currentPage = page; }
    bool isBarOpen() const { return m_barOpen; }

private:
    void makePages();
    void makeArrows();
    void showHintOnce();
    void makeExpandingBar();
    void makeTitleStrip();
    // A button of the area whose tap runs `action` with the screen while it stands.
    std::shared_ptr<platform::ui::Button> areaButton(const platform::ui::Rect& frame, const char* picture,
                                                     std::function<void()> action);
    void setPageImage(const std::shared_ptr<platform::ui::ImageView>& target, int page);
    // One page to the left (-1) or right (+1) after the scroll's animation; refused at a private
    // slot's edge for users below VIP.
    void arrowAction(int direction);

    const ScreenHold& m_screen;
    Calls m_calls;
    RoomSession& m_session;
    AnchorSide& m_side;
    AnchorLayout& m_layout;
    AnchorEntry& m_entry;
    AnchorSeats& m_seats;
    std::shared_ptr<platform::ui::View> m_avplayserView;
    std::shared_ptr<platform::ui::ImageView> m_avmainImage;
    std::shared_ptr<platform::ui::ScrollView> m_avScrollView;
    std::vector<std::shared_ptr<platform::ui::ImageView>> m_imgViewArray;
    int m_currentPage = 0;
    std::shared_ptr<platform::ui::ImageView> m_leftArrow, m_rightArrow, m_liveImageView, m_switchMicrophoneImageView;
    std::shared_ptr<platform::ui::Button> m_leftbtn, m_rightbtn;
    std::shared_ptr<platform::ui::ExpandingButtonBar> m_expandingBar;
    std::shared_ptr<platform::ui::Button> m_videoButton, m_audioButton, m_collectButton, m_videoStartBtn;
    std::shared_ptr<platform::ui::View> m_briskoTitleBg;
    std::shared_ptr<platform::ui::Label> m_briskoTitleLabel;
    std::shared_ptr<platform::ui::ImageView> m_levelImageview;
    std::shared_ptr<platform::ui::AlertView> m_privateAlertView;
    bool m_barOpen = false;
};
