/*
 * Opens the profile through the side menu, waits for it to load, writes its sections and header as
 * transcript lines, then saves a new nickname and reports the outcome. The returned lines tell how
 * far the run came: none when the screen was not found, a single "not loaded" line when loading
 * did not finish, and the full transcript otherwise. Each wait pairs the main loop with a toast
 * watch made beforehand, and nothing is edited until the load has succeeded.
 */
#include "app/demo/DemoProfile.h"
#include "app/demo/DemoCamera.h"
#include "core/models/BKUser.h"

#include "app/demo/DemoMenu.h"
#include "app/demo/DemoViews.h"
#include "core/session/UserStatus.h"
#include "personal/profile/PersonalInfo.h"
#include "personal/profile/account/PersonalInfoAccount.h"
#include "personal/profile/avatar/PersonalInfoAvatar.h"
#include "personal/profile/edit/PersonalInfoEdit.h"
#include "personal/profile/follow/PersonalInfoFollow.h"
#include "personal/profile/header/PersonalInfoHeader.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "shell/AppDelegate.h"
#include "shell/menu/MeunViewController.h"

#include <fmt/format.h>

using namespace platform::ui;

namespace {

// Each section of the profile on a line: "  section <n>: <field>=<value> …" ("-" for no value).
std::vector<std::string> sectionLines(PersonalInfo& screen) {
    std::vector<std::string> lines;
    const auto& data = screen.dataList();
    for (size_t s = 0; s < data.size(); ++s) {
        std::string line = fmt::format("  section {}:", s);
        for (size_t r = 0; r < data[s].size(); ++r) {
            const int section = static_cast<int>(s), row = static_cast<int>(r);
            // Section 0 is read from the nickname's text field; rows of the other sections have a
            // button each, whose normal-state title is the value.
            const std::string value = section == 0
                                          ? screen.txtScreenName()->text()
                                          : screen.valueButton(section, row)->titleForState(ControlStates::Normal);
            line += fmt::format(" {}={}", data[s][r], value.empty() ? "-" : value);
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

std::vector<std::string> DemoProfile::run(const std::string& nickname, std::chrono::seconds timeout,
                                          const std::function<bool()>& stopped) {
    std::vector<std::string> lines;
    DemoMenu window;  // the main window with the side menu, as the menu walk has it
    auto app = AppDelegate::shared();
    auto menu = std::dynamic_pointer_cast<MeunViewController>(app ? app->leftController() : nullptr);
    auto container = app ? app->menuController() : nullptr;
    if (!menu || !container) return lines;
    // The menu's handler is called directly, without a touch. It has to run before the container's
    // root is read below, since that root is expected to be the profile's navigation controller by
    // then.
    menu->userInfoBtnClick(nullptr);
    auto navigation = std::dynamic_pointer_cast<NavigationController>(container->rootViewController());
    auto screen = navigation && !navigation->viewControllers().empty()
                      ? std::dynamic_pointer_cast<PersonalInfo>(navigation->viewControllers().front())
                      : nullptr;
    if (!screen) return lines;
    auto& loop = platform::RunLoop::main();
    const demoviews::ToastWatch loading;
    // The right button coming out of hiding is the sign of a loaded profile. A toast also ends the
    // wait, so a load that reports a failure does not use up the whole timeout.
    loop.runUntil([&] { return !screen->rightBtn()->isHidden() || loading.fresh() || stopped(); }, timeout);
    DemoCamera::snap(screen->className());
    // The wait can end by toast, stop or timeout as well, so the button decides, not the fact that
    // the wait is over.
    if (screen->rightBtn()->isHidden()) {
        const auto toast = loading.fresh();
        lines.push_back("profile: not loaded" + (toast ? " (" + *toast + ")" : ""));
        return lines;
    }
    lines.push_back(fmt::format("profile \"{}\" of {} ({} sections):", screen->navigationItem().title(),
                                screen->userName()->text(), screen->tableView()->numberOfSections()));
    for (auto& line : sectionLines(*screen)) lines.push_back(std::move(line));
    lines.push_back(fmt::format("  header: {} {} {}{} {}", screen->followLabel()->text(), screen->fansLabel()->text(),
                                PersonalInfoHeader::kDebateLevelPrefix, screen->user()->bkLevel,
                                screen->progressLabel()->text()));

    // Kept now because the next line overwrites the field, and the transcript shows both names.
    const std::string before = screen->txtScreenName()->text();
    screen->txtScreenName()->setText(nickname);
    // A second watch, started just before the save, keeps a toast from loading from being taken
    // for the save's answer.
    const demoviews::ToastWatch saving;
    screen->edit().rightBtnAction();
    loop.runUntil([&] { return saving.fresh() || stopped(); }, timeout);
    // Written even when no toast came, which then reads "none". The session's nickname is read
    // after the wait, so the line shows what the session holds once the save has had its time.
    lines.push_back(fmt::format("  saved nickname \"{}\" → \"{}\": toast \"{}\"; session nickname \"{}\"", before,
                                nickname, saving.fresh().value_or("none"),
                                UserStatus::getGlobalUserStatus()->nickname().value_or("")));
    menu->backToHall();
    return lines;
}
