// The voice road's costs: encoding 30 s and 120 s of recorded PCM into MP3 (time and the
// growth of the peak resident memory, which must not grow with the length), and the 0.01 s
// meter tick of the debate screen while recording.
#include "core/models/BriskoRoomInfo.h"
#include "core/session/UserStatus.h"
#include "debate/chats/BriskoChatsController.h"
#include "debate/chats/BriskoChatsVoiceRoad.h"
#include "debate/voice/BriskoVoiceRecording.h"
#include "debate/voice/Mp3Encoder.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/ToneCaptureSource.h"
#include "platform/media/WaveFile.h"
#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Measures two costs of recording speech: turning a wave file into MP3 and one meter update on the
// debate screen. The encoding benchmark builds its input and output paths from this directory,
// which the callback in main fills in. It makes the input once per length, converts it repeatedly
// and compares the process's peak memory before and after. The meter benchmark drives a real
// controller, with a tone source and a manual clock, from speak-down through timed ticks to
// speak-up.
fs::path g_root;

// ru_maxrss is a high-water mark for the whole process, counted in kilobytes on Linux, and it
// never falls. A difference of two readings therefore shows only growth beyond the highest point
// reached earlier, including by a benchmark that ran before.
long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A recorded file of `seconds` of speech-like tone, written in small pieces.
fs::path recording(int seconds) {
    const fs::path path = g_root / ("speak-" + std::to_string(seconds) + ".caf");
    // The length is part of the name, so a file found here already has the right duration and
    // repeated calls skip the synthesis.
    if (fs::exists(path)) return path;
    platform::media::AudioFormat format;
    const auto frames = static_cast<uint32_t>(seconds * format.sampleRate);
    std::ofstream out(path, std::ios::binary);
    // The header comes before the samples and needs their size in advance: two bytes per frame, so
    // 240,000 frames announce 480,000 bytes.
    out << platform::media::WaveFile::header(format, frames * 2);
    std::vector<int16_t> block(4096);
    for (uint32_t done = 0; done < frames;) {
        // The last piece may be shorter than the buffer: 10,000 frames are written as 4096, 4096
        // and 1808.
        const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(block.size()), frames - done);
        for (uint32_t i = 0; i < n; ++i) {
            const double t = (done + i) / format.sampleRate;
            // The two amplitudes add up to at most 9000, well inside the int16_t range, so the
            // cast cannot overflow.
            block[i] = static_cast<int16_t>(6000 * std::sin(2 * std::numbers::pi * 220 * t) +
                                            3000 * std::sin(2 * std::numbers::pi * 1375 * t));
        }
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n * 2));
        done += n;
    }
    return path;
}

void BM_EncodeRecording(benchmark::State& state) {
    const int seconds = static_cast<int>(state.range(0));
    const fs::path wave = recording(seconds);
    const fs::path mp3 = g_root / "speak.mp3";
    // Read after the input exists, so memory used to synthesise it is in the baseline and not in
    // the growth.
    const long before = peakKilobytes();
    for (auto _ : state) {
        if (!mp3encoder::waveToMp3(wave, mp3)) state.SkipWithError("encoding failed");
    }
    state.counters["peak_rss_kb"] = static_cast<double>(peakKilobytes());
    state.counters["peak_growth_kb"] = static_cast<double>(peakKilobytes() - before);
    state.counters["mp3_kb"] = static_cast<double>(fs::file_size(mp3)) / 1024;
}
BENCHMARK(BM_EncodeRecording)->ArgName("seconds")->Arg(30)->Arg(120)->Unit(benchmark::kMillisecond);

// The meter tick while the host records a tone; each tick sees 10 ms of new sound.
void BM_MeterTick(benchmark::State& state) {
    platform::LogCapture quiet(false);
    platform::ScopedManualClock clock;
    platform::media::ToneCaptureSource::install(1000, 0.5);
    auto status = UserStatus::getGlobalUserStatus();
    status->setUserid("77");
    status->setBkLevel(3);
    auto screen = BriskoChatsController::initWithNibNameBundle();
    screen->view();
    screen->setVFrame({0, 64, 320, 400});
    auto info = std::make_shared<BriskoRoomInfo>();
    info->userid = 77;
    screen->setBriRoomInfo(info);
    screen->voiceRoad().onSpeakDown(2);
    // Recording starts through the run loop, so the loop must be pumped until the recorder runs or
    // ten seconds pass.
    platform::RunLoop::main().runUntil([&] { return screen->voiceRoad().voiceRecording()->recorderRunning(); },
                                       std::chrono::seconds(10));
    while (platform::RunLoop::main().runOnce()) {
    }
    // The wait above can also end by timing out, so the state is tested again.
    if (!screen->voiceRoad().voiceRecording()->recorderRunning()) state.SkipWithError("not recording");
    for (auto _ : state) {
        // Only timerUpdate is timed; moving the clock, which makes the next 10 ms of sound due, is
        // left out.
        state.PauseTiming();
        clock->advance(std::chrono::milliseconds(10));
        state.ResumeTiming();
        screen->voiceRoad().timerUpdate();
    }
    screen->voiceRoad().onSpeakUp(2);
    // Lets the sending that follows speak-up finish while the screen and the manual clock still
    // exist.
    platform::RunLoop::main().runUntil([&] { return !screen->isSendIng(); }, std::chrono::seconds(30));
    quiet.clear();
}
// The fixed count makes each run cover the same recording length: 3000 ticks of 10 ms are 30 s.
BENCHMARK(BM_MeterTick)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::runInPrivateDataRoot(argc, argv, [](const fs::path& root) { g_root = root; });
}
