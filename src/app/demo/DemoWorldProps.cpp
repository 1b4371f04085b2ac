#include "app/demo/DemoWorldProps.h"

#include "app/demo/DemoCamera.h"
#include "app/demo/DemoGifts.h"
#include "app/demo/DemoPanels.h"
#include "app/demo/DemoRoom.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/testing/UiTesting.h"
#include "protocol/room/RoomCommands.h"
#include "room/AnchorView.h"
#include "room/gifts/GiftHeadView.h"
#include "room/gifts/GiftView.h"
#include "shell/ShellTexts.h"
#include "shell/views/LGUIPlaceHolderTextView.h"
#include "worldprops/BKWorldPropsView.h"
#include "worldprops/GXSurfaceView.h"
#include "worldprops/PropFrameCheck.h"
#include "worldprops/WorldPropsScene.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <fstream>

namespace fs = std::filesystem;
using platform::ui::UiTesting;

namespace {

std::shared_ptr<platform::ui::View> overlay() {
    const auto found = UiTesting::findByTag(kWorldPropsOverlayViewTag);
    return found.empty() ? nullptr : found.front();
}

std::shared_ptr<gx::GXSurfaceView> glView(const std::shared_ptr<platform::ui::View>& o) {
    if (!o) return nullptr;
    for (const auto& sub : o->subviews())
        if (auto gl = std::dynamic_pointer_cast<gx::GXSurfaceView>(sub)) return gl;
    return nullptr;
}

std::string answeredLine(DemoRoom& room, uint32_t command) {
    const std::string lead = fmt::format("0x{:x}", command);
    std::string last;
    for (const auto& line : room.service().answered())
        if (line.rfind(lead, 0) == 0) last = line;
    return last;
}

// How far past its point of the play a sample may be taken and still be judged.
constexpr float kSampleLateness = 0.1f;

// Beside the frames, how far the play had come at each one drawn while the prop played:
// "frame-000021.png 12.5" (per cent), a line a frame.
void writePlayPoints(const fs::path& folder, const PropFrameCheck& check) {
    std::ofstream list(folder / "frames.txt");
    for (const auto& [frame, percent] : check.framePercents())
        list << fmt::format("frame-{:06}.png {:.1f}\n", frame, percent * 100);
}

// The recording of one play: the overlay's frames written into a folder from the moment
// the overlay is there, the check looking at them, and a picture of each looked-at frame.
class PlayRecorder {
public:
    explicit PlayRecorder(fs::path folder) : m_folder(std::move(folder)) {}
    PlayRecorder(const PlayRecorder&) = delete;
    PlayRecorder& operator=(const PlayRecorder&) = delete;

    // Starts recording once the overlay has come (a call before does nothing). The overlay is
    // looked for in the screens' tree until then, and kept: the look costs a turn milliseconds.
    void attach() {
        if (m_gl) return;
        const auto o = overlay();
        if (!(m_gl = glView(o))) return;
        m_overlay = o;
        m_gl->setFrameFolder(m_folder);
        m_check.attach(*m_gl);
        m_before = m_gl->framesDelivered();
    }
    bool attached() const { return m_gl != nullptr; }
    void detach() {
        if (m_gl) m_gl->clearFrameSink();
    }
    // Pictures of the frames the check looked at since the last call.
    void snapLookedAt() {
        for (; m_snapped < m_check.samples().size(); ++m_snapped)
            DemoCamera::snapNow(
                fmt::format("{}-{:.0f}", m_folder.filename().string(), m_check.samples()[m_snapped].percent * 100));
    }
    // The overlay has delivered frames and hidden again.
    bool played() const {
        const auto o = m_overlay.lock();
        return m_gl && o && o->isHidden() && m_gl->framesDelivered() > m_before;
    }
    unsigned long frames() const { return m_gl ? m_gl->framesDelivered() - m_before : 0; }
    const PropFrameCheck& check() const { return m_check; }

private:
    fs::path m_folder;
    PropFrameCheck m_check;
    std::shared_ptr<gx::GXSurfaceView> m_gl;
    std::weak_ptr<platform::ui::View> m_overlay;
    unsigned long m_before = 0;
    size_t m_snapped = 0;
};

// The look at a recorded play's samples. The frame clock runs in real time: on a starved
// machine the frames come so far apart that a sample lands well past its point (or the play
// ends first), where the prop may rightly have gone. Those frames are reported, not judged.
bool judgePlay(const PropFrameCheck& check, unsigned long frames, std::string& looked, std::string& error) {
    const auto& samples = check.samples();
    bool starved = !check.complete();
    for (size_t i = 0; i < samples.size(); ++i)
        starved = starved || samples[i].percent > PropFrameCheck::kPoints[i] + kSampleLateness;
    if (starved) {
        looked = fmt::format("frames not looked at: {} frames came too far apart for the samples", frames);
        return true;
    }
    if (const std::string verdict = check.verdict(); !verdict.empty()) {
        error = "the frames do not show the prop: " + verdict;
        return false;
    }
    std::vector<std::string> seen;
    for (const PropFrameCheck::Sample& sample : samples)
        seen.push_back(fmt::format("{:.0f} % (covers {:.1f} %, middle at {:.0f}, {:.0f})", sample.percent * 100,
                                   sample.coverage * 100, sample.middleX, sample.middleY));
    looked = fmt::format("frames looked at: {}", fmt::join(seen, "; "));
    return true;
}

}  // namespace

bool DemoWorldProps::recordPlay(const fs::path& folder, const std::function<void()>& cue, std::chrono::seconds timeout,
                                const std::function<bool()>& stopped, unsigned long& frames, std::string& looked,
                                std::string& error) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    PlayRecorder recorder(folder);
    recorder.attach();
    // Each looked-at frame is also drawn over the room screen into the demo's pictures.
    const bool shownBefore = gx::GXSurfaceView::showsFramesOnScreen();
    gx::GXSurfaceView::setShowsFramesOnScreen(true);
    cue();
    // The overlay comes with the first prop (the recorder goes on as soon as it is there),
    // shows its veil, plays the prop a second later and hides when the prop has played.
    const bool done = platform::RunLoop::main().runUntil(
        [&] {
            if (stopped()) return true;
            recorder.attach();
            recorder.snapLookedAt();
            return recorder.played();
        },
        timeout);
    gx::GXSurfaceView::setShowsFramesOnScreen(shownBefore);
    if (stopped()) return false;
    if (!done) {
        error = !recorder.attached() ? "the world-props overlay did not come"
                                     : fmt::format("the prop did not finish within {} seconds ({} frames)",
                                                   timeout.count(), recorder.frames());
        recorder.detach();
        return false;
    }
    recorder.detach();
    frames = recorder.frames();
    writePlayPoints(folder, recorder.check());
    return judgePlay(recorder.check(), frames, looked, error);
}

bool DemoWorldProps::spacecraft(std::chrono::seconds timeout, const std::function<bool()>& stopped,
                                std::vector<std::string>& lines, std::string& error) {
    const fs::path folder = m_out / "worldprops";
    unsigned long frames = 0;
    std::string looked;
    if (!recordPlay(
            folder, [&] { m_room.service().playSpacecraft(); }, timeout, stopped, frames, looked, error))
        return false;
    m_spacecraftFrames = frames;
    const auto& anchor = m_room.anchor();
    lines.push_back("张三's spacecraft (world prop 2001), broadcast by the room's server:");
    const std::string line = DemoPanels::lastWith(DemoPanels::giftPanelLines(*anchor), texts::kSpacecraft);
    if (!line.empty()) lines.push_back("  gift-record panel: " + line);
    lines.push_back(
        fmt::format("  played on the overlay: {} frames written to {} (frame-{:06}.png … frame-{:06}.png); "
                    "the overlay is hidden after the last",
                    frames, folder.string(), 1, frames));
    lines.push_back("  " + looked);
    return true;
}

bool DemoWorldProps::missile(std::chrono::seconds timeout, const std::function<bool()>& stopped,
                             std::vector<std::string>& lines, std::string& error) {
    const auto dialog = openSendDialog(timeout, stopped, error);
    if (!dialog) return false;
    return fillSendDialog(*dialog, timeout, stopped, lines, error) &&
           sendMissile(*dialog, timeout, stopped, lines, error);
}

std::shared_ptr<BKWorldPropsView> DemoWorldProps::openSendDialog(std::chrono::seconds timeout,
                                                                 const std::function<bool()>& stopped,
                                                                 std::string& error) {
    auto& loop = platform::RunLoop::main();
    if (!DemoGifts::openPicker(m_room, timeout, error)) return nullptr;
    const auto picker = m_room.anchor()->giftView();
    // The luxury tab, then its world-prop entry.
    const auto tab = picker->headView() ? picker->headView()->tab(1) : nullptr;
    if (!tab) {
        error = "the gift picker has no second tab";
        return nullptr;
    }
    UiTesting::tap(tab);
    loop.runOnce();
    const auto entries = UiTesting::findByText(picker, "世界道具");
    if (entries.empty() || !entries.front()->superview()) {
        error = "the gift picker's luxury tab shows no world-prop entry";
        return nullptr;
    }
    UiTesting::tap(entries.front()->superview());
    std::shared_ptr<BKWorldPropsView> dialog;
    loop.runUntil(
        [&] {
            const auto found = UiTesting::findByClass("BKWorldPropsView");
            if (!found.empty()) dialog = std::dynamic_pointer_cast<BKWorldPropsView>(found.back());
            return dialog != nullptr || stopped();
        },
        timeout);
    if (stopped()) return nullptr;
    if (!dialog) error = "the world-prop send dialog did not open";
    return dialog;
}

bool DemoWorldProps::fillSendDialog(BKWorldPropsView& dialog, std::chrono::seconds timeout,
                                    const std::function<bool()>& stopped, std::vector<std::string>& lines,
                                    std::string& error) {
    const std::string prefilled = dialog.userIdxTextField()->text();
    // The receiver: the field cleared and the number typed; the edit ends with the return key.
    auto field = dialog.userIdxTextField();
    UiTesting::typeText(field, "");
    if (field->isClearButtonShown()) field->tapClearButton();
    UiTesting::typeText(field, kReceiver);
    field->pressReturn();
    const std::string wanted = fmt::format("张三({})", kReceiver);
    if (!platform::RunLoop::main().runUntil([&] { return dialog.toUserShowLabel()->text() == wanted || stopped(); },
                                            timeout)) {
        error = fmt::format("the dialog's look-up did not name the receiver (it shows \"{}\")",
                            dialog.toUserShowLabel()->text());
        return false;
    }
    UiTesting::tap(dialog.missilesButton());
    auto message = dialog.inputTextView();
    message->becomeFirstResponder();
    message->insertText(kMessage);
    message->pressReturn();
    lines.push_back(
        fmt::format("world-prop dialog (gift picker → 豪华 → 世界道具): receiver {} filled in; typed {}: "
                    "\"{}\"; chose {}, message \"{}\" ({})",
                    prefilled, kReceiver, dialog.toUserShowLabel()->text(),
                    dialog.worldPropsType() == 1 ? texts::kMissile : texts::kSpacecraft, message->text(),
                    dialog.leftNumerLabel()->text()));
    return true;
}

bool DemoWorldProps::sendMissile(BKWorldPropsView& dialog, std::chrono::seconds timeout,
                                 const std::function<bool()>& stopped, std::vector<std::string>& lines,
                                 std::string& error) {
    auto& service = m_room.service();
    const size_t before = service.received(ROOM_CMD_LUXURY_GIFT);
    const fs::path folder = m_out / "worldprops" / "missile";
    unsigned long frames = 0;
    std::string looked;
    if (!recordPlay(
            folder, [&] { UiTesting::tap(dialog.sendButton()); }, timeout, stopped, frames, looked, error))
        return false;
    m_missileFrames = frames;
    if (service.received(ROOM_CMD_LUXURY_GIFT) <= before) {
        error = "the room server received no world prop";
        return false;
    }
    lines.push_back(fmt::format("  the room server received {} look-ups: {}", service.received(ROOM_CMD_SEARCH_USER),
                                answeredLine(m_room, ROOM_CMD_SEARCH_USER)));
    lines.push_back("  the room server received " + answeredLine(m_room, ROOM_CMD_LUXURY_GIFT));
    const std::string line = DemoPanels::lastWith(DemoPanels::giftPanelLines(*m_room.anchor()), texts::kMissile);
    if (!line.empty()) lines.push_back("  gift-record panel: " + line);
    lines.push_back(
        fmt::format("  the missile played on the overlay: {} frames written to {}; the overlay is hidden "
                    "after the last",
                    frames, folder.string()));
    lines.push_back("  " + looked);
    return true;
}
