// End to end: 30 s of a host's 320×240 H.264 video (25 frames a second) and MP3 audio go
// from the loopback media server through the transport, the play thread, the decoders and
// the player and view bridges, at the pace the engine plays them (real time: units are
// handed over at their play-out time and the recording sound card plays in real time).
// Reports the CPU time the module spends per second of media as a percentage of one core:
// the process's CPU time less the loopback server's sending thread (its sends, and the
// loopback delivery the kernel does on its behalf, are the far end's work; the column
// process_cpu_percent keeps them). The time column is the module's CPU time, so the ratio
// printed after the table compares it with the anchor: bare libavcodec + libswscale and
// LAME decoding the same units to RGB24 and PCM, one after another. The counters named
// after threads (main, media-udp, media-play, audio-queue) split the figure by thread, and
// their waits_per_s say how often each thread went to sleep and was woken again.
//
// The second anchor is the floor of any receiver that gets the packets in real time on this
// machine: the same loopback server sends the same datagrams at the same pace to a plain
// thread blocked in recv() on a UDP socket, which finds the unit in the datagrams and decodes
// it at once with the same bare libraries. Its CPU time and waits are reported the same way,
// and the module's time is printed as a ratio to both anchors.
//
// The third anchor, the one the module is held to (at most 1.5 times its time), is that
// receiver handing on what it decodes as a player must, to the same view and sound card
// (BM_BareReceiverHandingOn below).

#include "media/CAVModuleIOS.h"
#include "media/fixtures/MediaFixtures.h"
#include "peers/media/MediaPeer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioQueue.h"
#include "platform/media/RecordingAudioDevice.h"
#include "platform/media/VideoView.h"

#include <benchmark/benchmark.h>

#include "support/BenchRatio.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>

#include <lame/lame.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace {

const int kSeconds = benchsupport::streamSeconds(30);
constexpr int32_t kUser = 11;

double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct ThreadUse {
    double cpuSeconds = 0;
    double switches = 0;  // voluntary context switches: the thread's waits that ended
};

// The switch count in a /proc task status file.
double VoluntarySwitches(const std::filesystem::path& status) {
    std::ifstream in(status);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stod(line.substr(line.find(':') + 1));
    }
    return 0;
}

// CPU seconds and waits of each live thread of the process, summed by thread name ("main"
// for the main thread; threads left unnamed count as "other").
std::map<std::string, ThreadUse> UseByThreadName() {
    std::map<std::string, ThreadUse> out;
    const std::string program = [] {
        std::ifstream in("/proc/self/comm");
        std::string name;
        std::getline(in, name);
        return name;
    }();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::string name;
        std::getline(std::ifstream(entry.path() / "comm"), name);
        double ns = 0;
        std::ifstream(entry.path() / "schedstat") >> ns;
        if (entry.path().filename() == std::to_string(getpid())) name = "main";
        if (name == program) name = "other";
        out[name].cpuSeconds += ns * 1e-9;
        out[name].switches += VoluntarySwitches(entry.path() / "status");
    }
    return out;
}

std::string Text(const fixtures::Bytes& b) { return std::string(reinterpret_cast<const char*>(b.data()), b.size()); }

struct Media {
    std::vector<fixtures::Bytes> accessUnits;  // H.264, one picture each
    std::vector<fixtures::Bytes> video;        // the same as the host sends them
    std::vector<fixtures::Bytes> mp3;          // MP3 frames
    std::vector<std::string> audio;            // two frames a unit
};

// 30 s of media, made once; empty when ffmpeg or lame is missing.
const Media& media() {
    static const Media m = [] {
        Media out;
        const std::string h264 = fixtures::makeH264("bench-module", "testsrc=s=320x240:r=25", 25 * kSeconds, 25);
        out.accessUnits = fixtures::splitAccessUnits(fixtures::readFile(h264));
        out.video = fixtures::videoUnits(out.accessUnits);
        out.mp3 = fixtures::makeMP3Frames("bench-module", 32000, kSeconds);
        for (size_t i = 0; i + 1 < out.mp3.size(); i += 2) out.audio.push_back(Text(out.mp3[i]) + Text(out.mp3[i + 1]));
        return out;
    }();
    return m;
}

// Sends every unit of `m` from `peer` to its client at the unit's time after `t0` (video
// every 40 ms, audio every 72 ms) as the server relays a remote user's media; returns the
// sending thread's CPU seconds.
double SendInRealTime(peers::media::MediaPeer& peer, const Media& m, std::chrono::steady_clock::time_point t0) {
    std::multimap<uint32_t, std::pair<bool, size_t>> timeline;
    for (size_t i = 0; i < m.video.size(); ++i)
        timeline.emplace(40 * static_cast<uint32_t>(i), std::make_pair(true, i));
    for (size_t i = 0; i < m.audio.size(); ++i)
        timeline.emplace(72 * static_cast<uint32_t>(i), std::make_pair(false, i));
    peers::media::MediaStream stream(kUser, 99);
    for (const auto& [time, unit] : timeline) {
        std::this_thread::sleep_until(t0 + std::chrono::milliseconds(time));
        peer.send(unit.first ? stream.video(1000 + time, Text(m.video[unit.second]))
                             : stream.audio(1000 + time, m.audio[unit.second]));
    }
    return ThreadCpuSeconds();
}

void BM_StreamThroughModule(benchmark::State& state) {
    const Media& m = media();
    const auto& video = m.video;
    const auto& audio = m.audio;
    if (video.empty() || m.mp3.size() < 2) {
        state.SkipWithError("the fixtures could not be made (ffmpeg, lame)");
        return;
    }
    for (auto _ : state) {
        // The sound card counts what it plays: keeping 30 s of it would add the card's copying
        // and the growth of its record to the figure.
        using Device = platform::media::RecordingAudioDevice;
        auto device = Device::install(Device::Pace::RealTime, true, Device::Keep::CountOnly);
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

        const auto threads0 = UseByThreadName();
        const double cpu0 = ProcessCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        double serverCpu = 0;
        std::thread server([&] { serverCpu = SendInRealTime(peer, m, t0); });
        const auto sink = [&] {
            auto sinks = device->openedSinks();
            return sinks.empty() ? nullptr : sinks[0];
        };
        // The main loop draws the frames; the sound card plays on its own. The view is taken
        // once: the output's lock is the play thread's while it hands over a frame.
        const auto play = output->GetVideoPlay();
        platform::RunLoop::main().runUntil([&] { return play->GetFrameCount() >= static_cast<int>(video.size()); },
                                           std::chrono::seconds(kSeconds + 15));
        if (auto s = sink()) s->waitForPlayedBuffers(audio.size(), std::chrono::seconds(15));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        server.join();
        const double process = ProcessCpuSeconds() - cpu0;
        const double cpu = process - serverCpu;
        for (const auto& [name, use] : UseByThreadName()) {
            if (name == "other") continue;
            const auto before = threads0.find(name);
            const ThreadUse start = before != threads0.end() ? before->second : ThreadUse{};
            state.counters[name + "_percent"] = 100.0 * (use.cpuSeconds - start.cpuSeconds) / kSeconds;
            state.counters[name + "_waits_per_s"] = (use.switches - start.switches) / kSeconds;
        }
        state.SetIterationTime(cpu);
        state.counters["wall_s"] = wall;
        state.counters["cpu_percent_of_core"] = 100.0 * cpu / kSeconds;
        state.counters["cpu_ms_per_media_s"] = 1000.0 * cpu / kSeconds;
        state.counters["process_cpu_percent"] = 100.0 * process / kSeconds;
        state.counters["server_cpu_percent"] = 100.0 * serverCpu / kSeconds;
        state.counters["frames_shown"] = play->GetFrameCount();
        state.counters["frames_sent"] = static_cast<double>(video.size());
        state.counters["audio_played"] = sink() != nullptr ? static_cast<double>(sink()->playedBuffers()) : 0;
        state.counters["audio_sent"] = static_cast<double>(audio.size());
        output.reset();
        engine->Release();
        CAVModuleIOS::WaitForModuleWork();
        platform::media::RecordingAudioDevice::uninstall();
    }
}

BENCHMARK(BM_StreamThroughModule)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The anchor: the same pictures decoded and converted to RGB24 by bare libavcodec and
// libswscale, and the same MP3 frames decoded by LAME, as fast as they go.
// The anchors' bare decoders: libavcodec's H.264 decoder and swscale to a 320×240 RGB24
// buffer, and LAME's MP3 decoder, made once and freed at the end.
struct BareDecoders {
    BareDecoders() {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
        ctx = avcodec_alloc_context3(codec);
        ctx->thread_count = 1;
        avcodec_open2(ctx, codec, nullptr);
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        sws = sws_getContext(320, 240, AV_PIX_FMT_YUV420P, 320, 240, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr,
                             nullptr);
        hip = hip_decode_init();
    }
    ~BareDecoders() {
        hip_decode_exit(hip);
        sws_freeContext(sws);
        packet->data = nullptr;
        packet->size = 0;
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&ctx);
    }
    BareDecoders(const BareDecoders&) = delete;
    BareDecoders& operator=(const BareDecoders&) = delete;

    // Decodes one access unit to RGB24 (into `into`, else the decoders' own buffer); returns the
    // pictures it gave.
    int picture(const uint8_t* data, size_t size, uint8_t* into = nullptr) {
        uint8_t* dst[4] = {into != nullptr ? into : rgb.data(), nullptr, nullptr, nullptr};
        int dstStride[4] = {320 * 3, 0, 0, 0};
        packet->data = const_cast<uint8_t*>(data);
        packet->size = static_cast<int>(size);
        avcodec_send_packet(ctx, packet);
        int pictures = 0;
        while (avcodec_receive_frame(ctx, frame) == 0) {
            sws_scale(sws, frame->data, frame->linesize, 0, 240, dst, dstStride);
            av_frame_unref(frame);
            ++pictures;
        }
        return pictures;
    }

    AVCodecContext* ctx = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* sws = nullptr;
    hip_t hip = nullptr;
    fixtures::Bytes rgb = fixtures::Bytes(320 * 240 * 3);
    std::vector<short> left = std::vector<short>(1152 * 2), right = std::vector<short>(1152 * 2);
};

void BM_BareDecodeSameUnits(benchmark::State& state) {
    const Media& m = media();
    if (m.accessUnits.empty() || m.mp3.empty()) {
        state.SkipWithError("the fixtures could not be made (ffmpeg, lame)");
        return;
    }
    for (auto _ : state) {
        const double cpu0 = ProcessCpuSeconds();
        int pictures = 0;
        int samples = 0;
        {
            BareDecoders bare;
            for (const fixtures::Bytes& au : m.accessUnits) pictures += bare.picture(au.data(), au.size());
            for (const fixtures::Bytes& frameBytes : m.mp3) {
                mp3data_struct info{};
                const int n = hip_decode1_headers(bare.hip, const_cast<unsigned char*>(frameBytes.data()),
                                                  frameBytes.size(), bare.left.data(), bare.right.data(), &info);
                if (n > 0) samples += n;
            }
        }
        const double cpu = ProcessCpuSeconds() - cpu0;
        state.SetIterationTime(cpu);
        state.counters["cpu_percent_of_core"] = 100.0 * cpu / kSeconds;
        state.counters["pictures"] = pictures;
        state.counters["audio_samples"] = samples;
    }
}
BENCHMARK(BM_BareDecodeSameUnits)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A UDP socket on loopback that `peer` sends to (the server sends to whoever spoke last: a
// probe makes this socket its client), with the module's receive buffer; -1 when it cannot be
// made.
int OpenBareSocket(peers::media::MediaPeer& peer) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sockaddr_in serverAddress = local;
    serverAddress.sin_port = htons(peer.port());
    const int size = 512000;  // as the module's socket
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    const std::string_view probe = "KEEPALIVE";
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::sendto(fd, probe.data(), probe.size(), 0, reinterpret_cast<sockaddr*>(&serverAddress), sizeof serverAddress) <
            0 ||
        !peer.waitProbe()) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    return fd;
}

// The bare receivers' loop: blocks in recv() until the end mark; joins a video unit's packets,
// strips the unit's 12-byte frame header and 2 trailer bytes and decodes the H.264 data into
// `picture()` (null: the decoders' own buffer) as soon as its last packet is in, then calls
// `onPicture` with the pictures it gave; decodes an audio unit's MP3 bytes at once, calling
// `onSamples` with each frame's samples (in bare.left).
void ReceiveBare(int fd, BareDecoders& bare, const std::function<uint8_t*()>& picture,
                 const std::function<void(int)>& onPicture, const std::function<void(int)>& onSamples) {
    constexpr size_t kHead = 28;
    std::vector<uint8_t> unit;
    std::vector<uint8_t> datagram(2048);
    for (;;) {
        const ssize_t got = ::recv(fd, datagram.data(), datagram.size(), 0);
        if (got < static_cast<ssize_t>(kHead) + 1) break;  // the end mark (or the socket shut)
        const uint8_t* d = datagram.data();
        const auto u32 = [d](size_t at) {
            return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
        };
        const uint16_t command = static_cast<uint16_t>(d[2] | d[3] << 8);
        const uint32_t count = u32(12), index = u32(16);
        if (command == 21) {
            if (index == 0) unit.clear();
            unit.insert(unit.end(), d + kHead + 1, d + got);
            if (index + 1 != count || unit.size() < 14) continue;
            onPicture(bare.picture(unit.data() + 12, unit.size() - 14, picture()));
        } else if (command == 22) {
            const size_t other = d[kHead];
            if (static_cast<size_t>(got) < kHead + 1 + other) continue;
            mp3data_struct info{};
            auto* mp3 = const_cast<unsigned char*>(d + kHead + 1);
            int n = hip_decode1_headers(bare.hip, mp3, static_cast<size_t>(got) - kHead - 1 - other, bare.left.data(),
                                        bare.right.data(), &info);
            while (n > 0) {
                onSamples(n);
                n = hip_decode1_headers(bare.hip, nullptr, 0, bare.left.data(), bare.right.data(), &info);
            }
        }
    }
}

// The second anchor: a bare receiver at the packet pace. A plain thread blocks in recv() on a
// UDP socket that the loopback server feeds with the same datagrams at the same pace; it joins
// a video unit's packets, strips the unit's 12-byte frame header and 2 trailer bytes and hands
// the H.264 data to bare libavcodec + libswscale (RGB24), and hands an audio unit's MP3 bytes
// to LAME, each as soon as its last packet is in. The thread's own CPU time and voluntary
// context switches are the figures.
void BM_BareReceiverAtPacketPace(benchmark::State& state) {
    const Media& m = media();
    if (m.video.empty() || m.audio.empty()) {
        state.SkipWithError("the fixtures could not be made (ffmpeg, lame)");
        return;
    }
    for (auto _ : state) {
        peers::media::MediaPeer peer;
        const int fd = OpenBareSocket(peer);
        if (fd < 0) {
            state.SkipWithError("the bare receiver could not reach the server");
            break;
        }
        BareDecoders bare;

        struct Result {
            double cpuSeconds = 0;
            double waits = 0;
            int pictures = 0;
            int samples = 0;
        };
        std::promise<Result> done;
        auto result = done.get_future();
        std::thread receiver([&] {
            pthread_setname_np(pthread_self(), "bare-recv");
            Result r;
            rusage use0{};
            getrusage(RUSAGE_THREAD, &use0);
            const double cpu0 = ThreadCpuSeconds();
            ReceiveBare(
                fd, bare, [] { return nullptr; }, [&](int pictures) { r.pictures += pictures; },
                [&](int samples) { r.samples += samples; });
            rusage use1{};
            getrusage(RUSAGE_THREAD, &use1);
            r.cpuSeconds = ThreadCpuSeconds() - cpu0;
            r.waits = static_cast<double>(use1.ru_nvcsw - use0.ru_nvcsw);
            done.set_value(r);
        });

        const auto t0 = std::chrono::steady_clock::now();
        double serverCpu = 0;
        std::thread server([&] {
            serverCpu = SendInRealTime(peer, m, t0);
            peer.send(std::string_view("END"));
        });
        server.join();
        // The end mark travels like the units; should it be lost the socket is shut instead.
        const bool ended = result.wait_for(std::chrono::seconds(15)) == std::future_status::ready;
        if (!ended) ::shutdown(fd, SHUT_RDWR);
        receiver.join();
        const Result r = result.get();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ::close(fd);
        if (!ended) {
            state.SkipWithError("the end mark did not arrive");
            break;
        }
        state.SetIterationTime(r.cpuSeconds);
        state.counters["wall_s"] = wall;
        state.counters["cpu_percent_of_core"] = 100.0 * r.cpuSeconds / kSeconds;
        state.counters["waits_per_s"] = r.waits / kSeconds;
        state.counters["server_cpu_percent"] = 100.0 * serverCpu / kSeconds;
        state.counters["pictures"] = r.pictures;
        state.counters["frames_sent"] = static_cast<double>(m.video.size());
        state.counters["audio_samples"] = r.samples;
    }
}
BENCHMARK(BM_BareReceiverAtPacketPace)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The third anchor, the floor of any player: the bare receiver above that also hands on what it
// decodes as a player must, to the same view and sound card as the module's. Each picture is
// converted by swscale straight into the memory of the view's next picture (top row first, no
// copy) and handed to a VideoView that the main loop draws; the PCM of each audio unit goes into
// a buffer of an AudioQueue that plays on the recording sound card in real time. Its CPU time is
// the process's less the server's sending thread, as the module's is, and the module's time is
// printed as a ratio to it.
void BM_BareReceiverHandingOn(benchmark::State& state) {
    const Media& m = media();
    if (m.video.empty() || m.audio.empty()) {
        state.SkipWithError("the fixtures could not be made (ffmpeg, lame)");
        return;
    }
    constexpr size_t kUnitBytes = 4608;  // two MP3 frames of mono 16-bit PCM, as the module's player takes them
    for (auto _ : state) {
        using Device = platform::media::RecordingAudioDevice;
        auto device = Device::install(Device::Pace::RealTime, true, Device::Keep::CountOnly);
        peers::media::MediaPeer peer;
        const int fd = OpenBareSocket(peer);
        if (fd < 0) {
            state.SkipWithError("the bare receiver could not reach the server");
            break;
        }
        BareDecoders bare;
        const auto view = platform::media::VideoView::make({0, 0, 320, 240});
        // The queue's buffers go back to a free list when played.
        std::mutex freeMutex;
        std::vector<platform::media::AudioQueueBuffer*> free;
        auto queue = platform::media::AudioQueue::newOutput(
            platform::media::AudioFormat::pcm16(32000, 1),
            [&](platform::media::AudioQueue&, platform::media::AudioQueueBuffer* done) {
                std::lock_guard<std::mutex> lock(freeMutex);
                free.push_back(done);
            });
        if (queue == nullptr) {
            state.SkipWithError("no audio queue");
            ::close(fd);
            break;
        }
        for (int i = 0; i < 30; ++i) free.push_back(queue->allocateBuffer(kUnitBytes));
        queue->start();

        std::atomic<int> handed{0};
        std::atomic<bool> ended{false};
        const auto threads0 = UseByThreadName();
        const double cpu0 = ProcessCpuSeconds();
        std::thread receiver([&] {
            pthread_setname_np(pthread_self(), "bare-recv");
            std::vector<uint8_t> picture(320 * 240 * 3);
            std::vector<int16_t> pcm;
            const auto onPicture = [&](int pictures) {
                if (pictures <= 0 || !view->takePicture(picture, 320, 240)) return;
                view->setNeedsDisplay();
                ++handed;
                picture.resize(320 * 240 * 3);  // the view's first picture was none
            };
            const auto onSamples = [&](int samples) {
                pcm.insert(pcm.end(), bare.left.begin(), bare.left.begin() + samples);
                while (pcm.size() * 2 >= kUnitBytes) {
                    platform::media::AudioQueueBuffer* buffer = nullptr;
                    {
                        std::lock_guard<std::mutex> lock(freeMutex);
                        if (!free.empty()) {
                            buffer = free.back();
                            free.pop_back();
                        }
                    }
                    if (buffer != nullptr) {
                        std::memcpy(buffer->audioData.data(), pcm.data(), kUnitBytes);
                        buffer->audioDataByteSize = kUnitBytes;
                        queue->enqueueBuffer(buffer);
                    }
                    pcm.erase(pcm.begin(), pcm.begin() + kUnitBytes / 2);
                }
            };
            ReceiveBare(
                fd, bare, [&] { return picture.data(); }, onPicture, onSamples);
            ended = true;
            platform::RunLoop::main().perform([] {});  // the main loop looks again
        });

        const auto t0 = std::chrono::steady_clock::now();
        double serverCpu = 0;
        std::thread server([&] {
            serverCpu = SendInRealTime(peer, m, t0);
            peer.send(std::string_view("END"));
        });
        platform::RunLoop::main().runUntil([&] { return ended.load(); }, std::chrono::seconds(kSeconds + 15));
        if (!ended) ::shutdown(fd, SHUT_RDWR);
        receiver.join();
        server.join();
        const auto sinks = device->openedSinks();
        if (!sinks.empty()) sinks[0]->waitForPlayedBuffers(m.audio.size(), std::chrono::seconds(15));
        // The last picture's drawing.
        platform::RunLoop::main().runUntil([&] { return view->drawCount() > 0; }, std::chrono::seconds(5));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double cpu = ProcessCpuSeconds() - cpu0 - serverCpu;
        for (const auto& [name, use] : UseByThreadName()) {
            if (name == "other") continue;
            const auto before = threads0.find(name);
            const ThreadUse start = before != threads0.end() ? before->second : ThreadUse{};
            state.counters[name + "_percent"] = 100.0 * (use.cpuSeconds - start.cpuSeconds) / kSeconds;
            state.counters[name + "_waits_per_s"] = (use.switches - start.switches) / kSeconds;
        }
        queue->dispose();
        ::close(fd);
        platform::media::RecordingAudioDevice::uninstall();
        state.SetIterationTime(cpu);
        state.counters["wall_s"] = wall;
        state.counters["cpu_percent_of_core"] = 100.0 * cpu / kSeconds;
        state.counters["server_cpu_percent"] = 100.0 * serverCpu / kSeconds;
        state.counters["pictures_handed"] = handed.load();
        state.counters["frames_drawn"] = view->drawCount();
        state.counters["audio_played"] = sinks.empty() ? 0 : static_cast<double>(sinks[0]->playedBuffers());
        state.counters["audio_sent"] = static_cast<double>(m.audio.size());
    }
}
BENCHMARK(BM_BareReceiverHandingOn)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

const bool kRatios = benchsupport::ratio("BM_StreamThroughModule/iterations:1/manual_time",
                                         "BM_BareDecodeSameUnits/iterations:1/manual_time") &&
                     benchsupport::ratio("BM_StreamThroughModule/iterations:1/manual_time",
                                         "BM_BareReceiverAtPacketPace/iterations:1/manual_time") &&
                     benchsupport::ratio("BM_StreamThroughModule/iterations:1/manual_time",
                                         "BM_BareReceiverHandingOn/iterations:1/manual_time");

}  // namespace

int main(int argc, char** argv) { return benchsupport::runWithRatios(argc, argv); }
