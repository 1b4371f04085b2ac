// Audio after lost units: a 30 s stream (MP3 two frames a unit, AAC one LOAS frame a unit)
// fed unit by unit to an audio output with units left out, as the play thread would after a
// loss. Whatever was lost, the audio must play again within two units after the gap.

#include "media/fixtures/MediaFixtures.h"
#include "media/video/CAudioOut.h"
#include "media/video/CMP3Dec.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using fixtures::Bytes;

struct AudioOutDeleter {
    void operator()(IAudioOut* p) const { p->Release(); }
};
using AudioOutPtr = std::unique_ptr<IAudioOut, AudioOutDeleter>;

struct Stream {
    const char* name;
    int codecType;
    uint32_t rate;
    std::vector<Bytes> units;
};

// 30 s of a tone as the sender cuts it into units.
const Stream& Mp3Stream() {
    static const Stream stream = [] {
        Stream s{"MP3", 0, 32000, {}};
        const auto frames = fixtures::makeMP3Frames("recovery", 32000, 30.0);
        for (size_t i = 0; i + 1 < frames.size(); i += 2) {
            Bytes unit = frames[i];
            unit.insert(unit.end(), frames[i + 1].begin(), frames[i + 1].end());
            s.units.push_back(std::move(unit));
        }
        return s;
    }();
    return stream;
}

const Stream& AacStream() {
    static const Stream stream = [] {
        Stream s{"AAC", 6, 44100, {}};
        s.units = fixtures::makeLoasFrames("recovery", 44100, 1, 30.0);
        return s;
    }();
    return stream;
}

// The output of one unit: whether it played, and how many eighths of it were audible (a
// unit with silence in place of an undecodable frame plays, but not all through; the first
// one of a restarted decoder may fade in).
struct Played {
    bool played = false;
    int audible = 0;
    bool whole() const { return played && audible == 8; }
    bool resumed() const { return played && audible >= 6; }
};

class Listener {
public:
    explicit Listener(const Stream& stream) : m_stream(stream), m_out(CreateAudioOut()) {
        m_out->Init(stream.codecType, stream.rate, 1, 16, 42);
    }
    Played Feed(size_t index) { return FeedBytes(m_stream.units[index]); }
    Played FeedBytes(const Bytes& unit) {
        uint32_t low = 0, high = 0;
        Played p;
        p.played = m_out->Decode(unit.data(), static_cast<int>(unit.size()), &low, &high, nullptr) == 0;
        if (p.played)
            for (int k = 0; k < 4; ++k)
                p.audible += (((low >> (8 * k)) & 0xff) != 0) + (((high >> (8 * k)) & 0xff) != 0);
        return p;
    }

private:
    const Stream& m_stream;
    AudioOutPtr m_out;
};

// Plays the units from `from` to `to` (excluded) with [gap, gap + length) left out; checks
// that the second unit after the gap plays and every later one in full (the first one after
// the gap may be lost on top of it).
void ExpectRecovery(const Stream& s, size_t from, size_t gap, size_t length, size_t to) {
    Listener listener(s);
    for (size_t i = from; i < gap; ++i) listener.Feed(i);
    const size_t resume = gap + length;
    for (size_t i = resume; i < to && i < s.units.size(); ++i) {
        const Played p = listener.Feed(i);
        if (i >= resume + 1) {
            ASSERT_TRUE(i == resume + 1 ? p.resumed() : p.whole())
                << s.name << ": units " << gap << " to " << resume - 1 << " lost, unit " << i << " silent";
        }
    }
}

class AudioRecovery : public ::testing::TestWithParam<const Stream& (*)()> {
protected:
    const Stream& S() { return GetParam()(); }
};

TEST_P(AudioRecovery, TheWholeStreamPlaysWithoutLoss) {
    const Stream& s = S();
    ASSERT_GE(s.units.size(), 400u) << "the fixture could not be made";
    Listener listener(s);
    size_t whole = 0;
    for (size_t i = 0; i < s.units.size(); ++i) {
        const Played p = listener.Feed(i);
        ASSERT_TRUE(p.played) << s.name << " unit " << i;
        whole += p.whole();
    }
    EXPECT_GE(whole, s.units.size() - 2);
}

// A gap at every place of the stream: a single unit anywhere, and runs of up to 25 units.
// One decoder plays the stream from its start with a gap of `length` units after every
// kBetween units; the runs shift the gaps by one unit each, so that over them every place
// is the start of a gap (for longer runs, every third place).
TEST_P(AudioRecovery, AudioResumesWithinTwoUnitsAfterAnyGap) {
    const Stream& s = S();
    ASSERT_GE(s.units.size(), 400u) << "the fixture could not be made";
    constexpr size_t kBetween = 5;
    size_t gaps = 0;
    for (size_t length = 1; length <= 25; ++length) {
        const size_t period = kBetween + length;
        for (size_t shift = 0; shift < period; shift += length <= 3 ? 1 : 3) {
            Listener listener(s);
            for (size_t i = 0; i < s.units.size(); ++i) {
                // Gaps start at 1 + shift + k * period (the stream has begun before each).
                if (i < 1 + shift) {
                    listener.Feed(i);
                    continue;
                }
                const size_t at = (i - 1 - shift) % period;
                if (at < length) {
                    gaps += at == 0;
                    continue;
                }
                const Played p = listener.Feed(i);
                if (at >= length + 1 && i >= 2 + shift) {
                    const size_t gap = i - at;
                    ASSERT_TRUE(at == length + 1 ? p.resumed() : p.whole())
                        << s.name << ": units " << gap << " to " << gap + length - 1 << " lost, unit " << i << " ("
                        << at - length + 1 << " after the gap) silent";
                }
            }
        }
    }
    RecordProperty("gaps", static_cast<int>(gaps));
}

// The first units of a stream, then a loss, then the rest of the 30 s to the end.
TEST_P(AudioRecovery, AfterALossTheRestOfTheStreamPlays) {
    const Stream& s = S();
    ASSERT_GE(s.units.size(), 400u) << "the fixture could not be made";
    struct Case {
        size_t gap, length;
    };
    for (const Case c : {Case{28, 1}, Case{27, 6}, Case{55, 25}, Case{100, 13}}) {
        ExpectRecovery(s, 0, c.gap, c.length, s.units.size());
        if (HasFatalFailure()) return;
    }
}

// A unit that arrives damaged (noise in its place) makes the decoder restart; the restarted
// decoder plays the stream's next units (it keeps a configuration the stream carries only
// every few frames, and starts with the bit reservoir of the units before).
TEST_P(AudioRecovery, AudioResumesWithinTwoUnitsAfterADamagedUnit) {
    const Stream& s = S();
    ASSERT_GE(s.units.size(), 400u) << "the fixture could not be made";
    std::mt19937 random(5);
    for (size_t shift = 1; shift < 40; shift += 3) {
        Listener listener(s);
        for (size_t i = 0; i < s.units.size(); ++i) {
            const size_t at = i >= shift ? (i - shift) % 8 : 8;
            if (at == 0) {
                Bytes noise(s.units[i].size());
                for (auto& b : noise) b = static_cast<uint8_t>(random());
                listener.FeedBytes(noise);
                continue;
            }
            const Played p = listener.Feed(i);
            if (at >= 2 && at < 8) {
                ASSERT_TRUE(at == 2 ? p.resumed() : p.whole())
                    << s.name << ": unit " << i - at << " damaged, unit " << i << " (" << at << " after it) silent";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, AudioRecovery, ::testing::Values(&Mp3Stream, &AacStream),
                         [](const auto& info) { return std::string(info.param().name); });

TEST(MP3Frames, HeadersGiveLengthSamplesAndChannels) {
    struct Case {
        unsigned char header[4];
        bool valid;
        size_t length;
        int samples, channels;
    };
    const Case cases[] = {
        {{0xff, 0xfb, 0x50, 0xc4}, true, 208, 1152, 1},  // MPEG-1, 64 kb/s, 44.1 kHz, mono
        {{0xff, 0xfb, 0x52, 0x44}, true, 209, 1152, 2},  // the same padded, joint stereo
        {{0xff, 0xfb, 0x58, 0xc4}, true, 288, 1152, 1},  // 32 kHz
        {{0xff, 0xf3, 0x50, 0xc4}, true, 130, 576, 1},   // MPEG-2, 40 kb/s, 22.05 kHz
        {{0xff, 0xfb, 0x00, 0xc4}, false, 0, 0, 0},      // free format
        {{0xff, 0xfb, 0xf0, 0xc4}, false, 0, 0, 0},      // bad bitrate
        {{0xff, 0xfb, 0x5c, 0xc4}, false, 0, 0, 0},      // reserved rate
        {{0xff, 0xfd, 0x50, 0xc4}, false, 0, 0, 0},      // layer II
        {{0xff, 0xeb, 0x50, 0xc4}, false, 0, 0, 0},      // reserved version
        {{0xfe, 0xfb, 0x50, 0xc4}, false, 0, 0, 0},      // no sync
    };
    for (const Case& c : cases) {
        CMP3Dec::FrameInfo info;
        ASSERT_EQ(CMP3Dec::ReadFrameHeader(c.header, 4, info), c.valid) << std::hex << int(c.header[2]);
        if (!c.valid) continue;
        EXPECT_EQ(info.nLength, c.length);
        EXPECT_EQ(info.nSamples, c.samples);
        EXPECT_EQ(info.nChannels, c.channels);
    }
    CMP3Dec::FrameInfo info;
    EXPECT_FALSE(CMP3Dec::ReadFrameHeader(cases[0].header, 3, info));
}

}  // namespace
