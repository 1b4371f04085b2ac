#pragma once
// The room steps of `corvina --demo`: the demo service's room server (peers/demo) and the room
// screen the hall pushes when the pilot taps the room's tile: it enters on appearing, and its
// event road hands the reports to its handler, which posts the lines of the room. The pilot
// types into the chat bar, taps the online count and turns the device, then leaves through
// the back button and the hang-up bar, as a user does.

#include "app/demo/DemoPilot.h"
#include "peers/demo/DemoRoomService.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class AnchorView;
class HallViewItem;
namespace platform::ui {
class BarButtonItem;
}

class DemoRoom {
public:
    struct User {
        int id = 0;
        std::string name;
        int level = 0;  // in the room
    };
    struct ChatLine {
        std::string from;
        std::string text;
    };

    static constexpr int64_t kRoomID = peers::demo::DemoRoomService::kRoomID;
    static constexpr int kHostID = peers::demo::DemoRoomService::kHostID;

    // The server tells the client that the media server listens on 127.0.0.1:`mediaPort`;
    // `userID` and `nickname` are the signed-in user's, for the room's user list.
    DemoRoom(const std::string& userID, const std::string& nickname, uint16_t mediaPort);
    ~DemoRoom();
    DemoRoom(const DemoRoom&) = delete;
    DemoRoom& operator=(const DemoRoom&) = delete;

    // Taps the room's tile in the hall and runs the main loop until the hall pushed the room
    // screen, the room was entered, its user list arrived and both chat lines were heard.
    // False with the reason otherwise.
    bool enter(const std::shared_ptr<HallViewItem>& tile, std::string& error);
    // Leaves as a user does: an alert of the room answered, the back button tapped (the room
    // is kept in the background) and the hang-up bar's exit button tapped; runs until the
    // room screen has left its room. False with the reason when it could not.
    bool leave(std::string& error);
    // Leaves without a tap, for a visit that was interrupted: the room screen leaves its room
    // at once, as the hang-up bar's exit makes it, with no screen changing hands on the way.
    void leaveAtOnce();

    // The system lines the room screen posted on entering, without their markup.
    const std::vector<std::string>& entryLines() const { return m_entryLines; }
    // The room screen's view tree.
    std::string viewTree() const;
    // The lines the room screen's public panel has written into its page, without markup.
    std::vector<std::string> publicPanelLines() const;
    // Types `text` into the room screen's chat bar and sends it, then runs the main loop until
    // the room server has received it or the bar's checks refused it; `outcome` says which.
    bool say(const std::string& text, std::string& outcome, std::string& error);

    // Turns the device to landscape and back, running the main loop through each rotation;
    // one line per state: the video area's centre and transform, the floating controls' alpha.
    std::vector<std::string> turnDevice();
    // Taps the room screen's online count and reads the three lists it shows (administrators,
    // online users, microphone queue), one line each: "<title> (<n>): <id> <name>, ...".
    std::vector<std::string> onlineLists();

    // Shows the room screen's floating controls (the navigation bar with the online count, the
    // carousel) when they have hidden themselves.
    void showFloatingControls();

    // The lines the room server received from the chat bar.
    int linesSaid() const { return m_said; }
    const std::vector<User>& users() const { return m_users; }
    const std::vector<ChatLine>& chatLines() const { return m_lines; }
    int host() const { return m_host; }
    // The room screen (null before enter()).
    const std::shared_ptr<AnchorView>& anchor() const { return m_anchor; }
    // The room's server (its script and what it received).
    const peers::demo::DemoRoomService& service() const { return m_service; }
    peers::demo::DemoRoomService& service() { return m_service; }
    // The media server address the client settled on.
    const std::string& mediaHost() const { return m_mediaHost; }
    int mediaPort() const { return m_mediaPort; }

private:
    void handle(int code, int arg0, int arg1, const std::string& from, const std::string& text);
    void readRoom();

    bool openChatBar();

    // The steps of enter, in order: the room screen's posts observed, the hall's tile tapped
    // until the room screen is pushed, the entry's answers awaited, the chat lines awaited in
    // the public panel's page.
    void observeRoomPosts();
    bool tapTileUntilPushed(const std::shared_ptr<HallViewItem>& tile, DemoPilot::Clock::time_point deadline,
                            std::string& error);
    bool waitForEntry(DemoPilot::Clock::time_point deadline, std::string& error);
    void waitForChatInPublicPanel();
    // The steps of leave: the room's notice answered, then the back button and the hang-up
    // bar's exit (the floating controls shown first when they hid the back button).
    bool hasLeft() const;
    void answerRoomAlert(DemoPilot::Clock::time_point deadline);
    bool leaveThroughHangupBar(DemoPilot::Clock::time_point deadline, std::string& error);
    void revealBackButton(const std::shared_ptr<platform::ui::BarButtonItem>& back,
                          DemoPilot::Clock::time_point deadline);

    peers::demo::DemoRoomService m_service;
    std::shared_ptr<AnchorView> m_anchor;
    bool m_started = false;
    // Filled by the handler's thread, moved to the main loop.
    std::vector<std::string> m_entryLines;

    // Main loop only.
    bool m_entered = false;
    bool m_listed = false;
    int m_failure = 0;  // the client's report code of a refused enter or lost connection
    int m_failureArg = 0;
    int m_host = 0;
    std::vector<User> m_users;
    std::vector<ChatLine> m_lines;
    std::string m_mediaHost;
    int m_mediaPort = 0;
    int m_said = 0;
};
