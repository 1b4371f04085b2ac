#include "media/fixtures/MediaFixtures.h"
#include "media/video/AACDecoder.h"
#include "media/video/CAudioOut.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

using fixtures::Bytes;

struct AudioOutDeleter {
    void operator()(IAudioOut* p) const { p->Release(); }
};
using AudioOutPtr = std::unique_ptr<IAudioOut, AudioOutDeleter>;

AudioOutPtr makeAudioOut(int codecType, uint32_t rate, int channels) {
    AudioOutPtr out(CreateAudioOut());
    EXPECT_TRUE(out->Init(codecType, rate, channels, 16, 42));
    return out;
}

Bytes concat(const std::vector<Bytes>& frames, size_t first, size_t count) {
    Bytes unit;
    for (size_t i = first; i < first + count && i < frames.size(); ++i)
        unit.insert(unit.end(), frames[i].begin(), frames[i].end());
    return unit;
}

int decode(IAudioOut& out, const Bytes& unit, Bytes* pcm = nullptr, uint32_t* low = nullptr, uint32_t* high = nullptr) {
    uint32_t l = 0, h = 0;
    return out.Decode(unit.data(), static_cast<int>(unit.size()), low ? low : &l, high ? high : &h,
                      pcm ? pcm->data() : nullptr);
}

TEST(AudioOut, FrameSizeBeforeTheFirstDecodeComesFromTheCodecType) {
    struct Case {
        int codecType;
        uint32_t rate;
        int expected;
    };
    const Case cases[] = {{0, 44100, 4608}, {1, 44100, 4096}, {5, 22050, 4096}, {6, 44100, 4096},
                          {2, 44100, 3528}, {2, 8000, 640},   {3, 44100, 0},    {4, 44100, 0},
                          {7, 44100, 0},    {-1, 44100, 0},   {99, 44100, 0}};
    for (const Case& c : cases) {
        auto out = makeAudioOut(c.codecType, c.rate, 1);
        EXPECT_EQ(out->GetFrameSize(), c.expected) << "type " << c.codecType;
        EXPECT_EQ(out->GetUserID(), 42);
    }
}

TEST(AudioOut, CodecTypesWithoutDecoderNeverDecode) {
    const Bytes unit(200, 0x55);
    for (int type : {2, 3, 4, 7, 12, -3}) {
        auto out = makeAudioOut(type, 44100, 1);
        EXPECT_EQ(decode(*out, unit), -1) << type;
        EXPECT_EQ(decode(*out, unit), -1) << type;
    }
}

struct LevelCase {
    const char* name;
    int16_t value;     // every even sample (the ones measured)
    int16_t oddValue;  // every odd sample (not measured)
    uint8_t expected;
};

TEST(AudioOut, LevelsOfAFrame) {
    const LevelCase cases[] = {{"full 20479", 20479, 20479, 100},
                               {"silence", 0, 0, 0},
                               {"negative peak", -32768, 0, 160},
                               {"half", -10240, 10, 50},
                               {"odd samples are skipped", 0, 32767, 0}};
    for (const LevelCase& c : cases) {
        std::vector<int16_t> samples(2304);
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = (i % 2 == 0) ? c.value : c.oddValue;
        uint8_t levels[8];
        CAudioOut::MeasureLevels(reinterpret_cast<const unsigned char*>(samples.data()), 4608, levels);
        for (int k = 0; k < 8; ++k) EXPECT_EQ(levels[k], c.expected) << c.name << " level " << k;
    }
    // A peak in one eighth shows in that level only; the last sample of an eighth is not looked at.
    std::vector<int16_t> samples(2304, 0);
    samples[3 * 288 + 10] = 20479;
    samples[5 * 288 + 286] = 20479;
    uint8_t levels[8];
    CAudioOut::MeasureLevels(reinterpret_cast<const unsigned char*>(samples.data()), 4608, levels);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(levels[k], k == 3 ? 100 : 0) << k;
}

TEST(AudioOut, StopSilencesForGood) {
    const auto frames = fixtures::makeMP3Frames("stop", 44100, 0.5);
    ASSERT_GE(frames.size(), 4u);
    auto out = makeAudioOut(0, 44100, 1);
    ASSERT_EQ(decode(*out, concat(frames, 0, 2)), 0);
    out->Stop();
    EXPECT_EQ(decode(*out, concat(frames, 2, 2)), -1);
}

TEST(AudioOutMP3, TwoMonoFramesMakeOnePCMFrame) {
    const auto frames = fixtures::makeMP3Frames("tone", 44100, 1.0);
    ASSERT_GE(frames.size(), 20u) << "lame could not make the test stream";
    auto out = makeAudioOut(0, 44100, 1);
    Bytes pcm(4608, 0);
    uint32_t low = 0, high = 0;
    for (size_t i = 0; i + 1 < 12; i += 2) {
        std::fill(pcm.begin(), pcm.end(), 0);
        ASSERT_EQ(decode(*out, concat(frames, i, 2), &pcm, &low, &high), 0) << "unit " << i / 2;
        EXPECT_EQ(out->GetFrameSize(), 4608);
    }
    // The last unit carries a steady tone: non-zero samples and levels.
    EXPECT_TRUE(std::any_of(pcm.begin(), pcm.end(), [](uint8_t b) { return b != 0; }));
    EXPECT_GT(low & 0xff, 0u);
    EXPECT_GT(high >> 24, 0u);
}

TEST(AudioOutMP3, UnitsOfOneFrameOrOfNoFrameAreRefusedAndTheStreamPlaysOn) {
    const auto frames = fixtures::makeMP3Frames("single", 44100, 0.5);
    ASSERT_GE(frames.size(), 14u);
    auto out = makeAudioOut(0, 44100, 1);
    Bytes first(4608);
    ASSERT_EQ(decode(*out, concat(frames, 0, 2), &first), 0);
    ASSERT_EQ(decode(*out, concat(frames, 2, 2)), 0);
    // One frame is half a PCM frame: refused, and the decoder goes on with the stream.
    EXPECT_EQ(decode(*out, concat(frames, 4, 1)), -1);
    EXPECT_EQ(decode(*out, concat(frames, 5, 2)), 0);
    // Bytes that hold no frame give nothing; the decoder restarts, fed the last units, and
    // the stream's next units play.
    EXPECT_EQ(decode(*out, Bytes(300, 0)), -1);
    EXPECT_EQ(decode(*out, concat(frames, 7, 2)), 0);
    uint32_t low = 0, high = 0;
    ASSERT_EQ(decode(*out, concat(frames, 9, 2), nullptr, &low, &high), 0);
    EXPECT_GT(low & 0xff, 0u);
    EXPECT_GT(high >> 24, 0u);
    // A new decoder plays the stream's first unit as the first one did.
    auto again = makeAudioOut(0, 44100, 1);
    Bytes pcm(4608);
    ASSERT_EQ(decode(*again, concat(frames, 0, 2), &pcm), 0);
    EXPECT_EQ(pcm, first);
}

TEST(AudioOutMP3, TwoDecodersOnTwoThreadsMatchOne) {
    const auto frames = fixtures::makeMP3Frames("threads", 44100, 1.0);
    ASSERT_GE(frames.size(), 30u);
    auto decodeAll = [&frames](std::vector<Bytes>& out) {
        auto audio = makeAudioOut(0, 44100, 1);
        Bytes pcm(4608);
        for (size_t i = 0; i + 1 < frames.size(); i += 2) {
            if (decode(*audio, concat(frames, i, 2), &pcm) == 0) out.push_back(pcm);
        }
    };
    std::vector<Bytes> alone, first, second;
    decodeAll(alone);
    ASSERT_GE(alone.size(), 10u);
    std::thread a([&] { decodeAll(first); });
    std::thread b([&] { decodeAll(second); });
    a.join();
    b.join();
    EXPECT_EQ(first, alone);
    EXPECT_EQ(second, alone);
}

TEST(AudioOutAAC, LoasFramesDecodeToTheirChannelsFrameSize) {
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        const auto frames = fixtures::makeLoasFrames("loas" + std::to_string(channels), 44100, channels, 0.5);
        ASSERT_GE(frames.size(), 10u) << "ffmpeg could not make the LOAS stream";
        auto out = makeAudioOut(6, 44100, channels);
        Bytes pcm(4096, 0);
        int decoded = 0;
        for (const Bytes& frame : frames) {
            if (decode(*out, frame, &pcm) == 0) ++decoded;
        }
        EXPECT_EQ(out->GetFrameSize(), 2048 * channels);
        EXPECT_EQ(decoded, static_cast<int>(frames.size()));
        EXPECT_TRUE(std::any_of(pcm.begin(), pcm.begin() + 2048 * channels, [](uint8_t b) { return b != 0; }));
    }
}

// Number of sign changes over the samples (a tone of f Hz at rate r gives about 2 f n / r).
int signChanges(const Bytes& pcm, size_t bytes) {
    int changes = 0;
    int16_t last = 0;
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        int16_t sample;
        std::memcpy(&sample, pcm.data() + i, 2);
        if (i > 0 && (sample < 0) != (last < 0)) ++changes;
        last = sample;
    }
    return changes;
}

// Types 1 and 5 carry HE-AAC: each unit decodes to 2048 samples of one channel at the full
// rate (4096 bytes). The stream here is AAC LC at half the rate (Debian has no HE-AAC
// encoder); the decoder, told of SBR, brings it up to the full rate.
TEST(AudioOutAAC, HEAACTypesDeliverTheirFrameSize) {
    const auto frames = fixtures::makeRawAACFrames("heaac", 22050, 1, 0.5);
    ASSERT_GE(frames.size(), 10u) << "ffmpeg could not make the AAC stream";
    for (int type : {1, 5}) {
        SCOPED_TRACE(type);
        auto out = makeAudioOut(type, 44100, 1);
        Bytes pcm(4096, 0);
        uint32_t low = 0, high = 0;
        for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(decode(*out, frames[i], &pcm, &low, &high), 0) << i;
        EXPECT_EQ(out->GetFrameSize(), 4096);
        EXPECT_NE(low, 0u);
        EXPECT_NE(high, 0u);
        // The 440 Hz tone at 44100 Hz: about 41 sign changes in 2048 samples.
        const int changes = signChanges(pcm, 4096);
        EXPECT_GE(changes, 36);
        EXPECT_LE(changes, 46);
    }
    // The layer reports the bytes it produced; too little room is an error, not an overrun.
    AACDecoderContext* context = AACDecoder_Open(44100, 1, 0);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(AACDecoder_GetFrameSize(context), 4096);
    Bytes pcm(8192);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(AACDecoder_Decode(context, frames[i].data(), static_cast<int>(frames[i].size()), pcm.data(), 8192),
                  4096);
    EXPECT_EQ(AACDecoder_Decode(context, frames[5].data(), static_cast<int>(frames[5].size()), pcm.data(), 1000), 0);
    AACDecoder_Close(context);
}

TEST(AACLayer, ConfigurationAndFraming) {
    struct Case {
        unsigned rate;
        unsigned char config[4];
    };
    const Case cases[] = {{44100, {0x13, 0x88, 0, 0}},
                          {48000, {0x13, 0x08, 0, 0}},
                          {32000, {0x14, 0x08, 0, 0}},
                          {12345, {0x10, 0x08, 0, 0}}};
    for (const Case& c : cases) {
        unsigned char config[4] = {0xff, 0xff, 0xff, 0xff};
        AACDecoder_MakeConfig(c.rate, config);
        EXPECT_EQ(0, std::memcmp(config, c.config, 4)) << c.rate;
    }
    // What the raw-frame decoder gets: the same first 16 bits, SBR at the full rate, no
    // parametric stereo.
    struct HECase {
        unsigned rate;
        unsigned char config[kAACHEConfigBytes];
    };
    const HECase heCases[] = {{44100, {0x13, 0x88, 0x56, 0xe5, 0xa5, 0x48, 0x00}},
                              {48000, {0x13, 0x08, 0x56, 0xe5, 0x9d, 0x48, 0x00}}};
    for (const HECase& c : heCases) {
        unsigned char config[kAACHEConfigBytes];
        std::memset(config, 0xff, sizeof(config));
        AACDecoder_MakeHEConfig(c.rate, config);
        EXPECT_EQ(0, std::memcmp(config, c.config, sizeof(config))) << c.rate;
    }
    EXPECT_EQ(AACDecoder_SampleRateIndex(96000), 0);
    EXPECT_EQ(AACDecoder_SampleRateIndex(7350), 12);
    EXPECT_EQ(AACDecoder_SampleRateIndex(0), 0);
    EXPECT_EQ(AACDecoder_Open(44100, 1, 2), nullptr);
    // LOAS frames of more channels than the PCM frame holds get no decoder.
    EXPECT_EQ(AACDecoder_Open(44100, 0, 1), nullptr);
    EXPECT_EQ(AACDecoder_Open(44100, 3, 1), nullptr);
    EXPECT_EQ(AACDecoder_GetFrameSize(nullptr), 0);
    for (int channels : {1, 2}) {
        AACDecoderContext* loas = AACDecoder_Open(44100, channels, 1);
        ASSERT_NE(loas, nullptr);
        EXPECT_EQ(AACDecoder_GetFrameSize(loas), 2048 * channels);
        // Noise is an error, not a frame.
        const Bytes noise(64, 0xa7);
        Bytes pcm(8192);
        EXPECT_EQ(AACDecoder_Decode(loas, noise.data(), static_cast<int>(noise.size()), pcm.data(), 8192), 0);
        AACDecoder_Close(loas);
    }
}

}  // namespace
