/*
 * Feeds generated H.264 units to CCamOut and checks which are accepted, how many pictures were
 * decoded and what lands in the RGB buffer. The fixture encodes a fresh ten-frame stream for each
 * of its tests, and ffmpeg's own decoding of that stream serves as the reference. Tests that need
 * particular labels or flags split the stream again and wrap the access units themselves. An
 * output keeps state between units, so the order of decode calls matters and independent checks
 * open their own output.
 */
#include "media/fixtures/MediaFixtures.h"
#include "media/video/CCamOut.h"
#include "media/video/H264Decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

using fixtures::Bytes;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr size_t kFrameBytes = kWidth * kHeight * 3;

struct CamOutDeleter {
    // The object is given up through Release, not delete, so unique_ptr needs this deleter.
    void operator()(IVideoOut* p) const { p->Release(); }
};
using CamOutPtr = std::unique_ptr<CCamOut, CamOutDeleter>;

_TVIDEOINFO videoInfo(int width = kWidth, int height = kHeight, int codecType = 0) {
    _TVIDEOINFO info;
    info.nWidth = width;
    info.nHeight = height;
    info.nFrameRate = 25;
    info.nCodecType = codecType;
    return info;
}

CamOutPtr openCamOut(const _TVIDEOINFO& info = videoInfo()) {
    CamOutPtr out(static_cast<CCamOut*>(CreateCamOut()));
    // The check is non-fatal because a function returning a value cannot use ASSERT; the output is
    // returned even if Open failed.
    EXPECT_TRUE(out->Open(info));
    return out;
}

int pictureCount(CCamOut& out) {
    // The count shows whether a unit was decoded, which the return value and the buffer alone do
    // not. The cast relies on the handle being an H264DecoderContext.
    auto* context = static_cast<H264DecoderContext*>(out.GetVideoDecoder()->GetDecoder()->GetHandle());
    return context->nPictureCount;
}

// Our pictures are stored bottom row first; compares one with a top-first reference.
double meanDifferenceFlipped(const uint8_t* ours, const uint8_t* reference) {
    const size_t stride = kWidth * 3;
    long long sum = 0;
    for (int row = 0; row < kHeight; ++row) {
        // Reference row 0 is compared with our row 239, which starts at byte 239 * 960 = 229440.
        const uint8_t* a = ours + (kHeight - 1 - row) * stride;
        const uint8_t* b = reference + row * stride;
        // The bytes are promoted to int before subtracting, so a negative difference reaches abs
        // intact.
        for (size_t i = 0; i < stride; ++i) sum += std::abs(a[i] - b[i]);
    }
    return static_cast<double>(sum) / kFrameBytes;
}

class VideoDecode : public ::testing::Test {
protected:
    void SetUp() override {
        // A gop of 5 makes units_[0] and units_[5] the key frames, labelled group 1 and group 2,
        // both with index 0. Several tests rely on these positions.
        path_ = fixtures::makeH264("pattern", "testsrc=s=320x240:r=25", 10, 5);
        ASSERT_FALSE(path_.empty()) << "ffmpeg could not make the test stream";
        units_ = fixtures::videoUnits(fixtures::splitAccessUnits(fixtures::readFile(path_)));
        ASSERT_EQ(units_.size(), 10u);
    }

    Bytes reference() {
        Bytes ref = fixtures::decodeToRGB24(path_);
        // Tests index into this buffer by frame number times kFrameBytes (230400), which holds
        // only if every picture is present.
        EXPECT_EQ(ref.size(), units_.size() * kFrameBytes);
        return ref;
    }

    bool decode(CCamOut& out, const Bytes& unit, Bytes& rgb) {
        return out.DecodeData(unit.data(), static_cast<int>(unit.size()), rgb.data(), static_cast<int>(rgb.size()));
    }

    std::string path_;
    std::vector<Bytes> units_;
};

TEST_F(VideoDecode, EveryUnitGivesAnUprightFrame) {
    const Bytes ref = reference();
    auto out = openCamOut();
    Bytes rgb(kFrameBytes);
    for (size_t i = 0; i < units_.size(); ++i) {
        ASSERT_TRUE(decode(*out, units_[i], rgb)) << "unit " << i;
        // Reference pictures lie back to back without headers, so picture i starts at i *
        // kFrameBytes. The limit of 3 levels per byte leaves room for rounding in the colour
        // conversion.
        const double diff = meanDifferenceFlipped(rgb.data(), ref.data() + i * kFrameBytes);
        EXPECT_LT(diff, 3.0) << "unit " << i;
    }
    // Ten pictures for ten units means that each unit was decoded exactly once.
    EXPECT_EQ(pictureCount(*out), 10);
}

TEST_F(VideoDecode, APictureWrittenTopRowFirstIsTheBottomFirstOneTurnedOver) {
    auto whole = openCamOut();
    // Two outputs are needed because one output would refuse the same unit the second time.
    auto twoSteps = openCamOut();
    Bytes bottomFirst(kFrameBytes);
    Bytes topFirst(kFrameBytes);
    for (size_t i = 0; i < units_.size(); ++i) {
        ASSERT_TRUE(decode(*whole, units_[i], bottomFirst)) << "unit " << i;
        // Starts as false, so the check below passes only if DecodePicture sets it.
        bool rgb24 = false;
        ASSERT_TRUE(twoSteps->DecodePicture(units_[i].data(), static_cast<int>(units_[i].size()), &rgb24)) << i;
        ASSERT_TRUE(rgb24);
        twoSteps->WritePicture(topFirst.data(), false);
        // Rows must match byte for byte, with no tolerance, since both sides come from the same
        // decoder code.
        for (int row = 0; row < kHeight; ++row) {
            ASSERT_TRUE(std::equal(topFirst.begin() + row * kWidth * 3, topFirst.begin() + (row + 1) * kWidth * 3,
                                   bottomFirst.begin() + (kHeight - 1 - row) * kWidth * 3))
                << "unit " << i << ", row " << row;
        }
    }
}

TEST(VideoDecodeSolid, SolidColourWithinTolerance) {
    const std::string path = fixtures::makeH264("solid", "color=c=0x3080C0:s=320x240:r=25", 6, 3);
    ASSERT_FALSE(path.empty());
    const auto units = fixtures::videoUnits(fixtures::splitAccessUnits(fixtures::readFile(path)));
    ASSERT_EQ(units.size(), 6u);
    auto out = openCamOut();
    Bytes rgb(kFrameBytes);
    for (const Bytes& unit : units) {
        ASSERT_TRUE(
            out->DecodeData(unit.data(), static_cast<int>(unit.size()), rgb.data(), static_cast<int>(rgb.size())));
        for (size_t i = 0; i < rgb.size(); i += 3) {
            // The bytes are expected in red, green, blue order. A tolerance of 6 around 0x30
            // accepts 42 to 54.
            ASSERT_NEAR(rgb[i], 0x30, 6) << i;
            ASSERT_NEAR(rgb[i + 1], 0x80, 6) << i;
            ASSERT_NEAR(rgb[i + 2], 0xC0, 6) << i;
        }
    }
}

// Units relabelled into groups: (group, index, accepted).
TEST_F(VideoDecode, GroupRulesRefuseMissingAndRepeatedFrames) {
    struct Step {
        size_t unit;
        uint32_t group;
        int16_t index;
        bool accepted;
    };
    const Step steps[] = {
        {0, 5, 0, true},  {1, 5, 1, true}, {2, 5, 2, true},  {4, 5, 4, false},  // frame 3 missing
        {4, 5, 5, false},                                                       // every later frame of the group too
        {0, 5, 0, false},                                                       // index 0 of the current group again
        {5, 6, 0, true},  {6, 6, 1, true}, {7, 7, 1, false},  // another group that does not start at 0
        {8, 6, 3, false},
    };
    // Plain access units are used here because those in units_ already carry their own group and
    // index.
    const auto aus = fixtures::splitAccessUnits(fixtures::readFile(path_));
    auto out = openCamOut();
    Bytes rgb(kFrameBytes);
    for (const Step& s : steps) {
        // The unit number selects the picture data, while group and index are only its label, so
        // the same data can appear under several labels.
        const Bytes unit = fixtures::videoUnit(aus[s.unit], 3, s.group, s.index);
        EXPECT_EQ(decode(*out, unit, rgb), s.accepted) << "group " << s.group << " index " << s.index;
    }
    // Three accepted steps in group 5 and two in group 6; refused units must not reach the
    // decoder's count.
    EXPECT_EQ(pictureCount(*out), 5);
}

TEST_F(VideoDecode, RepeatFlagDecodesTheFirstFrameTwice) {
    const auto aus = fixtures::splitAccessUnits(fixtures::readFile(path_));
    auto out = openCamOut();
    Bytes rgb(kFrameBytes);
    ASSERT_TRUE(decode(*out, fixtures::videoUnit(aus[0], 3, 1, 0, 1), rgb));
    // One call with the repeat flag on the first frame adds two pictures; the flagged second frame
    // below adds one, making 3.
    EXPECT_EQ(pictureCount(*out), 2);
    // Later repeat-flagged frames that decode are not given again.
    ASSERT_TRUE(decode(*out, fixtures::videoUnit(aus[1], 3, 1, 1, 1), rgb));
    EXPECT_EQ(pictureCount(*out), 3);
}

TEST_F(VideoDecode, DecodeOnlyOutputLeavesTheBufferAlone) {
    auto out = openCamOut();
    Bytes rgb(kFrameBytes, 0x5a);
    // Output type 2 replaces the default 3. The picture count must still rise, while the 0x5a fill
    // reveals any write to the buffer.
    const auto units = fixtures::videoUnits(fixtures::splitAccessUnits(fixtures::readFile(path_)), 2);
    ASSERT_TRUE(decode(*out, units[0], rgb));
    EXPECT_EQ(pictureCount(*out), 1);
    EXPECT_TRUE(std::all_of(rgb.begin(), rgb.end(), [](uint8_t b) { return b == 0x5a; }));
}

TEST_F(VideoDecode, CorruptUnitGivesNoFrameAndTheNextKeyFrameDecodes) {
    const Bytes ref = reference();
    const auto aus = fixtures::splitAccessUnits(fixtures::readFile(path_));
    // Corrupt key frame: the access-unit delimiter, then a slice NAL whose header has the
    // forbidden bit set and whose body is noise.
    Bytes corrupt = {0, 0, 0, 1, 0x09, 0xf0, 0, 0, 0, 1, 0xe5};
    // A formula gives the same noise on every run. Neighbouring bytes always differ, so no start
    // code can appear inside and the body stays one NAL.
    for (int i = 0; i < 600; ++i) corrupt.push_back(static_cast<uint8_t>((i * 73 + 41) % 251));

    auto out = openCamOut();
    Bytes rgb(kFrameBytes, 0x11);
    ASSERT_TRUE(decode(*out, units_[0], rgb));
    ASSERT_TRUE(decode(*out, units_[1], rgb));
    const Bytes before = rgb;
    // Index 2 of group 1 is the label due next, so the refusal comes from the content and not from
    // the group rules.
    EXPECT_FALSE(decode(*out, fixtures::videoUnit(corrupt, 3, 1, 2), rgb));
    EXPECT_EQ(rgb, before) << "no picture may be delivered for a corrupt unit";
    // The rest of the group is damaged; the next key frame decodes cleanly.
    ASSERT_TRUE(decode(*out, units_[5], rgb));
    EXPECT_LT(meanDifferenceFlipped(rgb.data(), ref.data() + 5 * kFrameBytes), 3.0);
    // A unit cut short or holding nothing to decode gives no frame either.
    EXPECT_FALSE(decode(*out, fixtures::videoUnit({}, 3, 2, 1), rgb));
    const Bytes tiny(13, 0);
    EXPECT_FALSE(decode(*out, tiny, rgb));
}

TEST_F(VideoDecode, PictureOfAnotherSizeIsRefused) {
    // The stream is 320x240; a 320x200 output has room for its planes but not its size.
    auto out = openCamOut(videoInfo(kWidth, 200));
    // The buffer holds a full 320x240 picture, so its size is no reason for the refusal.
    Bytes rgb(kFrameBytes, 0x22);
    EXPECT_FALSE(decode(*out, units_[0], rgb));
    EXPECT_TRUE(std::all_of(rgb.begin(), rgb.end(), [](uint8_t b) { return b == 0x22; }));
    // Too small to hold the picture at all.
    auto small = openCamOut(videoInfo(160, 120));
    EXPECT_FALSE(decode(*small, units_[0], rgb));
}

TEST(VideoOpen, CodecTypesAndSizes) {
    struct Case {
        int codecType, width, height;
        bool opens;
    };
    const Case cases[] = {{0, 320, 240, true},   {1, 320, 240, true}, {2, 320, 240, true}, {3, 320, 240, false},
                          {-1, 320, 240, false}, {0, 0, 240, false},  {0, 320, -2, false}, {0, 100000, 100000, false}};
    for (const Case& c : cases) {
        // openCamOut is not used here because it reports a failed Open as a test failure.
        CamOutPtr out(static_cast<CCamOut*>(CreateCamOut()));
        EXPECT_EQ(out->Open(videoInfo(c.width, c.height, c.codecType)), c.opens)
            << c.codecType << " " << c.width << "x" << c.height;
        if (!c.opens) {
            // A unit on an output that failed to open gives nothing.
            Bytes unit = fixtures::videoUnit({0, 0, 0, 1, 0x09, 0xf0}, 3, 1, 0);
            Bytes rgb(kFrameBytes);
            EXPECT_FALSE(
                out->DecodeData(unit.data(), static_cast<int>(unit.size()), rgb.data(), static_cast<int>(rgb.size())));
        }
    }
}

TEST_F(VideoDecode, TwoDecodersOnTwoThreadsMatchOne) {
    // Stops at the first refused unit and leaves the list short, which the comparisons with the
    // full list then expose. Each call has its own output; units_ is shared but only read.
    auto decodeAll = [this](std::vector<Bytes>& frames) {
        auto out = openCamOut();
        Bytes rgb(kFrameBytes);
        for (const Bytes& unit : units_) {
            if (!out->DecodeData(unit.data(), static_cast<int>(unit.size()), rgb.data(), static_cast<int>(rgb.size())))
                return;
            frames.push_back(rgb);
        }
    };
    std::vector<Bytes> alone, first, second;
    decodeAll(alone);
    ASSERT_EQ(alone.size(), units_.size());
    std::thread a([&] { decodeAll(first); });
    std::thread b([&] { decodeAll(second); });
    // Both threads must finish before their lists are compared.
    a.join();
    b.join();
    EXPECT_EQ(first, alone);
    EXPECT_EQ(second, alone);
}

}  // namespace
