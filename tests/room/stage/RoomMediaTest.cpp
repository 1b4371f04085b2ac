// The room screen's host seats, media control, video area and audio/video switches against
// the loopback room server, media server and picture server: the hosts of the room's host
// list are seen and heard in the video area, the seat events move the shown slot by their
// rules, the slots move by arrow, drag and carousel, and the switches reach the media module.

#include "room/RoomTestSupport.h"

#include "base/CAutoLock.h"
#include "core/models/Room.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "media/CAVModuleIOS.h"
#include "media/fixtures/MediaFixtures.h"
#include "media/video/IAudioOut.h"
#include "peers/chat/RoomPeer.h"
#include "peers/media/MediaPeer.h"
#include "peers/web/ScreenshotRoutes.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/http/Reachability.h"
#include "platform/media/AudioSession.h"
#include "platform/media/RecordingAudioDevice.h"
#include "platform/media/VideoView.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/composites/Carousel.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/views/Image.h"
#include "protocol/room/CRoomSocket.h"
#include "protocol/room/RoomCommands.h"
#include "protocol/room/RoomMessages.h"
#include "protocol/room/RoomRecords.h"
#include "protocol/room/RoomSocket.h"
#include "room/life/AnchorEntry.h"
#include "room/life/AnchorLeave.h"
#include "room/road/RoomEventRoad.h"
#include "room/road/RoomMediaState.h"
#include "room/road/RoomSession.h"
#include "room/screen/AnchorLayout.h"
#include "room/stage/AnchorFullScreen.h"
#include "room/stage/AnchorMedia.h"
#include "room/stage/AnchorSeats.h"
#include "room/stage/AnchorStage.h"
#include "room/stage/AnchorVideoArea.h"
#include "support/Wait.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

using namespace roomtest;
using namespace std::chrono_literals;
namespace pr = peers::room;
namespace ui = platform::ui;
using platform::media::RecordingAudioDevice;

namespace {

constexpr int kRoomId = 50001;
constexpr int kWidth = 320;
constexpr int kHeight = 240;
// Command number of the media packets that sentStatus() decodes.
constexpr int kSetAVStatus = 146;

// The media state as one snapshot.
struct Seats {
    // Slots 0 to 2 are the public seats and 3 to 12 the private microphones; private position n
    // sits in slot n + 2, so position 4 is slot 6. An empty public seat holds -1 and an empty
    // private slot 0.
    std::vector<int> table;
    int shown = 0;
    // User id of the shown host: -1 after the only host has left, 0 when an empty private slot is
    // shown.
    int host = 0;
    int count = 0;
};

// Copies the globals under their mutex in one go, because host events change them on another
// thread and separate reads could mix two states.
Seats seats() {
    CAutoLock lock(&g_MicMutex);
    Seats s;
    s.table.assign(std::begin(g_AnchorIDList), std::end(g_AnchorIDList));
    s.shown = g_nCurrentMicIndex;
    s.host = g_nAnchorUserid;
    s.count = g_nAnchorCount;
    return s;
}

// Null while no module exists, which happens after FreeAVModule, so waiting code has to test the
// result before using it.
CAVModuleIOS* engine() {
    CAutoLock lock(&g_MicMutex);
    return static_cast<CAVModuleIOS*>(g_pAVModule);
}

std::string text(const fixtures::Bytes& b) { return std::string(reinterpret_cast<const char*>(b.data()), b.size()); }

// Mean absolute difference per byte: {10, 20} against {12, 26} gives (2 + 6) / 2 = 4. Empty or
// unequal buffers give 1e9, so a view that has not drawn yet fails a "< 3.0" test instead of
// passing it.
double meanDifference(const fixtures::Bytes& a, const fixtures::Bytes& b) {
    if (a.size() != b.size() || a.empty()) return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
    return sum / static_cast<double>(a.size());
}

// Runs the real room screen against loopback servers. enter() seats the hosts and waits for the
// first output, feed() then injects room events, and the tests compare the seat globals, the
// module's outputs and the packets the media server received.
class RoomMediaTest : public RoomScreenTest {
protected:
    RoomMediaTest() {
        // The media engine's threads run on the real clock here.
        platform::Clock::install(std::make_shared<platform::SystemClock>());
        // Playback does not wait for real time, so a test can await the played buffers without
        // sitting through the sound.
        device = RecordingAudioDevice::install(RecordingAudioDevice::Pace::AsFastAsPossible);
        UserStatus::getGlobalUserStatus()->setIsLogin(true);
        ServiceRoots::setScreenshotRoot(web.baseUrl());
        screenshots.setPicture(ui::Image::imageWithColor(ui::Color(0.2, 0.4, 0.6, 1), {56, 41})->jpegData(0.9));

        roomPeer.onConnect([](peers::TcpPeer& p, int client) { p.send(pr::roomKey("TEST42"), client); });
        // Answers the room entry in one burst: the reply, the media server's address, the
        // audio/video settings, and last the users with their hosts. The host list comes after the
        // address and settings that opening the first host's output depends on.
        auto accept = [this](peers::TcpPeer& p, const peers::Frame& frame) {
            const auto user = [](int id, std::string nick) {
                pr::User u;
                u.id = id;
                u.account = "u" + std::to_string(id);
                u.nick = std::move(nick);
                return u;
            };
            p.send(pr::enterReply({}), frame.client);
            p.send(pr::avServerAddress("127.0.0.1;", std::to_string(media.port()) + ";", "", ""), frame.client);
            // The picture size equals kWidth by kHeight, and the audio values are the ones the
            // test decoder is set up with later. The "abt" of 100 appears doubled, as a delay of
            // 200, in the module's log line.
            p.send(pr::avConfig(1, 0,
                                "<vt>0</vt><vw>320</vw><vh>240</vh><vf>25</vf><vr>0</vr>"
                                "<at>0</at><as>32000</as><ac>1</ac><abs>16</abs><ar>0</ar><ab>1</ab><abt>100</abt>"),
                   frame.client);
            // The handler reads the hosts member when the request arrives, so enter() must fill it
            // before the screen is shown. An id outside these four users, such as 777, is unknown
            // to the room.
            p.send(pr::userList({user(kMe, "我自己"), user(kZhang, "张三"), user(kLi, "李四"), user(kRobot, "小助手")},
                                {}, hosts),
                   frame.client);
        };
        // The room may enter with either command; both get the same answer.
        roomPeer.on(ROOM_CMD_ENTER, accept);
        roomPeer.on(ROOM_CMD_ENTER_MD5, accept);
        CRoomSocket::SetSPProbe("localhost", "127.0.0.1", "127.0.0.9");
        room = std::make_shared<Room>();
        room->setRoomId(kRoomId);
        room->setTitle("演示房间");
        room->setDxIp("127.0.0.1");
        room->setWtIp("127.0.0.1");
        room->setPort(std::to_string(roomPeer.port()));
        UserStatus::getGlobalUserStatus()->setEnterRoom(room);
    }

    // Takes things down from the source inwards: first no more room events, then the queued ones
    // run out on the road and the main loop, then the module is freed and its work awaited.
    // Freeing the module earlier would let a late event meet a module that is going away.
    ~RoomMediaTest() override {
        anchor->leave().setIsExitRoom(true);
        RoomSocket_Uninit();
        settle();
        drain();
        AnchorLeave::FreeAVModule(anchor->session());
        CAVModuleIOS::WaitForModuleWork();
        {
            CAutoLock lock(&g_MicMutex);
            // These are process-wide globals. Without the reset the next test would start with
            // this test's seats and shown slot.
            for (auto& id : g_AnchorIDList) id = 0;
            g_nCurrentMicIndex = 0;
            g_nAnchorUserid = 0;
            g_nAnchorCount = 0;
        }
        anchor->session().roomInfo = nullptr;
        // Puts back the volume, which is static and is changed by the swipe checks.
        AnchorVideoArea::setMusicPlayerVolume(0.5);
        nav.reset();
        RecordingAudioDevice::uninstall();
        // The constructor replaced the fixture's clock with the system clock, so it is reinstalled
        // here for the base class's own teardown.
        platform::Clock::install(clock.get());
    }

    // Shows the screen, which enters the room; true once the entry's host list was handled
    // and, with hosts, the first one is shown.
    bool enter(std::vector<pr::Host> seated) {
        hosts = std::move(seated);
        // Announces the three possible hosts to the media server whether or not they have a seat
        // now, since later events may seat them.
        media.setUsers(
            {{static_cast<uint32_t>(kZhang), 3}, {static_cast<uint32_t>(kLi), 3}, {static_cast<uint32_t>(kRobot), 3}});
        nav = showInNavigation(anchor);
        // Being in the room is not enough: the user list message must have been handled too,
        // because the seats are filled from it. A timeout gives false, which the tests assert on.
        if (!testsupport::runUntil(
                [&] { return anchor->entry().isInRoom() && recorder->waitHandled(ROOM_MSG_USER_LISTS_CHANGED); }))
            return false;
        settle();
        // With no host there is no output to wait for, and the wait below would only time out.
        if (hosts.empty()) return true;
        const int first = hosts.front().id;
        return testsupport::runUntil([&] {
            auto* module = engine();
            return module != nullptr && module->GetOutput(first) != nullptr;
        });
    }

    // Puts the table and speaking flags in place and shows `shown` through a switch.
    void showSlot(const std::map<int, int>& table, std::vector<bool> speaking, int shown) {
        {
            CAutoLock lock(&g_MicMutex);
            // Clears the whole table first, using -1 for public seats and 0 for private slots, so
            // nothing of the previous case remains in slots the map does not name.
            for (int i = 0; i < kMicSlotCount; ++i) g_AnchorIDList[i] = i < 3 ? -1 : 0;
            for (const auto& [slot, user] : table) g_AnchorIDList[slot] = user;
            // A list shorter than three counts as silent for the missing seats; {} makes all three
            // silent.
            for (int i = 0; i < 3; ++i)
                anchor->session().micSpeaking[i] = i < static_cast<int>(speaking.size()) && speaking[i];
            g_nCurrentMicIndex = shown;
        }
        // The switch takes its host from the table and index just written, so it has to come after
        // them.
        anchor->media().changAVView();
        drain();
    }

    // Runs the road and the main loop until `predicate` holds.
    bool after(const std::function<bool()>& predicate) {
        // Events pass through the road first and only then reach the main loop, so the road is
        // emptied before the loop is run.
        settle();
        return testsupport::runUntil(predicate);
    }

    // The last audio/video state the module sent the server for `user` (bit 0 video, bit 1
    // audio), or -1.
    int sentStatus(int user) {
        // Goes through the packets in order and keeps overwriting, so the last match wins and -1
        // means that none was sent for this user.
        int state = -1;
        for (const auto& d : media.withCommand(kSetAVStatus)) {
            const auto* p = reinterpret_cast<const uint8_t*>(d.bytes.data());
            // The state is byte 32, so a shorter packet cannot hold it. The user id lies before it
            // in bytes 28 to 31, lowest byte first: D2 07 00 00 is 210 + 7 * 256 = 2002.
            if (d.bytes.size() < 33) continue;
            const int who = p[28] | (p[29] << 8) | (p[30] << 16) | (p[31] << 24);
            if (who == user) state = p[32];
        }
        return state;
    }

    // Waits (real time) until the last state sent for `user` is `flags`.
    bool waitStatus(int user, int flags) {
        for (;;) {
            // The mark is taken before the check. A packet that arrives between the check and the
            // wait then lies after the mark and ends the wait at once; taken afterwards, the mark
            // would skip it and the wait could time out.
            const size_t mark = media.count();
            if (sentStatus(user) == flags) return true;
            if (!media.waitCommand(kSetAVStatus, mark)) return false;
        }
    }

    // Waits (real time) for a login after `mark`.
    bool waitLogin(size_t mark) { return media.waitCommand(1, mark).has_value(); }

    // Toasts share this window, so the views are filtered by type; the first alert found is
    // returned, or null if there is none.
    std::shared_ptr<ui::AlertView> shownAlert() {
        auto window = ui::Application::sharedApplication().alertWindow();
        if (!window) return nullptr;
        for (const auto& v : window->subviews())
            if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(v)) return alert;
        return nullptr;
    }

    std::shared_ptr<platform::media::VideoView> videoView() {
        for (const auto& v : anchor->avScrollView()->subviews())
            if (auto video = std::dynamic_pointer_cast<platform::media::VideoView>(v)) return video;
        return nullptr;
    }

    std::shared_ptr<RecordingAudioDevice> device;
    peers::TcpPeer roomPeer;
    peers::media::MediaPeer media;
    peers::WebPeer web;
    // Refers to web, so it has to be declared after it: members are built in order of declaration
    // and destroyed in reverse.
    peers::ScreenshotRoutes screenshots{web};
    std::shared_ptr<Room> room;
    std::vector<pr::Host> hosts;
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(RoomMediaTest, TheHostOfTheHostListIsSeenAndHeardInTheVideoArea) {
    // Started before entering, since the InitAVModule line is written during the entry.
    platform::LogCapture log;
    const auto mp3 = fixtures::makeMP3Frames("room-mp3", 32000, 1.2);
    std::vector<fixtures::Bytes> audio;
    // Joins two MP3 frames into one audio unit; an odd last frame is left out. A frame of 1152
    // samples at 32000 Hz lasts 36 ms, so a unit lasts 72 ms, the step used for the audio times
    // below.
    for (size_t i = 0; i + 1 < mp3.size(); i += 2) {
        fixtures::Bytes unit = mp3[i];
        unit.insert(unit.end(), mp3[i + 1].begin(), mp3[i + 1].end());
        audio.push_back(std::move(unit));
    }
    ASSERT_GE(audio.size(), 10u);
    const std::string h264 = fixtures::makeH264("room-video", "testsrc=s=320x240:r=25", 15, 5);
    ASSERT_FALSE(h264.empty());
    const auto video = fixtures::videoUnits(fixtures::splitAccessUnits(fixtures::readFile(h264)));
    const fixtures::Bytes reference = fixtures::decodeToRGB24(h264);
    // Confirms one decoded picture per video unit at 320 * 240 * 3 = 230400 bytes each. The final
    // comparison relies on it when it cuts the last picture off the end of this buffer.
    ASSERT_EQ(reference.size(), video.size() * kWidth * kHeight * 3);

    ASSERT_TRUE(enter({{kZhang, 0}}));
    // Init took the room's media server, the room id, the own id and twice "abt".
    EXPECT_TRUE(
        log.contains(fmt::format("InitAVModule: 127.0.0.1:{} room {} user {} delay 200", media.port(), kRoomId, kMe)));
    const auto login = media.waitCommand(1);
    ASSERT_TRUE(login);
    EXPECT_EQ(peers::media::readHead(login->bytes).room, static_cast<uint32_t>(kRoomId));
    EXPECT_EQ(peers::media::readHead(login->bytes).user, static_cast<uint32_t>(kMe));
    const Seats shown = seats();
    EXPECT_EQ(shown.shown, 0);
    EXPECT_EQ(shown.count, 1);
    ASSERT_TRUE(testsupport::runUntil([&] { return anchor->layout().anthorName()->text() == "公麦1:张三"; }));
    EXPECT_EQ(levelBadgeOverlaps(*anchor), "");
    ASSERT_TRUE(testsupport::runUntil([&] { return videoView() != nullptr; }));
    auto view = videoView();
    // The video sits on the middle one of the scroll view's pages, which starts at x = 320.
    EXPECT_EQ(view->frame(), (ui::Rect{320, 0, 320, 240}));
    // Until the host's first frame the output shows the loading picture at the room's video size
    // (made on the room's event worker, handed to the module on the main thread).
    {
        // The expected picture is made with the same resizing function the room uses, then
        // flattened to RGB without alpha to match the byte layout of the drawn picture. This check
        // has to finish before any stream data is sent, because the first frame replaces the
        // loading picture.
        const auto loading =
            AnchorMedia::reSizeImageToSize(ui::Image::imageNamed("video_loading.png"), ui::Size{kWidth, kHeight});
        ASSERT_TRUE(loading && loading->hasPixels());
        fixtures::Bytes expected;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const ui::Rgba c = loading->pixels()->at(x, y);
                expected.insert(expected.end(), {c.r, c.g, c.b});
            }
        EXPECT_TRUE(testsupport::runUntil([&] { return meanDifference(view->drawing(), expected) < 3.0; }))
            << meanDifference(view->drawing(), expected);
    }
    ASSERT_TRUE(media.waitCommand(130));

    // Created just to learn how many bytes one decoded buffer holds for these audio settings, then
    // released. The value is used to check the amount of sound played.
    IAudioOut* decoder = CreateAudioOut();
    decoder->Init(0, 32000, 1, 16, 1);
    const size_t frameSize = static_cast<size_t>(decoder->GetFrameSize());
    decoder->Release();

    peers::media::MediaStream stream(kZhang, kRoomId);
    // A multimap, because audio and video share some times: both start at 1000, and video 9 and
    // audio 5 both fall on 1360 (9 * 40 = 5 * 72 = 360). A plain map would drop one of the two.
    // The pair holds "is video" and the index of the unit.
    std::multimap<uint32_t, std::pair<bool, size_t>> timeline;
    for (size_t i = 0; i < video.size(); ++i)
        timeline.emplace(1000 + 40 * static_cast<uint32_t>(i), std::make_pair(true, i));
    for (size_t i = 0; i < audio.size(); ++i)
        timeline.emplace(1000 + 72 * static_cast<uint32_t>(i), std::make_pair(false, i));
    // Walking the map sends sound and picture interleaved by time, as a live host would.
    for (const auto& [time, unit] : timeline)
        media.send(unit.first ? stream.video(time, text(video[unit.second]))
                              : stream.audio(time, text(audio[unit.second])));

    // Only the final picture is compared: once it is on screen, the stream has been decoded to its
    // end.
    const fixtures::Bytes last(reference.end() - kWidth * kHeight * 3, reference.end());
    EXPECT_TRUE(testsupport::runUntil([&] { return meanDifference(view->drawing(), last) < 3.0; }));
    ASSERT_FALSE(device->openedSinks().empty());
    auto sink = device->openedSinks().back();
    ASSERT_TRUE(sink->waitForPlayedBuffers(audio.size(), 20s));
    // One buffer was played per audio unit, and the byte total shows that the buffers were
    // complete.
    EXPECT_EQ(sink->played().size(), sink->playedBuffers() * frameSize);
}

// Every case builds its own table, feeds one event and names the slot and host that must be shown
// afterwards. A speaking host takes over only from a silent public one, a shown private microphone
// is not displaced, and when the shown host stops or leaves, another seat follows.
TEST_F(RoomMediaTest, SeatAndMicrophoneRules) {
    ASSERT_TRUE(enter({{kZhang, 0}, {kLi, 1}, {kRobot, 2}}));
    struct Case {
        const char* name;
        std::map<int, int> table;
        std::vector<bool> speaking;
        int shown;
        std::function<void()> event;
        int wantShown, wantHost;
    };
    const std::vector<Case> cases = {
        {"microphone 2 starts speaking while the shown 1 is silent: switch",
         {{0, kZhang}, {1, kLi}, {2, kRobot}},
         {false, false, false},
         0,
         [] { feed(WM_CHANGEAUDIO_STATES, kLi, 1); },
         1,
         kLi},
        {"the same while 1 speaks: the shown host stays",
         {{0, kZhang}, {1, kLi}, {2, kRobot}},
         {true, false, false},
         0,
         [] { feed(WM_CHANGEAUDIO_STATES, kLi, 1); },
         0,
         kZhang},
        {"the shown 2 stops while 1 and 3 speak: the previous one",
         {{0, kZhang}, {1, kLi}, {2, kRobot}},
         {true, true, true},
         1,
         [] { feed(WM_CHANGEAUDIO_STATES, kLi, 0); },
         0,
         kZhang},
        {"the shown 1 leaves with a silent host on 3 and 2 empty: 3 directly",
         {{0, kZhang}, {2, kRobot}},
         {false, false, false},
         0,
         [] { feed(ROOM_MSG_HOST_LEFT, kZhang); },
         2,
         kRobot},
        {"a public host speaking while private microphone 4 is shown: he stays",
         {{0, kZhang}, {1, kLi}, {6, kRobot}},
         {false, false, false},
         6,
         [] { feed(WM_CHANGEAUDIO_STATES, kLi, 1); },
         6,
         kRobot},
        {"closing the shown private microphone shows seat 1",
         {{0, kZhang}, {6, kRobot}},
         {false, false, false},
         6,
         [] {
             // The leading 1 closes the microphone, where the events that open one pass 0.
             // Position 4 is slot 6, the one shown, so the view has to fall back to seat 1.
             feed(ROOM_MSG_PRIVATE_MIC, 0, 0, new _TPrivateMicInfo{1, kRobot, 4, 1, {}});
         },
         0,
         kZhang},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showSlot(c.table, c.speaking, c.shown);
        // Makes sure that the starting position is really shown, so a wrong result below can be
        // put down to the event.
        ASSERT_EQ(seats().host, c.table.at(c.shown));
        c.event();
        EXPECT_TRUE(after([&] { return seats().shown == c.wantShown && seats().host == c.wantHost; }));
        drain();
        // Checked again after draining. In the cases where nothing may change, the wait above is
        // satisfied at once, and a switch still queued for the main loop would go unnoticed
        // without this second look.
        EXPECT_EQ(seats().shown, c.wantShown);
        EXPECT_EQ(seats().host, c.wantHost);
        // The old host's output must be closed by the switch, not just covered by the new one.
        EXPECT_EQ(engine()->GetOutputCount(), 1);
        EXPECT_NE(engine()->GetOutput(c.wantHost), nullptr);
    }
}

TEST_F(RoomMediaTest, TheOnlyHostLeavingClosesTheOutputAndLeavesTheCarouselAlone) {
    ASSERT_TRUE(enter({{kZhang, 0}}));
    // Reads the name label, tag 4, of the first carousel item. An item that does not exist yet
    // gives an empty string, so the wait below simply goes on.
    const auto nameOfSlot0 = [&]() -> std::string {
        auto item = anchor->carousel()->itemViewAtIndex(0);
        auto label = item ? std::dynamic_pointer_cast<ui::Label>(item->viewWithTag(4)) : nullptr;
        return label ? label->text() : std::string();
    };
    ASSERT_TRUE(testsupport::runUntil([&] { return nameOfSlot0() == "张三"; }));
    const int before = seats().count;
    feed(ROOM_MSG_HOST_LEFT, kZhang);
    ASSERT_TRUE(after([&] { return seats().host == -1; }));
    drain();
    EXPECT_EQ(engine()->GetOutputCount(), 0);
    EXPECT_EQ(seats().table[0], -1);
    // Compared with the count before the event: it falls by exactly one while the seat itself
    // turns to -1.
    EXPECT_EQ(seats().count, before - 1);
    EXPECT_EQ(anchor->layout().anthorName()->text(), "公麦1:");
    EXPECT_EQ(nameOfSlot0(), "张三");  // not reloaded
}

// Level 300 is the limit: the same event is ignored at 299 and fills slot 6 at 300.
TEST_F(RoomMediaTest, PrivateMicrophonesByLevelAndTheirRoomNumber) {
    ASSERT_TRUE(enter({{kZhang, 0}}));
    platform::LogCapture log;
    UserStatus::getGlobalUserStatus()->setLevel(299);
    feed(ROOM_MSG_PRIVATE_MIC, 0, 0, new _TPrivateMicInfo{0, kRobot, 4, 0, {}});
    // Nothing is expected to happen, so there is no condition to wait for; road and main loop are
    // emptied before the table is read.
    settle();
    drain();
    EXPECT_EQ(seats().table[6], 0);
    UserStatus::getGlobalUserStatus()->setLevel(300);
    feed(ROOM_MSG_PRIVATE_MIC, 0, 0, new _TPrivateMicInfo{0, kRobot, 4, 0, {}});
    ASSERT_TRUE(after([&] { return seats().table[6] == kRobot; }));
    // Positions outside 1 to 10 and unknown users leave the table.
    feed(ROOM_MSG_PRIVATE_MIC, 0, 0, new _TPrivateMicInfo{0, kLi, 11, 1, {}});
    feed(ROOM_MSG_PRIVATE_MIC, 0, 0, new _TPrivateMicInfo{0, 0, 5, 1, {}});
    settle();
    // Position 5 would be slot 5 + 2 = 7, so a 0 here shows that the event for user 0 was dropped.
    EXPECT_EQ(seats().table[7], 0);

    // Selecting a private slot needs VIP, which is separate from the level that let the microphone
    // into the table.
    UserStatus::getGlobalUserStatus()->setIsVIP(true);
    anchor->seats().carouselDidSelectItemAtIndex(6);
    drain();
    EXPECT_EQ(seats().shown, 6);
    EXPECT_EQ(seats().host, kRobot);
    // A private microphone gets a module connection of its own, with the microphone's number 4 in
    // place of the room id.
    EXPECT_TRUE(log.contains(fmt::format("InitAVModule: 127.0.0.1:{} room 4 user {}", media.port(), kMe)));
    EXPECT_TRUE(testsupport::runUntil([&] { return anchor->layout().anthorName()->text() == "私麦4:小助手"; }));
}

TEST_F(RoomMediaTest, AHostListRenewsTheTokensOfItsSeatsAndTheCarouselAsksForThem) {
    // Gives the third user an old token before the entry. As he has no seat in the host list, it
    // must survive until he takes one later in the test.
    platform::UserDefaults::standard().setObjectForKey(platform::Value("old"), std::to_string(kLi));
    ASSERT_TRUE(enter({{kZhang, 0}, {kRobot, 2}}));
    EXPECT_EQ(seats().count, 2);
    auto& defaults = platform::UserDefaults::standard();
    const std::string zhang = defaults.stringForKey(std::to_string(kZhang));
    const std::string robot = defaults.stringForKey(std::to_string(kRobot));
    EXPECT_EQ(defaults.stringForKey(std::to_string(kLi)), "old");
    ASSERT_GE(zhang.size(), 3u);
    EXPECT_EQ(anchor->seats().pictureToken(std::to_string(kZhang)), zhang);
    EXPECT_EQ(anchor->seats().pictureToken(std::to_string(kRobot)), robot);
    // The carousel's pictures carry the new tokens.
    const std::string path = fmt::format("/screenshot/3/{}.jpg", kZhang);
    ASSERT_TRUE(testsupport::runUntil([&] { return web.requestCount(path) > 0; }));
    // The token is the whole query of the picture address, so a renewed token changes the address
    // and the picture is asked for again.
    const auto request = web.waitPath(path);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->rawQuery, anchor->seats().pictureToken(std::to_string(kZhang)));
    auto picture = std::dynamic_pointer_cast<ui::WebImageView>(anchor->carousel()->itemViewAtIndex(0)->viewWithTag(1));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->imageURL(), AnchorSeats::showImageAddress(std::to_string(kZhang),
                                                                 anchor->seats().pictureToken(std::to_string(kZhang))));
    // An empty slot shows the placeholder and "暂无".
    ASSERT_TRUE(anchor->carousel()->itemViewAtIndex(1));
    auto empty = std::dynamic_pointer_cast<ui::Label>(anchor->carousel()->itemViewAtIndex(1)->viewWithTag(4));
    EXPECT_EQ(empty->text(), "暂无");
    EXPECT_FALSE(empty->isHidden());

    // A host taking a seat renews his token at once.
    feed(ROOM_MSG_HOST_SEATED, 1, kLi);
    ASSERT_TRUE(after([&] { return seats().table[1] == kLi; }));
    // The stored token is replaced by the seat event itself, without a new host list.
    EXPECT_NE(defaults.stringForKey(std::to_string(kLi)), "old");
    EXPECT_EQ(seats().count, 3);
    // Seats outside 0 to 2 and unknown users are ignored.
    feed(ROOM_MSG_HOST_SEATED, 3, kLi);
    feed(ROOM_MSG_HOST_SEATED, 1, 777);
    settle();
    EXPECT_EQ(seats().count, 3);
}

TEST_F(RoomMediaTest, SlotMovesByArrowDragAndCarousel) {
    ASSERT_TRUE(enter({{kZhang, 0}, {kLi, 1}, {kRobot, 2}}));
    auto status = UserStatus::getGlobalUserStatus();
    // A VIP user goes round: 12 → 0 to the right, 0 → 12 to the left.
    status->setIsVIP(true);
    showSlot({{0, kZhang}, {1, kLi}, {2, kRobot}}, {}, 12);
    // The video area keeps its own page number beside the shown slot, and the arrows start from
    // that page, so a test has to set both.
    anchor->videoArea().setCurrentPage(12);
    anchor->videoArea().rightArrowAction();
    ASSERT_TRUE(testsupport::runUntil([&] { return seats().shown == 0 && anchor->videoArea().currentPage() == 0; }));
    EXPECT_EQ(seats().host, kZhang);
    // After a move the scroll view returns to the middle page at x = 320, which leaves a page on
    // either side for the next move.
    EXPECT_EQ(anchor->avScrollView()->contentOffset().x, 320);
    anchor->videoArea().leftArrowAction();
    ASSERT_TRUE(testsupport::runUntil([&] { return seats().shown == 12 && anchor->videoArea().currentPage() == 12; }));
    // Slot 12 is an empty private slot, hence 0 and not the -1 of an empty public seat.
    EXPECT_EQ(seats().host, 0);

    // Without VIP: no step right from slot 2, by arrow or drag; a step left from 1 is fine.
    status->setIsVIP(false);
    showSlot({{0, kZhang}, {1, kLi}, {2, kRobot}}, {}, 2);
    anchor->videoArea().setCurrentPage(2);
    // The step from 2 leads to slot 3, the first private one, so the alert comes in place of the
    // move.
    anchor->videoArea().rightArrowAction();
    drain();
    ASSERT_TRUE(anchor->videoArea().privateAlertView());
    EXPECT_EQ(anchor->videoArea().privateAlertView()->tag(), 4002);
    EXPECT_EQ(anchor->videoArea().privateAlertView()->message(), "该私麦仅对VIP以上等级用户免费开放");
    anchor->videoArea().privateAlertView()->dismissWithClickedButtonIndexAnimated(1, false);
    // An offset of 640 is the page on the right, as if the user had dragged one page and let go.
    // The refusal has to scroll back to 320 and keep slot 2.
    anchor->avScrollView()->setContentOffset(ui::Point{640, 0});
    anchor->videoArea().scrollViewDidEndDecelerating(*anchor->avScrollView());
    drain();
    EXPECT_EQ(anchor->avScrollView()->contentOffset().x, 320);
    EXPECT_EQ(seats().shown, 2);
    showSlot({{0, kZhang}, {1, kLi}, {2, kRobot}}, {}, 1);
    anchor->videoArea().setCurrentPage(1);
    anchor->videoArea().leftArrowAction();
    ASSERT_TRUE(testsupport::runUntil([&] { return seats().shown == 0; }));
    EXPECT_EQ(seats().host, kZhang);
    EXPECT_EQ(anchor->videoArea().currentPage(), 0);

    // The pages beside the centre.
    for (const auto& [page, right] : std::vector<std::pair<int, int>>{{11, 12}, {12, 0}, {0, 1}}) {
        anchor->videoArea().setCurrentPage(page);
        anchor->videoArea().scrollViewwill();
        EXPECT_EQ(anchor->videoArea().imgViewArray()[right]->frame().origin.x, 640) << page;
        EXPECT_EQ(anchor->videoArea().imgViewArray()[page]->frame().origin.x, 320) << page;
    }

    // Selecting the shown slot in the carousel changes nothing; an empty slot neither.
    const size_t logins = media.countCommand(1);
    anchor->seats().carouselDidSelectItemAtIndex(0);
    anchor->seats().carouselDidSelectItemAtIndex(5);
    drain();
    EXPECT_EQ(seats().shown, 0);
    EXPECT_EQ(media.countCommand(1), logins);
    // A private slot is for VIP users only.
    anchor->seats().carouselDidSelectItemAtIndex(3);
    EXPECT_TRUE(anchor->videoArea().privateAlertView()->isVisible());

    // Swipes on the video change the music player's volume.
    const std::vector<std::tuple<double, bool, double>> swipes = {
        {0.97, true, 1.0}, {0.03, false, 0.0}, {0.5, true, 0.55}, {0.5, false, 0.45}};
    // A swipe moves the volume by 0.05 and the result is held between 0 and 1: 0.97 + 0.05 ends at
    // 1.0 and 0.03 - 0.05 at 0.0.
    for (const auto& [from, up, to] : swipes) {
        AnchorVideoArea::setMusicPlayerVolume(from);
        anchor->videoArea().handleSwipeFrom(up);
        EXPECT_NEAR(AnchorVideoArea::musicPlayerVolume(), to, 1e-9);
    }
}

TEST_F(RoomMediaTest, SwitchesReachTheModuleForTheShownHost) {
    ASSERT_TRUE(enter({{kZhang, 0}}));
    // Waits for the first state, 3 for picture and sound, so that the changes below are measured
    // from a known start.
    ASSERT_TRUE(waitStatus(kZhang, 3));
    auto& center = platform::NotificationCenter::defaultCenter();

    // Audio off by its notification, then the debate screen plays a post: audio stays off
    // and the button is disabled until it stops.
    center.post("CloseRoomAudio");
    EXPECT_FALSE(anchor->session().audioOpen);
    // 1 is the video bit alone: sound is off and the picture goes on.
    ASSERT_TRUE(waitStatus(kZhang, 1));
    center.post("CloseRoomAudioWhenBkStartPlay");
    EXPECT_FALSE(anchor->videoArea().audioButton()->isEnabled());
    center.post("OpenRoomAudioWhenBkStopPlay");
    EXPECT_TRUE(anchor->videoArea().audioButton()->isEnabled());
    // Playback found the audio already off, so its end must not switch it on; the second round
    // below starts with audio on and gets it back.
    EXPECT_FALSE(anchor->session().audioOpen);
    // With audio on, playback mutes and restores it.
    center.post("OpenRoomAudio");
    EXPECT_TRUE(anchor->session().audioOpen);
    center.post("CloseRoomAudioWhenBkStartPlay");
    EXPECT_FALSE(anchor->session().audioOpen);
    center.post("OpenRoomAudioWhenBkStopPlay");
    EXPECT_TRUE(anchor->session().audioOpen);
    ASSERT_TRUE(waitStatus(kZhang, 3));

    // The video button off Wi-Fi asks first: "取消" leaves video off, "确定" opens it.
    platform::Reachability::shared().setStatus(platform::Reachability::Status::ReachableViaWWAN);
    // Turning video off asks nothing, even off Wi-Fi; the question comes only on the way back on.
    anchor->stage().videoButtonClick();
    EXPECT_FALSE(anchor->session().videoOpen);
    EXPECT_EQ(anchor->videoArea().videoStartBtn()->alpha(), 1);
    // 2 is the audio bit alone, so the server has been told to stop the picture.
    ASSERT_TRUE(waitStatus(kZhang, 2));
    anchor->stage().videoButtonClick();
    drain();
    auto question = shownAlert();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->tag(), 4001);
    EXPECT_EQ(question->title(), "提示");
    EXPECT_EQ(question->message(), "您正在非Wifi网络环境下,确定要打开视频吗");
    question->tapButtonAtIndex(0);
    drain();
    EXPECT_FALSE(anchor->session().videoOpen);
    // The start button on the video is a second way to open it and must ask the same question;
    // this time it is answered with index 1.
    anchor->stage().videoStartBtnClick();
    drain();
    question = shownAlert();
    ASSERT_TRUE(question);
    question->tapButtonAtIndex(1);
    drain();
    EXPECT_TRUE(anchor->session().videoOpen);
    ASSERT_TRUE(waitStatus(kZhang, 3));

    // Logged in elsewhere, the buttons only toast.
    anchor->entry().setIsLoginInOtherPlace(true);
    anchor->stage().audioButtonClick();
    // Still open, so the press was refused before it reached the audio state.
    EXPECT_TRUE(anchor->session().audioOpen);
    anchor->entry().setIsLoginInOtherPlace(false);
}

TEST_F(RoomMediaTest, InterruptionsAndTheBackground) {
    ASSERT_TRUE(enter({{kZhang, 0}}));
    auto& session = platform::media::AudioSession::sharedInstance();
    // An interruption that ends opens the shown slot again (a new connection) and gives the
    // audio back, since it was on.
    size_t mark = media.count();
    session.beginInterruption();
    drain();
    EXPECT_FALSE(anchor->session().audioOpen);
    session.endInterruption();
    drain();
    ASSERT_TRUE(waitLogin(mark));
    EXPECT_TRUE(anchor->session().audioOpen);
    EXPECT_EQ(seats().host, kZhang);
    EXPECT_EQ(engine()->GetOutputCount(), 1);
    // Audio that was off before stays off.
    anchor->stage().closeRoomAudio();
    mark = media.count();
    session.beginInterruption();
    session.endInterruption();
    drain();
    ASSERT_TRUE(waitLogin(mark));
    // The interruption remembers whether audio was on, so its end does not turn on what the user
    // had closed.
    EXPECT_FALSE(anchor->session().audioOpen);

    // In the background the shown host's video goes off; a switch there opens the new host
    // without video.
    anchor->stage().receiveNotificationOfEnterBackGround();
    // The user's choice stays on while the server is told otherwise; going to the background
    // changes what is sent, not the setting.
    EXPECT_TRUE(anchor->session().videoOpen);
    // Both bits are 0: the video because of the background, the audio because it was closed
    // earlier in this test.
    ASSERT_TRUE(waitStatus(kZhang, 0));
    {
        CAutoLock lock(&g_MicMutex);
        // Seats the second host directly, without an event, so the switch that follows is the one
        // started by the test.
        g_AnchorIDList[1] = kLi;
    }
    anchor->media().onChangeAnchor(1);
    ASSERT_TRUE(waitStatus(kLi, 0));
    EXPECT_EQ(seats().host, kLi);
}

// The flags and the button's picture must stay as they were: changing them without a module would
// show a state that nothing carries out.
TEST_F(RoomMediaTest, WithoutAModuleEverySwitchDoesNothing) {
    ASSERT_TRUE(enter({}));
    AnchorLeave::FreeAVModule(anchor->session());
    const auto audioPicture = anchor->videoArea().audioButton()->imageForState(ui::ControlStates::Normal);
    anchor->stage().closeRoomAudio();
    anchor->stage().closeRoomVideo();
    anchor->media().changAVView();
    EXPECT_TRUE(anchor->session().audioOpen);
    EXPECT_TRUE(anchor->session().videoOpen);
    EXPECT_EQ(anchor->videoArea().audioButton()->imageForState(ui::ControlStates::Normal), audioPicture);
    EXPECT_EQ(engine(), nullptr);
}

// Audio follows its setting alone, while video needs both its setting and Wi-Fi. The public line
// speaks of the settings only, so the last case has video off for lack of Wi-Fi and still prints
// nothing.
TEST_F(RoomMediaTest, SettingsAndWifiAtLoad) {
    struct Case {
        bool voice, video, wifi;
        const char* line;  // nullptr: none
        bool wantAudio, wantVideo;
    };
    const std::vector<Case> cases = {
        {false, true, false, "您的房间的音频当前在 系统设置-房间设置 中已设为关闭状态！", false, false},
        {true, false, true, "您的房间的视频当前在 系统设置-房间设置 中已设为关闭状态！", true, false},
        {false, false, true, "您的房间的音视频当前在 系统设置-房间设置 中已设为关闭状态！", false, false},
        {true, true, true, nullptr, true, true},
        {true, true, false, nullptr, true, false},
    };
    for (const Case& c : cases) {
        // The settings are written and the store closed before the check reads them. In the call,
        // video comes before voice, the reverse of their order in Case.
        PDataBase store;
        store.open();
        store.insertSetAttributeSetShakeSetSoundSetReceiveMsgSetRoomVideoSetRoomVoice(0, true, true, true, c.video,
                                                                                      c.voice);
        store.close();
        platform::Reachability::shared().setStatus(c.wifi ? platform::Reachability::Status::ReachableViaWiFi
                                                          : platform::Reachability::Status::ReachableViaWWAN);
        // Drops the lines of the case before, so the count below belongs to this case.
        recorder->clear();
        anchor->stage().checkRoomVideoSet();
        EXPECT_EQ(anchor->session().audioOpen, c.wantAudio);
        EXPECT_EQ(anchor->session().videoOpen, c.wantVideo);
        const auto lines = recorder->lines("PublicMessage");
        if (c.line == nullptr) {
            EXPECT_TRUE(lines.empty());
        } else {
            // One line even when both are off: a combined text replaces two separate ones.
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].html.find(c.line), std::string::npos);
        }
    }
}

// The order in which the two threads meet differs from run to run, so no particular slot is
// expected at the end. What must hold is that at most one output is open and that it belongs to
// the shown host.
TEST_F(RoomMediaTest, HostEventsOnTheHandlerRaceSlotMovesOnTheMainThread) {
    ASSERT_TRUE(enter({{kZhang, 0}, {kLi, 1}, {kRobot, 2}}));
    UserStatus::getGlobalUserStatus()->setIsVIP(true);
    std::thread events([] {
        for (int i = 0; i < 60; ++i) {
            feed(WM_CHANGEAUDIO_STATES, (i % 3 == 0) ? kZhang : (i % 3 == 1) ? kLi : kRobot, i % 2);
            // In each round of seven the second host leaves at step 0 and returns at step 3, so
            // slot moves on the main thread meet his seat both empty and taken.
            if (i % 7 == 0) feed(ROOM_MSG_HOST_LEFT, kLi);
            if (i % 7 == 3) feed(ROOM_MSG_HOST_SEATED, 1, kLi);
            if (i % 5 == 0) settle();
        }
    });
    for (int n = 0; n < 30; ++n) {
        anchor->seats().carouselDidSelectItemAtIndex(n % 3);
        drain();
    }
    // Joined before the last settle and drain, so no event can arrive after them and the final
    // state stands still.
    events.join();
    settle();
    drain();
    // One output at most, for the shown host.
    EXPECT_LE(engine()->GetOutputCount(), 1);
    const Seats end = seats();
    // The run may end on an empty seat, where the host is -1 and there is no output to look for.
    if (end.host > 0) {
        EXPECT_NE(engine()->GetOutput(end.host), nullptr);
    }
}

TEST_F(RoomMediaTest, AHundredSwitchesLeaveOneOutput) {
    ASSERT_TRUE(enter({{kZhang, 0}, {kLi, 1}, {kRobot, 2}}));
    // Starts at 1 because slot 0 is already shown, which makes each selection a real move. The
    // last one is 100 % 3 = 1, so slot 1 and its host remain.
    for (int n = 1; n <= 100; ++n) {
        anchor->seats().carouselDidSelectItemAtIndex(n % 3);
        drain();
    }
    EXPECT_EQ(seats().shown, 1);
    EXPECT_EQ(engine()->GetOutputCount(), 1);
    EXPECT_NE(engine()->GetOutput(kLi), nullptr);
    // The closed outputs' views go; the shown host's stays.
    EXPECT_TRUE(testsupport::runUntil([&] {
        // The views of closed outputs are removed through the main loop, so the count is repeated
        // until a single video view is left.
        size_t n = 0;
        for (const auto& v : anchor->avScrollView()->subviews())
            n += std::dynamic_pointer_cast<platform::media::VideoView>(v) != nullptr;
        return n == 1;
    }));
}

TEST_F(RoomMediaTest, TheFirstHostTakingASeatIsShown) {
    ASSERT_TRUE(enter({}));
    EXPECT_EQ(seats().count, 0);
    // Seat 1 is taken while the room has no host at all. The view must go to that seat rather than
    // stay on the empty slot 0.
    feed(ROOM_MSG_HOST_SEATED, 1, kLi);
    ASSERT_TRUE(after([&] {
        auto* module = engine();
        return module != nullptr && module->GetOutput(kLi) != nullptr;
    }));
    EXPECT_EQ(seats().shown, 1);
    EXPECT_EQ(seats().host, kLi);
    EXPECT_EQ(seats().count, 1);
    // Taking the seat also stored a picture token for the host, though no host list named him.
    EXPECT_FALSE(platform::UserDefaults::standard().stringForKey(std::to_string(kLi)).empty());
}

}  // namespace
