// The H.264 path of a user's video output (unit to upright RGB24 picture) against bare
// libavcodec decoding plus libswscale conversion on the same stream, single thread, for a
// 640x480 and a 320x240 test pattern; and the colour conversion alone (bottom row first, as
// the output stores it) against libyuv's I420ToRAW doing the same, libswscale's conversion
// and a plain copy of the picture's bytes. The ratios to the anchors print after the table.
#include "media/fixtures/MediaFixtures.h"
#include "media/video/CCamOut.h"
#include "media/video/ColorConvert.h"

#include <benchmark/benchmark.h>

#include "support/BenchRatio.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include <libyuv/convert_argb.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace {

using fixtures::Bytes;

// The size used by the conversion-only benchmarks; the decoding ones take theirs from the Stream.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// One test pattern in two forms: the bare access units go to libavcodec, the wrapped units to the
// video output.
struct Stream {
    int width = 0, height = 0;
    std::vector<Bytes> accessUnits;
    // The units twice, with different group numbers, so that looping never repeats a group.
    std::vector<Bytes> units[2];
};

Stream makeStream(int width, int height) {
    Stream out;
    out.width = width;
    out.height = height;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string path = fixtures::makeH264("bench" + size, "testsrc=s=" + size + ":r=25", 50, 25);
    // Without a stream there is nothing to measure, so the whole process ends here.
    if (path.empty()) {
        std::fprintf(stderr, "ffmpeg could not make the benchmark stream\n");
        std::exit(1);
    }
    out.accessUnits = fixtures::splitAccessUnits(fixtures::readFile(path));
    out.units[0] = fixtures::videoUnits(out.accessUnits);
    // Numbers the second copy: a key unit opens a new group at index 0 and the units after it
    // count up. Key, delta, delta, key becomes 1001/0, 1001/1, 1001/2, 1002/0.
    uint32_t group = 1000;
    int16_t index = 0;
    for (const Bytes& au : out.accessUnits) {
        if (fixtures::isKeyUnit(au)) {
            ++group;
            index = 0;
        } else {
            ++index;
        }
        out.units[1].push_back(fixtures::videoUnit(au, 3, group, index));
    }
    return out;
}

// The benchmark's argument is the stream's width: 640 (640x480) or 320 (320x240).
const Stream& stream(int64_t width) {
    // Both streams are made on the first call, whichever width is asked for. The benchmarks call
    // this before their timed loops, so making them is not measured, and the returned reference
    // stays valid until the program ends.
    static const Stream large = makeStream(640, 480);
    static const Stream small = makeStream(320, 240);
    return width == 320 ? small : large;
}

void BM_CamOutH264ToRGB24(benchmark::State& state) {
    const Stream& s = stream(state.range(0));
    _TVIDEOINFO info;
    info.nWidth = s.width;
    info.nHeight = s.height;
    // One output serves the whole run, because a unit that is not a key unit needs the pictures
    // decoded before it.
    IVideoOut* out = CreateCamOut();
    if (!out->Open(info)) {
        state.SkipWithError("open failed");
        return;
    }
    // Three bytes a pixel: 921,600 for 640x480.
    Bytes rgb(static_cast<size_t>(s.width) * s.height * 3);
    size_t i = 0;
    int pass = 0;
    for (auto _ : state) {
        // Even passes read the first copy of the units and odd passes the second, so the group
        // numbers differ from those of the pass just finished.
        const Bytes& unit = s.units[pass & 1][i];
        if (!out->DecodeData(unit.data(), static_cast<int>(unit.size()), rgb.data(), static_cast<int>(rgb.size()))) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(rgb.data());
        // The length of the first copy ends both passes, so the two copies must hold the same
        // number of units.
        if (++i == s.units[0].size()) {
            i = 0;
            ++pass;
        }
    }
    out->Release();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CamOutH264ToRGB24)->Arg(640)->Arg(320)->Unit(benchmark::kMicrosecond);

void BM_BareLibavcodecAndSwscale(benchmark::State& state) {
    const Stream& s = stream(state.range(0));
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    // Has to be set before avcodec_open2, which sets up the decoder's threading.
    ctx->thread_count = 1;
    avcodec_open2(ctx, codec, nullptr);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // Source and target have the same size, so only the pixel format changes. The context is made
    // once, outside the timed loop.
    SwsContext* sws = sws_getContext(s.width, s.height, AV_PIX_FMT_YUV420P, s.width, s.height, AV_PIX_FMT_RGB24,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr);
    Bytes rgb(static_cast<size_t>(s.width) * s.height * 3);
    uint8_t* dst[4] = {rgb.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {s.width * 3, 0, 0, 0};
    size_t i = 0;
    for (auto _ : state) {
        const Bytes& au = s.accessUnits[i];
        // The packet only borrows the bytes, which stay owned by the stream; the cast is needed
        // because AVPacket's pointer is not const, as it also serves for writing.
        packet->data = const_cast<uint8_t*>(au.data());
        packet->size = static_cast<int>(au.size());
        avcodec_send_packet(ctx, packet);
        // A packet may yield no picture or several, so frames are taken until the decoder reports
        // that it has none ready.
        while (avcodec_receive_frame(ctx, frame) == 0) {
            sws_scale(sws, frame->data, frame->linesize, 0, s.height, dst, dstStride);
            av_frame_unref(frame);
        }
        benchmark::DoNotOptimize(rgb.data());
        // The same units can simply start again: the group numbers belong to the wrapping, which
        // this decoder never sees.
        if (++i == s.accessUnits.size()) i = 0;
    }
    sws_freeContext(sws);
    // Lets go of the stream's bytes before the packet itself is freed.
    packet->data = nullptr;
    packet->size = 0;
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareLibavcodecAndSwscale)->Arg(640)->Arg(320)->Unit(benchmark::kMicrosecond);

// Noise from a fixed start value, so the conversion benchmarks all work on the same picture. The
// multiplication relies on unsigned wrap-around, and the upper bits are used because the low bits
// of such a generator repeat after short periods. The values run from 16 to 235 in all three
// planes.
Bytes testPicture() {
    Bytes yuv(YUV420PSize(kWidth, kHeight));
    uint32_t x = 12345;
    for (auto& b : yuv) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(16 + (x >> 16) % 220);
    }
    return yuv;
}

// The output's conversion: upright picture, bottom row stored first.
void BM_YUV420PToRGB24(benchmark::State& state) {
    const Bytes yuv = testPicture();
    Bytes rgb(kWidth * kHeight * 3);
    for (auto _ : state) {
        YUV420PToRGB24Flipped(yuv.data(), kWidth, kHeight, rgb.data());
        benchmark::DoNotOptimize(rgb.data());
    }
    // Items are pixels here, 307,200 a picture, while the decoding benchmarks count units.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_YUV420PToRGB24)->Unit(benchmark::kMicrosecond);

// libyuv's I420 to R, G, B bytes, bottom row first (a negative height).
void BM_LibyuvI420ToRAW(benchmark::State& state) {
    const Bytes yuv = testPicture();
    Bytes rgb(kWidth * kHeight * 3);
    for (auto _ : state) {
        // The three planes lie in one buffer, so U and V are found by their offsets; their rows
        // are half as wide as those of Y, 320 bytes.
        libyuv::I420ToRAW(yuv.data(), kWidth, yuv.data() + YUV420PUOffset(kWidth, kHeight), kWidth / 2,
                          yuv.data() + YUV420PVOffset(kWidth, kHeight), kWidth / 2, rgb.data(), kWidth * 3, kWidth,
                          -kHeight);
        benchmark::DoNotOptimize(rgb.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_LibyuvI420ToRAW)->Unit(benchmark::kMicrosecond);

// The floor: reading the picture and writing as many bytes as the conversion does.
void BM_CopyBound(benchmark::State& state) {
    const Bytes yuv = testPicture();
    Bytes rgb(kWidth * kHeight * 3);
    for (auto _ : state) {
        std::memcpy(rgb.data(), yuv.data(), yuv.size());
        // The picture has 460,800 bytes and the output 921,600, so a second copy of the same
        // source fills the rest exactly. The length must not exceed the picture's size, or the
        // copy would read past its end.
        std::memcpy(rgb.data() + yuv.size(), yuv.data(), rgb.size() - yuv.size());
        benchmark::DoNotOptimize(rgb.data());
    }
}
BENCHMARK(BM_CopyBound)->Unit(benchmark::kMicrosecond);

void BM_SwscaleYUV420PToRGB24(benchmark::State& state) {
    const Bytes yuv = testPicture();
    Bytes rgb(kWidth * kHeight * 3);
    SwsContext* sws = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, kWidth, kHeight, AV_PIX_FMT_RGB24,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr);
    const uint8_t* src[4] = {yuv.data(), yuv.data() + YUV420PUOffset(kWidth, kHeight),
                             yuv.data() + YUV420PVOffset(kWidth, kHeight), nullptr};
    const int srcStride[4] = {kWidth, kWidth / 2, kWidth / 2, 0};
    uint8_t* dst[4] = {rgb.data(), nullptr, nullptr, nullptr};
    // The positive stride from the start of the buffer stores the top row first, so unlike the two
    // conversions above this one does not turn the picture over.
    const int dstStride[4] = {kWidth * 3, 0, 0, 0};
    for (auto _ : state) {
        sws_scale(sws, src, srcStride, 0, kHeight, dst, dstStride);
        benchmark::DoNotOptimize(rgb.data());
    }
    sws_freeContext(sws);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_SwscaleYUV420PToRGB24)->Unit(benchmark::kMicrosecond);

// Works in place on one buffer, so each iteration turns over the result of the one before. It has
// no part in the ratios below.
void BM_FlipRGB24(benchmark::State& state) {
    Bytes rgb(kWidth * kHeight * 3, 7);
    for (auto _ : state) {
        FlipRGB24(rgb.data(), kWidth, kHeight);
        benchmark::DoNotOptimize(rgb.data());
    }
}
BENCHMARK(BM_FlipRGB24)->Unit(benchmark::kMicrosecond);

// The constant exists for the calls made while it is initialised, before main runs. Each pair
// names the measured case first and its anchor second, spelled as Google Benchmark names them,
// with the argument after a slash. Because of &&, a pair is reached only if the calls before it
// returned true.
const bool kRatios = benchsupport::ratio("BM_CamOutH264ToRGB24/640", "BM_BareLibavcodecAndSwscale/640") &&
                     benchsupport::ratio("BM_CamOutH264ToRGB24/320", "BM_BareLibavcodecAndSwscale/320") &&
                     benchsupport::ratio("BM_YUV420PToRGB24", "BM_LibyuvI420ToRAW") &&
                     benchsupport::ratio("BM_YUV420PToRGB24", "BM_SwscaleYUV420PToRGB24") &&
                     benchsupport::ratio("BM_YUV420PToRGB24", "BM_CopyBound");

}  // namespace

int main(int argc, char** argv) { return benchsupport::runWithRatios(argc, argv); }
