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

}  // namespace

bool DemoDebate::run(DemoRoom& room, std::chrono::milliseconds timeout, const std::function<bool()>& stopped,
                     std::string& error) {
    m_lines.clear();
    auto& loop = platform::RunLoop::main();
    const auto anchor = room.anchor();
    auto& script = room.service().debate();
    if (!anchor || !anchor->briskoChatController()) {
        error = "the room screen has no debate screen";
        return false;
    }
    const auto root = anchor->view();
    const auto debateView = anchor->briskoChatController()->view();
    const auto titleView = anchor->navigationItem().titleView();
    const auto wait = [&](const std::function<bool()>& done, const char* what) {
        return waitToShow(done, what, timeout, stopped, error);
    };
    const auto say = [&](std::string line) { m_lines.push_back(std::move(line)); };

    // A page an earlier step left over the room is closed first, as a user would.
    if (const auto nav = anchor->navigationController(); nav && coveringPage(nav)) {
        const std::string page = tapCloseOfCoveringPage(nav);
        if (page.empty() || !wait([&] { return coveringPage(nav) == nullptr; }, "the room screen")) {
            if (error.empty()) error = "a page covers the room screen and does not close";
            return false;
        }
        say(fmt::format("tapped 关闭 on the page over the room ({})", page));
    }

    // State 1: the topic is announced; the debate tab joins the strip.
    script.announce();
    const auto tab = findTag(root, kDebateTabTag);
    if (!tab || !wait([&] { return shown(tab) && labelContaining(titleView, "粉:") != nullptr; }, "the debate tab")) {
        if (error.empty() && !stopped()) error = "the room screen has no debate tab";
        return false;
    }
    say(fmt::format("announced (state 1): the tab strip shows {}; the title bar: {}", shownTexts(tab->superview()),
                    shownTexts(titleView)));
    UiTesting::tap(tab);
    if (!wait([&] { return shown(debateView); }, "the debate tab's screen")) return false;
    say(fmt::format("tapped the debate tab: {}", shownTexts(debateView)));

    // State 2: the debate begins with its posts.
    script.begin();
    const auto posted = [&] {
        debateView->layoutIfNeeded();
        return labelContaining(root, "杠题:【") != nullptr && shown(labelContaining(root, "杠题:【")) &&
               labelContaining(debateView, Script::kNewPost.text) != nullptr;
    };
    if (!wait(posted, "the debate's posts")) return false;
    say(fmt::format("begun (state 2): the video area shows \"{}\"; the debate tab {}",
                    labelContaining(root, "杠题:【")->text(), shown(debateView) ? "is chosen" : "is not shown"));
    for (const auto& cell : findAll(debateView, "BriskoChatsCell"))
        if (shown(cell)) say("post: " + shownTexts(cell));
    const auto bar = std::dynamic_pointer_cast<BriskoSupportBtnView>(
        findAll(debateView, "BriskoSupportBtnView").empty() ? nullptr
                                                            : findAll(debateView, "BriskoSupportBtnView").front());
    if (!bar) {
        error = "the debate screen shows no support bar";
        return false;
    }
    say(fmt::format("support bar: {}", bar->btn()->titleForState(ControlStates::Normal)));

    // The vote: the support bar opens the panel, its blue button votes.
    UiTesting::tap(bar->btn());
    const auto panels = findAll(debateView, "BriskoSupportView");
    const auto panel = panels.empty() ? nullptr : std::static_pointer_cast<BriskoSupportView>(panels.front());
    // The panel slides open; the pilot waits until it stands still.
    const auto settled = [] { return Animator::shared().runningBlockCount() == 0; };
    if (!panel ||
        !wait([&] { return shown(panel) && panel->propLabel()->text().find("个") != std::string::npos && settled(); },
              "the support panel")) {
        if (error.empty() && !stopped()) error = "the debate screen has no support panel";
        return false;
    }
    say(fmt::format("tapped the support bar: counts {} : {}; the support panel: {}", bar->leftCoutLabel()->text(),
                    bar->rightCoutLabel()->text(), shownTexts(panel)));
    const std::string blueAfter = fmt::format("{}", Script::kBlueVotes + 1);
    UiTesting::tap(panel->leftBtn());
    if (!wait([&] { return script.votes() >= 1 && bar->leftCoutLabel()->text() == blueAfter; }, "the new vote counts"))
        return false;
    std::string heard;
    for (const auto& line : script.heard()) heard += (heard.empty() ? "" : "; ") + line;
    say(fmt::format("tapped the blue side's vote: toast \"{}\"; the support bar counts blue {} : red {}", lastToast(),
                    bar->leftCoutLabel()->text(), bar->rightCoutLabel()->text()));
    say("the room server received: " + heard);
    // The support bar folds the panel away again.
    UiTesting::tap(bar->btn());
    if (!wait([&] { return !shown(panel); }, "the support panel's fold")) return false;

    // State 3: time is up; the share question and the prize.
    script.runOut();
    if (!wait([&] { return alertSaying("分享") != nullptr; }, "the debate's end")) return false;
    say(fmt::format("time over (state 3): alert \"{}\"; the support bar counts blue {} : red {}",
                    alertSaying("分享")->message(), bar->leftCoutLabel()->text(), bar->rightCoutLabel()->text()));
    UiTesting::tapAlertButton(0);
    if (!wait([&] { return alertSaying("幸运亲亲") != nullptr; }, "the prize")) return false;
    say(fmt::format("prize: \"{}\"", alertSaying("幸运亲亲")->message()));
    UiTesting::tapAlertButton(0);

    // State 4: the debate ends.
    script.end();
    if (!wait([&] { return !shown(labelContaining(root, "杠题:【")); }, "the debate's close")) return false;
    loop.runOnce();
    const bool posts =
        !findAll(debateView, "BriskoChatsCell").empty() && shown(findAll(debateView, "BriskoChatsCell").front());
    say(fmt::format("ended (state 4): the video area's debate title is gone; the debate tab shows {}{}",
                    posts ? "its posts" : "no posts", shown(bar) ? " and the support bar" : " and no support bar"));
    if (const auto chat = findTag(root, kChatTabTag)) {
        UiTesting::tap(chat);
        loop.runOnce();
        say(fmt::format("tapped the chat tab: the debate screen {}", shown(debateView) ? "still shows" : "is hidden"));
    }
    return true;
}
