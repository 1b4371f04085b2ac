// A host's stream under a flood: 10 s of 320×240 H.264 video (25 frames a second) and MP3
// audio go from the loopback media server through the whole engine (transport, play thread,
// decoders, player and view bridges) in real time, while garbage datagrams from another
// loopback address (127.0.0.2) arrive at the client's socket at the given rate. Reports the
// frames shown and the audio buffers played against those sent, and the CPU the engine
// spent (the process's, less the flooding and the server's sending threads) per second of
// media, as a percentage of one core. Rate 0 is the same stream without the flood.

#include "media/CAVModuleIOS.h"
#include "media/fixtures/MediaFixtures.h"
#include "peers/media/MediaPeer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/RecordingAudioDevice.h"
#include "support/BenchRatio.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <map>
#include <random>
#include <thread>

namespace {

const int kSeconds = benchsupport::streamSeconds(10);
constexpr int32_t kUser = 11;

double CpuSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::string Text(const fixtures::Bytes& b) { return std::string(reinterpret_cast<const char*>(b.data()), b.size()); }

// Sends garbage from 127.0.0.2 to the client at `rate` datagrams a second, in bursts every
// millisecond, until stopped. Returns the datagrams sent and its own CPU time.
class Flooder {
public:
    Flooder(uint16_t port, int rate) : m_port(port), m_rate(rate) {}
    void Run(const std::atomic<bool>& stop) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = ::inet_addr("127.0.0.2");
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
            if (fd >= 0) ::close(fd);
            return;
        }
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = ::inet_addr("127.0.0.1");
        to.sin_port = htons(m_port);
        std::mt19937 random(7);
        std::string garbage(200, '\0');
        for (char& c : garbage) c = static_cast<char>(random());
        const auto t0 = std::chrono::steady_clock::now();
        for (long ms = 1; !stop; ++ms) {
            const long due = static_cast<long>(m_rate) * ms / 1000;
            for (; sent < due; ++sent) {
                garbage[0] = static_cast<char>(sent);
                ::sendto(fd, garbage.data(), garbage.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&to), sizeof to);
            }
            std::this_thread::sleep_until(t0 + std::chrono::milliseconds(ms));
        }
        cpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        ::close(fd);
    }
    long sent = 0;
    double cpu = 0;

private:
    uint16_t m_port;
    int m_rate;
};

void BM_StreamUnderFlood(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    const std::string h264 = fixtures::makeH264("bench-flood", "testsrc=s=320x240:r=25", 25 * kSeconds, 25);
    const auto video = fixtures::videoUnits(fixtures::splitAccessUnits(fixtures::readFile(h264)));
    const auto mp3 = fixtures::makeMP3Frames("bench-flood", 32000, kSeconds);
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
        auto device =
            platform::media::RecordingAudioDevice::install(platform::media::RecordingAudioDevice::Pace::RealTime);
        peers::media::MediaPeer peer;
        auto parent = platform::ui::View::make({0, 0, 640, 240});
        auto* engine = static_cast<CAVModuleIOS*>(CreateAVModuleIOS());
        if (!engine->Init("127.0.0.1", peer.port(), 99, 7, 300, 0, 320, 240, 25, 0, true, 0, 32000, 1, 0, 16, 1) ||
            !peer.waitCommand(130) || !peer.client()) {
            state.SkipWithError("the engine did not log in");
            engine->Release();
            break;
        }
        engine->OpenUser(kUser, parent, 320, 0, 320, 240);
        auto output = engine->GetOutput(kUser);

        std::atomic<bool> stopFlood{false};
        Flooder flooder(peer.client()->port, rate);
        std::thread flood;
        if (rate > 0) flood = std::thread([&] { flooder.Run(stopFlood); });
        double serverCpu = 0;
        const double cpu0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const auto t0 = std::chrono::steady_clock::now();
        std::thread server([&] {
            peers::media::MediaStream stream(kUser, 99);
            for (const auto& [time, unit] : timeline) {
                std::this_thread::sleep_until(t0 + std::chrono::milliseconds(time));
                peer.send(unit.first ? stream.video(1000 + time, Text(video[unit.second]))
                                     : stream.audio(1000 + time, audio[unit.second]));
            }
            serverCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        });
        const auto sink = [&] {
            auto sinks = device->openedSinks();
            return sinks.empty() ? nullptr : sinks[0];
        };
        // The main loop draws the frames; the sound card plays on its own. The stream is
        // over when every frame was shown or 3 s after its last unit.
        platform::RunLoop::main().runUntil(
            [&] { return output->GetVideoPlay()->GetFrameCount() >= static_cast<int>(video.size()); },
            std::chrono::seconds(kSeconds + 3));
        if (auto s = sink()) s->waitForPlayedBuffers(audio.size(), std::chrono::seconds(3));
        server.join();
        stopFlood = true;
        if (flood.joinable()) flood.join();
        const double cpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0 - flooder.cpu - serverCpu;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(wall);
        const double frames = output->GetVideoPlay()->GetFrameCount();
        const double played = sink() != nullptr ? static_cast<double>(sink()->playedBuffers()) : 0;
        state.counters["flood_per_s"] = flooder.sent / wall;
        state.counters["frames_kept_percent"] = 100.0 * frames / static_cast<double>(video.size());
        state.counters["audio_kept_percent"] = 100.0 * played / static_cast<double>(audio.size());
        state.counters["engine_cpu_percent_of_core"] = 100.0 * cpu / wall;
        output.reset();
        engine->Release();
        CAVModuleIOS::WaitForModuleWork();
        platform::media::RecordingAudioDevice::uninstall();
    }
}

BENCHMARK(BM_StreamUnderFlood)->Arg(0)->Arg(30000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
