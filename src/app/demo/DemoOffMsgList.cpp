/*
 * Reads the offline-message tab of the live main window into transcript lines: the conversation
 * rows first, then the history of the first conversation, opened through the list's own delegate
 * method. Missing parts of the window are reported through the error with no lines, while an empty
 * list is a normal result that ends the step early. The chat is popped before the hall tab is
 * chosen again, so the tab is left at its list.
 */
#include "app/demo/DemoOffMsgList.h"
#include "app/demo/DemoCamera.h"

#include "core/models/BriskoChatMessage.h"
#include "core/models/OffMsgListItem.h"
#include "offmsg/chat/OffChatViewController.h"
#include "offmsg/list/OffMsgViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/lists/TableView.h"
#include "protocol/ProtocolTexts.h"
#include "shell/AppDelegate.h"
#include "shell/IRootViewController.h"
#include "shell/ShellTexts.h"
#include "shell/tabbar/SSCustomTabBarView.h"

#include <fmt/format.h>

using namespace platform::ui;

namespace {

// Kept as std::size_t for the bounds test and the indexing below; chooseTab takes an int, hence
// the cast back there.
constexpr auto kOffMsgTab = static_cast<std::size_t>(IRootViewController::kOffMsgTab);

// The tab chosen as a person's touch chooses it: the bar's marker follows, and the offline tab
// first shows the hung-up room.
void chooseTab(IRootViewController& root, int index) {
    // With no bar, or no item at that index, the selection goes straight to the root controller
    // instead.
    auto bar = root.tabBarView();
    if (auto item = bar ? bar->itemAtIndex(index) : nullptr)
        bar->selectedItem(item);
    else
        root.selectedItemIndex(index);
}

std::string rowText(const OffMsgListItem& row) {
    // User 0 stands for the system, and its row gets the fixed system text instead of a nickname.
    // A row from user 0 with 3 unread reads as that text followed by "(0): 3 unread", and any
    // state other than 1 is printed as offline.
    const std::string name = row.fromUid == 0 ? std::string(texts::kSystemMessage) : row.strFromNickName;
    return fmt::format("{} ({}): {} unread, \"{}\" at {}, {}", name, row.fromUid, row.unReadCount, row.content,
                       row.strTime, row.state == 1 ? "online" : "offline");
}

// The list's first conversation opened, its history read and closed again: what it showed.
std::vector<std::string> openFirstConversation(OffMsgViewController& list, NavigationController& navigation,
                                               std::chrono::seconds timeout, const std::function<bool()>& stopped) {
    // Selects row 0 of section 0 without looking at the count, so the caller must make sure the
    // list is not empty.
    list.tableViewDidSelectRowAtIndexPath(*list.offMsgTableView(), IndexPath::indexPathForRowInSection(0, 0));
    auto chat = std::dynamic_pointer_cast<OffChatViewController>(navigation.topViewController());
    if (!chat) return {"the first conversation did not open"};
    // Running out of time or being stopped is no failure here: the lines below then hold whatever
    // part of the history has arrived, possibly none.
    platform::RunLoop::main().runUntil([&] { return chat->historyLoaded() || stopped(); }, timeout);
    DemoCamera::snap(chat->className());
    std::vector<std::string> lines;
    lines.push_back(fmt::format("opened the conversation with {}: {} lines", chat->buddy()->strFromNickName,
                                chat->wholeChatArray().size()));
    for (const auto& message : chat->wholeChatArray())
        lines.push_back(fmt::format("  {} \"{}\"", message->date, message->messageContent));
    navigation.popToRootViewControllerAnimated(false);
    return lines;
}

}  // namespace

std::vector<std::string> DemoOffMsgList::run(std::chrono::seconds timeout, const std::function<bool()>& stopped,
                                             std::string& error) {
    auto app = AppDelegate::shared();
    auto tabs = app ? app->tabBarController() : nullptr;
    auto root = app ? app->rootViewController() : nullptr;
    // The size must exceed the tab's index for the lookup below to be valid: an index of 2 needs
    // at least three controllers.
    if (!tabs || !root || tabs->viewControllers().size() <= kOffMsgTab) {
        error = "the main window has no offline-message tab";
        return {};
    }
    chooseTab(*root, static_cast<int>(kOffMsgTab));
    auto navigation = std::dynamic_pointer_cast<NavigationController>(tabs->viewControllers()[kOffMsgTab]);
    // The list is looked for at the bottom of the stack, so it is found even when a conversation
    // is still open above it.
    auto list =
        navigation ? std::dynamic_pointer_cast<OffMsgViewController>(navigation->viewControllers().front()) : nullptr;
    if (!list) {
        error = "the offline-message tab does not hold the conversation list";
        return {};
    }
    auto& loop = platform::RunLoop::main();
    if (!list->isBeingShown()) {
        // The tab bar controller is not on screen (something is presented over it, or is still
        // going away), so selecting the tab showed nothing: the tab's screen reads its rows as
        // it would when about to be shown.
        list->view();
        list->viewWillAppear(false);
    }
    std::vector<std::string> lines;
    lines.push_back(fmt::format("offline-message tab: \"{}\", {} conversations", texts::kOfflineMessages,
                                list->listArray().size()));
    for (const auto& row : list->listArray()) lines.push_back("  " + rowText(*row));
    DemoCamera::snap(list->className());
    // Nothing to open: the heading with its count of 0 and the picture are kept, the error stays
    // unset, and the hall tab is chosen as at the normal end.
    if (list->listArray().empty()) {
        chooseTab(*root, IRootViewController::kHallTab);
        return lines;
    }

    for (auto& line : openFirstConversation(*list, *navigation, timeout, stopped)) lines.push_back(std::move(line));
    // One turn of the main loop between popping the chat and switching tabs.
    loop.runOnce();
    chooseTab(*root, IRootViewController::kHallTab);
    return lines;
}
