#pragma once
// The room screen's bars: the temporary-notice and loudspeaker bars and the colour-bar picker
// (creating them, their places, raising and lowering them), the keyboard leaving their fields,
// and the tap on the online count, which lowers them all. It is the delegate of the two bars
// and the picker. Owned by the room screen (AnchorView::bars()), which it never outlives; the
// views hold it through the screen's share, so they reach it only while the screen lives.
//
// Threads: main thread only (checked on the entry points).

#include "room/bars/ColorBarView.h"
#include "room/bars/LoudSpeaker.h"
#include "room/bars/NoticeView.h"

#include <atomic>
#include <functional>
#include <memory>

namespace platform::ui {
class View;
}
class AnchorInput;
class ScreenHold;
class AnchorUsers;
class AnchorGifts;
class RoomTool;
class PanelsPlacement;

class AnchorBars : public LoudSpeakerDelegate, public NoticeViewDelegate, public ColorBarViewDelegate {
public:
    // What the bars ask of the parts made after them (wired by the screen): the send road's
    // flags for the notice and loudspeaker bars, the video area put back at the top, and the
    // screen moved to its left side.
    struct Calls {
        std::function<std::shared_ptr<std::atomic<bool>>()> noticeFlag;
        std::function<std::shared_ptr<std::atomic<bool>>()> loudSpeakerFlag;
        std::function<std::shared_ptr<platform::ui::View>()> videoArea;
        std::function<void()> moveToLeftSide;
    };
    AnchorBars(const ScreenHold& screen, RoomTool& tool, PanelsPlacement& panels, AnchorUsers& users,
               AnchorGifts& gifts, AnchorInput& input);
    ~AnchorBars() override;
    AnchorBars(const AnchorBars&) = delete;
    AnchorBars& operator=(const AnchorBars&) = delete;
    void wire(Calls calls) { m_calls = std::move(calls); }

    // Creating the bars and the picker (view load).
    void createNoticeView();
    void createLoudSpeakerTool();
    void createColorBarView();
    const std::shared_ptr<NoticeView>& noticeView() const { return m_noticeView; }
    const std::shared_ptr<LoudSpeaker>& loudSpeakerTool() const { return m_loudSpeakerTool; }
    const std::shared_ptr<ColorBarView>& colorBarView() const { return m_colorBarView; }
    // Places the notice and loudspeaker bars (height 78) and the picker at y.
    void placeNoticeView(double y);
    void placeLoudSpeakerTool(double y);
    void placeColorBarView(double y);
    // The text fields of the chat, notice and loudspeaker bars resign (the keyboard goes).
    void resignInputFields();
    // The gift and colour-bar pickers behind everything else.
    void sendPickersToBack();

    // The quick menu's raises.
    void noticeAction();
    void loudSpeakerAction();
    // The bars' and the picker's requests.
    void noticeViewFaceShow() override;
    void noticeViewDown() override;
    void noticeViewKeyBoardDown() override;
    void loudSpeakerFaceShow() override;
    void loudSpeakerDown() override;
    void creatPeopleViewFromColorView() override;
    void colorDownFromColorView() override;
    // The tap on the online count: the lists refreshed and shown, every bar down.
    void actionOnlineNumber();

private:
    template <typename Delegate>
    std::shared_ptr<Delegate> delegateOf();

    const ScreenHold& m_screen;
    Calls m_calls;
    RoomTool& m_tool;
    PanelsPlacement& m_panels;
    AnchorUsers& m_users;
    AnchorGifts& m_gifts;
    AnchorInput& m_input;
    std::shared_ptr<NoticeView> m_noticeView;
    std::shared_ptr<LoudSpeaker> m_loudSpeakerTool;
    std::shared_ptr<ColorBarView> m_colorBarView;
};
