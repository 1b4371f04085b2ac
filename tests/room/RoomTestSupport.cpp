/*
 * Builds the setting for room screen tests: a filled session, a loaded screen, a recorder of
 * notifications and a loopback room to enter. Reports come either from feed() or from the entered
 * client, and both go through RoomSocketMessageCallback into the room's event queue. The screen
 * handles them and posts notifications, which the recorder stores for tests to read or wait on.
 * Setup order matters: the session is filled before the screen is made, and the recorder registers
 * after the screen has loaded.
 */
#include "room/RoomTestSupport.h"

#include "core/config/FaceSpecial.h"
#include "core/config/Gift.h"
#include "core/config/SensitiveCharacterXmlParser.h"
#include "core/session/UserStatus.h"
#include "media/CAVModuleIOS.h"
#include "peers/chat/RoomPeer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/views/Screen.h"
#include "protocol/room/RoomCommands.h"
#include "protocol/room/RoomMessages.h"
#include "protocol/room/RoomSocket.h"
#include "room/chat/AnchorChatLines.h"
#include "room/road/RoomEventRoad.h"
#include "room/road/RoomSession.h"
#include "room/screen/AnchorLayout.h"
#include "room/stage/AnchorVideoArea.h"
#include "support/Wait.h"

#include <algorithm>
#include <chrono>

namespace pr = peers::room;

namespace roomtest {

namespace {

// The constructor subscribes to each of these names. A line posted under another name is not
// recorded.
const char* const kNames[] = {"PublicMessage",    "PrivateMessage",     "GiftInfoMessage",
                              "BroadcastMessage", "SearchPlatformUser", "UpdateUserCash"};

std::shared_ptr<FaceSpecial> special(std::string hk, std::string cn) {
    auto face = std::make_shared<FaceSpecial>();
    face->hk = std::move(hk);
    face->cn = std::move(cn);
    return face;
}

}  // namespace

// Every observer is registered with this object as its key, which lets the destructor remove them
// all in one call.
Recorder::Recorder() {
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const char* name : kNames) {
        center.addObserver(name, this, [this](const platform::Notification& n) {
            Line line{n.name, "", n.userInfo};
            if (const auto* html = n.objectAs<std::string>()) {
                // The panels' own requests to write their waiting lines are no lines.
                if (html->empty()) return;
                line.html = *html;
            }
            // A notification can carry its data as a Value object instead of in userInfo; that
            // object then takes the place of userInfo in the recorded line.
            if (const auto* value = n.objectAs<platform::Value>()) line.userInfo = *value;
            {
                std::lock_guard lock(m_mutex);
                m_lines.push_back(std::move(line));
            }
            m_cv.notify_all();
        });
    }
    // Codes go into their own list, apart from the lines, so a test can tell that a report was
    // handled even when it produced no line.
    center.addObserver("PostMessage", this, [this](const platform::Notification& n) {
        {
            std::lock_guard lock(m_mutex);
            m_codes.push_back(n.userInfo["message"].intValue());
        }
        m_cv.notify_all();
    });
}

// The handlers capture this object, so they must be gone before its members are.
Recorder::~Recorder() { platform::NotificationCenter::defaultCenter().removeObserversOf(this); }

std::vector<Line> Recorder::lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

std::vector<Line> Recorder::lines(const std::string& name) const {
    std::vector<Line> out;
    // lines() takes the lock and returns a copy. Locking here as well would deadlock on the
    // non-recursive mutex, and moving out of the copy leaves the recorded lines intact.
    for (Line& line : lines())
        if (line.name == name) out.push_back(std::move(line));
    return out;
}

std::vector<int> Recorder::handledCodes() const {
    std::lock_guard lock(m_mutex);
    return m_codes;
}

// The predicate runs with the mutex held and possibly several times. It must judge only by its two
// arguments, because calling lines() or handledCodes() from it would deadlock.
bool Recorder::waitFor(const std::function<bool(const std::vector<Line>&, const std::vector<int>&)>& predicate) const {
    std::unique_lock lock(m_mutex);
    return testsupport::waitFor(m_cv, lock, [&] { return predicate(m_lines, m_codes); });
}

bool Recorder::waitLines(const std::string& name, size_t count) const {
    return waitFor([&](const std::vector<Line>& lines, const std::vector<int>&) {
        size_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const Line& line : lines) n += line.name == name;
        return n >= count;
    });
}

// A code recorded before the call counts as well, so clear() first when waiting for a repeat of
// the same code.
bool Recorder::waitHandled(int code) const {
    return waitFor([&](const std::vector<Line>&, const std::vector<int>& codes) {
        for (int c : codes)
            if (c == code) return true;
        return false;
    });
}

void Recorder::clear() {
    std::lock_guard lock(m_mutex);
    m_lines.clear();
    m_codes.clear();
}

// The level is stored as a string and the other numbers as integers. For example, person(5, 0x3)
// gives USER_POPEDOM_LEVEL "5" and USER_VP 3, with manager level and king left at 0.
platform::Value person(int level, int vp, int managerLevel, std::string gender, int king) {
    return platform::Value::dictionary({{"USER_POPEDOM_LEVEL", platform::Value(std::to_string(level))},
                                        {"USER_MANAGER_LEVEL", platform::Value(managerLevel)},
                                        {"USER_GENDER", platform::Value(std::move(gender))},
                                        {"USER_IS_KING", platform::Value(king)},
                                        {"USER_VP", platform::Value(vp)}});
}

std::string levelBadgeOverlaps(AnchorView& anchor) {
    namespace ui = platform::ui;
    const auto& badge = anchor.videoArea().levelImageview();
    const auto title = anchor.layout().anthorName() ? anchor.layout().anthorName()->superview() : nullptr;
    // A missing view gives a non-empty answer, so a test that expects "" fails instead of passing
    // with nothing measured.
    if (!badge || !title) return "no badge or title view";
    // The title view is centred in the bar: its points in the bar's.
    const double barWidth = ui::Screen::mainScreen().bounds().width();
    // With a bar 320 wide and a title view 200 wide the origin is x = 60, so a badge at x = 10 in
    // the title view lies at x = 70 in the bar.
    const ui::Point origin{(barWidth - title->frame().width()) / 2, 0};
    const ui::Rect mark = badge->frame().offsetBy(origin.x, origin.y);
    std::string out;
    const auto items = anchor.navigationItem().leftBarButtonItems();
    if (!items.empty() && items.front() && items.front()->customView()) {
        const ui::Rect back{5, 0, items.front()->customView()->frame().width(), 44};
        if (mark.intersects(back)) out += "the back button; ";
    }
    for (const auto& label : {anchor.layout().anthorName(), anchor.layout().fansLab()}) {
        // A label that draws nothing cannot be overlapped.
        if (!label || label->text().empty() || label->frame().width() <= 0) continue;
        const ui::Rect f = label->frame();
        // Only the drawn text counts, not the whole label, and it is taken as centred. A label at
        // x = 20, 100 wide, with text 60 wide gives a text rectangle from 40 to 100. The min keeps
        // text that is too long within its label.
        const double width = std::min(f.width(), label->sizeThatFits(f.size).width);
        const ui::Rect text{f.origin.x + (f.width() - width) / 2, f.origin.y, width, f.height()};
        if (mark.intersects(text.offsetBy(origin.x, origin.y))) out += "\"" + label->text() + "\"; ";
    }
    return out;
}

void fillSession() {
    auto status = UserStatus::getGlobalUserStatus();
    status->setUserid(std::to_string(kMe));
    status->setUsername("tester");
    status->setPassword("secret");
    status->setInRoomMasterId("8888");
    status->setDicFacesMap(platform::Value::dictionary({{"/[MRF_100001", "f01.png"}, {"/[MRF_100002", "f02.png"}}));
    status->setDicNoImageFacesMap(platform::Value::dictionary({{"/[MRF_100003", "撇嘴"}}));
    // Two of these codes contain characters that are special in regular expressions, such as the
    // dot and the open bracket. The third code is in this list but not in the map set next.
    status->setFacesname({special("/{GZ", "[鼓掌]"), special("/(A.B", "[点]"), special("/{ZAN", "[赞]")});
    status->setDicFaceSpecialMap(platform::Value::dictionary({{"/{GZ", "[鼓掌]"}, {"/(A.B", "[点]"}}));
    auto words = SensitiveCharacterXmlParser::make();
    words->setStrArray(std::vector<std::string>{"坏词", "脏话"});
    status->setSensitiveXmlParser(words);
    auto rose = std::make_shared<Gift>();
    rose->index = "10";
    rose->itemname = "玫瑰";
    rose->bigpicname = "rose_big.png";
    status->setGifts({rose});
    // The map is keyed by the gift's index and shares the same object as the gift list, so a
    // change to one shows in the other.
    status->setDicGiftsMap(platform::Value::dictionary({{"10", platform::Value::object(rose)}}));
    using Map = UserStatus::RoomUserMap;
    // Start from an empty dictionary so that users left by an earlier test do not remain beside
    // the four added below.
    status->setRoomUserMap(Map::OnlineUsers, platform::Value(platform::Value::Dictionary()));
    status->setRoomUser(Map::OnlineUsers, std::to_string(kMe), person(3));
    status->setRoomUser(Map::OnlineUsers, std::to_string(kZhang), person(5, 0x3));
    status->setRoomUser(Map::OnlineUsers, std::to_string(kLi), person(20));
    status->setRoomUser(Map::OnlineUsers, std::to_string(kRobot), person(5));
}

RoomScreenTest::RoomScreenTest() {
    fillSession();
    // These globals outlive a single test, so they are reset before the screen is made.
    g_nPrivateSenderMark = 0;
    g_bRobotTalkStarted = false;
    anchor = AnchorView::make();
    anchor->view();  // loads: the screen observes "PostMessage" from here on
    anchor->chatLines().setM_bShowPubChat(true);
    recorder = std::make_unique<Recorder>();  // after the screen: it sees a report once handled
}

// The client is stopped first so that it adds no more reports, and settle() then lets the queued
// ones finish while the screen still exists. Only after that are the recorder and the screen
// released.
RoomScreenTest::~RoomScreenTest() {
    RoomSocket_Uninit();
    settle();
    // What leaving the room resets, for a test that entered without leaving.
    if (anchor) anchor->session().roomDataMutex.store(nullptr);
    RoomSocket_ForgetSPInfo();
    recorder.reset();
    anchor.reset();
    // The media module a test left ends before the next one starts.
    CAVModuleIOS::WaitForModuleWork();
    drain();
    auto status = UserStatus::getGlobalUserStatus();
    // The user map is set to a null Value here, unlike the empty dictionary fillSession() starts
    // with.
    status->setRoomUserMap(UserStatus::RoomUserMap::OnlineUsers, platform::Value());
}

// This enters at the same callback that EnteredRoom gives the client, so no connection is needed.
// Call settle() before checking results, since handling goes through the queue.
void RoomScreenTest::feed(int code, int arg0, int arg1, void* record) {
    RoomSocketMessageCallback(code, arg0, arg1, record);
}

void RoomScreenTest::settle() { g_RoomEventQueue.waitUntilAllOperationsAreFinished(); }

// The server's handlers are registered before the client connects, so the key and the replies are
// ready for the first message. The recorder must already be observing, because entry is confirmed
// through it.
EnteredRoom::EnteredRoom(Recorder& recorder) {
    const auto user = [](int id, std::string nick) {
        pr::User u;
        u.id = id;
        u.account = "u" + std::to_string(id);
        u.nick = std::move(nick);
        return u;
    };
    const std::vector<pr::User> people = {user(kMe, "我自己"), user(kZhang, "张三"), user(kLi, "李四"),
                                          user(kRobot, "小助手")};
    m_peer.onConnect([](peers::TcpPeer& peer, int client) { peer.send(pr::roomKey("TEST42"), client); });
    // The list is captured by value because the peer keeps this handler after the constructor's
    // locals are gone.
    auto accept = [people](peers::TcpPeer& peer, const peers::Frame& frame) {
        peer.send(pr::enterReply({}), frame.client);
        peer.send(pr::userList(people, {}, {}), frame.client);
    };
    // Both forms of the enter command get the same answer, so entry works whichever one the client
    // sends.
    m_peer.on(ROOM_CMD_ENTER, accept);
    m_peer.on(ROOM_CMD_ENTER_MD5, accept);
    RoomSocket_Init();
    RoomSocket_SetCallback(&RoomSocketMessageCallback);
    RoomSocket_SetMutex(m_mutex);
    RoomSocket_SetRoomInfo(m_peer.host(), m_peer.port(), 50001, "");
    RoomSocket_SetUserInfo(std::to_string(kMe).c_str(), "pw");
    // The waits run only if the connect returned 0. A failed connect or a wait that times out
    // leaves m_entered false, so tests should check entered() before relying on the room.
    m_entered = RoomSocket_ConnectServer(m_peer.host(), m_peer.port()) == 0 &&
                recorder.waitHandled(WM_ENTERROOM_SUCCESS) && recorder.waitHandled(ROOM_MSG_USER_LISTS_CHANGED);
    recorder.clear();  // the entry's own lines
}

// The destructor body runs before the members are destroyed, so the client is shut down while the
// peer and the mutex still exist.
EnteredRoom::~EnteredRoom() { RoomSocket_Uninit(); }

}  // namespace roomtest
