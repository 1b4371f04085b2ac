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
#include "platform/ui/composites/PopoutMenu.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextField.h"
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
class AnchorSeats;
class AnchorMedia;
class AnchorVideoArea;
class AnchorFullScreen;
namespace platform::ui {
class Control;
class Label;
class PopoutMenu;
class View;
}  // namespace platform::ui
// The views of the stage that other modules reach by name (see the block below).
namespace platform::ui {
class Carousel;
class ScrollView;
class View;
}  // namespace platform::ui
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
    // Leaving display, the screen puts back at once what it and its debate screen slid aside:
    // the side-menu container at 0, no touch catcher, no user list over the window.
    void putHomeBackAtOnce();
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
    // Releases the media module (closing every output first when `session` had it initialised).
    static void FreeAVModule(RoomSession& session);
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
    // AnchorView_Leave.cpp); the seat and host events are the stage's (seats(), media()).
    void connectRoomLost();
    void enterRoomSucceeded(int nBlockSysInfo);
    void enterRoomFailedParam(int result, int param);
    void enterRoomFromRoad();
    void passwordRefused();
    void reconnectFromRoad();
    void roomClosed();
    void kickNotice(const std::optional<std::string>& text);
    void kickedOut(int minutes, const std::optional<std::string>& reason);
    void quitRoom();
    void exitApplication(const std::optional<std::string>& reason);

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
    // ==== The stage: seats, media, video area, switches and full screen (room/stage). The media
    // ==== state itself is RoomMediaState.h. Main thread.
public:
    // The screen on display: the full-screen part follows the device's orientation.
    void viewDidAppear(bool animated) override;
    AnchorSeats& seats() { return *m_seats; }
    AnchorMedia& media() { return *m_media; }
    AnchorVideoArea& videoArea() { return *m_videoArea; }
    AnchorFullScreen& fullScreen() { return *m_fullScreen; }
    // The stage's views and operations that other modules and the screen's life cycle reach by name.
    const std::shared_ptr<platform::ui::View>& avplayserView() const;
    const std::shared_ptr<platform::ui::ScrollView>& avScrollView() const;
    const std::shared_ptr<platform::ui::Carousel>& carousel() const;
    void initAVPlayerView();
    void floatAppear();
    // The title view's host line and fans count, which the stage fills (null before the view is loaded).
    const std::shared_ptr<platform::ui::Label>& anthorName() const { return m_anthorName; }
    const std::shared_ptr<platform::ui::Label>& fansLab() const { return m_fansLab; }
    // A rotation of the video area in progress (set by the full-screen part).
    bool isInRotateAnimation() const { return m_isInRotateAnimation; }
    void setIsInRotateAnimation(bool v) { m_isInRotateAnimation = v; }
    // The full-screen part's requests for a rotation: the keyboard down first, then (inside the
    // rotation's animation) the three bars, the emoticons and the gift picker below the screen
    // (width × height) and the tab strip and message panels at rest.
    void resignInputFieldsForRotation();
    void layOutForRotation(double width, double height);
    // ==== End of the stage block.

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
    std::shared_ptr<MAlertView> m_mAlert;
    std::shared_ptr<platform::ui::TextField> m_accountField;
    bool m_isInRightView = false;
    bool m_isInBackGround = false;
    bool m_isInRotateAnimation = false;
    int m_whichTool = 0;
    platform::ui::Point m_touchBeganPoint{};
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
    const std::unique_ptr<AnchorSeats> m_seats;
    const std::unique_ptr<AnchorMedia> m_media;
    const std::unique_ptr<AnchorVideoArea> m_videoArea;
    const std::unique_ptr<AnchorFullScreen> m_fullScreen;
};
