// The H.264 path of a user's video output (unit to RGB24 picture) against bare libavcodec
// decoding plus libswscale conversion on the same 640x480 stream, single thread; and the
// colour conversion alone against libswscale's.
#include "media/video/CCamOut.h"
#include "media/video/ColorConvert.h"
#include "media/fixtures/MediaFixtures.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace {

using fixtures::Bytes;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct Stream {
    std::vector<Bytes> accessUnits;
    // The units twice, with different group numbers, so that looping never repeats a group.
    std::vector<Bytes> units[2];
};

const Stream& stream() {
    static const Stream s = [] {
        Stream out;
        const std::string path = fixtures::makeH264("bench640", "testsrc=s=640x480:r=25", 50, 25);
        if (path.empty()) {
            std::fprintf(stderr, "ffmpeg could not make the benchmark stream\n");
            std::exit(1);
        }
        out.accessUnits = fixtures::splitAccessUnits(fixtures::readFile(path));
        out.units[0] = fixtures::videoUnits(out.accessUnits);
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
    }();
    return s;
}

void BM_CamOutH264ToRGB24(benchmark::State& state) {
    const Stream& s = stream();
    _TVIDEOINFO info;
    info.nWidth = kWidth;
    info.nHeight = kHeight;
    IVideoOut* out = CreateCamOut();
    if (!out->Open(info)) {
        state.SkipWithError("open failed");
        return;
    }
    Bytes rgb(kWidth * kHeight * 3);
    size_t i = 0;
    int pass = 0;
    for (auto _ : state) {
        const Bytes& unit = s.units[pass & 1][i];
        if (!out->DecodeData(unit.data(), static_cast<int>(unit.size()), rgb.data(), static_cast<int>(rgb.size()))) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(rgb.data());
        if (++i == s.units[0].size()) {
            i = 0;
            ++pass;
        }
    }
    out->Release();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CamOutH264ToRGB24)->Unit(benchmark::kMicrosecond);

void BM_BareLibavcodecAndSwscale(benchmark::State& state) {
    const Stream& s = stream();
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->thread_count = 1;
    avcodec_open2(ctx, codec, nullptr);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    SwsContext* sws = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, kWidth, kHeight, AV_PIX_FMT_RGB24,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr);
    Bytes rgb(kWidth * kHeight * 3);
    uint8_t* dst[4] = {rgb.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {kWidth * 3, 0, 0, 0};
    size_t i = 0;
    for (auto _ : state) {
        const Bytes& au = s.accessUnits[i];
        packet->data = const_cast<uint8_t*>(au.data());
        packet->size = static_cast<int>(au.size());
        avcodec_send_packet(ctx, packet);
        while (avcodec_receive_frame(ctx, frame) == 0) {
            sws_scale(sws, frame->data, frame->linesize, 0, kHeight, dst, dstStride);
            av_frame_unref(frame);
        }
        benchmark::DoNotOptimize(rgb.data());
        if (++i == s.accessUnits.size()) i = 0;
    }
    sws_freeContext(sws);
    packet->data = nullptr;
    packet->size = 0;
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareLibavcodecAndSwscale)->Unit(benchmark::kMicrosecond);

Bytes testPicture() {
    Bytes yuv(YUV420PSize(kWidth, kHeight));
    uint32_t x = 12345;
    for (auto& b : yuv) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(16 + (x >> 16) % 220);
    }
    return yuv;
}

void BM_YUV420PToRGB24(benchmark::State& state) {
    const Bytes yuv = testPicture();
    Bytes rgb(kWidth * kHeight * 3);
    for (auto _ : state) {
        YUV420PToRGB24(yuv.data(), kWidth, kHeight, rgb.data());
        benchmark::DoNotOptimize(rgb.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_YUV420PToRGB24)->Unit(benchmark::kMicrosecond);

void BM_SwscaleYUV420PToRGB24(benchmark::State& state) {
    const Bytes yuv = testPicture();
    Bytes rgb(kWidth * kHeight * 3);
    SwsContext* sws = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, kWidth, kHeight, AV_PIX_FMT_RGB24,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr);
    const uint8_t* src[4] = {yuv.data(), yuv.data() + YUV420PUOffset(kWidth, kHeight),
                             yuv.data() + YUV420PVOffset(kWidth, kHeight), nullptr};
    const int srcStride[4] = {kWidth, kWidth / 2, kWidth / 2, 0};
    uint8_t* dst[4] = {rgb.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {kWidth * 3, 0, 0, 0};
    for (auto _ : state) {
        sws_scale(sws, src, srcStride, 0, kHeight, dst, dstStride);
        benchmark::DoNotOptimize(rgb.data());
    }
    sws_freeContext(sws);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_SwscaleYUV420PToRGB24)->Unit(benchmark::kMicrosecond);

void BM_FlipRGB24(benchmark::State& state) {
    Bytes rgb(kWidth * kHeight * 3, 7);
    for (auto _ : state) {
        FlipRGB24(rgb.data(), kWidth, kHeight);
        benchmark::DoNotOptimize(rgb.data());
    }
}
BENCHMARK(BM_FlipRGB24)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
