// The voice bubbles of the live debate, the replay and the comment page follow one rule: a tap
// plays a bubble, a second tap stops it, a tap on another bubble stops the first and plays the
// other, and a recording no player can be made from leaves its bubble at rest. The replay holds
// its recordings before the tap (pre-download); the others download them on the tap.

#include "core/models/BriskoRoomInfo.h"
#include "debate/chats/BriskoChatsController.h"
#include "debate/chats/BriskoChatsLists.h"
#include "debate/chats/BriskoChatsPlayback.h"
#include "debate/history/BriskoHisCommentViewController.h"
#include "debate/history/HistoryTestSupport.h"
#include "debate/views/BriskoVoiceButton.h"
#include "platform/media/AudioPlayer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/ImageView.h"

using namespace platform::ui;

namespace {

enum class Shown { LiveDebate, Replay, Comments };

// The three bubbles of a screen and what the screen says of its playback.
struct Opened {
    std::shared_ptr<BriskoVoiceButton> a, b, broken;
    std::function<std::shared_ptr<BriskoVoiceButton>()> current;
    std::function<std::shared_ptr<platform::media::AudioPlayer>()> player;
};

constexpr const char* kRecordings[] = {"a.mp3", "b.mp3", "broken.mp3"};

void tap(BriskoVoiceButton& bubble) { bubble.playBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside); }

std::string picture(const BriskoVoiceButton& bubble) { return bubble.animateImageView()->image()->name(); }

void expectAtRest(const BriskoVoiceButton& bubble) {
    EXPECT_FALSE(bubble.isPlayingVoice());
    EXPECT_FALSE(bubble.isLoading());
    EXPECT_EQ(picture(bubble), bubble.playVoiceImageName() + "003");
}

}  // namespace

struct VoiceBubbleRuleTest : HistoryTest, ::testing::WithParamInterface<Shown> {
    std::shared_ptr<BriskoChatsController> live;

    VoiceBubbleRuleTest() {
        ServiceRoots::setFileRoot(peer.url("files/"));
        const std::string mp3 = toneMp3(2.0);
        files.putFile("a.mp3", mp3);
        files.putFile("b.mp3", mp3);
        files.putFile("broken.mp3", "no sound in here");
        // Sound runs on the manual clock: nothing ends by itself.
        audio = platform::media::RecordingAudioDevice::install(platform::media::RecordingAudioDevice::Pace::RealTime);
    }
    ~VoiceBubbleRuleTest() override { live.reset(); }

    std::string url(const char* name) const { return peer.url(std::string("files/") + name); }

    Opened openLive() {
        auto room = std::make_shared<Room>();
        room->setRoomId(18);
        UserStatus::getGlobalUserStatus()->setEnterRoom(room);
        DebateScreens::registerScreens();
        live = std::dynamic_pointer_cast<BriskoChatsController>(
            ScreenRegistry::makeViewController("BriskoChatsController"));
        showInNavigation(live);
        live->setVFrame({0, 64, 320, 400});
        auto info = std::make_shared<BriskoRoomInfo>();
        info->userid = kHost;
        live->setBriRoomInfo(info);
        live->briskoDidStart();
        for (const char* name : kRecordings) {
            auto post = std::make_shared<BriskoChatMessage>();
            post->idx = "2000";
            post->showType = 0;
            post->recordTime = "2";
            post->voiceURL = url(name);
            live->addNewBriskoMsg(post);
        }
        drain();
        const auto& bubbles = live->lists().wholeChatEntries().bubbles;
        return {bubbles.at(0), bubbles.at(1), bubbles.at(2), [this] { return live->playback().curVoiceButton(); },
                [this] { return live->playback().voicePlayer(); }};
    }

    // A text post comes first, so that no bubble is the first post (which streams).
    Opened openReplay() {
        std::vector<peers::HistoryRoutes::VoiceRecord> records{{.useridx = 3000, .type = 2, .txt = "开场"}};
        for (const char* name : kRecordings)
            records.push_back({.useridx = 2000, .type = 1, .voiceurl = url(name), .seconds = 2});
        history.setVoices(records);
        open(topic("000"));
        EXPECT_TRUE(waitForList());
        EXPECT_TRUE(runUntil([&] { return screen->list().preDownloadedCount() == 3; }));
        return {bubble(1), bubble(2), bubble(3), [this] { return screen->list().curVoiceButton(); },
                [this] { return screen->list().voicePlayer(); }};
    }

    Opened openComments() {
        std::vector<peers::HistoryRoutes::Comment> records;
        for (const char* name : kRecordings) records.push_back({.useridx = 3001, .voiceurl = url(name), .seconds = 2});
        history.setComments(records);
        open(topic("000"));
        auto comments = screen->bkHisCommentVC();
        EXPECT_TRUE(runUntil([&] { return comments->commentArray().size() == 3; }));
        auto byUrl = [&](const char* name) -> std::shared_ptr<BriskoVoiceButton> {
            for (const auto& view : comments->voiceBtnArray()) {
                auto bubble = std::dynamic_pointer_cast<BriskoVoiceButton>(view);
                if (bubble && bubble->voiceURL() == url(name)) return bubble;
            }
            return nullptr;
        };
        return {byUrl("a.mp3"), byUrl("b.mp3"), byUrl("broken.mp3"), [comments] { return comments->curVoiceButton(); },
                [comments] { return comments->voicePlayer(); }};
    }

    Opened openScreen(Shown which) {
        switch (which) {
            case Shown::LiveDebate: return openLive();
            case Shown::Replay: return openReplay();
            case Shown::Comments: return openComments();
        }
        return {};
    }
};

TEST_P(VoiceBubbleRuleTest, PlaysOneBubbleAtATimeAndStopsOneThatCannotPlay) {
    Opened s = openScreen(GetParam());
    ASSERT_TRUE(s.a && s.b && s.broken);
    auto& a = *s.a;
    auto& b = *s.b;
    auto& broken = *s.broken;

    // A tap plays; the animation runs.
    tap(a);
    ASSERT_TRUE(runUntil([&] { return a.isPlayingVoice() && s.player(); }));
    EXPECT_EQ(s.current(), s.a);
    advance(0.5);
    EXPECT_EQ(picture(a), a.playVoiceImageName() + "001");

    // A second tap stops it and forgets it.
    tap(a);
    expectAtRest(a);
    EXPECT_FALSE(s.current());
    EXPECT_FALSE(s.player());

    // A tap on another bubble stops the first.
    tap(a);
    ASSERT_TRUE(runUntil([&] { return a.isPlayingVoice() && s.player(); }));
    tap(b);
    expectAtRest(a);
    ASSERT_TRUE(runUntil([&] { return b.isPlayingVoice() && s.player(); }));
    EXPECT_EQ(s.current(), s.b);

    // A recording no player can be made from: no sound and the bubble at rest, with no
    // animation left running; it stays current, so the next tap only forgets it.
    tap(broken);
    expectAtRest(b);
    ASSERT_TRUE(runUntil([&] { return broken.voiceData() && !broken.isLoading(); }));
    drain();
    EXPECT_FALSE(s.player());
    expectAtRest(broken);
    advance(1.0);
    expectAtRest(broken);
    EXPECT_EQ(s.current(), s.broken);
    tap(broken);
    EXPECT_FALSE(s.current());
    expectAtRest(broken);
}

INSTANTIATE_TEST_SUITE_P(Screens, VoiceBubbleRuleTest,
                         ::testing::Values(Shown::LiveDebate, Shown::Replay, Shown::Comments),
                         [](const ::testing::TestParamInfo<Shown>& info) {
                             switch (info.param) {
                                 case Shown::LiveDebate: return std::string("LiveDebate");
                                 case Shown::Replay: return std::string("Replay");
                                 case Shown::Comments: return std::string("Comments");
                             }
                             return std::string("Unknown");
                         });
