// The debate screen's voice road against the tone microphone, the manual clock and the
// loopback upload service: recording, MP3 encoding, the checks, the upload and its replies,
// the failures of the press, and the playback of voice bubbles.

#include "core/models/BriskoChatMessage.h"
#include "core/models/BriskoRoomInfo.h"
#include "core/models/Room.h"
#include "core/session/ServiceRoots.h"
#include "debate/DebateScreens.h"
#include "debate/chats/BriskoChatsController.h"
#include "debate/chats/BriskoChatsLists.h"
#include "debate/chats/BriskoChatsPlayback.h"
#include "debate/chats/BriskoChatsVoiceRoad.h"
#include "debate/views/BriskoVoiceButton.h"
#include "debate/views/NotiView.h"
#include "debate/voice/BriskoVoiceRecording.h"
#include "debate/voice/Mp3Encoder.h"
#include "peers/base/WebPeer.h"
#include "peers/web/UploadRoutes.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/AudioCaptureSource.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/AudioSession.h"
#include "platform/media/RecordingAudioDevice.h"
#include "platform/media/ToneCaptureSource.h"
#include "platform/media/WaveFile.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/AppDelegate.h"
#include "shell/BriskoChatsControllerDelegate.h"
#include "shell/ScreenTestSupport.h"

#include <cmath>
#include <fstream>
#include <numbers>

using namespace platform::ui;
using namespace platform::media;

namespace {

// Drives the debate screen's voice path from the press of the speak button to the posted message,
// and then the playback of voice bubbles. A tone source replaces the microphone, a loopback peer
// takes the uploads, and a delegate keeps the posts it is handed. A press starts the recorder; the
// release leads to the MP3 conversion, the length checks, the upload and the hand-over, which
// tests await with runUntil while advance() supplies the recorded time. Some tests hold the
// button, others enter at the checks through checkRecording. VoicePlaybackTest adds two messages
// whose audio the peer serves.
constexpr const char* kUser = "1000";
// The host's id. Tests set the user id to "77" to act as the host, who may post first and may
// record up to 120 seconds instead of 60.
constexpr int32_t kHost = 77;

class OwnerStandIn : public BriskoChatsControllerDelegate {
public:
    // The returned number decides how the post ends: 0 accepts it, and -1 makes the screen show
    // 发送失败. The message is stored first, so a refused one is in sent as well.
    std::optional<int> BriskoChatsSendVoiceMessage(IBriskoChatsController&,
                                                   const std::shared_ptr<BriskoChatMessage>& message) override {
        sent.push_back(message);
        return answer;
    }
    void briskoChatsControllerHandlerWithTypeUserID(int type, int64_t userId) override {
        calls.push_back(fmt::format("handler {} {}", type, userId));
    }
    std::vector<std::shared_ptr<BriskoChatMessage>> sent;
    std::vector<std::string> calls;
    int answer = 0;
};

// A microphone that cannot be opened.
class NoMicrophone final : public AudioCaptureSource {
public:
    // The refusal to open is the failure under test; the other methods do nothing and yield no
    // samples.
    bool open(double, int) override { return false; }
    void start() override {}
    void stop() override {}
    size_t read(int16_t*, size_t) override { return 0; }
};

// Energy of `samples` at `frequency` (Goertzel), relative to their whole energy.
double shareAt(const std::vector<int16_t>& samples, double rate, double frequency) {
    // s1 and s2 carry the last two states of a resonator tuned to the frequency by k, so a single
    // pass finds the energy there without a full transform.
    const double k = 2 * std::cos(2 * std::numbers::pi * frequency / rate);
    double s1 = 0, s2 = 0, total = 0;
    for (int16_t x : samples) {
        const double s = x + k * s1 - s2;
        s2 = s1;
        s1 = s;
        total += static_cast<double>(x) * x;
    }
    const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    // The factor 2 counts the mirrored negative frequency. A pure tone whose periods fit the
    // samples comes to about 1, and silence, whose total is 0, returns 0 instead of dividing by
    // zero.
    return total > 0 ? 2 * power / (static_cast<double>(samples.size()) * total) : 0;
}

// An MP3 of a tone, made with the encoder from a WAVE built here.
std::string toneMp3(const std::filesystem::path& dir, double seconds) {
    AudioFormat format;
    const auto frames = static_cast<uint32_t>(seconds * format.sampleRate);
    // The loop below writes one 16-bit sample a frame, so the data size in the header is two bytes
    // times the frames.
    std::string wave = WaveFile::header(format, frames * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        const auto v = static_cast<int16_t>(8000 * std::sin(2 * std::numbers::pi * 440 * i / format.sampleRate));
        // WAVE stores the low byte first: a sample of -2, or FFFE, is written as FE and then FF.
        // The masks keep the extended sign bits out of either byte.
        wave.push_back(static_cast<char>(v & 0xff));
        wave.push_back(static_cast<char>((v >> 8) & 0xff));
    }
    // The unnamed stream closes at the end of this statement, so the data is on disk before the
    // encoder opens the file.
    std::ofstream(dir / "tone.wav", std::ios::binary) << wave;
    EXPECT_TRUE(mp3encoder::waveToMp3(dir / "tone.wav", dir / "tone.mp3"));
    std::ifstream in(dir / "tone.mp3", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string alertText() {
    // No alert, or a top alert of another type, gives an empty text. Title and message are joined
    // with a bar so that a table can hold both in one string.
    auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
    return alert ? alert->title() + "|" + alert->message() : "";
}

void dismissAlerts() {
    // The loop asks for the top alert again at once, so the dismissal is not animated; an alert
    // still fading out could be found a second time.
    while (auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert()))
        alert->dismissWithClickedButtonIndexAnimated(0, false);
}

// Toasts are counted and not cleared, so a test that expects a repeated text has to compare with
// an earlier count.
size_t toasts(const std::string& text) {
    size_t n = 0;
    for (const auto& v : UiTesting::findByClass("Toast"))
        if (std::static_pointer_cast<Toast>(v)->text() == text) ++n;
    return n;
}

}  // namespace

struct VoiceRoadTest : ScreenTest {
    std::shared_ptr<AppDelegate> app = AppDelegate::make();
    std::shared_ptr<OwnerStandIn> owner = std::make_shared<OwnerStandIn>();
    std::shared_ptr<BriskoChatsController> screen;
    peers::WebPeer web;
    // Registers on the peer above, so it has to be declared after it.
    peers::UploadRoutes uploads{web};
    // At this pace a play reaches its end without advance(). Tests that need a sound to be still
    // playing install a RealTime device instead.
    std::shared_ptr<RecordingAudioDevice> speaker =
        RecordingAudioDevice::install(RecordingAudioSink::Pace::AsFastAsPossible);
    std::vector<std::string> roomAudio;

    VoiceRoadTest() {
        Application::sharedApplication().setDelegate(app);
        auto room = std::make_shared<Room>();
        room->setRoomId(18);
        UserStatus::getGlobalUserStatus()->setEnterRoom(room);
        UserStatus::getGlobalUserStatus()->setUserid(kUser);
        // Level 3 is what a press needs; PressRulesBeforeRecording shows level 2 being refused.
        UserStatus::getGlobalUserStatus()->setBkLevel(3);
        AudioSession::sharedInstance().reset();
        ToneCaptureSource::install(1000, 0.5);
        // The service roots point at the peer before the screen exists, so nothing the screen asks
        // for while it is being set up can go elsewhere.
        ServiceRoots::setUploadHost(web.baseUrl());
        ServiceRoots::setFileRoot(web.url("files/"));
        DebateScreens::registerScreens();
        screen = std::dynamic_pointer_cast<BriskoChatsController>(
            ScreenRegistry::makeViewController("BriskoChatsController"));
        showInNavigation(screen);
        screen->setDelegate(owner);
        screen->setVFrame({0, 64, 320, 400});
        auto info = std::make_shared<BriskoRoomInfo>();
        // This topic id reappears on the posts, and the host id below it decides who may speak
        // first.
        info->topicId = 305;
        info->userid = kHost;
        screen->setBriRoomInfo(info);
        drain();
        screen->briskoDidStart();
        auto& center = platform::NotificationCenter::defaultCenter();
        // The observers are added after the debate has begun, so notices sent during setup are not
        // in roomAudio. The fixture itself is the token by which the destructor removes them,
        // before the vector they write to is gone.
        for (const char* name : {"CloseRoomAudioWhenBkStartPlay", "OpenRoomAudioWhenBkStopPlay"})
            center.addObserver(name, this, [this](const platform::Notification& n) { roomAudio.push_back(n.name); });
    }
    ~VoiceRoadTest() override {
        platform::NotificationCenter::defaultCenter().removeObserversOf(this);
        RecordingAudioDevice::uninstall();
        AudioCaptureSource::setFactory(nullptr);
    }

    // Without a first post by the host, a press by user 1000 ends in the toast 等待杠主发言！ and records
    // nothing.
    void hostSpoke() {
        auto first = std::make_shared<BriskoChatMessage>();
        first->idx = std::to_string(kHost);
        first->showType = 1;
        first->messageContent = "开场";
        screen->addNewBriskoMsg(first);
        drain();
    }

    // Holds the direct speak button for `seconds` of the manual clock, then lets go.
    void holdSpeakButton(double seconds) {
        screen->voiceRoad().directSpeakButn()->sendActionsForControlEvents(ControlEvent::TouchDown);
        ASSERT_TRUE(screen->voiceRoad().isPlaying());
        // Recording starts some time after the press. The clock must not move before it runs, or
        // part of the wanted length would pass unrecorded.
        ASSERT_TRUE(runUntil([&] { return screen->voiceRoad().voiceRecording()->recorderRunning(); }));
        advance(seconds);
        screen->voiceRoad().directSpeakButn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    }

    // The checks and the upload of a recording `seconds` long, from an MP3 already made.
    void checkRecording(double seconds) {
        // The bytes need not be playable: the length comes from setRecordTime below, and the
        // upload takes the file as it is.
        std::ofstream(screen->voiceRoad().voiceRecording()->mp3Path(), std::ios::binary) << "mp3 bytes";
        // Marks a post as under way. Its return to false is how the tests see that the checks or
        // the upload have ended.
        screen->setIsSendIng(true);
        screen->voiceRoad().voiceRecording()->setRecordTime(seconds);
        screen->voiceRoad().sendMassage("");
    }
};

TEST_F(VoiceRoadTest, HeldToneIsEncodedUploadedAndHandedOver) {
    hostSpoke();
    holdSpeakButton(5);
    EXPECT_FALSE(screen->voiceRoad().directSpeakButn()->isEnabled());  // until the conversion ends
    // Waiting for either a post or an alert makes a failure show its alert text in the next
    // assert, where waiting for the post alone would just time out.
    ASSERT_TRUE(runUntil([&] { return !owner->sent.empty() || UiTesting::topAlert(); }));
    ASSERT_EQ(alertText(), "");
    EXPECT_FALSE(screen->isSendIng());
    EXPECT_TRUE(screen->voiceRoad().directSpeakButn()->isEnabled());

    const auto received = uploads.uploads();
    ASSERT_EQ(received.size(), 1u);
    const auto& parts = received[0].parts;
    std::vector<std::string> names;
    for (const auto& p : parts) names.push_back(p.name);
    // The names are compared in order, and the indexes 0, 4 and 5 used below rely on that order.
    EXPECT_EQ(names, (std::vector<std::string>{"act", "username", "password", "platformid", "userid", "uploadedfile"}));
    EXPECT_EQ(parts[0].content, "upload");
    EXPECT_EQ(parts[4].content, "201");
    EXPECT_EQ(parts[5].filename, "speak.mp3");
    EXPECT_EQ(parts[5].contentType, "audio/mp3");

    // The MP3 holds the tone for as long as it was held.
    const auto sound = AudioDecoder::decodeMp3(parts[5].content);
    ASSERT_TRUE(sound);
    const double seconds = static_cast<double>(sound->frames()) / sound->format.sampleRate;
    // MP3 works in whole frames and adds padding at the ends, so the length is allowed to be a
    // quarter of a second off.
    EXPECT_NEAR(seconds, 5.0, 0.25);
    EXPECT_EQ(sound->format.channels, 1);
    // The middle half, from one quarter to three quarters, leaves out the encoder's lead-in and
    // tail. With one channel a sample index is also a frame index.
    std::vector<int16_t> middle(sound->samples.begin() + static_cast<long>(sound->samples.size() / 4),
                                sound->samples.begin() + static_cast<long>(sound->samples.size() * 3 / 4));
    // 1000 Hz is the tone installed by the fixture; more than nine tenths of the energy must sit
    // there.
    EXPECT_GT(shareAt(middle, sound->format.sampleRate, 1000), 0.9);

    ASSERT_EQ(owner->sent.size(), 1u);
    const auto& post = *owner->sent[0];
    EXPECT_EQ(post.voiceURL, web.url("files/upload-1.mp3"));  // the file root and the reply's path
    EXPECT_EQ(post.recordTime, "5");
    EXPECT_EQ(post.voiceText, "5''");
    EXPECT_EQ(post.topicID, 305);
    EXPECT_EQ(post.showType, 0);
    EXPECT_EQ(post.fromType, 0);
    EXPECT_TRUE(UiTesting::findByClass("BriskoProgressView").empty());
    // The room's sound was muted while recording and is back.
    ASSERT_TRUE(runUntil([&] { return roomAudio.size() >= 2; }));
    EXPECT_EQ(roomAudio, (std::vector<std::string>{"CloseRoomAudioWhenBkStartPlay", "OpenRoomAudioWhenBkStopPlay"}));
    EXPECT_EQ(AudioSession::sharedInstance().category(), AudioSession::CategoryPlayback);
}

TEST_F(VoiceRoadTest, OverlayShowsLevelAndClockWhileRecording) {
    hostSpoke();
    screen->voiceRoad().directSpeakButn()->sendActionsForControlEvents(ControlEvent::TouchDown);
    ASSERT_TRUE(runUntil([&] { return screen->voiceRoad().voiceRecording()->recorderRunning(); }));
    drain();
    auto overlay = screen->voiceRoad().notiView();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->vociceImageView()->image()->name(), "recordVoice006@2x.png");
    // 65 seconds is past this user's limit of 60, yet the recording goes on: the length is judged
    // after the release. The overlay splits it into 01:05.
    advance(65);
    EXPECT_EQ(overlay->titleLabel()->text(), "录音中..01:05");
    EXPECT_EQ(overlay->frame().origin.y, 30);
    EXPECT_EQ(screen->voiceRoad().powerLevel(), 6);  // a half-scale tone is about −9 dB
    screen->voiceRoad().directSpeakButn()->sendActionsForControlEvents(
        ControlEvent::TouchDragExit);  // ends like a release
    // Hiding the overlay is checked after a short stretch of clock time, not straight after the
    // release.
    advance(0.4);
    EXPECT_TRUE(overlay->isHidden());
    ASSERT_TRUE(runUntil([&] { return UiTesting::topAlert() != nullptr; }));
    EXPECT_EQ(alertText(), "录音大于60秒无法发表|录音语音内容太多");
    EXPECT_FALSE(screen->isSendIng());
    EXPECT_TRUE(uploads.uploads().empty());
}

TEST_F(VoiceRoadTest, MeterLevels) {
    struct Case {
        float power;
        int level;
    } cases[] = {{-19, 6}, {-20, 9}, {-30, 5}, {-45, 4}, {-60, 9}, {-70, 3}, {-90, 2}, {-100, 9}, {-120, 1}};
    // The second argument, 9, comes back for -20, -60 and -100, which sit between bands with
    // exclusive limits, so a meter exactly there keeps the level passed in. Elsewhere the level
    // falls with the power, from 6 at -19 to 1 at -120.
    for (const Case& c : cases) EXPECT_EQ(BriskoChatsVoiceRoad::levelForPower(c.power, 9), c.level) << c.power;
    auto overlay = NotiView::initWithFrame({0, 0, 122, 122});
    overlay->setPowerValue(5);
    EXPECT_EQ(overlay->vociceImageView()->image()->name(), "recordVoice005@2x.png");
}

TEST_F(VoiceRoadTest, LengthChecks) {
    hostSpoke();
    // The limits are inclusive: 3.0 and 60.0 pass, 2.9 and 60.5 do not, and the host, user 77, has
    // 120. The minute part appears from 60 seconds on, so 60 gives 1' 0'' and 75 gives 1' 15''.
    // The last row is also too short, yet gets the alert of an ended debate, so that check comes
    // before the length.
    struct Case {
        const char* user;
        double seconds;
        int status;
        const char* alert;
        const char* voiceText;
    } cases[] = {
        {kUser, 2.9, 2, "长按录音|录音少于3秒无法发表", nullptr},
        {kUser, 3.0, 2, "", "3''"},
        {kUser, 60.0, 2, "", "1' 0''"},
        {kUser, 60.5, 2, "录音大于60秒无法发表|录音语音内容太多", nullptr},
        {"77", 120.0, 2, "", "2' 0''"},
        {"77", 120.5, 2, "录音大于120秒无法发表|录音语音内容太多", nullptr},
        {"77", 75.0, 2, "", "1' 15''"},
        {kUser, 2.0, 3, "Brisko已经结束|Brisko结束无法发消息,请等待下个杠题,获取去其他Brisko房间参与Brisko，谢谢！",
         nullptr},
    };
    // Posts are not cleared between rows, so the expected number grows by one with each accepted
    // row and stays put for a refused one.
    size_t uploaded = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        UserStatus::getGlobalUserStatus()->setUserid(c.user);
        // Nothing in the loop starts the debate again, so the row with the ended debate has to be
        // the last.
        if (c.status == 3) screen->briskoWillEnd();
        dismissAlerts();
        checkRecording(c.seconds);
        if (c.voiceText) {
            // Accepted recordings have to be waited for. A refused one raises its alert before
            // checkRecording returns, so it is compared directly.
            ASSERT_TRUE(runUntil([&] { return !screen->isSendIng(); }));
            ASSERT_EQ(owner->sent.size(), ++uploaded);
            EXPECT_EQ(owner->sent.back()->voiceText, c.voiceText);
            EXPECT_EQ(owner->sent.back()->voiceTimeStr, std::to_string(static_cast<int>(c.seconds)));
            EXPECT_EQ(owner->sent.back()->recordTime, std::to_string(static_cast<int>(c.seconds)));
        }
        EXPECT_EQ(alertText(), c.alert);
        EXPECT_FALSE(screen->isSendIng());
    }
    // Of the eight rows four are accepted. A refused recording that was uploaded all the same
    // would make the peer's count larger.
    EXPECT_EQ(uploads.uploads().size(), uploaded);
}

TEST_F(VoiceRoadTest, PressRulesBeforeRecording) {
    // The first post of a topic is the host's.
    screen->voiceRoad().onSpeakDown(2);
    EXPECT_EQ(toasts("等待杠主发言！"), 1u);
    EXPECT_FALSE(screen->isSendIng());
    EXPECT_FALSE(screen->voiceRoad().isPlaying());
    // As the host the same press is let through, although nobody has posted yet.
    UserStatus::getGlobalUserStatus()->setUserid("77");
    screen->voiceRoad().onSpeakDown(2);
    EXPECT_TRUE(screen->voiceRoad().isPlaying());
    ASSERT_TRUE(runUntil([&] { return screen->voiceRoad().voiceRecording()->recorderRunning(); }));
    // Released without moving the clock, so the length is under 3 seconds. The alert comes later
    // than the release and must be awaited and dismissed before the next rule is tried.
    screen->voiceRoad().onSpeakUp(2);
    ASSERT_TRUE(runUntil([&] { return UiTesting::topAlert() != nullptr; }));  // too short
    dismissAlerts();

    // A press while a post is under way does nothing at all.
    screen->setIsSendIng(true);
    screen->voiceRoad().onSpeakDown(2);
    EXPECT_FALSE(screen->voiceRoad().isPlaying());
    // Cleared again, or this flag would swallow the presses that follow.
    screen->setIsSendIng(false);

    // The mention tool bar's button needs a user to address; the level must be 3.
    screen->voiceRoad().onSpeakDown(1);
    EXPECT_EQ(toasts("请选择需要@的用户"), 1u);
    UserStatus::getGlobalUserStatus()->setBkLevel(2);
    screen->voiceRoad().onSpeakDown(2);
    EXPECT_FALSE(screen->isSendIng());
    // Back to level 3, so that the next press is refused for the other login and not for the
    // level.
    UserStatus::getGlobalUserStatus()->setBkLevel(3);

    screen->setIsLoginInOtherPlace(true);
    screen->voiceRoad().onSpeakDown(2);
    EXPECT_EQ(toasts(" 您的帐号在另一地点重复登录，请退出房间后重新进入房间"), 1u);
}

TEST_F(VoiceRoadTest, RefusedMicrophoneRecordsNothing) {
    hostSpoke();
    AudioSession::sharedInstance().setRecordPermission(AudioSession::RecordPermission::Denied);
    screen->voiceRoad().onSpeakDown(2);
    // The alert is up as soon as the press returns, and no recorder is made at all, whereas a
    // microphone that fails to open is reported later and with another text.
    auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "无法录音");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "好");
    EXPECT_FALSE(screen->isSendIng());
    EXPECT_FALSE(screen->voiceRoad().isPlaying());
    EXPECT_FALSE(screen->voiceRoad().voiceRecording()->hasRecorder());
}

TEST_F(VoiceRoadTest, RecorderFailuresEndThePressCleanly) {
    hostSpoke();
    // A case breaks one thing, expects the press to end with the common alert and clear state,
    // then mends it and shows that the next press records.
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        std::function<void()> mendIt;
    } cases[] = {
        {"no microphone", [] { AudioCaptureSource::setFactory([] { return std::make_unique<NoMicrophone>(); }); },
         [] { ToneCaptureSource::install(1000, 0.5); }},
        {"unwritable recording",
         [&] {
             // A directory at the recording's path makes opening the file for writing fail. An
             // existing file must go first, since a directory cannot be created over it; mending
             // removes the empty directory again.
             std::filesystem::remove(screen->voiceRoad().voiceRecording()->pcmPath());
             std::filesystem::create_directories(screen->voiceRoad().voiceRecording()->pcmPath());
         },
         [&] { std::filesystem::remove(screen->voiceRoad().voiceRecording()->pcmPath()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that the last entry checked below cannot be left over from the case before.
        roomAudio.clear();
        c.breakIt();
        screen->voiceRoad().onSpeakDown(2);
        ASSERT_TRUE(runUntil([&] { return UiTesting::topAlert() != nullptr; }));
        EXPECT_EQ(alertText(), "系统提示|对不起，您的设备不支持当前录音设置");
        EXPECT_FALSE(screen->isSendIng());
        EXPECT_FALSE(screen->voiceRoad().isPlaying());
        EXPECT_TRUE(screen->voiceRoad().directSpeakButn()->isEnabled());
        EXPECT_EQ(roomAudio.back(), "OpenRoomAudioWhenBkStopPlay");
        dismissAlerts();
        c.mendIt();
        screen->voiceRoad().onSpeakDown(2);  // the next press records
        ASSERT_TRUE(runUntil([&] { return screen->voiceRoad().voiceRecording()->recorderRunning(); }));
        // Released at once, so the mended press ends in the too-short alert, which shows that it
        // ran the usual path to its end.
        screen->voiceRoad().onSpeakUp(2);
        ASSERT_TRUE(runUntil([&] { return UiTesting::topAlert() != nullptr; }));
        dismissAlerts();
        EXPECT_FALSE(screen->isSendIng());
    }
}

TEST_F(VoiceRoadTest, UploadReplies) {
    hostSpoke();
    // Settings stay in place from row to row, so the order counts: "room refuses" has to restore a
    // good answer after the server error, and the dead host comes last. Where a reply arrived the
    // title is 网络状况不好，请检查网络, even for status 500; where no connection was made it is 出错了.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string alert;
    } cases[] = {
        {"refused", [&] { uploads.setAnswer({.ret = 0, .msg = "文件太大"}); }, "网络状况不好，请检查网络|文件太大"},
        {"odd ret", [&] { uploads.setAnswer({.ret = 2}); }, "网络状况不好，请检查网络|服务器返回数据错误"},
        {"server error", [&] { uploads.setRawReply("oops", 500); },
         "网络状况不好，请检查网络|发布声音失败, 请稍后重试."},
        {"room refuses",
         [&] {
             uploads.setAnswer({});
             owner->answer = -1;
         },
         "网络状况不好，请检查网络|发送失败"},
        {"dead service", [&] { ServiceRoots::setUploadHost(kNowhere); }, "出错了|网络连接失败, 请稍后重试."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        checkRecording(5);
        ASSERT_TRUE(runUntil([&] { return UiTesting::topAlert() != nullptr; }));
        EXPECT_EQ(alertText(), c.alert);
        EXPECT_FALSE(screen->isSendIng());
        dismissAlerts();
    }
    // A reply that is not JSON gives the parser's reason.
    ServiceRoots::setUploadHost(web.baseUrl());
    uploads.setRawReply("<html>", 200);
    checkRecording(5);
    ASSERT_TRUE(runUntil([&] { return UiTesting::topAlert() != nullptr; }));
    auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
    EXPECT_EQ(alert->title(), "网络状况不好，请检查网络");
    // The wording belongs to the JSON parser, so the test asks for some text and not for a certain
    // one.
    EXPECT_FALSE(alert->message().empty());
}

TEST_F(VoiceRoadTest, TwoUploadsShareTheirProgressBoxes) {
    hostSpoke();
    checkRecording(5);
    screen->uploadBriskoPhotoHeightWidth(Image::imageWithColor(Color::redColor(), {4, 4}), 4, 4);
    // The loop has not run since the two uploads began, so neither reply has been handled and both
    // boxes are still up.
    EXPECT_EQ(UiTesting::findByClass("BriskoProgressView").size(), 2u);
    std::vector<std::string> stopLoading;
    // The vector's address is the observer token, separate from the fixture's own, so this
    // observer can be removed before the local vector goes away.
    platform::NotificationCenter::defaultCenter().addObserver(
        "BRISKOVOICESTOPLOADING", &stopLoading,
        [&](const platform::Notification& n) { stopLoading.push_back(n.name); });
    ASSERT_TRUE(runUntil([&] { return !stopLoading.empty(); }));
    // The first stop notice is expected to take down both boxes, including that of the upload
    // whose notice is yet to be waited for.
    EXPECT_TRUE(UiTesting::findByClass("BriskoProgressView").empty());
    ASSERT_TRUE(runUntil([&] { return stopLoading.size() == 2; }));
    platform::NotificationCenter::defaultCenter().removeObserversOf(&stopLoading);
    // The photo reply fills the picture's fields.
    ASSERT_EQ(owner->sent.size(), 2u);
    // The uploads may end in either order, so the photo's post is found by its showType, and its
    // request further down by file name, not by position.
    const auto photo = owner->sent[0]->showType == 2 ? owner->sent[0] : owner->sent[1];
    EXPECT_EQ(photo->messageContent, photo->voiceURL);
    EXPECT_EQ(photo->recordTime, "0");
    const auto parts = uploads.uploads();
    const auto& photoPart = parts[0].part("uploadedfile")->filename == "photo.png" ? parts[0] : parts[1];
    EXPECT_EQ(photoPart.part("uploadedfile")->contentType, "image/jpeg");
}

struct VoicePlaybackTest : VoiceRoadTest {
    std::string mp3;
    std::vector<std::shared_ptr<BriskoVoiceButton>> bubbles;

    VoicePlaybackTest() {
        // The variable must be set, because a null pointer from getenv cannot be made into a path.
        const auto dir = std::filesystem::path(std::getenv("CORVINA_HOME"));
        mp3 = toneMp3(dir, 1.0);
        uploads.putFile("a.mp3", mp3);
        uploads.putFile("b.mp3", mp3);
        // Six MiB of filler; FailedDownloadsToast expects it to be turned down with the same toast
        // as a file that does not exist.
        uploads.putFile("big.mp3", std::string(6 * 1024 * 1024, 'x'));
        for (const char* name : {"a.mp3", "b.mp3"}) {
            auto m = std::make_shared<BriskoChatMessage>();
            m->idx = "2000";
            m->showType = 0;
            m->recordTime = "1";
            m->voiceURL = web.url(std::string("files/") + name);
            m->atUseridx = kUser;  // in both lists
            screen->addNewBriskoMsg(m);
        }
        drain();
        bubbles = screen->lists().wholeChatEntries().bubbles;
        // Clears what the setup may have reported, so later comparisons see just the calls made by
        // playback.
        owner->calls.clear();
    }

    size_t downloads(const std::string& name) {
        size_t n = 0;
        // With no waiting time this asks whether request i has already arrived, counting up from 0
        // until one is absent.
        for (int i = 0; web.waitPath("/files/" + name, std::chrono::milliseconds(0), static_cast<size_t>(i)); ++i) ++n;
        return n;
    }
};

TEST_F(VoicePlaybackTest, OneBubblePlaysAtATime) {
    // The device is changed before anything plays. The sound lasts one second of clock time, so
    // advancing by 0.5 later lands in the middle of it.
    speaker = RecordingAudioDevice::install(RecordingAudioSink::Pace::RealTime);  // plays on the manual clock
    auto a = bubbles[0], b = bubbles[1];
    a->playBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_TRUE(a->isLoading());
    ASSERT_TRUE(runUntil([&] { return a->isPlayingVoice() && screen->playback().voicePlayer(); }));
    EXPECT_EQ(roomAudio.back(), "CloseRoomAudioWhenBkStartPlay");
    EXPECT_FLOAT_EQ(screen->playback().voicePlayer()->volume(), 1.0f);  // 3.0, held to the player's range
    advance(0.5);
    EXPECT_EQ(a->animateImageView()->image()->name(), "OtherVoiceNodePlaying001");

    // Choosing b stops a within the call, before b has been fetched; the checks on a therefore
    // need no wait.
    screen->playback().didClickVoiceButton(*b);
    EXPECT_FALSE(a->isPlayingVoice());
    // A stopped bubble goes back to frame 003; while it played, frame 001 was showing.
    EXPECT_EQ(a->animateImageView()->image()->name(), "OtherVoiceNodePlaying003");
    // The message counts as read although its play was cut off half way.
    EXPECT_TRUE(a->voice()->isSelfRead);
    EXPECT_EQ(roomAudio.back(), "OpenRoomAudioWhenBkStopPlay");
    ASSERT_TRUE(runUntil([&] { return b->isPlayingVoice(); }));
    EXPECT_EQ(screen->playback().curVoiceButton(), b);

    // A tap on the playing bubble stops it; the next one plays it from its data.
    screen->playback().didClickVoiceButton(*b);
    EXPECT_FALSE(b->isPlayingVoice());
    EXPECT_FALSE(screen->playback().curVoiceButton());
    screen->playback().didClickVoiceButton(*b);
    // The data is kept from the first fetch, so the replay starts within the call. The single
    // request counted below confirms that nothing was fetched again.
    EXPECT_TRUE(b->isPlayingVoice());
    EXPECT_EQ(downloads("b.mp3"), 1u);
}

TEST_F(VoicePlaybackTest, LeavingTheRoomForGoodStopsAndDropsThePlayer) {
    speaker = RecordingAudioDevice::install(RecordingAudioSink::Pace::RealTime);  // plays on the manual clock
    auto a = bubbles[0];
    a->playBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    ASSERT_TRUE(runUntil([&] { return a->isPlayingVoice() && screen->playback().voicePlayer(); }));
    // A reference of the test's own keeps the player alive after the screen has dropped it, so its
    // state can still be read.
    auto player = screen->playback().voicePlayer();
    platform::NotificationCenter::defaultCenter().post("anchor.user.unhangup");
    ASSERT_TRUE(runUntil([&] { return !screen->playback().voicePlayer(); }));
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(VoicePlaybackTest, FirstFullPlayEarnsTheLevelOnce) {
    auto a = bubbles[0];
    // The same post has a bubble in both lists. This is the copy in the user's own list, which is
    // never tapped, yet its unread mark has to go when the other one has played.
    auto mine = screen->lists().myChatEntries().bubbles[0];
    ASSERT_TRUE(mine);
    EXPECT_FALSE(mine->isSelfReadImageView()->isHidden());
    screen->playback().didClickVoiceButton(*a);
    ASSERT_TRUE(runUntil([&] { return a->voice()->isSelfRead; }));  // played to its end
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"handler 2 2"}));
    EXPECT_TRUE(a->isSelfReadImageView()->isHidden());
    EXPECT_TRUE(mine->isSelfReadImageView()->isHidden());
    EXPECT_EQ(roomAudio.back(), "OpenRoomAudioWhenBkStopPlay");
    // A played post stays current: a tap forgets it, the next replays without credit.
    screen->playback().didClickVoiceButton(*a);
    EXPECT_FALSE(screen->playback().curVoiceButton());
    screen->playback().didClickVoiceButton(*a);
    EXPECT_TRUE(a->isPlayingVoice());
    ASSERT_TRUE(runUntil([&] { return !a->isPlayingVoice(); }));
    // Drained before counting, so a second credit still in the queue would be seen.
    drain();
    EXPECT_EQ(owner->calls.size(), 1u);
}

TEST_F(VoicePlaybackTest, FailedDownloadsToast) {
    for (const char* name : {"missing.mp3", "big.mp3"}) {
        SCOPED_TRACE(name);
        auto bubble = bubbles[0];
        // The address is changed on a copy, so the message that the lists hold stays as it was.
        auto m = std::make_shared<BriskoChatMessage>(*bubble->voice());
        m->voiceURL = web.url(std::string("files/") + name);
        bubble->setVoice(m);
        // A tap on the current bubble only lets go of it. That tap is spent here, or the one below
        // would cancel instead of starting a download.
        if (screen->playback().curVoiceButton() == bubble) screen->playback().didClickVoiceButton(*bubble);
        // A toast of the previous row may still be counted, so the wait asks for more than there
        // were and not for one.
        const size_t before = toasts("网络状况不好，请检查网络");
        screen->playback().didClickVoiceButton(*bubble);
        ASSERT_TRUE(runUntil([&] { return toasts("网络状况不好，请检查网络") > before; }));
        EXPECT_FALSE(bubble->isLoading());
        EXPECT_FALSE(bubble->voiceData());
        EXPECT_FALSE(bubble->isPlayingVoice());
    }
}

TEST_F(VoicePlaybackTest, EveryEndOfAPlayRestoresTheRoomsSound) {
    auto a = bubbles[0];
    // Deleted by the host while it played: no credit, the bubble becomes the deletion notice.
    screen->playback().didClickVoiceButton(*a);
    ASSERT_TRUE(runUntil([&] { return a->isPlayingVoice(); }));
    screen->updateBriskoTableWithDic(platform::Value::dictionary({{"idx", a->voice()->index}, {"status", 2}}));
    // The deletion is put off while the sound plays: the address is remembered and the bubble
    // stays. Once the play is over the address is cleared and the row turns into the notice.
    EXPECT_EQ(screen->lists().currentDelUrl(), a->voiceURL());
    EXPECT_TRUE(screen->lists().wholeChatEntries().bubbles[0]);
    ASSERT_TRUE(runUntil([&] { return screen->lists().currentDelUrl().empty(); }));
    EXPECT_TRUE(owner->calls.empty());
    EXPECT_EQ(roomAudio.back(), "OpenRoomAudioWhenBkStopPlay");
    EXPECT_EQ(screen->wholeChatArray()[0]->messageContent, "该条信息已被杠主删除!");
    EXPECT_FALSE(screen->lists().wholeChatEntries().bubbles[0]);

    // A decode error, and data no player can be made from.
    auto b = bubbles[1];
    screen->playback().didClickVoiceButton(*b);
    ASSERT_TRUE(runUntil([&] { return b->isPlayingVoice(); }));
    // Emptied so that the exact comparison below shows one notice, caused by the error alone.
    roomAudio.clear();
    // The error is delivered by hand because the tone itself decodes. The player must exist for
    // the argument, which the wait above provides for.
    b->audioPlayerDecodeErrorDidOccur(*screen->playback().voicePlayer(), "broken frame");
    EXPECT_FALSE(b->isPlayingVoice());
    EXPECT_EQ(roomAudio, (std::vector<std::string>{"OpenRoomAudioWhenBkStopPlay"}));
    screen->playback().didClickVoiceButton(*b);  // forgets it
    // Setting the data directly leaves out the download. No player can be made from these bytes,
    // and the room's sound must come back even though nothing was heard.
    b->setVoiceData(std::make_shared<const std::string>("no sound here"));
    roomAudio.clear();
    screen->playback().didClickVoiceButton(*b);
    EXPECT_FALSE(b->isPlayingVoice());
    EXPECT_EQ(roomAudio, (std::vector<std::string>{"OpenRoomAudioWhenBkStopPlay"}));
}
