/*
 * Works the hall as a user would, through its buttons and the tiles found in the view tree, and
 * judges each step by what the screen then shows. readDirectory taps through the category strip
 * and keeps each category's title and room numbers in m_categories, in button order. showTile
 * later uses that list to pick the button for a room, so it finds nothing until readDirectory has
 * run. waitSignedIn stands apart from both and only watches the title and the session. The waits
 * end at the caller's deadline or stop, and a failed step leaves its reason in `error`.
 */
#include "app/demo/DemoHall.h"

#include "core/models/Room.h"
#include "core/session/UserStatus.h"
#include "hall/HallViewControl.h"
#include "hall/banners/HallBanners.h"
#include "hall/directory/HallDirectory.h"
#include "hall/login/HallSignIn.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/views/BriskoSwitchView.h"
#include "shell/views/HallViewItem.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

using namespace platform::ui;

namespace {

// The room tiles the hall's grid shows now, in the grid's order.
std::vector<std::shared_ptr<HallViewItem>> tiles(HallViewControl& hall) {
    // The lookup goes by class name over the whole view tree, so tiles outside this hall, hidden
    // ones and ones without a room are dropped here. The callers dereference pRoom() unchecked and
    // rely on that last condition.
    std::vector<std::shared_ptr<HallViewItem>> out;
    for (const auto& view : UiTesting::findByClass("HallViewItem")) {
        auto tile = std::static_pointer_cast<HallViewItem>(view);
        if (tile->isDescendantOfView(hall.view().get()) && !tile->isHidden() && tile->pRoom()) out.push_back(tile);
    }
    // Both origins are converted to the same outer coordinates, because tiles with different
    // parents could not be compared by their own frames. Rows come first, then columns: a tile at
    // (160, 0) goes before one at (0, 120).
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        const Point pa = a->convertPointToView({0, 0}, nullptr), pb = b->convertPointToView({0, 0}, nullptr);
        return pa.y != pb.y ? pa.y < pb.y : pa.x < pb.x;
    });
    return out;
}

// The category of the tiles shown, when they all show rooms of one that is not in `seen`.
std::optional<int64_t> freshCategory(const std::vector<std::shared_ptr<HallViewItem>>& shown,
                                     const std::set<int64_t>& seen) {
    // No value means "keep waiting". With 3 in `seen`, a grid still showing only category 3 gives
    // nothing, a grid mixing 3 and 5 gives nothing, and a grid wholly of 5 gives 5. This keeps the
    // previous category's tiles from being read as the new one's.
    if (shown.empty()) return std::nullopt;
    const int64_t id = shown.front()->pRoom()->roomClassId();
    for (const auto& tile : shown)
        if (tile->pRoom()->roomClassId() != id) return std::nullopt;
    if (seen.count(id) != 0) return std::nullopt;
    return id;
}

std::string labelText(const std::shared_ptr<Label>& label) { return label ? label->text() : std::string(); }

// The line that tells a category's rooms: category "<title>": [<number> <title> (<people>)] ….
std::string categoryLine(const std::string& title, const std::vector<std::shared_ptr<HallViewItem>>& shown) {
    std::string line = fmt::format("category \"{}\":", title);
    for (const auto& tile : shown)
        line += fmt::format(" [{} {} ({})]", labelText(tile->roomIdLabel()), labelText(tile->roomTitleLabel()),
                            labelText(tile->peopleNumberLabel()));
    return line;
}

}  // namespace

// A failure part way leaves the categories read so far in m_lines and m_categories. A category
// that shows no tiles is such a failure, since freshCategory has nothing to report for an empty
// grid.
bool DemoHall::readDirectory(int64_t wanted, Deadline deadline, const Stopped& stopped, std::string& error) {
    auto hall = DemoPilot::hall();
    if (!hall) {
        error = "the application shows no hall";
        return false;
    }
    if (!DemoPilot::waitUntil(
            [&] { return hall->directory().switchView() && !hall->directory().switchView()->buttons().empty(); },
            deadline, stopped)) {
        error = "the hall showed no category strip";
        return false;
    }
    // Held as a copy, so the loop walks one fixed list while the taps and waits below let the hall
    // change its views.
    const auto buttons = hall->directory().switchView()->buttons();
    m_categories.clear();
    m_lines.clear();
    m_roomCount = 0;
    std::set<int64_t> seen;
    bool found = false;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const std::string title = buttons[i]->titleForState(ControlStates::Normal);
        // The first category shows by itself; the others when their button is tapped.
        if (i > 0 && !DemoPilot::tapWhenReachable(buttons[i], deadline, stopped)) {
            error = fmt::format("the category button \"{}\" could not be tapped", title);
            return false;
        }
        // The condition stores its answer in `category` as it tests it, so the value is set once
        // the wait succeeds.
        std::optional<int64_t> category;
        if (!DemoPilot::waitUntil([&] { return (category = freshCategory(tiles(*hall), seen)).has_value(); }, deadline,
                                  stopped)) {
            error = fmt::format("the hall showed no rooms for the category \"{}\" ({} tiles shown)", title,
                                tiles(*hall).size());
            return false;
        }
        seen.insert(*category);
        Category read{title, {}};
        const auto shown = tiles(*hall);
        // Finding `wanted` does not end the reading: the remaining categories are still needed for
        // the lines and for showTile. A room listed in two categories is counted twice in
        // m_roomCount.
        for (const auto& tile : shown) {
            read.rooms.push_back(tile->pRoom()->roomId());
            found = found || tile->pRoom()->roomId() == wanted;
        }
        m_roomCount += read.rooms.size();
        m_lines.push_back(categoryLine(title, shown));
        m_categories.push_back(std::move(read));
    }
    if (!found) {
        error = fmt::format("the room {} is not among the hall's {} rooms", wanted, m_roomCount);
        return false;
    }
    return true;
}

bool DemoHall::waitSignedIn(const std::string& nickname, Deadline deadline, const Stopped& stopped,
                            std::string& error) {
    auto hall = DemoPilot::hall();
    // A missing hall, or a title view that is not a label, counts as not signed in yet, so the
    // wait goes on to its deadline rather than failing at once.
    const auto titleShown = [&] {
        auto label = hall ? std::dynamic_pointer_cast<Label>(hall->navigationItem().titleView()) : nullptr;
        return label && label->text() == nickname;
    };
    // Both signs are required: the title alone would not show that the session has changed, nor
    // the session that the hall has.
    if (!DemoPilot::waitUntil([&] { return titleShown() && UserStatus::getGlobalUserStatus()->isLogin(); }, deadline,
                              stopped)) {
        error = fmt::format("the hall did not sign \"{}\" in (its title: \"{}\")", nickname,
                            hall && hall->navigationItem().titleView()
                                ? labelText(std::dynamic_pointer_cast<Label>(hall->navigationItem().titleView()))
                                : "");
        return false;
    }
    return true;
}

std::shared_ptr<HallViewItem> DemoHall::showTile(int64_t roomId, Deadline deadline, const Stopped& stopped,
                                                 std::string& error) {
    auto hall = DemoPilot::hall();
    if (!hall || !hall->directory().switchView()) {
        error = "the application shows no hall";
        return nullptr;
    }
    const auto& buttons = hall->directory().switchView()->buttons();
    // Index i means the same category in both lists because readDirectory adds one entry per
    // button, in order. The double bound covers a strip that has become shorter since then.
    for (size_t i = 0; i < m_categories.size() && i < buttons.size(); ++i) {
        const auto& rooms = m_categories[i].rooms;
        if (std::find(rooms.begin(), rooms.end(), roomId) == rooms.end()) continue;
        if (!DemoPilot::tapWhenReachable(buttons[i], deadline, stopped)) {
            error = fmt::format("the category button \"{}\" could not be tapped", m_categories[i].title);
            return nullptr;
        }
        std::shared_ptr<HallViewItem> found;
        // The wait's own result is not needed: on a timeout or a stop `found` is still null, and
        // that decides both the error text and the return.
        DemoPilot::waitUntil(
            [&] {
                for (const auto& tile : tiles(*hall))
                    if (tile->pRoom()->roomId() == roomId) found = tile;
                return found != nullptr;
            },
            deadline, stopped);
        if (!found)
            error = fmt::format("the room {} did not show in the category \"{}\"", roomId, m_categories[i].title);
        return found;
    }
    error = fmt::format("no category of the hall holds the room {}", roomId);
    return nullptr;
}
