/*
 * Takes a room's debate through its states by turns: the script makes the room server move on, the
 * pilot waits on the main loop until the views show it, then taps as a user would. The stages
 * share one Debate, made in `run`, and each needs what the one before left on the screen, so the
 * first that fails ends the chain. The lines of the stages passed stay in m_lines, also after a
 * failure.
 */
#include "app/demo/DemoDebate.h"

#include "app/demo/DemoRoom.h"
#include "app/demo/DemoViews.h"
#include "debate/views/BriskoSupportBtnView.h"
#include "debate/views/BriskoSupportView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/ui/views/Animator.h"
#include "room/AnchorView.h"

#include <fmt/format.h>

using namespace platform::ui;
using Script = peers::demo::DemoDebateScript;
using namespace demoviews;

namespace {

constexpr int kChatTabTag = 1001;
constexpr int kDebateTabTag = 1003;

// The room's debate as the pilot goes through it: how it waits and tells, the room's server's
// script, the room screen, its debate screen and its title bar.
struct Debate {
    // Runs waitToShow with the timeout, stop test and error of `run`; the second argument names
    // what is awaited.
    std::function<bool(const std::function<bool()>&, const char*)> wait;
    // The references point at the arguments of `run` and at m_lines, so a Debate must not outlive
    // that call.
    const std::function<bool()>& stopped;
    std::vector<std::string>& lines;
    std::string& error;
    Script& script;
    std::shared_ptr<AnchorView> anchor;
    std::shared_ptr<View> root;
    std::shared_ptr<View> debateView;
    std::shared_ptr<View> titleView;

    // Const, yet it appends: `lines` is a reference, and the stages all take the Debate as const.
    void say(std::string line) const { lines.push_back(std::move(line)); }
};

// A page an earlier step left over the room is closed first, as a user would.
bool closeCoveringPage(const Debate& d) {
    const auto nav = d.anchor->navigationController();
    // Without a navigation controller there is nothing to close, which counts as success just as
    // an uncovered room does.
    if (!nav || !coveringPage(nav)) return true;
    const std::string page = tapCloseOfCoveringPage(nav);
    // An empty name means that nothing was tapped, and the wait for the page to go is then
    // skipped.
    if (page.empty() || !d.wait([&] { return coveringPage(nav) == nullptr; }, "the room screen")) {
        // A reason the wait has already given is more exact and is kept; this one only fills the
        // gap.
        if (d.error.empty()) d.error = "a page covers the room screen and does not close";
        return false;
    }
    d.say(fmt::format("tapped 关闭 on the page over the room ({})", page));
    return true;
}

// State 1: the topic is announced; the debate tab joins the strip and is tapped.
bool announce(const Debate& d) {
    d.script.announce();
    // The tab is looked up once, right after the announcement, so it must already be in the view
    // tree; the wait then watches for it to show and for the title bar to get its "粉:" label.
    const auto tab = findTag(d.root, kDebateTabTag);
    if (!tab ||
        !d.wait([&] { return shown(tab) && labelContaining(d.titleView, "粉:") != nullptr; }, "the debate tab")) {
        // A visit the person stopped is not told as a missing tab.
        if (d.error.empty() && !d.stopped()) d.error = "the room screen has no debate tab";
        return false;
    }
    d.say(fmt::format("announced (state 1): the tab strip shows {}; the title bar: {}", shownTexts(tab->superview()),
                      shownTexts(d.titleView)));
    UiTesting::tap(tab);
    if (!d.wait([&] { return shown(d.debateView); }, "the debate tab's screen")) return false;
    d.say(fmt::format("tapped the debate tab: {}", shownTexts(d.debateView)));
    return true;
}

// State 2: the debate begins with its posts; its support bar (null when it shows none).
std::shared_ptr<BriskoSupportBtnView> beginDebate(const Debate& d) {
    d.script.begin();
    // Layout is brought up to date at each check, before the labels are searched. The title has to
    // be visible in the room and the script's new post present in the debate screen; one without
    // the other keeps the wait going.
    const auto posted = [&] {
        d.debateView->layoutIfNeeded();
        return labelContaining(d.root, "杠题:【") != nullptr && shown(labelContaining(d.root, "杠题:【")) &&
               labelContaining(d.debateView, Script::kNewPost.text) != nullptr;
    };
    if (!d.wait(posted, "the debate's posts")) return nullptr;
    d.say(fmt::format("begun (state 2): the video area shows \"{}\"; the debate tab {}",
                      labelContaining(d.root, "杠题:【")->text(), shown(d.debateView) ? "is chosen" : "is not shown"));
    for (const auto& cell : findAll(d.debateView, "BriskoChatsCell"))
        if (shown(cell)) d.say("post: " + shownTexts(cell));
    const auto bars = findAll(d.debateView, "BriskoSupportBtnView");
    // An empty list and a view of another type both end as null here, so the test below covers the
    // two cases.
    const auto bar = std::dynamic_pointer_cast<BriskoSupportBtnView>(bars.empty() ? nullptr : bars.front());
    if (!bar) {
        d.error = "the debate screen shows no support bar";
        return nullptr;
    }
    d.say(fmt::format("support bar: {}", bar->btn()->titleForState(ControlStates::Normal)));
    return bar;
}

// The vote: the support bar opens the panel, its blue button votes, the bar folds it away.
bool vote(const Debate& d, const std::shared_ptr<BriskoSupportBtnView>& bar) {
    UiTesting::tap(bar->btn());
    const auto panels = findAll(d.debateView, "BriskoSupportView");
    const auto panel = panels.empty() ? nullptr : std::static_pointer_cast<BriskoSupportView>(panels.front());
    // The panel slides open; the pilot waits until it stands still.
    const auto settled = [] { return Animator::shared().runningBlockCount() == 0; };
    // Being shown is not enough: the prop label must have its text with "个", and the slide must be
    // over, so that the vote button is tapped where it comes to rest.
    if (!panel ||
        !d.wait([&] { return shown(panel) && panel->propLabel()->text().find("个") != std::string::npos && settled(); },
                "the support panel")) {
        if (d.error.empty() && !d.stopped()) d.error = "the debate screen has no support panel";
        return false;
    }
    d.say(fmt::format("tapped the support bar: counts {} : {}; the support panel: {}", bar->leftCoutLabel()->text(),
                      bar->rightCoutLabel()->text(), shownTexts(panel)));
    // The count expected after one more vote, as the label writes it: were kBlueVotes 12, the
    // label would have to read exactly "13".
    const std::string blueAfter = fmt::format("{}", Script::kBlueVotes + 1);
    UiTesting::tap(panel->leftBtn());
    // Both ends are checked: votes() tells that the vote reached the script, the label that the
    // new count came back to the screen.
    if (!d.wait([&] { return d.script.votes() >= 1 && bar->leftCoutLabel()->text() == blueAfter; },
                "the new vote counts"))
        return false;
    std::string heard;
    // Joined with "; " between the entries only: two entries a and b give "a; b".
    for (const auto& line : d.script.heard()) heard += (heard.empty() ? "" : "; ") + line;
    d.say(fmt::format("tapped the blue side's vote: toast \"{}\"; the support bar counts blue {} : red {}", lastToast(),
                      bar->leftCoutLabel()->text(), bar->rightCoutLabel()->text()));
    d.say("the room server received: " + heard);
    // The button that opened the panel also folds it. The stage ends only once the panel is out of
    // sight, so the next one starts from the plain debate screen.
    UiTesting::tap(bar->btn());
    return d.wait([&] { return !shown(panel); }, "the support panel's fold");
}

// State 3: time is up; the share question and the prize, each answered.
bool runOut(const Debate& d, const std::shared_ptr<BriskoSupportBtnView>& bar) {
    d.script.runOut();
    // The two alerts are told apart by a word of their text. Each message is read before the tap
    // that answers its alert, as it can't be looked up afterwards.
    if (!d.wait([&] { return alertSaying("分享") != nullptr; }, "the debate's end")) return false;
    d.say(fmt::format("time over (state 3): alert \"{}\"; the support bar counts blue {} : red {}",
                      alertSaying("分享")->message(), bar->leftCoutLabel()->text(), bar->rightCoutLabel()->text()));
    // The share question is answered first; only then is the prize awaited.
    UiTesting::tapAlertButton(0);
    if (!d.wait([&] { return alertSaying("幸运亲亲") != nullptr; }, "the prize")) return false;
    d.say(fmt::format("prize: \"{}\"", alertSaying("幸运亲亲")->message()));
    UiTesting::tapAlertButton(0);
    return true;
}

// State 4: the debate ends; then the chat tab is tapped.
bool endDebate(const Debate& d, const std::shared_ptr<BriskoSupportBtnView>& bar) {
    auto& loop = platform::RunLoop::main();
    d.script.end();
    if (!d.wait([&] { return !shown(labelContaining(d.root, "杠题:【")); }, "the debate's close")) return false;
    // One more turn of the loop after the title has gone, for changes still queued, before the
    // debate tab is read.
    loop.runOnce();
    const auto cells = findAll(d.debateView, "BriskoChatsCell");
    // The first cell stands for the whole list; with no cells there are no posts.
    const bool posts = !cells.empty() && shown(cells.front());
    d.say(fmt::format("ended (state 4): the video area's debate title is gone; the debate tab shows {}{}",
                      posts ? "its posts" : "no posts", shown(bar) ? " and the support bar" : " and no support bar"));
    // The chat tab is a closing extra: without it the stage still succeeds, only its line is left
    // out. The line tells whether the debate screen is hidden or still shows, and neither outcome
    // fails the step.
    if (const auto chat = findTag(d.root, kChatTabTag)) {
        UiTesting::tap(chat);
        loop.runOnce();
        d.say(fmt::format("tapped the chat tab: the debate screen {}",
                          shown(d.debateView) ? "still shows" : "is hidden"));
    }
    return true;
}

}  // namespace

// The old lines go first, so a second run tells only its own. The room screen must already have
// its debate controller, since the views the stages search are taken from it once and held until
// the end.
bool DemoDebate::run(DemoRoom& room, std::chrono::milliseconds timeout, const std::function<bool()>& stopped,
                     std::string& error) {
    m_lines.clear();
    const auto anchor = room.anchor();
    if (!anchor || !anchor->briskoChatController()) {
        error = "the room screen has no debate screen";
        return false;
    }
    const Debate debate{[&](const std::function<bool()>& done, const char* what) {
                            return waitToShow(done, what, timeout, stopped, error);
                        },
                        stopped,
                        m_lines,
                        error,
                        room.service().debate(),
                        anchor,
                        anchor->view(),
                        anchor->briskoChatController()->view(),
                        anchor->navigationItem().titleView()};
    if (!closeCoveringPage(debate) || !announce(debate)) return false;
    const auto bar = beginDebate(debate);
    // A null bar stops the chain before the vote, which taps the bar's button without a test of
    // its own.
    return bar && vote(debate, bar) && runOut(debate, bar) && endDebate(debate, bar);
}
