#pragma once
// The room screen. This part holds the room event handler (HandleMessage, one report at a
// time on the room event queue's worker under g_HandleMessageMutex) and the chat and system
// lines of the room (its panels receive them as "PublicMessage", "PrivateMessage",
// "GiftInfoMessage" and "BroadcastMessage", each with the ready HTML line as a std::string
// object, posted on the caller's thread).
//
// Threads: the handler and the line operations run on the event worker; members they share
// with the main thread are atomic or locked. Work queued on the main thread holds the screen
// weakly, so a released screen receives nothing.

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/views/Color.h"
#include "shell/IAnchorView.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Timer;
}

class MAlertView;
class IBriskoChatsController;
class PublicChatView;
class PrivateChatView;
class LoudSpeakerView;
class GiftInfoView;
class faceImageView;
class GiftView;
class AnchorGifts;
class AnchorDebateBridge;
class AnchorSide;
class AnchorUsers;
class AnchorSendRoad;
class AnchorChatLines;
class AnchorStage;
class AnchorChatPanels;
class AnchorInput;
class AnchorBars;
class RoomSession;
class ChatToolView;
namespace platform::ui {
class Control;
class Label;
class PopoutMenu;
class View;
}  // namespace platform::ui
// Host seats, media control, video area and audio/video switches (see the block below).
namespace platform::ui {
class Button;
class Carousel;
class ExpandingButtonBar;
class Image;
class ImageView;
class ScrollView;
class View;
}  // namespace platform::ui
class AnchorVideoAreaAdapter;
class Room;
class RoomDelegate;
class CVoiceInfo;
class PDataBase;
struct _TBriskoInfo;
struct _TTalkValues9;
struct BriskoChatMessage;
struct BriskoRoomInfo;

class CGiftItem;
struct _TAVOddsRes;
struct _TAVTempPost;
struct _TChatFontInfo;
struct _TPrivateMicInfo;

// The mark of the last private line from a sender of level 10 or less (read by the send road
// into the next chat record it sends).
extern std::atomic<int> g_nPrivateSenderMark;
// The automatic robot chat has been opened once in this run.
extern std::atomic<bool> g_bRobotTalkStarted;

class AnchorView : public platform::ui::ViewController,
                   public IAnchorView,
                   public platform::ui::AlertViewDelegate,
                   public platform::ui::TextFieldDelegate {
public:
    // The screen may be made on any thread: making it touches no view.
    static std::shared_ptr<AnchorView> make();
    static std::shared_ptr<AnchorView> initWithNibNameBundle() { return make(); }
    AnchorView();
    ~AnchorView() override;

    // How the program ends on a tag-110 alert (tests replace it).
    static void setExitHook(std::function<void(int)> hook);

    // Screen ------------------------------------------------------------------------------
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) const { return orientation == 1; }
    bool wantsFullScreenLayout() const { return true; }
    void creatTitleView();
    void touchesBegan(const platform::ui::Touches& touches) override;
    void touchesMoved(const platform::ui::Touches& touches) override;
    void touchesEnded(const platform::ui::Touches& touches) override;
    void moveToLeftSide();
    void animateHomeViewToSide(const platform::ui::Rect& frame);
    void anthorViewrightPush();
    void changeIsRightViewState(const platform::Notification& notification);
    void keyboardWillShown(const platform::Notification& notification);
    void keyboardWillHidden(const platform::Notification& notification);
    void restoreViewLocation();
    void restoreStartLocation();
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;
    // Main thread: shows the alert (nothing for none).
    void showAlertView(const std::shared_ptr<platform::ui::AlertView>& alert);
    // The debate screen inside the room (made by name "BriskoChatsController").
    std::shared_ptr<platform::ui::ViewController> briskoChatController() const { return m_briskoChatController; }

    // Entering and keeping the room ------------------------------------------------------
    bool EnterRoom(const std::optional<std::string>& roomPassword);
    bool reConnectRoomSvr(const std::optional<std::string>& roomPassword);
    void reconnectRoomServer();
    void enterRoomSuccess();
    void getCurrentNet();
    void setTimer();
    void reConnect();
    void inputSecretToEnterRoom();
    bool textFieldShouldReturn(platform::ui::TextField& field) override;
    bool textFieldShouldChangeCharactersInRangeReplacementString(platform::ui::TextField& field,
                                                                 platform::ui::Range range,
                                                                 const std::string& replacement) override;
    void receiveNotificationOfEnterBackGround();
    void receiveNotificationOfEnterForeground();
    void receiveNotificationOfReplayAV();
    void initVideoComponent();

    // Leaving and hanging up -------------------------------------------------------------
    void backAction();
    void HangUp();
    void unHangup();
    void sendHangupMsgOnThread(const platform::Value& dic);
    void ExitHangupRoom() override;
    static void FreeAVModule();
    bool isFromMenuView() const override { return m_isFromMenuView.load(); }
    void setIsFromMenuView(bool v) override { m_isFromMenuView.store(v); }

    bool isInRoom() const { return m_isInRoom.load(); }
    void setIsInRoom(bool v) { m_isInRoom.store(v); }
    bool isLoginInOtherPlace() const { return m_isLoginInOtherPlace.load(); }
    void setIsLoginInOtherPlace(bool v) { m_isLoginInOtherPlace.store(v); }
    bool isInRoomView() const { return m_isInRoomView.load(); }
    bool isInRightView() const { return m_isInRightView; }
    bool isShowPswAlertView() const { return m_isShowPswAlertView.load(); }
    bool isInBackGround() const { return m_isInBackGround; }
    int whichTool() const { return m_whichTool; }
    void setWhichTool(int v) { m_whichTool = v; }
    const std::shared_ptr<platform::Timer>& netTimer() const { return m_netTimer; }
    // A reconnection is running on the reconnect queue.
    bool isReconnecting() const { return m_reconnecting.load(); }
    // The people picked as targets (the user part's list).
    platform::Value people_num_array() const;
    int nBlockSysInfo() const { return m_nBlockSysInfo.load(); }
    std::shared_ptr<platform::ui::Label> titleRoomID() const { return m_titleRoomID; }

    // The room event handler, observer of "PostMessage" from the moment the view is loaded.
    void HandleMessage(const platform::Notification& notification);

    // Set for good when the screen leaves its room: the handler then ignores every report.
    bool isExitRoom() const { return m_isExitRoom.load(); }
    void setIsExitRoom(bool v) { m_isExitRoom.store(v); }

    // State read by the line operations (set on the main thread by the panels' Parts).
    bool isPrivateChat() const { return m_isPrivateChat.load(); }
    void setIsPrivateChat(bool v) { m_isPrivateChat.store(v); }
    bool m_bShowPubChat() const { return m_showPubChat.load(); }
    void setM_bShowPubChat(bool v) { m_showPubChat.store(v); }
    int inWhichView() const { return m_inWhichView.load(); }
    void setInWhichView(int v) { m_inWhichView.store(v); }
    // The last sent gift: "GIFT_POSITION", "GIFT_NUM", "TO_USER_ID".
    platform::Value senditemDic() const;
    void setSenditemDic(platform::Value dic);

    // The handler's operations (on the road; each takes its record over and frees it), kept
    // with the part of the screen they serve: entry and leaving (AnchorView_Enter.cpp,
    // AnchorView_Leave.cpp), seats and media (AnchorView_Seats.cpp, AnchorView_Media.cpp).
    void connectRoomLost();
    void enterRoomSucceeded(int nBlockSysInfo);
    void enterRoomFailedParam(int result, int param);
    void anchorListLoaded(int firstHostId);
    void anchorSeated(int seat, int userId);
    void onCompereLeave(int userId);
    void enterRoomFromRoad();
    void passwordRefused();
    void reconnectFromRoad();
    void roomClosed();
    void onChangeAudioStatesStates(int userId, int state);
    void kickNotice(const std::optional<std::string>& text);
    void kickedOut(int minutes, const std::optional<std::string>& reason);
    void quitRoom();
    void exitApplication(const std::optional<std::string>& reason);
    void dealPrivatePhone(std::shared_ptr<_TPrivateMicInfo> info);
    // Media and floating controls (main thread; AnchorView_Media.cpp, AnchorView_FullScreen.cpp);
    // the audio and video switches are the stage's (stage()).
    void initFirstVideoShow(int userId);
    void floatAppear();

    // ==== The message panels and tabs, the chat bar, emoticons, quick menu and person picker are
    // ==== the chat parts' (chatPanels(), input()); the bars and the colour-bar picker the bars
    // ==== part's (bars()). The panels and views other modules reach by name:
    const std::shared_ptr<PublicChatView>& pubchat() const;
    const std::shared_ptr<GiftInfoView>& giftInfo() const;
    const std::shared_ptr<ChatToolView>& chattool() const;
    const std::shared_ptr<platform::ui::PopoutMenu>& menu() const;
    bool isLandscape() const { return m_isLandscape; }
    void setIsLandscape(bool v) { m_isLandscape = v; }
    void setIsInBackGround(bool v) { m_isInBackGround = v; }
    void setIsInRoomView(bool v) { m_isInRoomView.store(v); }
    // The person chosen in the gift picker (its person button's tag; below 1 none).
    int giftPeopleSelectTag() const { return m_giftPeopleSelectTag.load(); }
    void setGiftPeopleSelectTag(int tag) { m_giftPeopleSelectTag.store(tag); }
    // ==== Host seats, media control, host video area and microphone slots, room audio and
    // ==== video switches (AnchorView_Seats.cpp, AnchorView_Media.cpp, AnchorView_VideoArea.cpp,
    // ==== AnchorView_Switches.cpp). The media state itself is RoomMediaState.h.
public:
    // Seats and seat pictures. The picture address of a user without token and with one.
    static std::string showImageAddress(int userId);
    static std::string showImageAddress(const std::string& userId, const std::string& token);
    // A new picture token: a random number up to 2147483647 and the current minute ("mm").
    static std::string makePictureToken();
    // The token of the newest picture request of a user ("" when none).
    std::string pictureToken(const std::string& userId) const;
    void initAnchorList() {}
    void getShowImage(const std::string& userId);
    void delayGetShowImage(const std::string& userId);

    // Media control (main thread unless said otherwise).
    void changAVView();
    void onChangeAnchor(int slot);
    void upAnthorNameAndMic();
    void placeLevelBadge();
    // Draws the image into a bitmap of the given size (an image without pixels stays so).
    static std::shared_ptr<platform::ui::Image> reSizeImageToSize(const std::shared_ptr<platform::ui::Image>& image,
                                                                  platform::ui::Size size);

    // Video area and microphone slots.
    void initAVPlayerView();
    void initCarouselView();
    void scrollViewwill();
    void avScrollViewSetContentSet();
    void scrollViewWillBeginDragging(platform::ui::ScrollView& scrollView);
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView);
    void leftArrowAction();
    void rightArrowAction();
    void showPrivateAlertView();
    std::shared_ptr<platform::ui::View> carouselViewForItemAtIndex(int index, std::shared_ptr<platform::ui::View> view);
    void carouselDidSelectItemAtIndex(int index);
    void singleTap();
    // Up (true) raises, down lowers the music player's volume.
    void handleSwipeFrom(bool up);
    void collectButtonClick();
    // The floating controls (AnchorView_FullScreen.cpp).
    void floatHidden();
    void lockBtnShow();
    // The application music player's volume (0 to 1) that the swipes change.
    static double musicPlayerVolume();
    static void setMusicPlayerVolume(double volume);

    // The video area's views (null before the view is loaded).
    const std::shared_ptr<platform::ui::View>& avplayserView() const { return m_avplayserView; }
    const std::shared_ptr<platform::ui::ScrollView>& avScrollView() const { return m_avScrollView; }
    const std::shared_ptr<platform::ui::ImageView>& avmainImage() const { return m_avmainImage; }
    const std::vector<std::shared_ptr<platform::ui::ImageView>>& imgViewArray() const { return m_imgViewArray; }
    const std::shared_ptr<platform::ui::Carousel>& carousel() const { return m_carousel; }
    const std::shared_ptr<platform::ui::ExpandingButtonBar>& expandingBar() const { return m_expandingBar; }
    const std::shared_ptr<platform::ui::Button>& audioButton() const { return m_audioButton; }
    const std::shared_ptr<platform::ui::Button>& videoButton() const { return m_videoButton; }
    const std::shared_ptr<platform::ui::Button>& collectButton() const { return m_collectButton; }
    const std::shared_ptr<platform::ui::Button>& videoStartBtn() const { return m_videoStartBtn; }
    const std::shared_ptr<platform::ui::Button>& leftbtn() const { return m_leftbtn; }
    const std::shared_ptr<platform::ui::Button>& rightbtn() const { return m_rightbtn; }
    const std::shared_ptr<platform::ui::View>& briskoTitleBg() const { return m_briskoTitleBg; }
    const std::shared_ptr<platform::ui::Label>& briskoTitleLabel() const { return m_briskoTitleLabel; }
    const std::shared_ptr<platform::ui::Label>& anthorName() const { return m_anthorName; }
    const std::shared_ptr<platform::ui::Label>& fansLab() const { return m_fansLab; }
    const std::shared_ptr<platform::ui::ImageView>& levelImageview() const { return m_levelImageview; }
    const std::shared_ptr<platform::ui::AlertView>& privateAlertView() const { return m_privateAlertView; }
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page) { m_currentPage = page; }
    bool isBarOpen() const { return m_barOpen; }
    // The seat carousel reloaded, queued on the main thread (any thread).
    void reloadCarouselOnMain();

private:
    friend class AnchorVideoAreaAdapter;
    void setPageImage(const std::shared_ptr<platform::ui::ImageView>& target, int page);
    bool refuseWhenElsewhere();
    bool vipRefused();

    std::shared_ptr<AnchorVideoAreaAdapter> m_videoAreaAdapter;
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
    std::shared_ptr<platform::ui::Carousel> m_carousel;
    std::shared_ptr<platform::ui::ImageView> m_levelImageview;
    std::shared_ptr<platform::ui::AlertView> m_privateAlertView;
    bool m_barOpen = false;
    // Guards m_randomDic: the seat events renew tokens on the handler's thread, the carousel
    // reads them on the main thread.
    mutable std::mutex m_randomDicMutex;
    // ==== End of the seats, media and video-area block.

    // ==== The parts of the screen (each states which thread may touch it) ====================
public:
    // The state of this stay in the room (made current with the screen; see RoomSession.h).
    RoomSession& session() { return *m_session; }
    AnchorGifts& gifts() { return *m_gifts; }
    AnchorDebateBridge& debateBridge() { return *m_debateBridge; }
    AnchorSide& side() { return *m_side; }
    AnchorUsers& users() { return *m_users; }
    AnchorSendRoad& sendRoad() { return *m_sendRoad; }
    AnchorChatLines& chatLines() { return *m_chatLines; }
    AnchorStage& stage() { return *m_stage; }
    AnchorChatPanels& chatPanels() { return *m_chatPanels; }
    AnchorInput& input() { return *m_input; }
    AnchorBars& bars() { return *m_bars; }
    // The gift picker (made with the view).
    const std::shared_ptr<GiftView>& giftView() const;

    // For the parts: this screen held weakly; `work` run on the main thread with this screen
    // unless it has gone by then; `handler` registered (this screen held weakly) for `name`,
    // replacing any earlier registration (the screen is let go on the main thread, never on a
    // posting worker).
    std::weak_ptr<AnchorView> weakScreen() { return self(); }
    template <typename Work>
    void onMain(Work work) {
        std::weak_ptr<AnchorView> weak = std::static_pointer_cast<AnchorView>(shared_from_this());
        platform::RunLoop::main().perform([weak, work = std::move(work)]() mutable {
            if (auto self = weak.lock()) work(*self);
        });
    }
    void observeOnMain(const char* name, std::function<void(AnchorView&, const platform::Notification&)> handler);

private:
    void microphoneRefused(int result, int userId);
    void searchUserAnswered(const platform::Value& record);

    // Entering and reconnecting.
    void refuse(const std::string& text);
    void showSystemLine(const std::string& text);
    void startReconnect();
    // EnterRoom; a failure (unless the room was left meanwhile) shows its line and starts the
    // reconnect timer.
    void enterOrRetry(const std::optional<std::string>& roomPassword);
    void enterWithPassword(const std::string& roomPassword);
    void alertOnMain(std::string message, int tag);
    void tearDownRoom();
    // The part of leaving that runs on the road (see tearDownRoom).
    static void releaseRoom(RoomSession& session);
    void removeRoomObservers();
    std::shared_ptr<AnchorView> self() { return std::static_pointer_cast<AnchorView>(shared_from_this()); }

    std::atomic<bool> m_isInRoom{false};
    std::atomic<bool> m_isLoginInOtherPlace{false};
    std::atomic<bool> m_isFromMenuView{false};
    std::atomic<bool> m_isInRoomView{false};
    std::atomic<bool> m_isShowPswAlertView{false};
    std::atomic<bool> m_reconnecting{false};
    std::atomic<int> m_nBlockSysInfo{0};
    mutable std::mutex m_passwordMutex;
    std::optional<std::string> m_roomPwd;
    std::shared_ptr<platform::Timer> m_netTimer;
    std::shared_ptr<platform::Timer> m_lockBtnTimer;
    std::shared_ptr<MAlertView> m_mAlert;
    std::shared_ptr<platform::ui::TextField> m_accountField;
    bool m_isInRightView = false;
    bool m_isInBackGround = false;
    bool m_isInRotateAnimation = false;
    int m_whichTool = 0;
    platform::ui::Point m_touchBeganPoint{};
    platform::Value m_randomDic;
    std::shared_ptr<platform::ui::ViewController> m_briskoChatController;
    std::shared_ptr<platform::ui::Label> m_titleRoomID, m_anthorName, m_fansLab, m_gangZhuLabel;

    bool m_isViewLoadedOnce = false;
    std::atomic<bool> m_isExitRoom{false};
    std::atomic<bool> m_isPrivateChat{false};
    std::atomic<bool> m_showPubChat{false};
    std::atomic<int> m_inWhichView{0};
    mutable std::mutex m_sendItemMutex;
    platform::Value m_senditemDic;
    platform::NotificationCenter::Token m_postMessageToken = 0;
    std::atomic<int> m_giftPeopleSelectTag{0};
    bool m_isLandscape = false;

    // ==== Full-screen video (AnchorView_FullScreen.cpp): the floating controls, the rotation
    // ==== to full screen and the orientation lock. Main thread. The side actions are the side
    // ==== part's (side()).
public:
    // Full screen and the orientation lock.
    void viewDidAppear(bool animated) override;
    void floatWillHidden();
    void lockBtnHidden();
    // Device orientation codes: 1 portrait, 2 upside down, 3 and 4 landscape, 5 face up.
    void orientationChanged(int orientation);
    void rotation_av(float angle);
    void lockAction();
    bool isShowFloatView() const { return m_isShowFloatView; }
    int nowOrientation() const { return m_nowOrientation; }
    bool isLocked() const { return m_isLocked; }
    int lockOrientation() const { return m_lockOrientation; }
    bool isInRotateAnimation() const { return m_isInRotateAnimation; }
    const std::shared_ptr<platform::ui::View>& blackView() const { return m_blackView; }
    const std::shared_ptr<platform::ui::View>& lockButtonBg() const { return m_lockButtonBg; }
    const std::shared_ptr<platform::ui::Button>& lockButton() const { return m_lockButton; }
    const std::shared_ptr<platform::Timer>& lockBtnTimer() const { return m_lockBtnTimer; }

private:
    // The input panels back below the screen before a rotation (the three bars, the emoticons
    // and the gift picker).
    void closeInputPanelsForRotation(double width, double height);
    void setLockPictures(bool locked);
    bool m_isShowFloatView = false;
    int m_nowOrientation = 1;
    bool m_isLocked = false;
    int m_lockOrientation = 1;
    bool m_lastOrientationIsFaceUp = false;
    std::shared_ptr<void> m_orientationNotifications;  // the device's notifications, asked once
    std::shared_ptr<platform::ui::View> m_blackView, m_lockButtonBg;
    std::shared_ptr<platform::ui::Button> m_lockButton;
    // ==== End of the side actions and full-screen block.

    // ==== The session and the parts (declared last: the parts go first, while the rest of the
    // ==== screen still stands).
    const std::shared_ptr<RoomSession> m_session;
    const std::unique_ptr<AnchorGifts> m_gifts;
    const std::unique_ptr<AnchorDebateBridge> m_debateBridge;
    const std::unique_ptr<AnchorSide> m_side;
    const std::unique_ptr<AnchorUsers> m_users;
    const std::unique_ptr<AnchorSendRoad> m_sendRoad;
    const std::unique_ptr<AnchorChatLines> m_chatLines;
    const std::unique_ptr<AnchorStage> m_stage;
    const std::unique_ptr<AnchorChatPanels> m_chatPanels;
    const std::unique_ptr<AnchorInput> m_input;
    const std::unique_ptr<AnchorBars> m_bars;
};
