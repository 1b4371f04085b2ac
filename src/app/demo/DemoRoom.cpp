#include "app/demo/DemoRoom.h"

#include "app/demo/DemoPanels.h"
#include "app/demo/DemoPilot.h"
#include "hall/HallViewControl.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/composites/PopoutMenu.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/testing/UiTesting.h"
#include "room/road/RoomNotifications.h"
#include "shell/bars/HangupBar.h"
#include "shell/views/HallViewItem.h"

#include "base/CAutoLock.h"
#include "core/models/Room.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/BuildSlowdown.h"
#include "platform/foundation/Charset.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/composites/Carousel.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Screen.h"
#include "protocol/base/MsgHead.h"
#include "protocol/room/CRoomInfo.h"
#include "protocol/room/RoomCommands.h"
#include "protocol/room/RoomMessages.h"
#include "protocol/room/RoomSocket.h"
#include "protocol/room/TChatFontInfo.h"
#include "room/AnchorView.h"
#include "room/input/ChatToolView.h"
#include "room/panels/PublicChatView.h"
#include "room/road/RoomEventRoad.h"
#include "room/stage/AnchorFullScreen.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

namespace {

// Stretched by the build's slowdown, as the steps' bounds are.
constexpr auto kEnterTimeout = std::chrono::seconds(10) * platform::kBuildSlowdown;
constexpr int kRefusedCodes[] = {WM_ENTERROOM_FAILED, WM_MULTIROOM_PWDERROR, WM_ROOM_CLOSED};
// The room screen's notices that leave the room when answered, and the button over the
// room screen while it is slid aside for the online panel.
constexpr int kRoomAlertTag = 100;
constexpr int kTouchCatcherTag = 10086;
const std::function<bool()> kNever = [] { return false; };

using Service = peers::demo::DemoRoomService;

}  // namespace

DemoRoom::DemoRoom(const std::string& userID, const std::string& nickname, uint16_t mediaPort)
    : m_service(userID, nickname, mediaPort) {
    m_service.setOnHeard([] { platform::RunLoop::main().wakeUp(); });
    // The carrier probe looks up a host on the service's network; here it resolves locally.
    CRoomSocket::SetSPProbe("localhost", "127.0.0.1", "127.0.0.2");
}

DemoRoom::~DemoRoom() {
    std::string ignored;
    leave(ignored);
}

bool DemoRoom::enter(const std::shared_ptr<HallViewItem>& tile, std::string& error) {
    const auto deadline = DemoPilot::Clock::now() + kEnterTimeout;
    m_started = true;
    observeRoomPosts();
    if (!tapTileUntilPushed(tile, deadline, error) || !waitForEntry(deadline, error)) return false;
    waitForChatInPublicPanel();
    readRoom();
    if (m_mediaHost.empty() || m_mediaPort == 0) {
        error = "the room named no media server";
        return false;
    }
    return true;
}

void DemoRoom::observeRoomPosts() {
    // The room screen's handler posts on the event thread; what the demo keeps goes to the
    // main loop.
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(notification::kPostMessage, this, [this](const platform::Notification& n) {
        const int code = n.userInfo["message"].intValue();
        std::string from, text;
        if (const auto font = n.userInfo["object"].object<_TChatFontInfo>()) {
            from = font->sFromName;
            text = font->sCharContent;
        }
        platform::RunLoop::main().perform([this, code, a0 = n.userInfo["arg0"].intValue(),
                                           a1 = n.userInfo["arg1"].intValue(), from,
                                           text] { handle(code, a0, a1, from, text); });
    });
    center.addObserver(notification::kPublicMessage, this, [this](const platform::Notification& n) {
        const auto* html = n.objectAs<std::string>();
        if (html == nullptr || html->find("systemPrompt.png") == std::string::npos) return;
        platform::RunLoop::main().perform(
            [this, line = DemoPanels::withoutMarkup(*html)] { m_entryLines.push_back(line); });
    });
}

bool DemoRoom::tapTileUntilPushed(const std::shared_ptr<HallViewItem>& tile, DemoPilot::Clock::time_point deadline,
                                  std::string& error) {
    auto hall = DemoPilot::hall();
    auto navigation = hall ? hall->navigationController() : nullptr;
    if (!navigation) {
        error = "the hall is not in a navigation controller";
        return false;
    }
    if (!DemoPilot::tapWhenReachable(tile, deadline, kNever)) {
        error = "the room's tile in the hall could not be tapped";
        return false;
    }
    // The hall's room entry makes the room screen on a worker queue and pushes it; the screen
    // enters its room on appearing.
    if (!DemoPilot::waitUntil(
            [&] {
                return (m_anchor = std::dynamic_pointer_cast<AnchorView>(navigation->topViewController())) != nullptr;
            },
            deadline, kNever)) {
        error = "the hall did not push the room screen after the tap";
        return false;
    }
    return true;
}

bool DemoRoom::waitForEntry(DemoPilot::Clock::time_point deadline, std::string& error) {
    const bool done = DemoPilot::waitUntil(
        [this] { return m_failure != 0 || (m_entered && m_listed && m_lines.size() >= std::size(Service::kChat)); },
        deadline, kNever);
    if (m_failure == WM_CONNECTION_LOST) {
        error = "the room server closed the connection";
        return false;
    }
    if (m_failure != 0) {
        error = fmt::format("the room refused the entry (report {}, result {})", m_failure, m_failureArg);
        return false;
    }
    if (!done) {
        error = fmt::format("the room did not answer within {} seconds", kEnterTimeout.count());
        return false;
    }
    return true;
}

void DemoRoom::waitForChatInPublicPanel() {
    // The public panel writes the lines once its page has loaded.
    platform::RunLoop::main().runUntil(
        [this] {
            const std::string page = m_anchor->pubchat() ? m_anchor->pubchat()->publicWeb()->documentHTML() : "";
            for (const Service::ChatLine& line : Service::kChat)
                if (page.find(line.text) == std::string::npos) return false;
            return true;
        },
        kEnterTimeout);
}

bool DemoRoom::leave(std::string& error) {
    if (!m_started) return true;
    m_started = false;
    const auto deadline = DemoPilot::Clock::now() + kEnterTimeout;
    bool ok = true;
    if (m_anchor && !hasLeft()) answerRoomAlert(deadline);
    if (m_anchor && !hasLeft()) ok = leaveThroughHangupBar(deadline, error);
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    g_RoomEventQueue.waitUntilAllOperationsAreFinished();
    m_anchor.reset();
    while (platform::RunLoop::main().runOnce()) {
    }
    return ok;
}

void DemoRoom::leaveAtOnce() {
    if (!m_started) return;
    m_started = false;
    if (m_anchor && !hasLeft()) {
        m_anchor->ExitHangupRoom();
        auto status = UserStatus::getGlobalUserStatus();
        status->setHangupAnchorView(nullptr);
        status->setEnterRoom(nullptr);
    }
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    g_RoomEventQueue.waitUntilAllOperationsAreFinished();
    m_anchor.reset();
    while (platform::RunLoop::main().runOnce()) {
    }
}

bool DemoRoom::hasLeft() const {
    auto status = UserStatus::getGlobalUserStatus();
    return !status->enterRoom() && !status->hangupAnchorView();
}

void DemoRoom::answerRoomAlert(DemoPilot::Clock::time_point deadline) {
    // A refusal or another notice of the room is answered first (its button leaves the room).
    if (auto alert = std::dynamic_pointer_cast<platform::ui::AlertView>(platform::ui::UiTesting::topAlert());
        alert && alert->tag() == kRoomAlertTag) {
        platform::ui::UiTesting::tapAlertButton(0);
        DemoPilot::waitUntil([this] { return hasLeft(); }, deadline, kNever);
    }
}

bool DemoRoom::leaveThroughHangupBar(DemoPilot::Clock::time_point deadline, std::string& error) {
    // The back button keeps the room in the background; the hall's hang-up bar leaves it.
    auto back = m_anchor->navigationItem().leftBarButtonItem();
    revealBackButton(back, deadline);
    if (!back || !DemoPilot::tapWhenReachable(back->customView(), deadline, kNever)) {
        error = "the room screen's back button could not be tapped";
        return false;
    }
    std::shared_ptr<platform::ui::Button> exit;
    const auto barShown = [&] {
        for (const auto& view : platform::ui::UiTesting::findByClass("HangupBar")) {
            auto bar = std::static_pointer_cast<HangupBar>(view);
            if (DemoPilot::reachable(bar->outBtn())) exit = bar->outBtn();
        }
        return exit != nullptr;
    };
    if (!DemoPilot::waitUntil(barShown, deadline, kNever) || !platform::ui::UiTesting::tap(exit)) {
        error = "the hall showed no hang-up bar to leave the room with";
        return false;
    }
    if (!DemoPilot::waitUntil([this] { return hasLeft(); }, deadline, kNever)) {
        error = "the room screen did not leave its room after the hang-up bar's exit was tapped";
        return false;
    }
    return true;
}

void DemoRoom::revealBackButton(const std::shared_ptr<platform::ui::BarButtonItem>& back,
                                DemoPilot::Clock::time_point deadline) {
    // The bar hides with the floating controls; a tap on the video area shows them (or
    // hides them while they are shown, and the next tap shows them again).
    for (int taps = 0; back && taps < 4 && !DemoPilot::reachable(back->customView()) && m_anchor->avScrollView();
         ++taps) {
        if (!DemoPilot::tapWhenReachable(m_anchor->avScrollView(), deadline, kNever)) break;
        DemoPilot::waitUntil([&] { return DemoPilot::reachable(back->customView()); },
                             std::min(deadline, DemoPilot::Clock::now() + std::chrono::milliseconds(1500)), kNever);
    }
}

std::string DemoRoom::viewTree() const { return m_anchor ? m_anchor->view()->describe() : std::string(); }

std::vector<std::string> DemoRoom::publicPanelLines() const {
    return m_anchor ? DemoPanels::publicPanelLines(*m_anchor) : std::vector<std::string>();
}

bool DemoRoom::openChatBar() {
    auto bar = m_anchor ? m_anchor->chattool() : nullptr;
    if (!bar) return false;
    const auto deadline = DemoPilot::Clock::now() + kEnterTimeout;
    if (DemoPilot::reachable(bar->textfield())) return true;
    // The room's quick menu: its start button fans the items out; "聊天" raises the chat bar.
    std::shared_ptr<platform::ui::PopoutMenu> menu;
    for (const auto& view : platform::ui::UiTesting::findByClass("PopoutMenu"))
        if (view->isDescendantOfView(m_anchor->view().get()))
            menu = std::static_pointer_cast<platform::ui::PopoutMenu>(view);
    if (!menu || !DemoPilot::tapWhenReachable(menu->startButton(), deadline, kNever)) return false;
    for (const auto& item : menu->items()) {
        if (item->name() != "聊天") continue;
        if (!DemoPilot::tapWhenReachable(item, deadline, kNever)) return false;
        return DemoPilot::waitUntil(
            [&] { return DemoPilot::reachable(bar->textfield()) && DemoPilot::reachable(bar->send_btn()); }, deadline,
            kNever);
    }
    return false;
}

bool DemoRoom::say(const std::string& text, std::string& outcome, std::string& error) {
    auto bar = m_anchor ? m_anchor->chattool() : nullptr;
    if (!bar) {
        error = "no chat bar on the room screen";
        return false;
    }
    if (!openChatBar()) {
        error = "the chat bar could not be brought up through the room's menu";
        return false;
    }
    m_service.forgetHeard();
    // Typed into the chat bar and sent: through its checks to the room screen's send road.
    const size_t notices = m_entryLines.size();
    const auto deadline = DemoPilot::Clock::now() + kEnterTimeout;
    // A refused line stays in the field: it is deleted first, as a person would before typing
    // the next one.
    const auto field = bar->textfield();
    while (field->deleteBackward()) {
    }
    platform::ui::UiTesting::typeText(field, text);
    if (!DemoPilot::tapWhenReachable(bar->send_btn(), deadline, kNever)) {
        error = "the chat bar's send button could not be tapped";
        return false;
    }
    const auto received = [this] { return m_service.heard().has_value(); };
    if (!DemoPilot::waitUntil([&] { return received() || m_entryLines.size() > notices; }, deadline, kNever)) {
        error = fmt::format("the room server did not receive the line within {} seconds", kEnterTimeout.count());
        return false;
    }
    const auto heard = m_service.heard();
    outcome = heard ? "the room server received: " + *heard : "refused: " + m_entryLines.back();
    if (heard) ++m_said;
    return true;
}

// A tap on the video area shows the floating controls while they are hidden (once they have
// stopped fading; a tap while they show hides them). They hide by themselves a few seconds
// after the last touch, sooner than a slow build's pilot may come to them.
void DemoRoom::showFloatingControls() {
    const auto nav = m_anchor ? m_anchor->navigationController() : nullptr;
    if (!nav) return;
    const auto alpha = [&] { return nav->navigationBar()->alpha(); };
    // Shown, the bar is 0.7 opaque.
    DemoPilot::waitUntil([&] { return alpha() <= 0 || alpha() >= 0.7; },
                         DemoPilot::Clock::now() + std::chrono::seconds(2), kNever);
    for (int taps = 0; taps < 2 && alpha() < 0.5; ++taps) {
        if (!DemoPilot::tapWhenReachable(m_anchor->avScrollView(), DemoPilot::Clock::now() + std::chrono::seconds(5),
                                         kNever))
            break;
        DemoPilot::waitUntil([&] { return alpha() >= 0.7; }, DemoPilot::Clock::now() + std::chrono::milliseconds(1500),
                             kNever);
    }
}

std::vector<std::string> DemoRoom::onlineLists() {
    std::vector<std::string> lines;
    if (!m_anchor) return lines;
    // The count sits in the navigation bar, one of the floating controls.
    showFloatingControls();
    const auto deadline = DemoPilot::Clock::now() + kEnterTimeout;
    auto count = m_anchor->navigationItem().rightBarButtonItem();
    if (!count || !DemoPilot::tapWhenReachable(count->customView(), deadline, kNever)) {
        lines.push_back("(the online count could not be tapped)");
        return lines;
    }
    auto status = UserStatus::getGlobalUserStatus();
    const std::pair<const char*, platform::Value> lists[] = {{"administrators", status->adminsList()},
                                                             {"online users", status->onlineUsersList()},
                                                             {"microphone queue", status->macUserList()}};
    for (const auto& [title, list] : lists) {
        std::string line = fmt::format("{} ({}):", title, list.size());
        if (list.isArray())
            for (size_t i = 0; i < list.size(); ++i)
                line += fmt::format("{} {} {}", i == 0 ? "" : ",", list[i]["USER_ID"].stringValue(),
                                    list[i]["USER_NAME"].stringValue());
        lines.push_back(std::move(line));
    }
    // The room slid aside for the panel; a touch on what shows of it slides it back.
    std::shared_ptr<platform::ui::View> catcher;
    DemoPilot::waitUntil(
        [&] {
            const auto found = platform::ui::UiTesting::findByTag(kTouchCatcherTag);
            if (!found.empty()) catcher = found.back();
            return catcher != nullptr;
        },
        deadline, kNever);
    if (catcher && DemoPilot::tapVisiblePart(catcher)) {
        DemoPilot::waitUntil(
            [&] {
                return !m_anchor->isInRightView() && platform::ui::UiTesting::findByTag(kTouchCatcherTag).empty() &&
                       DemoPilot::reachable(m_anchor->avScrollView());
            },
            deadline, kNever);
    } else {
        lines.push_back("(the room screen did not slide aside)");
    }
    return lines;
}

void DemoRoom::handle(int code, int arg0, int, const std::string& from, const std::string& text) {
    switch (code) {
        case WM_ENTERROOM_SUCCESS: m_entered = true; break;
        case ROOM_MSG_USER_LISTS_CHANGED: m_listed = true; break;
        case ROOM_MSG_FIRST_HOST: m_host = arg0; break;
        case ROOM_MSG_PUBLIC_CHAT:
        case ROOM_MSG_PRIVATE_CHAT:
            if (!from.empty() || !text.empty()) m_lines.push_back({from, text});
            break;
        case WM_CONNECTION_LOST:
            if (m_failure == 0) m_failure = code;
            break;
        default:
            for (int refused : kRefusedCodes) {
                if (code == refused && m_failure == 0) {
                    m_failure = code;
                    m_failureArg = arg0;
                }
            }
            break;
    }
}

void DemoRoom::readRoom() {
    // The client's own lock comes before the record lock: take both getters' answers first.
    std::map<std::string, CUserInfo*> users;
    RoomSocket_GetUserList(users);
    const CRoomInfo* info = RoomSocket_GetRoomInfo();
    CAutoLock lock(&RoomRecordLock());
    m_users.clear();
    for (const auto& [id, user] : users) m_users.push_back({std::atoi(id.c_str()), user->m_sName, user->m_nLevel});
    if (info != nullptr) {
        m_mediaHost = info->m_sAVIP;
        m_mediaPort = info->m_nAVPort;
    }
}

std::vector<std::string> DemoRoom::turnDevice() {
    std::vector<std::string> out;
    if (!m_anchor || !m_anchor->avplayserView()) return out;
    auto& loop = platform::RunLoop::main();
    const auto settle = [&] {
        loop.runUntil([&] { return !m_anchor->isInRotateAnimation(); }, std::chrono::seconds(2));
        while (loop.runOnce()) {
        }
    };
    const auto describe = [&](const char* state) {
        const auto video = m_anchor->avplayserView();
        const auto t = video->transform();
        const auto c = video->center();
        const auto nav = m_anchor->navigationController();
        const double bar = nav ? nav->navigationBar()->alpha() : 0;
        const double carousel = m_anchor->carousel() ? m_anchor->carousel()->alpha() : 0;
        out.push_back(
            fmt::format("{}: video area centre ({:g}, {:g}), transform [{:.4f} {:.4f} {:.4f} {:.4f}]; "
                        "floating controls: bar alpha {:g}, carousel alpha {:g}",
                        state, c.x, c.y, t.a, t.b, t.c, t.d, bar, carousel));
    };
    auto& device = platform::ui::Device::currentDevice();
    // Another screen presented over the room (a late page of an earlier step) leaves the
    // controls as they are; the rotation is shown all the same.
    if (!m_anchor->isInRoomView()) out.push_back("(the room screen is covered: its floating controls do not change)");
    showFloatingControls();
    settle();
    describe("portrait, controls shown");
    device.setOrientation(platform::ui::DeviceOrientation::LandscapeLeft);
    settle();
    describe("turned to landscape");
    device.setOrientation(platform::ui::DeviceOrientation::Portrait);
    settle();
    describe("turned back to portrait");
    // A turn shows the lock button for its 3 s (over the chat in portrait); the room is looked
    // at once it has gone.
    const auto& lock = m_anchor->fullScreen().lockButtonBg();
    if (!loop.runUntil([&] { return !lock || lock->alpha() <= 0; }, std::chrono::seconds(5)))
        out.push_back("(the lock button is still shown after 5 s)");
    return out;
}
