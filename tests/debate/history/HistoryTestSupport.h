/*
 * Runs a BriskoHistoryController against a local web peer and collects what it does. A test first
 * sets the replies on `history`, then builds an item with topic() and calls open(), and then waits
 * for requests or view changes before it checks anything. The peer counts requests over the whole
 * test, including those of several screens opened in turn. The notifications named in the
 * constructor are appended to `posted` as they arrive, and count() reads them from there.
 */
#pragma once
// The past-debate screen's fixture: the web peer with the past-debate routes and a file
// server for voice posts, the web, site and video roots pointed at it, a signed-in user, a
// recording sound device, and the notifications the screen posts, in order.

#include "core/models/Room.h"
#include "debate/DebateScreens.h"
#include "debate/history/BriskoHistoryController.h"
#include "debate/history/BriskoHistoryList.h"
#include "debate/history/BriskoHistoryXMLParser.h"
#include "debate/models/Brisko.h"
#include "debate/views/BriskoVoiceButton.h"
#include "debate/voice/Mp3Encoder.h"
#include "peers/web/HistoryRoutes.h"
#include "peers/web/ServiceWebPeer.h"
#include "peers/web/UploadRoutes.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/media/AudioStreamer.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/RecordingAudioDevice.h"
#include "platform/media/WaveFile.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/AppDelegate.h"
#include "shell/ScreenTestSupport.h"

#include <cmath>

inline constexpr const char* kUser = "1000";
inline constexpr int64_t kHost = 77;
inline constexpr int64_t kMaster = 78;

// An MP3 of `seconds` of a 440 Hz tone, made with LAME.
inline std::string toneMp3(double seconds) {
    const double rate = 22050;
    // Part frames are dropped: 0.5 seconds give 11025 frames.
    const auto frames = static_cast<uint32_t>(rate * seconds);
    std::string data;
    for (uint32_t i = 0; i < frames; ++i) {
        // The peak of 12000 stays well inside the 16-bit range of 32767, so the cast cannot
        // overflow.
        const auto v = static_cast<int16_t>(std::lround(std::sin(2 * M_PI * 440 * i / rate) * 12000));
        // WAV samples are stored low byte first: 12000 is 0x2EE0 and goes out as E0, then 2E.
        data.push_back(static_cast<char>(v & 0xff));
        data.push_back(static_cast<char>((v >> 8) & 0xff));
    }
    // The file names are fixed, so each call overwrites the files of the one before. Callers get
    // the bytes and do not depend on the files.
    const auto wave = platform::paths::temporary() / "history-tone.wav";
    const auto mp3 = platform::paths::temporary() / "history-tone.mp3";
    // The header needs the length of the data in bytes, two for each mono frame: one second is
    // 22050 frames and 44100 bytes.
    platform::writeFileAtomically(
        wave, platform::media::WaveFile::header(platform::media::AudioFormat::pcm16(rate, 1), frames * 2) + data);
    if (!mp3encoder::waveToMp3(wave, mp3)) return {};
    return platform::readFile(mp3).value_or(std::string());
}

// Compares the whole text, so a leading space in a message matters.
inline size_t toastCount(const std::string& text) {
    size_t n = 0;
    for (const auto& v : platform::ui::UiTesting::findByClass("Toast"))
        if (std::static_pointer_cast<platform::ui::Toast>(v)->text() == text) ++n;
    return n;
}

struct HistoryTest : ScreenTest {
    std::shared_ptr<AppDelegate> app = AppDelegate::make();
    // Declared ahead of the two route sets, which are constructed from it; members are built in
    // this order and destroyed in reverse.
    peers::ServiceWebPeer peer;
    peers::HistoryRoutes history{peer};
    peers::UploadRoutes files{peer};
    std::shared_ptr<platform::media::RecordingAudioDevice> audio;
    std::vector<std::string> posted;
    std::shared_ptr<platform::ui::NavigationController> navigation;
    std::shared_ptr<BriskoHistoryController> screen;

    // The service roots and the user are set here, before any screen exists, so that its first
    // request already goes to the peer.
    HistoryTest() {
        platform::ui::Application::sharedApplication().setDelegate(app);
        ServiceRoots::setWebRoot(peer.baseUrl());
        ServiceRoots::setSiteRoot(peer.baseUrl());
        ServiceRoots::setVideoRoot(peer.baseUrl());
        UserStatus::getGlobalUserStatus()->setUserid(kUser);
        UserStatus::getGlobalUserStatus()->setIsLogin(true);
        audio = platform::media::RecordingAudioDevice::install(
            platform::media::RecordingAudioDevice::Pace::AsFastAsPossible);
        // `name` points to a string literal, so the pointer captured by the observer stays valid
        // after the loop.
        for (const char* name : {"BkHisStartPlay", "BkHisStopPlay", "StopBkComAVPlayer", "StopBkHisAVPlayer",
                                 "CloseRoomAudio", "OpenRoomAudio", "StartComment"}) {
            platform::NotificationCenter::defaultCenter().addObserver(
                name, this, [this, name](const platform::Notification&) { posted.push_back(name); });
        }
    }
    // Observers go first, so nothing is recorded during teardown. The screen and navigation are
    // released while the peer and the recording device still exist.
    ~HistoryTest() override {
        platform::NotificationCenter::defaultCenter().removeObserversOf(this);
        screen.reset();
        navigation.reset();
        platform::media::RecordingAudioDevice::uninstall();
    }

    // The room id is set both on the room and as text on the item. A play count of 9 makes 10 the
    // value shown when the server's count is not used.
    static std::shared_ptr<Brisko> topic(std::string coverState, std::string videoUrl = {}, std::string audioUrl = {}) {
        auto room = std::make_shared<Room>();
        room->setRoomId(18);
        auto item = std::make_shared<Brisko>();
        item->room = room;
        item->roomId = "18";
        item->topicId = "305";
        item->title = "辩题";
        item->mainUserId = std::to_string(kHost);
        item->masterId = std::to_string(kMaster);
        item->playNum = 9;
        item->coverState = std::move(coverState);
        item->videoUrl = std::move(videoUrl);
        item->audioUrl = std::move(audioUrl);
        return item;
    }

    // Pushes the screen for `item` over a plain root screen.
    void open(const std::shared_ptr<Brisko>& item) {
        navigation = showInNavigation(std::make_shared<platform::ui::ViewController>());
        screen = BriskoHistoryController::make();
        // Set before the push, so that the screen knows its topic by the time navigation shows it.
        screen->setBkItem(item);
        navigation->pushViewControllerAnimated(screen, false);
    }

    // The first voice-list reply has been handled.
    bool waitForList() {
        // The request alone is not enough, since it is counted before the reply has been handled;
        // the progress display being gone marks that.
        return runUntil([&] {
            return peer.requestCount(peers::HistoryRoutes::kVoicePath) > 0 &&
                   platform::ui::UiTesting::findByClass("ProgressHUD").empty();
        });
    }

    // `count` voice posts of others, each `seconds` long, served as MP3 files "v<i>.mp3".
    std::vector<peers::HistoryRoutes::VoiceRecord> voices(size_t count, const std::string& mp3, int seconds = 5) {
        std::vector<peers::HistoryRoutes::VoiceRecord> records;
        for (size_t i = 0; i < count; ++i) {
            const std::string name = "v" + std::to_string(i) + ".mp3";
            if (!mp3.empty()) files.putFile(name, mp3);
            records.push_back({.useridx = 2000 + static_cast<int64_t>(i),
                               .type = 1,
                               .username = "听众",
                               .voiceurl = peer.url("files/" + name),
                               .seconds = seconds});
        }
        return records;
    }

    // Null if the entry of that row is not a BriskoVoiceButton.
    std::shared_ptr<BriskoVoiceButton> bubble(size_t row) const {
        return std::dynamic_pointer_cast<BriskoVoiceButton>(screen->list().allVoiceBtnArray().at(row));
    }

    // Works only for the names observed in the constructor; any other name gives 0.
    size_t count(const std::string& name) const {
        return static_cast<size_t>(std::count(posted.begin(), posted.end(), name));
    }
};
