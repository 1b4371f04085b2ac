#pragma once
// The room screen's media: the media module started for the room's media server and streams,
// one host shown at a time in the video area, and the host events (a host shown first, switched
// to, speaking or silent, leaving his microphone). Owned by the room screen
// (AnchorView::media()), which it never outlives. The module and the seat table are the room's
// media state (RoomMediaState.h).
//
// Threads: the host events (onChangeAudioStatesStates, onCompereLeave) run on the room event worker
// under g_HandleMessageMutex (checked) and move their screen work to the main thread; everything
// else belongs to the main thread and checks it. Every module call, and every read or write of the
// seat table, the shown slot and host and the speaking flags, is made under g_MicMutex.

#include "platform/ui/views/Geometry.h"

#include <functional>
#include <memory>

class ScreenHold;
class AnchorLayout;
class AnchorSeats;
class AnchorVideoArea;
class RoomSession;
namespace platform::ui {
class Image;
}

class AnchorMedia {
public:
    // What the media part asks of the stage made after it (wired by the screen): whether the
    // stage is in the background.
    struct Calls {
        std::function<bool()> isInBackGround;
    };
    AnchorMedia(const ScreenHold& screen, RoomSession& session, AnchorLayout& layout, AnchorSeats& seats,
                AnchorVideoArea& videoArea);
    AnchorMedia(const AnchorMedia&) = delete;
    AnchorMedia& operator=(const AnchorMedia&) = delete;
    void wire(Calls calls) { m_calls = std::move(calls); }

    // Draws the image into a bitmap of the given size (an image without pixels stays so).
    static std::shared_ptr<platform::ui::Image> reSizeImageToSize(const std::shared_ptr<platform::ui::Image>& image,
                                                                  platform::ui::Size size);

    // The module made and started if need be, then the user shown when he sits on a public
    // microphone.
    void initFirstVideoShow(int userId);
    // Makes the default pictures of the outputs (loading, and video closed) at the current room's
    // video size ahead of the host's output, off the main thread. Any thread.
    static void prepareDefaultFrames();
    // A new media connection for the shown slot (a private microphone is its own room).
    void changAVView();
    // The host of the slot shown (a first show starts the module).
    void onChangeAnchor(int slot);
    // The title's host line ("公麦N:" or "私麦N:" and his name) and his level badge.
    void upAnthorNameAndMic();

    // The host events.
    void onChangeAudioStatesStates(int userId, int state);
    void onCompereLeave(int userId);

private:
    // Where the stage turns when a host leaves.
    enum class SeatMove { None, Previous, Next, Alone };
    static SeatMove seatMoveAfterLeave(const RoomSession& session, int shown);
    void closeLastHost(int userId);
    void turnFromLeavingHost(int userId, SeatMove move, int shown);
    const ScreenHold& m_screen;
    Calls m_calls;
    RoomSession& m_session;
    AnchorLayout& m_layout;
    AnchorSeats& m_seats;
    AnchorVideoArea& m_videoArea;
};
