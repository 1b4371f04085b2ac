#pragma once
// The room screen. It holds the screen's life cycle (loading, appearing, disappearing), the
// room event handler (HandleMessage, one report at a time on the room event queue's worker
// under g_HandleMessageMutex, dispatched to the part whose state the report touches) and the
// answers to its alerts; it owns the state of the stay (RoomSession) and one part per area:
// entering and leaving (life/), its own layout and the home container's slide (screen/), the
// chat panels, lines and input (chat/), the send road (send/), gifts and marquees (gifts/), the
// stage (stage/), the debate bridge (debate/), side actions (side/), user lists and bars (users/).
//
// Threads: the handler runs on the event worker (checked); the life cycle on the main thread; each part
// states which thread may touch it. Work queued on the main thread holds the screen weakly, so
// a released screen receives nothing. The parts know only the screen's hold (ScreenHold.h) and
// the parts made before them; what they ask of later parts goes through calls wired here.

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/ui/alerts/AlertViewDelegate.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Color.h"
#include "room/ScreenHold.h"
#include "room/road/RoomTool.h"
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
class AnchorEntry;
class AnchorLeave;
class AnchorLayout;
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

class AnchorView : public platform::ui::ViewController, public IAnchorView, public platform::ui::AlertViewDelegate {
public:
    // The screen may be made on any thread: making it touches no view.
    static std::shared_ptr<AnchorView> make();
    static std::shared_ptr<AnchorView> initWithNibNameBundle() { return make(); }
    AnchorView();
    ~AnchorView() override;

    // Life cycle ---------------------------------------------------------------------------
    // Loading builds the parts' views and observers; appearing enters the room (unless it is
    // entered or hung up); disappearing puts the home container back and the bars as they were.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // The screen on display: the full-screen part follows the device's orientation.
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) const { return orientation == 1; }
    bool wantsFullScreenLayout() const { return true; }
    void touchesBegan(const platform::ui::Touches& touches) override;
    void touchesMoved(const platform::ui::Touches& touches) override;
    void touchesEnded(const platform::ui::Touches& touches) override;
    // The answers to the screen's alerts, by tag: 100 and 110 the leaving part's, 4001 the
    // stage's (video away from WiFi), 4002 the side's (recharge).
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

    // The room event handler, observer of "PostMessage" from the moment the view is loaded.
    void HandleMessage(const platform::Notification& notification);

    // Leaving (IAnchorView and the callers that leave a room by name).
    void ExitHangupRoom() override;
    void backAction() override;
    void quitRoom();
    bool isFromMenuView() const override { return m_hold.isFromMenuView(); }
    void setIsFromMenuView(bool v) override { m_hold.setIsFromMenuView(v); }

    // ==== What other modules read by name: where the screen stands, and its views.
    bool isInRoom() const;
    bool isInRoomView() const;
    bool isInRightView() const;
    bool isInRotateAnimation() const;
    // The debate screen inside the room (made by name "BriskoChatsController").
    std::shared_ptr<platform::ui::ViewController> briskoChatController() const { return m_hold.debateScreen(); }
    const std::shared_ptr<PublicChatView>& pubchat() const;
    const std::shared_ptr<GiftInfoView>& giftInfo() const;
    const std::shared_ptr<ChatToolView>& chattool() const;
    const std::shared_ptr<platform::ui::PopoutMenu>& menu() const;
    const std::shared_ptr<GiftView>& giftView() const;
    const std::shared_ptr<platform::ui::View>& avplayserView() const;
    const std::shared_ptr<platform::ui::ScrollView>& avScrollView() const;
    const std::shared_ptr<platform::ui::Carousel>& carousel() const;
    // The people picked as targets (the user part's list).
    platform::Value people_num_array() const;

    // ==== The parts of the screen (each states which thread may touch it) ====================
    // The state of this stay in the room (made current with the screen; see RoomSession.h).
    RoomSession& session() { return *m_session; }
    // The tool shown under the panels (handed to the parts that switch it).
    RoomTool& tool() { return m_tool; }
    AnchorEntry& entry() { return *m_entry; }
    AnchorLeave& leave() { return *m_leave; }
    AnchorLayout& layout() { return *m_layout; }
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
    AnchorSeats& seats() { return *m_seats; }
    AnchorMedia& media() { return *m_media; }
    AnchorVideoArea& videoArea() { return *m_videoArea; }
    AnchorFullScreen& fullScreen() { return *m_fullScreen; }

private:
    // For the screen's own work (the parts use their ScreenHold): this screen held weakly; `work`
    // run on the main thread with this screen unless it has gone by then; `handler` registered
    // (this screen held weakly) for `name`, replacing any earlier registration (the screen is let
    // go on the main thread, never on a posting worker).
    std::weak_ptr<AnchorView> weakScreen() { return std::static_pointer_cast<AnchorView>(shared_from_this()); }
    template <typename Work>
    void onMain(Work work, const platform::RunLoop::Where& where = platform::RunLoop::Where::current()) {
        std::weak_ptr<AnchorView> weak = weakScreen();
        platform::RunLoop::main().perform(
            [weak, work = std::move(work)]() mutable {
                if (auto self = weak.lock()) work(*self);
            },
            where);
    }
    void observeOnMain(const char* name, std::function<void(AnchorView&, const platform::Notification&)> handler);

    // viewDidLoad's steps: the navigation bar's buttons; the observers of the screen's own names.
    void makeNavigationButtons();
    void observeScreenNotifications();
    void resetScreenState();
    void createPanels();
    // The parts' calls to parts made after them, wired once every part is made.
    void wireParts();
    // HandleMessage's two tables: the codes of settings, kicks and own values (above 1223), and
    // the room's events. `record` is the report's payload.
    void handleStateReport(int nMessage, int nArg0, int nArg1, const platform::Value& record);
    void handleRoomEvent(int nMessage, int nArg0, int nArg1, const platform::Value& record);

    bool m_isViewLoadedOnce = false;
    platform::NotificationCenter::Token m_postMessageToken = 0;

    // ==== The session and the parts (declared last: the parts go first, while the rest of the
    // ==== screen still stands). The parts are made in this order, each handed the screen's hold,
    // ==== the session, the tool and the parts made before it that it uses; what a part asks of
    // ==== one made after it goes through the calls the screen wires (wireParts).
    // The parts' hold on this screen (its view controller, its life, the main-thread hop).
    ScreenHold m_hold{*this, this};
    const std::shared_ptr<RoomSession> m_session;
    RoomTool m_tool;
    const std::unique_ptr<AnchorUsers> m_users;
    const std::unique_ptr<AnchorSide> m_side;
    const std::unique_ptr<AnchorChatPanels> m_chatPanels;
    const std::unique_ptr<AnchorChatLines> m_chatLines;
    const std::unique_ptr<AnchorInput> m_input;
    const std::unique_ptr<AnchorGifts> m_gifts;
    const std::unique_ptr<AnchorBars> m_bars;
    const std::unique_ptr<AnchorLayout> m_layout;
    const std::unique_ptr<AnchorLeave> m_leave;
    const std::unique_ptr<AnchorEntry> m_entry;
    const std::unique_ptr<AnchorSendRoad> m_sendRoad;
    const std::unique_ptr<AnchorSeats> m_seats;
    const std::unique_ptr<AnchorVideoArea> m_videoArea;
    const std::unique_ptr<AnchorFullScreen> m_fullScreen;
    const std::unique_ptr<AnchorMedia> m_media;
    const std::unique_ptr<AnchorDebateBridge> m_debateBridge;
    const std::unique_ptr<AnchorStage> m_stage;
};
