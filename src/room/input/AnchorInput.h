#pragma once
// The room screen's input: the chat bar and the emoticon panel (their places, raising and
// lowering them, and the requests that bring the chat bar up), the person picker, the robot
// conversation, the quick menu with the inputs it raises, the report button and its target,
// and the layout after a send. It is the delegate of the chat bar and the quick menu. Owned by
// the room screen (AnchorView::input()), which it never outlives; the views hold it through the
// screen's share, so they reach it only while the screen lives.
//
// Threads: main thread only (checked on the entry points).

#include "platform/ui/composites/PopoutMenu.h"
#include "room/input/ChatToolView.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace platform {
struct Notification;
}
class ScreenHold;
class AnchorUsers;
class AnchorSide;
class AnchorChatPanels;
class RoomTool;
class PanelsPlacement;
class faceImageView;
namespace platform::ui {
class Control;
}

class AnchorInput : public ChatToolViewDelegate, public platform::ui::PopoutMenuDelegate {
public:
    // What the input asks of the parts made after it (wired by the screen): the screen's
    // orientation and the send road's flag for the chat bar; the places and raises of the
    // notice and loudspeaker bars, the colour-bar picker and the gift picker (the bars' and the
    // gifts' parts), and the online users' list.
    struct Calls {
        std::function<bool()> isLandscape;
        std::function<std::shared_ptr<std::atomic<bool>>()> chatToolFlag;
        std::function<void()> sendPickersToBack;
        std::function<void()> resignInputFields;
        std::function<void(double y)> placeColorBarView;
        std::function<void(double y)> placeNoticeView;
        std::function<void(double y)> placeLoudSpeakerTool;
        std::function<void()> noticeAction;
        std::function<void()> loudSpeakerAction;
        std::function<void(double y)> placeGiftView;
        std::function<void()> raiseGiftView;
        std::function<void()> showOnlineUsers;
    };
    AnchorInput(const ScreenHold& screen, RoomTool& tool, PanelsPlacement& panels, AnchorUsers& users, AnchorSide& side,
                AnchorChatPanels& chatPanels);
    ~AnchorInput() override;
    AnchorInput(const AnchorInput&) = delete;
    AnchorInput& operator=(const AnchorInput&) = delete;
    void wire(Calls calls) { m_calls = std::move(calls); }

    // The chat bar and the emoticon panel (view load), and their places (y; the panel is 140 high).
    void createChatToolView();
    void createFaceView();
    void placeChatTool(double y);
    void placeFace(double y);
    const std::shared_ptr<ChatToolView>& chattool() const { return m_chattool; }
    const std::shared_ptr<faceImageView>& face() const { return m_face; }
    bool chatToolisClosed() const { return m_chatToolisClosed; }
    void setChatToolisClosed(bool v) { m_chatToolisClosed = v; }
    int whichaction() const { return m_whichaction; }

    // Raises the chat bar (nothing in landscape).
    void chatAction();
    // The chat bar's requests.
    void faceShow() override;
    void faceDown() override;
    void creatPeopleView() override;
    // "CreatChatToolView": the tool of the tab on display comes up.
    void receiveNotificationCreatChatToolView();
    // A name tapped in the public or private panel raises the chat bar, one in the gift records
    // the gift picker (each unless the chat bar is up already).
    void raiseChatToolForName();
    void raiseGiftsForName();
    // The person picker, from the gift picker and from the colour-bar picker.
    void creatPeopleViewFromGiftView();
    void creatPeopleViewFromColorView();
    void createCanSelectPeopleView();
    // The private panel opens on the robot's first line.
    void auotTalkWithRobot(const std::string& userId);

    // The quick menu and the inputs it raises; the report target.
    void createPopoutMenu();
    const std::shared_ptr<platform::ui::PopoutMenu>& menu() const { return m_menu; }
    void popoutMenuDidSelectIndex(platform::ui::PopoutMenu& menu, int index) override;
    void giftAction();
    void recordReportInfo(const platform::Notification& notification);
    const std::string& reportUserId() const { return m_reportUserId; }
    const std::string& reportUserName() const { return m_reportUserName; }
    const std::shared_ptr<platform::ui::Control>& reportBtn() const { return m_reportBtn; }
    void reportBtnClick();

    // Layout after a send: the keyboard down, the tab strip at rest, both pickers down, and the
    // bar of the current tool at rest over the short panels.
    void restoreSendMessageLocation();

private:
    // The chat bar is at rest below its raised place.
    bool chatToolDown() const;

    const ScreenHold& m_screen;
    Calls m_calls;
    RoomTool& m_tool;
    PanelsPlacement& m_panels;
    AnchorUsers& m_users;
    AnchorSide& m_side;
    AnchorChatPanels& m_chatPanels;
    std::shared_ptr<ChatToolView> m_chattool;
    std::shared_ptr<faceImageView> m_face;
    bool m_chatToolisClosed = true;
    int m_whichaction = 0;
    std::shared_ptr<platform::ui::PopoutMenu> m_menu;
    std::shared_ptr<platform::ui::Control> m_reportBtn;
    std::string m_reportUserId, m_reportUserName;
};
