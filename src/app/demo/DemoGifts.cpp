/*
 * Drives the room screen through a gift's whole path with simulated taps and drags, and records
 * the marquees that pass over the video area. Sending runs in a fixed order: pages over the room
 * are closed, the host's name is tapped in the public panel, the picker's sheets set person and
 * count, and the gift is tapped until both server and record panel show it. Each step waits by
 * running the main run loop, which lets the interface move on meanwhile. The marquee steps share
 * one watch, which must exist before the server plays its gift and prize, because its list and its
 * clock feed both reports.
 */
#include "app/demo/DemoGifts.h"

#include "app/demo/DemoPanels.h"
#include "app/demo/DemoRoom.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/composites/PopoutMenu.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/PickerView.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/ui/web/WebView.h"
#include "protocol/room/RoomCommands.h"
#include "room/AnchorView.h"
#include "room/gifts/GiftView.h"
#include "room/gifts/PMarquee.h"
#include "room/input/ChatToolView.h"
#include "room/panels/PublicChatView.h"
#include "shell/views/WDActionSheet.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

using platform::ui::UiTesting;
namespace ui = platform::ui;

namespace {

// Tag by which a marquee is told from the other subviews of the video area; look() still checks
// the class, so another view with this tag is passed over.
constexpr int kMarqueeTag = 888;

// Fractional seconds rather than a whole-unit cast, so 1500 ms gives 1.5 and the reports can show
// tenths.
double secondsSince(platform::Nanos start) {
    return std::chrono::duration<double>(platform::Clock::now() - start).count();
}

}  // namespace

// The watch ---------------------------------------------------------------------------------------

DemoMarqueeWatch::DemoMarqueeWatch(DemoRoom& room, const std::string& out)
    : m_room(room), m_start(platform::Clock::now()), m_shots(out) {
    // Polls every 50 ms, so a marquee's recorded appearance can lag its real one by about that
    // much. Ticks need the run loop to turn, which the waits of the other steps provide.
    m_timer = platform::Timer::scheduled(std::chrono::milliseconds(50), true, [this](platform::Timer&) { look(); });
}

// The timer's callback holds a bare pointer to this object, so the timer has to stop before the
// object goes.
DemoMarqueeWatch::~DemoMarqueeWatch() {
    if (m_timer) m_timer->invalidate();
}

// One poll: finds marquees not met before and writes down their texts, place and timing once, at
// first sight. Later changes to a marquee are not followed here. Without a room screen there is
// nothing to look at, and the next tick tries again.
void DemoMarqueeWatch::look() {
    const auto& anchor = m_room.anchor();
    if (!anchor) return;
    // Marquees are looked for among the direct subviews of the player's view, or of the screen's
    // own view while there is no player view.
    const auto area = anchor->avplayserView() ? anchor->avplayserView() : anchor->view();
    for (const auto& view : area->subviews()) {
        if (view->tag() != kMarqueeTag) continue;
        const auto marquee = std::dynamic_pointer_cast<PMarquee>(view);
        // The known marquees are held weakly, so the watch does not prolong their life. An entry
        // whose marquee is gone locks to null and cannot match the non-null one compared here.
        if (!marquee || std::any_of(m_known.begin(), m_known.end(), [&](const auto& k) { return k.lock() == marquee; }))
            continue;
        m_known.push_back(marquee);
        Seen seen;
        const auto& texts = marquee->showTextsList();
        // Joins the pieces with single spaces and none in front: "a", "b", "c" become "a b c".
        for (const auto& text : texts) seen.texts += (seen.texts.empty() ? "" : " ") + text.content;
        const auto frame = marquee->frame();
        seen.x = frame.origin.x;
        seen.y = frame.origin.y;
        seen.width = frame.size.width;
        seen.height = frame.size.height;
        // The kind is worked out from shape, since nothing else is read to tell them apart. A
        // marquee at the very top (y 0) is a world prop whatever its text; below that, exactly
        // five text pieces mean a gift and any other number a prize. Changing how many pieces a
        // gift marquee has would turn it into a "prize" here and upset count() and both reports.
        seen.kind = seen.y == 0 ? "world prop" : texts.size() == 5 ? "gift" : "prize";
        // Despite its name, the result is used as the number of seconds the marquee holds its row,
        // and the due time of the next one is reckoned from it.
        seen.holdSeconds = PMarquee::calculateShowWidthByImageShowTextsList(marquee->dicShowImage(), texts);
        seen.passSeconds = marquee->passSeconds();
        seen.laps = marquee->showLap();
        seen.appearedAfter = secondsSince(m_start);
        // Gift and prize marquees are also handed to the picture taker under their kind, the same
        // key reportMarquees() later asks about. World props are listed but not followed.
        if (seen.kind != "world prop") m_shots.follow(marquee, seen.kind);
        m_seen.push_back(std::move(seen));
    }
}

// Counts from the same start as each appearedAfter, so the two can be subtracted directly.
double DemoMarqueeWatch::elapsed() const { return secondsSince(m_start); }

// Compares the exact words look() assigns: "world prop", "gift" or "prize". Any other word gives
// 0.
size_t DemoMarqueeWatch::count(const std::string& kind) const {
    return static_cast<size_t>(
        std::count_if(m_seen.begin(), m_seen.end(), [&](const Seen& s) { return s.kind == kind; }));
}

// The width appears twice on purpose: once as the size, once as the x where the row starts, at the
// right edge. The time is measured from the watch's construction, so the words about the cue hold
// only if the watch is made right before the gift is played.
std::string DemoMarqueeWatch::describe(const Seen& m) {
    return fmt::format(
        "{} marquee \"{}\" over the video area at y {:g} ({:g} × {:g}), its row passing from x {:g} "
        "to x {:g}; shown {:.1f} s after the luxury gift's cue, held {} s ({} passes of {:.1f} s)",
        m.kind, m.texts, m.y, m.width, m.height, m.width, m.x, m.appearedAfter, m.holdSeconds, m.laps, m.passSeconds);
}

// The picker -------------------------------------------------------------------------------------

std::vector<std::string> DemoGifts::closePagesOverRoom(DemoRoom& room, std::chrono::seconds timeout) {
    // Closes at most three pages, one after the other, and returns a report line for each. A page
    // without a 关闭 text ends the loop and stays up. The timeout applies to each page anew, so the
    // whole call may take three times as long.
    std::vector<std::string> closed;
    const auto& anchor = room.anchor();
    const auto nav = anchor ? anchor->navigationController() : nullptr;
    auto& loop = platform::RunLoop::main();
    for (int i = 0; nav && nav->presentedViewController() && i < 3; ++i) {
        const auto page = nav->presentedViewController();
        const auto buttons = UiTesting::findByText(page->view(), "关闭");
        if (buttons.empty()) break;
        const auto pageNav = std::dynamic_pointer_cast<platform::ui::NavigationController>(page);
        // For a page wrapped in a navigation controller the report names the screen on top, which
        // says more than the wrapper's class.
        const auto shown = pageNav && pageNav->topViewController() ? pageNav->topViewController() : page;
        closed.push_back(fmt::format("closed the page shown over the room ({}) with its 关闭", shown->className()));
        UiTesting::tap(buttons.front());
        // Waits for this page to stop being the presented one, not for none to be presented:
        // another page may take its place, and the next turn deals with it.
        loop.runUntil([&] { return nav->presentedViewController() != page; }, timeout);
    }
    return closed;
}

// Brings the picker up by way of the quick menu, as a user would, and returns true at once if it
// is already up. Pages over the room and the chat bar are cleared first because they would take
// the taps.
bool DemoGifts::openPicker(DemoRoom& room, std::chrono::seconds timeout, std::string& error) {
    const auto& anchor = room.anchor();
    const auto menu = anchor ? anchor->menu() : nullptr;
    if (!menu || !anchor->giftView()) {
        error = "the room screen has no quick menu or gift picker";
        return false;
    }
    auto& loop = platform::RunLoop::main();
    closePagesOverRoom(room, timeout);
    const auto picker = anchor->giftView();
    // The y of the picker's top edge when fully raised. In a view 600 high with a picker 200 high
    // it would be 400; a larger y means the picker is still lower down or off screen.
    const double top = anchor->view()->bounds().size.height - GiftView::kHeight;
    if (picker->frame().origin.y <= top) return true;  // up already
    // The chat bar, when up, covers the quick menu's button: it is closed first.
    const double bottom = anchor->view()->bounds().size.height;
    const auto bar = anchor->chattool();
    // A bar whose top lies above the view's bottom edge is at least partly up; at or below that
    // edge it is hidden.
    if (bar && bar->frame().origin.y < bottom) {
        UiTesting::tap(bar->close_btn());
        loop.runUntil([&] { return bar->frame().origin.y >= bottom; }, timeout);
    }
    // The button is tapped until the menu opens: something shown over the room a moment
    // (a page still going away) takes a tap, as it would a user's, who taps again.
    std::string cover;
    // One deadline for all the attempts together, on a steady clock so that a change of the system
    // time cannot stretch or cut it.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!menu->isOpen() && std::chrono::steady_clock::now() < deadline) {
        const auto start = menu->startButton();
        if (UiTesting::tap(start)) break;
        // After a failed tap, asks the window which view lies at the button's centre. The class
        // name kept is that of the last attempt that found one, and it goes into the error so that
        // the culprit is known.
        if (auto w = start->window()) {
            if (auto h = w->hitTest(start->convertPointToView(start->bounds().center(), nullptr)))
                cover = h->className();
        }
        // The condition is never true, so this simply runs the loop for 300 ms. A plain sleep
        // would freeze the very animation being waited out.
        loop.runUntil([] { return false; }, std::chrono::milliseconds(300));
    }
    // The entry is found by its title, so renaming it in the menu ends here with an error.
    std::shared_ptr<ui::PopoutMenuItem> gifts;
    for (const auto& item : menu->items())
        if (item->name() == "礼物") gifts = item;
    if (!gifts || !menu->isOpen()) {
        error = fmt::format("the quick menu did not open with its gift entry{}",
                            cover.empty() ? std::string() : " (its button covered by a " + cover + ")");
        return false;
    }
    UiTesting::tap(gifts);
    if (!loop.runUntil([&] { return picker->frame().origin.y <= top; }, timeout)) {
        error = "the gift picker did not come up from the quick menu's gift entry";
        return false;
    }
    // Its rise settles.
    loop.runUntil([&] { return !menu->isOpen(); }, std::chrono::seconds(1));
    return true;
}

// Picks the row with exactly this title in the sheet that is up, confirms, and waits for the sheet
// to leave. It does not check that the picker took the value over; callers wait for the button's
// title for that. Only the wheel's first column is read and turned.
bool DemoGifts::chooseInSheet(const std::string& row, std::string& error) {
    const auto sheets = UiTesting::findByClass("WDActionSheet");
    // Of several sheets found, the last is taken.
    const auto sheet = sheets.empty() ? nullptr : std::dynamic_pointer_cast<WDActionSheet>(sheets.back());
    if (!sheet || !sheet->num_picker()) {
        error = "no picker sheet came up";
        return false;
    }
    const auto& picker = sheet->num_picker();
    int found = -1;
    for (int i = 0; i < picker->numberOfRowsInComponent(0); ++i)
        if (picker->titleForRow(i, 0) == row) found = i;
    if (found < 0) {
        // The rows that were there are listed in the error, which shows at once whether the title
        // differs or the list was not filled.
        std::vector<std::string> rows;
        for (int i = 0; i < picker->numberOfRowsInComponent(0); ++i) rows.push_back(picker->titleForRow(i, 0));
        error = fmt::format("the picker sheet has no row \"{}\" (it shows {})", row, fmt::join(rows, ", "));
        return false;
    }
    // The wheel is turned with a finger: dragged up by the rows between the one shown and
    // the one wanted.
    const double middle = picker->bounds().height() / 2;
    // The middle of the first column: with a width of 300 and three columns, 300 / 6 = 50.
    const double x = picker->bounds().width() / (2.0 * picker->numberOfComponents());
    // Signed distance from the shown row to the wanted one. From row 1 to row 3 it is 2; with rows
    // 40 high and the middle at 100 the finger goes from y 100 to y 20. A negative distance drags
    // downwards, and 0 needs no drag.
    const double rows = found - picker->selectedRowInComponent(0);
    if (rows != 0) UiTesting::drag(picker, {x, middle}, {x, middle - rows * picker->rowHeight(0)});
    // The wheel has to rest on the wanted row before the sheet is confirmed, or another row's
    // value would be taken.
    if (picker->selectedRowInComponent(0) != found) {
        error = fmt::format("the picker sheet's wheel did not stop at \"{}\"", row);
        return false;
    }
    UiTesting::tap(sheet->finishSegment());
    platform::RunLoop::main().runUntil([&] { return sheet->superview() == nullptr; }, std::chrono::seconds(2));
    return true;
}

// Runs the three steps in order and stops at the first that fails, whose reason is left in the
// error. Lines already gathered stay in the list, so a failed run still tells how far it got.
bool DemoGifts::sendGift(std::chrono::seconds timeout, const std::function<bool()>& stopped,
                         std::vector<std::string>& lines, std::string& error) {
    // A page the application showed over the room (the day's activity page, shown once a day
    // after the login) is closed first, as the user would.
    for (auto& line : closePagesOverRoom(m_room, timeout)) lines.push_back(std::move(line));
    const auto& anchor = m_room.anchor();
    const auto picker = anchor ? anchor->giftView() : nullptr;
    // The steps below use the screen, picker, panel and web view without checking them again, so
    // this test has to come before them.
    if (!picker || !anchor->pubchat() || !anchor->pubchat()->webView()) {
        error = "the room screen has no gift picker or public panel";
        return false;
    }
    return tapHostName(timeout, stopped, lines, error) && choosePersonAndCount(timeout, stopped, lines, error) &&
           tapGiftUntilRecorded(timeout, stopped, lines, error);
}

// Makes the host the person of the inputs by tapping the link on the host's name. This comes
// before the picker's sheets because the person sheet can only offer the host after this choice.
bool DemoGifts::tapHostName(std::chrono::seconds timeout, const std::function<bool()>& stopped,
                            std::vector<std::string>& lines, std::string& error) {
    auto& loop = platform::RunLoop::main();
    const auto& anchor = m_room.anchor();
    const auto picker = anchor->giftView();
    // The host's name tapped in the public panel (the host's chat line) makes the host the
    // person of the room's inputs; the picker's person sheet then offers the host. The sheet
    // takes the host from the room's user list, which a debate's end fills anew: the tap
    // waits for the host to be listed.
    const std::string hostId = std::to_string(m_room.host());
    const auto listed = [&] {
        return UserStatus::getGlobalUserStatus()->hasRoomUser(UserStatus::RoomUserMap::OnlineUsers, hostId);
    };
    if (!loop.runUntil([&] { return listed() || stopped(); }, timeout) && !stopped()) {
        error = "the host is not in the room's user list";
        return false;
    }
    const auto& web = anchor->pubchat()->webView();
    // A name's link opens "touch:at:<user number>" (other links open pages).
    const std::string hostLink = fmt::format("touch:at:{}", m_room.host());
    const auto links = web->links();
    // The list's size stands for "not found". The loop runs on after a match, so with several
    // links on the host the last one is tapped.
    size_t hostIndex = links.size();
    for (size_t i = 0; i < links.size(); ++i) {
        if (links[i].target == hostLink) hostIndex = i;
    }
    if (hostIndex == links.size() || !web->tapLinkAtIndex(hostIndex)) {
        error = "the public panel shows no link on the host's name";
        return false;
    }
    // The panel hands the choice on a moment after the tap; the title alone may be left from
    // an earlier choice.
    const auto offered = [&] {
        const platform::Value people = anchor->people_num_array();
        for (const auto& person : people.arrayValue())
            if (person["USER_NAME"].stringValue() == kPerson) return true;
        return false;
    };
    // Running out of time here is not an error by itself: the line below reports the title as it
    // stands, and chooseInSheet() fails later if the person is not among the rows.
    loop.runUntil([&] { return (offered() && picker->people_select_btn()->currentTitle() == kPerson) || stopped(); },
                  timeout);
    lines.push_back(fmt::format("tapped the host's name in the public panel (link {}): the picker's person is \"{}\"",
                                links[hostIndex].target, picker->people_select_btn()->currentTitle()));
    return true;
}

// Chooses the person and the count, each from its own sheet. The first sheet must be gone before
// the second opens, since chooseInSheet() works on the last sheet it finds.
bool DemoGifts::choosePersonAndCount(std::chrono::seconds timeout, const std::function<bool()>& stopped,
                                     std::vector<std::string>& lines, std::string& error) {
    auto& loop = platform::RunLoop::main();
    const auto picker = m_room.anchor()->giftView();
    if (!openPicker(m_room, timeout, error)) return false;
    lines.push_back(fmt::format("gift picker (from the quick menu's 礼物): {} tabs, coins {} and score {} shown",
                                picker->pages().size(), picker->goldLabel()->text(), picker->scoreLabel()->text()));
    // The person, then the count, each from the picker's sheet.
    UiTesting::tap(picker->people_select_btn());
    if (!chooseInSheet(kPerson, error)) return false;
    // The sheet's leaving does not yet prove that the choice arrived, so the button's title is
    // awaited before going on.
    loop.runUntil([&] { return picker->people_select_btn()->currentTitle() == kPerson || stopped(); }, timeout);
    UiTesting::tap(picker->num_btn());
    if (!chooseInSheet(kCount, error)) return false;
    loop.runUntil([&] { return picker->num_btn()->currentTitle() == kCount || stopped(); }, timeout);
    return true;
}

// Taps the gift once and then waits for two separate proofs: the server's count of gift commands
// has risen and the record panel names the gift.
bool DemoGifts::tapGiftUntilRecorded(std::chrono::seconds timeout, const std::function<bool()>& stopped,
                                     std::vector<std::string>& lines, std::string& error) {
    auto& loop = platform::RunLoop::main();
    const auto& anchor = m_room.anchor();
    const auto picker = anchor->giftView();
    // The gift's cell on the first page.
    const auto names = UiTesting::findByText(picker, kGift);
    // The text found is only the label; its superview is the cell that takes the tap.
    if (names.empty() || !names.front()->superview()) {
        error = fmt::format("the gift picker shows no \"{}\"", kGift);
        return false;
    }
    auto& service = m_room.service();
    // Read before the tap, so that gifts received earlier do not count: if it was 2, only a third
    // one ends the wait.
    const size_t before = service.received(ROOM_CMD_GIFT);
    UiTesting::tap(names.front()->superview());
    lines.push_back(fmt::format("chose \"{}\" and {} in the picker's sheets (person {}), tapped {}",
                                picker->people_select_btn()->currentTitle(), picker->num_btn()->currentTitle(),
                                picker->people_select_btn()->tag(), kGift));
    if (!loop.runUntil(
            [&] { return (service.received(ROOM_CMD_GIFT) > before && !giftRecordLine().empty()) || stopped(); },
            timeout)) {
        // Tells the two failures apart: the command arrived but the panel stayed silent, or
        // nothing arrived at all.
        error = service.received(ROOM_CMD_GIFT) > before
                    ? "the gift-record panel wrote no line for the gift"
                    : fmt::format("the room server received no gift (0x{:x}) within {} seconds", ROOM_CMD_GIFT,
                                  timeout.count());
        return false;
    }
    if (stopped()) return false;
    reportGiftSent(lines);
    return true;
}

// The first record line that names the gift, or an empty string, which the wait above takes as
// "not yet".
std::string DemoGifts::giftRecordLine() const {
    for (const auto& line : DemoPanels::giftPanelLines(*m_room.anchor()))
        if (line.find(kGift) != std::string::npos) return line;
    return std::string();
}

// Adds what server and panels show of the gift. The public panel's line is optional: it gets two
// seconds to appear and is left out if it does not, without failing the step.
void DemoGifts::reportGiftSent(std::vector<std::string>& lines) {
    const auto& anchor = m_room.anchor();
    // Searching backwards from position 0 can only match at the start, so this is a prefix test on
    // the command number. Every answered gift command is listed, not just the latest.
    for (const auto& line : m_room.service().answered())
        if (line.rfind(fmt::format("0x{:x}", ROOM_CMD_GIFT), 0) == 0)
            lines.push_back("the room server received " + line);
    lines.push_back("gift-record panel: " + giftRecordLine());
    platform::RunLoop::main().runUntil(
        [&] { return !DemoPanels::lastWith(DemoPanels::publicPanelLines(*anchor), kGift).empty(); },
        std::chrono::seconds(2));
    const std::string shown = DemoPanels::lastWith(DemoPanels::publicPanelLines(*anchor), kGift);
    if (!shown.empty()) lines.push_back("public panel: " + shown);
}

// Marquees -------------------------------------------------------------------------------------------

bool DemoGifts::luxuryAndLuckyWin(DemoMarqueeWatch& watch, std::chrono::seconds timeout,
                                  const std::function<bool()>& stopped, std::vector<std::string>& lines,
                                  std::string& error) {
    // Expects a watch that is already running, because the cue below starts the marquees and the
    // watch's clock is what their times are reported against.
    const auto& anchor = m_room.anchor();
    auto& loop = platform::RunLoop::main();
    m_room.service().playLuxuryGiftAndLuckyWin();
    // Both lines are read from the panels anew at each call, so the wait below sees them as soon
    // as they are written.
    const auto luckLine = [&] { return DemoPanels::lastWith(DemoPanels::publicPanelLines(*anchor), "恭喜用户"); };
    const auto luxuryLine = [&] { return DemoPanels::lastWith(DemoPanels::giftPanelLines(*anchor), "跑车"); };
    // The two marquees share one row's queue. The gift's waits for its picture's download, so
    // either may show first; the other follows when the first's hold ends.
    const auto marqueeShown = [&] { return watch.count("gift") + watch.count("prize") > 0; };
    // One marquee of either kind is enough here, but both panel lines are required. The second
    // marquee is left to reportMarquees(), as it may come much later.
    if (!loop.runUntil([&] { return (marqueeShown() && !luckLine().empty() && !luxuryLine().empty()) || stopped(); },
                       timeout)) {
        error = !marqueeShown() ? "neither the gift nor the prize marquee showed over the video area"
                                : "the panels wrote no line for the luxury gift or the lucky win";
        return false;
    }
    if (stopped()) return false;
    lines.push_back("张三's luxury gift and lucky win, played by the room's server:");
    lines.push_back("  gift-record panel: " + luxuryLine());
    lines.push_back("  public panel: " + luckLine());
    for (const auto& seen : watch.seen()) lines.push_back("  " + DemoMarqueeWatch::describe(seen));
    const auto& first = watch.seen().front();
    lines.push_back(fmt::format("  the {} marquee waits on the {} marquee's queue: due {:.0f} s after the cue",
                                first.kind == "gift" ? "prize" : "gift", first.kind,
                                first.appearedAfter + first.holdSeconds));
    return true;
}

bool DemoGifts::reportMarquees(DemoMarqueeWatch& watch, std::chrono::seconds slack,
                               const std::function<bool()>& stopped, std::vector<std::string>& lines,
                               std::string& error) {
    // World props are skipped: the due time is reckoned from the first gift or prize marquee
    // alone.
    const auto first = std::find_if(watch.seen().begin(), watch.seen().end(),
                                    [](const auto& s) { return s.kind == "gift" || s.kind == "prize"; });
    if (first == watch.seen().end()) {
        error = "neither the gift nor the prize marquee was seen";
        return false;
    }
    // The one that waited on the queue is due when the first one's hold ends.
    const std::string later = first->kind == "gift" ? "prize" : "gift";
    // A first marquee seen at 2 s and held for 12 s makes the other due at 14 s on the watch's
    // clock.
    const double due = first->appearedAfter + first->holdSeconds;
    // Waits for what is left until the due time, plus the slack. Due at 14 s, with 9 s gone and 5
    // s of slack, that is 10 s; if the due time has passed, the difference is cut to 0 and only
    // the slack remains.
    platform::RunLoop::main().runUntil(
        [&] { return watch.count(later) > 0 || stopped(); },
        std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::duration<double>(std::max(0.0, due - watch.elapsed())) + slack));
    if (stopped()) return false;
    if (watch.count(later) == 0) {
        error = fmt::format("the {} marquee did not show (due {:.0f} s after the cue)", later, due);
        return false;
    }
    lines.push_back("marquees over the video area:");
    for (const auto& seen : watch.seen()) lines.push_back("  " + DemoMarqueeWatch::describe(seen));
    // In a window: the later marquee looked at through its first pass.
    const auto& shots = watch.shots();
    // Found for certain, since the count of this kind was just seen to be above zero and entries
    // are only added.
    const auto laterSeen =
        std::find_if(watch.seen().begin(), watch.seen().end(), [&](const auto& s) { return s.kind == later; });
    // Gives the pictures one pass of the row plus the slack. If some are still pending after that,
    // the step goes on with the looks it has, and with none it leaves out their heading.
    platform::RunLoop::main().runUntil([&] { return !shots.pending(later) || stopped(); },
                                       std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::duration<double>(laterSeen->passSeconds) + slack));
    if (stopped()) return false;
    if (!shots.looks().empty()) lines.push_back("marquees in the window:");
    for (const auto& look : shots.looks()) lines.push_back("  " + DemoMarqueeShots::describe(look));
    return true;
}
