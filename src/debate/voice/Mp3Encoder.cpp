/*
 * Converts in one forward pass: the header is read up to the sound data, an encoder is set up from
 * the format found, and blocks of samples are encoded and appended to the output. Each step
 * reports failure as false or null with a text in `error`, and the owning pointers close files and
 * encoder on early returns. waveToMp3() wraps this, turning exceptions into the same kind of
 * failure and removing a partial output.
 */
#include "debate/voice/Mp3Encoder.h"

#include "platform/media/LameLibrary.h"

#include <lame/lame.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace mp3encoder {

namespace {

constexpr size_t kFrames = 8192;  // frames read per step

// Serves the early returns, where the result of closing no longer matters; encode() closes a
// finished output itself.
struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<FILE, FileCloser>;

struct LameCloser {
    void operator()(lame_global_flags* g) const {
        if (g) lame_close(g);
    }
};

// Little-endian: the bytes 44 AC 00 00 (hex) give 68 + 172 × 256 = 44,100. The top byte is widened
// first because shifting a value of 128 or more by 24 does not fit a signed int.
uint32_t le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

struct WaveFormat {
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;
    uint64_t dataBytes = 0;
};

// Leaves `f` at the start of the sound data.
bool readHeader(FILE* f, WaveFormat& format, std::string& error) {
    unsigned char riff[12];
    if (std::fread(riff, 1, 12, f) != 12 || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0) {
        error = "not a WAVE file";
        return false;
    }
    bool haveFormat = false;
    for (;;) {
        unsigned char chunk[8];
        // A seek past the end of a file normally succeeds, so a file cut off inside a skipped
        // chunk is noticed here, as a short read.
        if (std::fread(chunk, 1, 8, f) != 8) {
            error = "no sound data";
            return false;
        }
        const uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            // The lower bound also protects `size - 16` below, which is unsigned and would wrap
            // round.
            if (size < 16 || std::fread(fmt, 1, 16, f) != 16) {
                error = "short format chunk";
                return false;
            }
            // Format tag 1 is plain PCM. The extensible tag is refused too, even when PCM lies
            // behind it.
            if (le16(fmt) != 1) {
                error = "not linear PCM";
                return false;
            }
            format.channels = le16(fmt + 2);
            format.sampleRate = static_cast<int>(le32(fmt + 4));
            format.bits = le16(fmt + 14);
            haveFormat = true;
            // Skips the rest of the chunk plus the pad byte that follows an odd size: 18 skips 2
            // bytes, 17 skips 1 + 1.
            if (std::fseek(f, static_cast<long>(size - 16 + (size & 1)), SEEK_CUR) != 0) {
                error = "short format chunk";
                return false;
            }
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                error = "sound data before its format";
                return false;
            }
            format.dataBytes = size;
            return true;
        } else if (std::fseek(f, static_cast<long>(size + (size & 1)), SEEK_CUR) != 0) {
            error = "broken chunk";
            return false;
        }
    }
}

using Encoder = std::unique_ptr<lame_global_flags, LameCloser>;

// An encoder for `format`, variable bit rate, without the bit-rate tag; null with `error` set when
// the library refuses.
Encoder makeEncoder(const WaveFormat& format, std::string& error) {
    Encoder lame(lame_init());
    if (!lame) {
        error = "lame_init failed";
        return nullptr;
    }
    // The settings have to precede lame_init_params(), which derives the encoder's state from
    // them.
    lame_set_in_samplerate(lame.get(), format.sampleRate);
    lame_set_num_channels(lame.get(), format.channels);
    lame_set_VBR(lame.get(), vbr_mtrh);
    // The tag would need a frame at the start rewritten after encoding, while encodeData() only
    // appends.
    lame_set_bWriteVbrTag(lame.get(), 0);
    // The library fills process-wide tables while it sets up.
    std::lock_guard lock(platform::media::LameLibrary::decoderLock());
    if (lame_init_params(lame.get()) < 0) {
        error = "lame_init_params failed";
        return nullptr;
    }
    return lame;
}

// Encodes the sound data that `in` stands at into `out`, block by block, and flushes the encoder.
bool encodeData(lame_global_flags* lame, const WaveFormat& format, std::FILE* in, std::FILE* out,
                const std::filesystem::path& mp3, std::string& error) {
    const size_t channels = static_cast<size_t>(format.channels);
    std::vector<short> pcm(kFrames * channels);
    // For 8,192 frames this is 10,240 + 7,200 = 17,440 bytes.
    std::vector<unsigned char> buffer(kFrames * 5 / 4 + 7200);  // LAME's worst case
    // Frames, not bytes: 176,400 bytes of stereo are 44,100 frames. An incomplete last frame is
    // dropped. encode() has already limited the channels to 1 or 2, so the divisor is not zero.
    uint64_t left = format.dataBytes / (2 * channels);
    for (;;) {
        // Bounded by the data chunk, so chunks after it are not encoded as sound. For example,
        // 20,000 frames are read as 8,192, 8,192 and 3,616, then comes the flush. If the file ends
        // sooner than its header says, the empty read leads to the flush as well.
        const size_t want = static_cast<size_t>(std::min<uint64_t>(kFrames, left));
        const size_t frames = want == 0 ? 0 : std::fread(pcm.data(), 2 * channels, want, in);
        left -= frames;
        int bytes;
        if (frames > 0) {
            // The interleaved call expects left and right samples in pairs, so mono takes the call
            // with separate channels and passes the same samples for both.
            bytes = channels == 1 ? lame_encode_buffer(lame, pcm.data(), pcm.data(), static_cast<int>(frames),
                                                       buffer.data(), static_cast<int>(buffer.size()))
                                  : lame_encode_buffer_interleaved(lame, pcm.data(), static_cast<int>(frames),
                                                                   buffer.data(), static_cast<int>(buffer.size()));
        } else {
            // LAME holds samples back until a frame is full; without the flush the end of the
            // recording would be missing.
            bytes = lame_encode_flush(lame, buffer.data(), static_cast<int>(buffer.size()));
        }
        // Negative values are errors; zero is normal and means that no frame is complete yet.
        if (bytes < 0) {
            error = "LAME failed (" + std::to_string(bytes) + ")";
            return false;
        }
        if (bytes > 0 && std::fwrite(buffer.data(), 1, static_cast<size_t>(bytes), out) != static_cast<size_t>(bytes)) {
            error = "cannot write " + mp3.string();
            return false;
        }
        // Checked after the write, so the flushed bytes reach the output first.
        if (frames == 0) return true;
    }
}

bool encode(const std::filesystem::path& wave, const std::filesystem::path& mp3, std::string& error) {
    File in(std::fopen(wave.c_str(), "rb"));
    if (!in) {
        error = "cannot open " + wave.string();
        return false;
    }
    WaveFormat format;
    if (!readHeader(in.get(), format, error)) return false;
    if (format.bits != 16 || (format.channels != 1 && format.channels != 2) || format.sampleRate <= 0) {
        error = "unsupported sound format";
        return false;
    }
    File out(std::fopen(mp3.c_str(), "wb"));
    if (!out) {
        error = "cannot write " + mp3.string();
        return false;
    }

    const Encoder lame = makeEncoder(format, error);
    if (!lame || !encodeData(lame.get(), format, in.get(), out.get(), mp3, error)) return false;
    // Buffered bytes may be written only on closing, so a full disk can show up here. release()
    // gives up ownership first, or the file would be closed twice.
    if (std::fclose(out.release()) != 0) {
        error = "cannot write " + mp3.string();
        return false;
    }
    return true;
}

}  // namespace

bool waveToMp3(const std::filesystem::path& wave, const std::filesystem::path& mp3, std::string* error) {
    std::string reason;
    std::error_code ec;
    // Removed up front, so an old MP3 cannot pass for the new one when the conversion fails early.
    std::filesystem::remove(mp3, ec);
    bool ok = false;
    // Allocation can throw, and an exception leaving the conversion thread of BriskoVoiceRecording
    // would end the program.
    try {
        ok = encode(wave, mp3, reason);
    } catch (const std::exception& e) {
        reason = e.what();
    }
    if (!ok) {
        std::filesystem::remove(mp3, ec);
        if (error) *error = reason;
    }
    return ok;
}

}  // namespace mp3encoder
