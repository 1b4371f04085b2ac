// The game page's sounds: the cache in documents, the one-at-a-time download thread, music
// that loops and effects played once, the sound switch and the background.
#include "GamePageTestSupport.h"

#include "media/fixtures/MediaFixtures.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/media/AudioFormat.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/RecordingAudioDevice.h"
#include "platform/media/SystemSound.h"
#include "platform/media/WaveFile.h"
#include "support/Wait.h"

#include <filesystem>
#include <functional>

using platform::Value;
using platform::media::RecordingAudioDevice;
using platform::media::RecordingAudioSink;

namespace {

std::string mp3(double seconds) {
    std::string out;
    for (const auto& frame : fixtures::makeMP3Frames("game_music", 44100, seconds))
        out.append(frame.begin(), frame.end());
    return out;
}

std::string wave() {
    const std::string samples(1600, '\x10');
    return platform::media::WaveFile::header(platform::media::AudioFormat::pcm16(8000, 1), samples.size()) + samples;
}

}  // namespace

struct GameSoundTest : GamePageTest {
    void SetUp() override {
        device = RecordingAudioDevice::install(RecordingAudioSink::Pace::AsFastAsPossible);
        music = mp3(0.3);
        ASSERT_FALSE(music.empty()) << "no MP3 fixture";
        web.route("sounds/music.mp3", peers::WebReply::text(music, "audio/mpeg"));
        web.route("sounds/click.wav", peers::WebReply::text(wave(), "audio/wav"));
        web.route("sounds/missing.mp3", peers::WebReply::text("not here", "text/plain", 404));
        web.route("sounds/zeros.mp3", peers::WebReply::text(std::string(4000, '\0'), "audio/mpeg"));
        ASSERT_NO_FATAL_FAILURE(open());
    }
    void TearDown() override {
        if (page) {
            if (auto player = page->player()) player->stop();
        }
        RecordingAudioDevice::uninstall();
    }
    Value sound(const std::string& path, const std::string& param2, const std::string& param3) {
        return Value::dictionary(
            {{"param1", Value(web.url(path))}, {"param2", Value(param2)}, {"param3", Value(param3)}});
    }
    static bool cached(const std::string& name) { return std::filesystem::exists(platform::paths::documents() / name); }
    // The file is written on the HTTP client's thread before the main loop hears of it; the
    // music's timer starts only when it has, so the manual clock must not move before then.
    bool musicDownloaded(const std::string& name) { return cached(name) && page->queuedDownloads() == 0; }
    // The music player, once set up on its worker queue 1.5 s after the request.
    std::shared_ptr<platform::media::AudioPlayer> startedMusic() {
        advance(1.5);
        std::shared_ptr<platform::media::AudioPlayer> player;
        runUntil([&] { return (player = page->player()) != nullptr; });
        return player;
    }

    std::shared_ptr<RecordingAudioDevice> device;
    std::string music;
};

TEST_F(GameSoundTest, MusicIsDownloadedOnceThenLoops) {
    call("playSound", sound("sounds/music.mp3", "bgMusic", "a"));
    call("playSound", sound("sounds/music.mp3", "bgMusic", "a"));
    EXPECT_EQ(page->queuedDownloads(), 1u);
    ASSERT_TRUE(runUntil([&] { return cached("a-bgMusic") && page->queuedDownloads() == 0; }));
    EXPECT_EQ(web.requestCount("sounds/music.mp3"), 1u);
    EXPECT_EQ(platform::readFile(platform::paths::documents() / "a-bgMusic"), music);
    auto player = startedMusic();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->numberOfLoops(), -1);
    EXPECT_TRUE(player->isPlaying());
    // Round and round: more than two passes of the sound reach the sink.
    const size_t pass = static_cast<size_t>(player->duration() * player->format().sampleRate) * 2;
    ASSERT_FALSE(device->openedSinks().empty());
    auto sink = device->openedSinks().back();
    for (size_t buffers = 1; sink->played().size() <= 2 * pass && buffers < 10000; ++buffers) {
        ASSERT_TRUE(sink->waitForPlayedBuffers(buffers, testsupport::kWaitBound));
    }
    EXPECT_GT(sink->played().size(), 2 * pass);
    // A cached sound plays at once, without a download.
    call("soundOff");
    EXPECT_FALSE(player->isPlaying());
    call("playMusic", sound("sounds/music.mp3", "bgMusic", "a"));
    EXPECT_TRUE(page->voiceSwitch());
    EXPECT_EQ(page->queuedDownloads(), 0u);
    auto second = startedMusic();
    ASSERT_TRUE(runUntil([&] { return page->player() != player; }));
    EXPECT_TRUE(page->player()->isPlaying());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(web.requestCount("sounds/music.mp3"), 1u);
}

TEST_F(GameSoundTest, SoundOffDownloadsWithoutPlayingAndPlayMusicTurnsItOn) {
    call("soundOff");
    call("playSound", sound("sounds/click.wav", "click", "b"));
    ASSERT_TRUE(runUntil([&] { return cached("b-click") && page->queuedDownloads() == 0; }));
    EXPECT_FALSE(page->voiceSwitch());
    EXPECT_TRUE(device->sinks().empty());
    call("playMusic", sound("sounds/music.mp3", "bgMusic", "m"));
    EXPECT_TRUE(page->voiceSwitch());
    ASSERT_TRUE(runUntil([&] { return cached("m-bgMusic") && page->queuedDownloads() == 0; }));
    EXPECT_TRUE(startedMusic());
    // An effect with the sound on plays once from the cache.
    call("playSound", sound("sounds/click.wav", "click", "b"));
    const auto sinks = device->openedSinks();
    ASSERT_EQ(sinks.size(), 2u);
    ASSERT_TRUE(sinks[1]->waitForPlayedBuffers(1, testsupport::kWaitBound));
    EXPECT_EQ(sinks[1]->format().sampleRate, 8000);
    EXPECT_EQ(web.requestCount("sounds/click.wav"), 1u);
}

TEST_F(GameSoundTest, FailedDownloadIsDroppedAndTheNextSoundStillLoads) {
    call("playSound", sound("sounds/missing.mp3", "bgMusic", "gone"));
    call("playSound", sound("nowhere/at/all.wav", "x", "y"));
    // Served whole, but no sound: not kept.
    call("playSound", sound("sounds/zeros.mp3", "bgMusic", "z"));
    call("playSound", sound("sounds/click.wav", "click", "c"));
    EXPECT_EQ(page->queuedDownloads(), 4u);
    ASSERT_TRUE(runUntil([&] { return cached("c-click") && page->queuedDownloads() == 0; }));
    EXPECT_FALSE(cached("gone-bgMusic"));
    EXPECT_FALSE(cached("y-x"));
    EXPECT_FALSE(cached("z-bgMusic"));
    EXPECT_EQ(web.requestCount("sounds/zeros.mp3"), 1u);
}

// A kept sound found cut (shorter than it was fetched) or garbled (zeros in its place, as a
// crash can leave a file) when the game asks for it is dropped, fetched again and played;
// so is one kept before its length was noted that no longer decodes.
TEST_F(GameSoundTest, CutOrGarbledKeptSoundIsFetchedAgainAndPlays) {
    const auto half = [](const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); };
    const auto zeros = [](const std::string& bytes) { return std::string(bytes.size(), '\0'); };
    const auto stub = [](const std::string& bytes) { return bytes.substr(0, 100); };
    struct Case {
        const char* name;
        const char* route;
        const char* param2;
        bool fetchedBefore;  // else the damaged file is all there was, with no length noted
        std::function<std::string(const std::string&)> damage;
    };
    const Case cases[] = {
        {"music cut", "sounds/music.mp3", "bgMusic", true, half},
        {"effect cut", "sounds/click.wav", "click", true, half},
        {"music garbled", "sounds/music.mp3", "bgMusic", true, zeros},
        {"effect garbled", "sounds/click.wav", "click", true, zeros},
        {"old music cut short", "sounds/music.mp3", "bgMusic", false, stub},
        {"old effect garbled", "sounds/click.wav", "click", false, zeros},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool isMusic = std::string_view(c.param2) == "bgMusic";
        const std::string served = isMusic ? music : wave();
        const Value params = sound(c.route, c.param2, "k" + std::to_string(++n));
        const std::string name = "k" + std::to_string(n) + "-" + c.param2;
        const auto path = platform::paths::documents() / name;
        if (c.fetchedBefore) {
            call("soundOff");
            call("playSound", params);
            ASSERT_TRUE(runUntil([&] { return cached(name) && page->queuedDownloads() == 0; }));
        }
        call("soundOn");
        ASSERT_TRUE(platform::writeFileAtomically(path, c.damage(served)));
        const size_t requests = web.requestCount(c.route);
        const size_t sinks = device->openedSinks().size();
        const auto oldPlayer = page->player();

        platform::LogCapture log;
        call("playSound", params);
        // A file of the fetched length is first decoded where it is played (music on a worker).
        if (isMusic) advance(1.5);
        ASSERT_TRUE(
            runUntil([&] { return web.requestCount(c.route) == requests + 1 && page->queuedDownloads() == 0; }));
        EXPECT_TRUE(log.contains("HPlatform: the kept sound " + name + " is damaged"));
        EXPECT_EQ(platform::readFile(path), served);
        if (isMusic) {
            ASSERT_TRUE(startedMusic());
            ASSERT_TRUE(runUntil([&] { return page->player() != oldPlayer; }));
            EXPECT_TRUE(page->player()->isPlaying());
            EXPECT_GT(page->player()->duration(), 0.2);
            call("soundOff");
        } else {
            ASSERT_EQ(device->openedSinks().size(), sinks + 1);
            EXPECT_TRUE(device->openedSinks().back()->waitForPlayedBuffers(1, testsupport::kWaitBound));
        }
        // Whole again, it is played from the cache.
        call("playSound", params);
        EXPECT_EQ(page->queuedDownloads(), 0u);
        EXPECT_EQ(web.requestCount(c.route), requests + 1);
    }
}

TEST_F(GameSoundTest, NamesLeavingDocumentsAreRefused) {
    for (const char* param3 : {"../x", "a/b", "a\\b", "..", "x..y"}) {
        call("playSound", sound("sounds/click.wav", "click", param3));
    }
    call("playSound", sound("sounds/click.wav", std::string("cl\0ck", 5), "z"));
    EXPECT_EQ(page->queuedDownloads(), 0u);
    call("playSound", sound("sounds/click.wav", "click", "ok"));
    ASSERT_TRUE(runUntil([&] { return cached("ok-click"); }));
    EXPECT_EQ(web.requestCount("sounds/click.wav"), 1u);
    EXPECT_FALSE(std::filesystem::exists(platform::paths::documents().parent_path() / "x-click"));
}

TEST_F(GameSoundTest, BackgroundStopsTheMusicAndForegroundRestartsIt) {
    call("playSound", sound("sounds/music.mp3", "bgMusic", "a"));
    ASSERT_TRUE(runUntil([&] { return musicDownloaded("a-bgMusic"); }));
    auto player = startedMusic();
    ASSERT_TRUE(player && player->isPlaying());
    auto& center = platform::NotificationCenter::defaultCenter();
    center.post(platform::ui::Application::DidEnterBackgroundNotification);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(page->voiceSwitch());
    center.post(platform::ui::Application::WillEnterForegroundNotification);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(page->voiceSwitch());
    // Sound switched off before the background stays off after it.
    call("soundOff");
    center.post(platform::ui::Application::DidEnterBackgroundNotification);
    center.post(platform::ui::Application::WillEnterForegroundNotification);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(page->voiceSwitch());
}

TEST_F(GameSoundTest, ExitGameStopsAndDropsTheMusic) {
    call("playSound", sound("sounds/music.mp3", "bgMusic", "a"));
    ASSERT_TRUE(runUntil([&] { return musicDownloaded("a-bgMusic"); }));
    auto player = startedMusic();
    ASSERT_TRUE(player);
    call("exitGame");
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(page->player());
}
