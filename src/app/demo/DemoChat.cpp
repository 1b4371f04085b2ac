/*
 * Plays one fixed exchange: the chat screen is pushed over a bare root controller in a window of
 * its own, its history is awaited, one line is sent and the message's state is read twice. Both
 * waits run the main loop and end on their condition, on `stopped` or at `timeout`. A wait that
 * runs out is no error here; the transcript tells the state reached.
 */
#include "app/demo/DemoChat.h"
#include "app/SoloWindow.h"

#include "core/models/OffMsgListItem.h"
#include "offmsg/chat/OffChatViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/TextView.h"
#include "shell/common/ViewControllerCustom.h"

#include <fmt/format.h>

using namespace platform::ui;

namespace {

// Whatever is neither 0 nor 1 counts as failed.
std::string stateText(int sendType) {
    switch (sendType) {
        case 0: return "delivered";
        case 1: return "sending";
        default: return "failed";
    }
}

}  // namespace

std::vector<std::string> DemoChat::run(int partner, const std::string& partnerName, std::chrono::seconds timeout,
                                       const std::function<bool()>& stopped) {
    std::vector<std::string> lines;
    auto buddy = std::make_shared<OffMsgListItem>();
    buddy->fromUid = partner;
    buddy->roomid = 7001;
    buddy->strFromNickName = partnerName;
    buddy->state = 1;
    auto screen = OffChatViewController::initWithNibNameBundle();
    screen->setBuddy(buddy);
    // Pushed over a list, as the conversation list does.
    auto navigation = NavigationController::initWithRootViewController(std::make_shared<ViewController>());
    custom::applyStandardBarStyle(*navigation);  // the program's bar
    const SoloWindow solo(navigation);
    navigation->pushViewControllerAnimated(screen, false);
    auto& loop = platform::RunLoop::main();
    loop.runUntil([&] { return screen->historyLoaded() || stopped(); }, timeout);

    screen->sending().inputTextView()->setText(kLine);
    screen->sending().sendMessage_Click();
    if (screen->wholeChatArray().empty()) {
        lines.push_back(fmt::format("chat with {}: the line was not sent", partnerName));
    } else {
        // The message is kept by pointer, so the wait below sees its sendType change while the
        // loop runs.
        auto message = screen->wholeChatArray().back();
        lines.push_back(fmt::format("chat with {}: sent \"{}\" at {}: {}", partnerName, kLine, message->date,
                                    stateText(message->sendType)));
        // Only 1 keeps the wait going: a change to 0 is told as "delivered", a timeout leaves 1
        // and is told as "sending".
        loop.runUntil([&] { return message->sendType != 1 || stopped(); }, timeout);
        lines.push_back(
            fmt::format("chat with {}: the server's receipt: {}", partnerName, stateText(message->sendType)));
    }
    navigation->popViewControllerAnimated(false);
    loop.runOnce();
    return lines;
}
