// End to end: 30 s of a host's 320×240 H.264 video (25 frames a second) and MP3 audio go
// from the loopback media server through the transport, the play thread, the decoders and
// the player and view bridges, at the pace the engine plays them (real time: units are
// handed over at their play-out time and the recording sound card plays in real time).
// Reports the process CPU time spent per second of media (the loopback server's sending
// included) as a percentage of one core.

#include "media/CAVModuleIOS.h"
#include "media/fixtures/MediaFixtures.h"
#include "peers/media/MediaPeer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/RecordingAudioDevice.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <map>
#include <thread>

namespace {

constexpr int kSeconds = 30;
constexpr int32_t kUser = 11;

double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::string Text(const fixtures::Bytes& b) {
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

void BM_StreamThroughModule(benchmark::State& state) {
    const std::string h264 =
        fixtures::makeH264("bench-module", "testsrc=s=320x240:r=25", 25 * kSeconds, 25);
    const auto video = fixtures::videoUnits(fixtures::splitAccessUnits(fixtures::readFile(h264)));
    const auto mp3 = fixtures::makeMP3Frames("bench-module", 32000, kSeconds);
    if (video.empty() || mp3.size() < 2) {
        state.SkipWithError("the fixtures could not be made (ffmpeg, lame)");
        return;
    }
    std::vector<std::string> audio;
    for (size_t i = 0; i + 1 < mp3.size(); i += 2) audio.push_back(Text(mp3[i]) + Text(mp3[i + 1]));
    std::multimap<uint32_t, std::pair<bool, size_t>> timeline;
    for (size_t i = 0; i < video.size(); ++i) timeline.emplace(40 * static_cast<uint32_t>(i), std::make_pair(true, i));
    for (size_t i = 0; i < audio.size(); ++i) timeline.emplace(72 * static_cast<uint32_t>(i), std::make_pair(false, i));

    for (auto _ : state) {
        auto device = platform::media::RecordingAudioDevice::install(platform::media::RecordingAudioDevice::Pace::RealTime);
        peers::media::MediaPeer peer;
        auto parent = platform::ui::View::make({0, 0, 640, 240});
        auto* engine = static_cast<CAVModuleIOS*>(CreateAVModuleIOS());
        if (!engine->Init("127.0.0.1", peer.port(), 99, 7, 300, 0, 320, 240, 25, 0, true, 0, 32000, 1, 0, 16, 1) ||
            !peer.waitCommand(130)) {
            state.SkipWithError("the engine did not log in");
            engine->Release();
            break;
        }
        engine->OpenUser(kUser, parent, 320, 0, 320, 240);
        auto output = engine->GetOutput(kUser);

        const double cpu0 = ProcessCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        std::thread server([&] {
            peers::media::MediaStream stream(kUser, 99);
            for (const auto& [time, unit] : timeline) {
                std::this_thread::sleep_until(t0 + std::chrono::milliseconds(time));
                peer.send(unit.first ? stream.video(1000 + time, Text(video[unit.second]))
                                     : stream.audio(1000 + time, audio[unit.second]));
            }
        });
        const auto sink = [&] {
            auto sinks = device->openedSinks();
            return sinks.empty() ? nullptr : sinks[0];
        };
        // The main loop draws the frames; the sound card plays on its own.
        platform::RunLoop::main().runUntil(
            [&] { return output->GetVideoPlay()->GetFrameCount() >= static_cast<int>(video.size()); },
            std::chrono::seconds(kSeconds + 15));
        if (auto s = sink()) s->waitForPlayedBuffers(audio.size(), std::chrono::seconds(15));
        const double cpu = ProcessCpuSeconds() - cpu0;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        server.join();
        state.SetIterationTime(wall);
        state.counters["cpu_percent_of_core"] = 100.0 * cpu / kSeconds;
        state.counters["cpu_ms_per_media_s"] = 1000.0 * cpu / kSeconds;
        state.counters["frames_shown"] = output->GetVideoPlay()->GetFrameCount();
        state.counters["frames_sent"] = static_cast<double>(video.size());
        state.counters["audio_played"] = sink() != nullptr ? static_cast<double>(sink()->playedBuffers()) : 0;
        state.counters["audio_sent"] = static_cast<double>(audio.size());
        output.reset();
        engine->Release();
        platform::media::RecordingAudioDevice::uninstall();
    }
}

BENCHMARK(BM_StreamThroughModule)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
