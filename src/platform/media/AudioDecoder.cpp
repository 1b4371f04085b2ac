#include "platform/media/AudioDecoder.h"

#include "platform/media/LameLibrary.h"
#include "platform/media/WaveFile.h"

#include <lame/lame.h>

#include <cstdarg>
#include <cstring>

namespace platform::media {

namespace {
void silentReport(const char*, va_list) {}

// Length of an ID3v2 tag at the start of `bytes` (0 when none).
size_t id3Length(std::string_view bytes) {
    if (bytes.size() < 10 || bytes.substr(0, 3) != "ID3") return 0;
    const auto* u = reinterpret_cast<const uint8_t*>(bytes.data());
    if ((u[6] | u[7] | u[8] | u[9]) & 0x80) return 0;
    const size_t size = (static_cast<size_t>(u[6]) << 21) | (u[7] << 14) | (u[8] << 7) | u[9];
    return std::min(bytes.size(), 10 + size + ((u[5] & 0x10) ? 10 : 0));
}
}  // namespace

std::optional<AudioDecoder::Result> AudioDecoder::decode(std::string_view bytes, std::string* error) {
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF") return decodeWave(bytes, error);
    return decodeMp3(bytes, error);
}

std::optional<AudioDecoder::Result> AudioDecoder::decodeWave(std::string_view bytes, std::string* error) {
    auto info = WaveFile::parse(bytes);
    if (!info || info->dataSize == 0) {
        if (error != nullptr) *error = "not a PCM WAVE file";
        return std::nullopt;
    }
    Result r;
    r.format = AudioFormat::pcm16(info->format.sampleRate, info->format.channels);
    const auto* d = reinterpret_cast<const uint8_t*>(bytes.data() + info->dataOffset);
    if (info->format.bitsPerChannel == 8) {
        r.samples.resize(info->dataSize);
        for (size_t i = 0; i < info->dataSize; ++i) r.samples[i] = static_cast<int16_t>((d[i] - 128) * 256);
    } else {
        r.samples.resize(info->dataSize / 2);
        std::memcpy(r.samples.data(), d, r.samples.size() * 2);  // little-endian host
    }
    return r;
}

namespace {

// One decoded frame of `n` samples a channel onto the result; the first sets the format and the
// length bound. The reason when the frame cannot be taken.
const char* appendMp3Frame(const mp3data_struct& info, int n, const std::vector<short>& left,
                           const std::vector<short>& right, AudioDecoder::Result& r, size_t& maxFrames) {
    const int channels = info.stereo == 2 ? 2 : 1;
    if (r.samples.empty()) {
        if (info.samplerate <= 0) return "the MP3 stream has no sample rate";
        r.format = AudioFormat::pcm16(info.samplerate, channels);
        maxFrames = static_cast<size_t>(AudioDecoder::kMaxSeconds * info.samplerate);
    } else if (channels != r.format.channels || info.samplerate != static_cast<int>(r.format.sampleRate)) {
        return "the MP3 stream changes its format";
    }
    if (r.frames() + static_cast<size_t>(n) > maxFrames) return "the MP3 stream is too long";
    for (int i = 0; i < n && i < 1152 * 2; ++i) {
        r.samples.push_back(left[static_cast<size_t>(i)]);
        if (channels == 2) r.samples.push_back(right[static_cast<size_t>(i)]);
    }
    return nullptr;
}

}  // namespace

std::optional<AudioDecoder::Result> AudioDecoder::decodeMp3(std::string_view bytes, std::string* error) {
    const size_t skip = id3Length(bytes);
    bytes.remove_prefix(skip);
    Result r;
    std::vector<short> left(1152 * 2), right(1152 * 2);
    std::lock_guard<std::mutex> lock(LameLibrary::decoderLock());
    hip_t hip = hip_decode_init();
    if (hip == nullptr) {
        if (error != nullptr) *error = "the MP3 decoder could not start";
        return std::nullopt;
    }
    hip_set_errorf(hip, silentReport);
    hip_set_debugf(hip, silentReport);
    hip_set_msgf(hip, silentReport);
    size_t maxFrames = 0;
    int zeros = 0;
    bool first = true;
    // The decoder takes the whole stream, then gives one frame per call; two empty calls in
    // a row mean it holds no complete frame any more. Before the first audio it may answer
    // empty a little longer: it finds its footing, then reads a header frame of the encoder
    // (as a variable bit rate stream or one made by ffmpeg begins) that holds no sound.
    constexpr int kEmptyCallsBeforeAudio = 4;
    while (zeros < (r.samples.empty() ? kEmptyCallsBeforeAudio : 2)) {
        mp3data_struct info;
        std::memset(&info, 0, sizeof(info));
        auto* in = first ? reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data())) : nullptr;
        const int n = hip_decode1_headers(hip, in, first ? bytes.size() : 0, left.data(), right.data(), &info);
        first = false;
        if (n < 0) {
            r.error = "the MP3 stream is damaged";
            break;
        }
        if (n == 0) {
            ++zeros;
            continue;
        }
        zeros = 0;
        if (const char* failure = appendMp3Frame(info, n, left, right, r, maxFrames)) {
            r.error = failure;
            break;
        }
    }
    hip_decode_exit(hip);
    if (r.samples.empty()) {
        if (error != nullptr) *error = r.error.empty() ? "no MP3 audio found" : r.error;
        return std::nullopt;
    }
    return r;
}

}  // namespace platform::media
