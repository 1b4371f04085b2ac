/*
 * Produces H.264, MP3 and AAC test media by running command-line encoders and cuts the resulting
 * bytes into units. Each generator builds a shell command, writes into the folder from workDir,
 * and reads the file back for a parser to walk. For video the path is makeH264, readFile,
 * splitAccessUnits, then videoUnits. A failed tool shows up as an empty string or an empty vector,
 * so callers must check before indexing. File names come from the caller's name, so two calls with
 * the same name and format overwrite one file.
 */
#include "media/video/MediaFixtures.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#ifndef FFMPEG_EXECUTABLE
#define FFMPEG_EXECUTABLE "ffmpeg"
#endif
#ifndef LAME_EXECUTABLE
#define LAME_EXECUTABLE "lame"
#endif

namespace fixtures {

namespace fs = std::filesystem;

std::string workDir() {
    const char* home = std::getenv("CORVINA_HOME");
    // A CORVINA_HOME that is set but empty counts as unset; otherwise the result would be a path
    // relative to the current directory.
    fs::path dir = (home != nullptr && *home != '\0') ? fs::path(home) : fs::temp_directory_path();
    dir /= "media-fixtures";
    fs::create_directories(dir);
    return dir.string();
}

bool run(const std::string& command) {
    // The redirection is appended to the text, so it covers only the last command if several are
    // chained.
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, the same result as an empty file.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

std::string ffmpeg() {
    // -y lets a rerun replace earlier output instead of stopping at a prompt, and -nostdin keeps
    // ffmpeg off the terminal's input.
    return std::string("\"") + FFMPEG_EXECUTABLE + "\" -nostdin -hide_banner -loglevel error -y";
}

// Start codes of an Annex B stream: (offset of the start code, offset of the NAL header).
std::vector<std::pair<size_t, size_t>> startCodes(const Bytes& s) {
    std::vector<std::pair<size_t, size_t>> out;
    // Adding 3 to i, rather than subtracting it from the size, keeps the unsigned comparison right
    // for inputs under three bytes.
    for (size_t i = 0; i + 3 <= s.size(); ++i) {
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
            // A four-byte start code matches at its second zero, so the start steps back by one.
            // For 00 00 00 01 09 the match is at i = 1, giving begin 0 and header 4.
            const size_t begin = (i > 0 && s[i - 1] == 0) ? i - 1 : i;
            out.emplace_back(begin, i + 3);
            i += 2;
        }
    }
    return out;
}

} // namespace

std::string makeH264(const std::string& name, const std::string& source, int frames, int gop) {
    const std::string path = workDir() + "/" + name + ".h264";
    // Equal keyint and min-keyint with scenecut off pin the key frames: 10 frames with a gop of 5
    // give key frames 0 and 5. splitAccessUnits depends on aud=1.
    const std::string command = ffmpeg() + " -f lavfi -i \"" + source + "\" -frames:v " + std::to_string(frames) +
                                " -c:v libx264 -profile:v baseline -pix_fmt yuv420p -bf 0 -threads 1" +
                                " -x264-params keyint=" + std::to_string(gop) + ":min-keyint=" + std::to_string(gop) +
                                ":scenecut=0:repeat-headers=1:aud=1 -f h264 \"" + path + "\"";
    return run(command) ? path : std::string();
}

Bytes decodeToRGB24(const std::string& streamPath) {
    const std::string out = streamPath + ".rgb";
    if (!run(ffmpeg() + " -f h264 -i \"" + streamPath + "\" -f rawvideo -pix_fmt rgb24 \"" + out + "\"")) return {};
    return readFile(out);
}

std::vector<Bytes> splitAccessUnits(const Bytes& stream) {
    std::vector<Bytes> units;
    size_t unitStart = 0;
    bool open = false;
    for (const auto& [begin, header] : startCodes(stream)) {
        if (header >= stream.size()) break;
        if ((stream[header] & 0x1f) == 9) {  // access-unit delimiter
            // A unit ends where the next delimiter's start code begins. Bytes ahead of the first
            // delimiter belong to no unit and are dropped.
            if (open) units.emplace_back(stream.begin() + unitStart, stream.begin() + begin);
            unitStart = begin;
            open = true;
        }
    }
    // The last unit has no delimiter after it and runs to the end of the stream.
    if (open) units.emplace_back(stream.begin() + unitStart, stream.end());
    return units;
}

bool isKeyUnit(const Bytes& accessUnit) {
    for (const auto& [begin, header] : startCodes(accessUnit)) {
        (void)begin;
        // The low five bits are the NAL type, so 0x65 gives 5. The bounds test covers a start code
        // that ends the data.
        if (header < accessUnit.size() && (accessUnit[header] & 0x1f) == 5) return true;
    }
    return false;
}

Bytes videoUnit(const Bytes& accessUnit, uint32_t outputType, uint32_t group, int16_t index, uint8_t repeat) {
    // Multi-byte fields are little-endian, so group 5 becomes 05 00 00 00. Bytes 10 and 11 stay
    // zero.
    Bytes unit(12, 0);
    for (int i = 0; i < 4; ++i) {
        unit[i] = static_cast<uint8_t>(outputType >> (8 * i));
        unit[4 + i] = static_cast<uint8_t>(group >> (8 * i));
    }
    unit[8] = static_cast<uint8_t>(static_cast<uint16_t>(index));
    unit[9] = static_cast<uint8_t>(static_cast<uint16_t>(index) >> 8);
    unit.insert(unit.end(), accessUnit.begin(), accessUnit.end());
    unit.push_back(repeat);
    unit.push_back(0);
    return unit;
}

std::vector<Bytes> videoUnits(const std::vector<Bytes>& accessUnits, uint32_t outputType) {
    std::vector<Bytes> units;
    uint32_t group = 0;
    int16_t index = 0;
    for (const Bytes& au : accessUnits) {
        if (isKeyUnit(au)) {
            ++group;
            // With a gop of 5, ten units are labelled (1,0) to (1,4) and then (2,0) to (2,4).
            // Units ahead of any key unit would get group 0, starting at index 1.
            index = 0;
        } else {
            ++index;
        }
        units.push_back(videoUnit(au, outputType, group, index));
    }
    return units;
}

std::vector<Bytes> makeMP3Frames(const std::string& name, int sampleRate, double seconds) {
    const std::string wav = workDir() + "/" + name + ".wav";
    const std::string mp3 = workDir() + "/" + name + ".mp3";
    if (!run(ffmpeg() + " -f lavfi -i \"sine=frequency=440:sample_rate=" + std::to_string(sampleRate) +
             "\" -t " + std::to_string(seconds) + " -ac 1 -c:a pcm_s16le \"" + wav + "\"")) {
        return {};
    }
    if (!run(std::string("\"") + LAME_EXECUTABLE + "\" --quiet -t -m m --cbr -b 64 \"" + wav + "\" \"" + mp3 + "\"")) {
        return {};
    }
    const Bytes data = readFile(mp3);
    static const int kBitrates[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int kRates[4] = {44100, 48000, 32000, 0};
    std::vector<Bytes> frames;
    size_t i = 0;
    while (i + 4 <= data.size()) {
        // MPEG-1 layer III header: sync, version 1, layer III.
        if (data[i] != 0xff || (data[i + 1] & 0xfe) != 0xfa) {
            // No header here, so the search moves on by one byte. The mask ignores the CRC bit,
            // which lets both 0xfa and 0xfb through.
            ++i;
            continue;
        }
        const int bitrate = kBitrates[data[i + 2] >> 4];
        const int rate = kRates[(data[i + 2] >> 2) & 3];
        const int padding = (data[i + 2] >> 1) & 1;
        // The zero table entries mark unusable header values; skipping them also prevents a
        // division by zero below.
        if (bitrate == 0 || rate == 0) {
            ++i;
            continue;
        }
        // At 64 kbit/s and 44100 Hz, 9216000 / 44100 truncates to 208 bytes, or 209 with the
        // padding bit set.
        const size_t length = static_cast<size_t>(144000 * bitrate / rate + padding);
        if (i + length > data.size()) break;
        frames.emplace_back(data.begin() + i, data.begin() + i + length);
        i += length;
    }
    return frames;
}

namespace {

bool encodeAAC(const std::string& name, int sampleRate, int channels, double seconds, const std::string& format,
               std::string* out) {
    *out = workDir() + "/" + name + "." + format;
    return run(ffmpeg() + " -f lavfi -i \"sine=frequency=440:sample_rate=" + std::to_string(sampleRate) + "\" -t " +
               std::to_string(seconds) + " -ac " + std::to_string(channels) +
               " -c:a aac -profile:a aac_low -b:a 64k -f " + format + " \"" + *out + "\"");
}

} // namespace

std::vector<Bytes> makeLoasFrames(const std::string& name, int sampleRate, int channels, double seconds) {
    std::string path;
    if (!encodeAAC(name, sampleRate, channels, seconds, "latm", &path)) return {};
    const Bytes data = readFile(path);
    std::vector<Bytes> frames;
    size_t i = 0;
    while (i + 3 <= data.size()) {
        if (data[i] != 0x56 || (data[i + 1] & 0xe0) != 0xe0) {
            ++i;
            continue;
        }
        // The 13-bit length leaves out the three header bytes: 56 e1 20 gives 288 + 3 = 291.
        const size_t length = 3 + ((static_cast<size_t>(data[i + 1] & 0x1f) << 8) | data[i + 2]);
        if (i + length > data.size()) break;
        frames.emplace_back(data.begin() + i, data.begin() + i + length);
        i += length;
    }
    return frames;
}

std::vector<Bytes> makeRawAACFrames(const std::string& name, int sampleRate, int channels, double seconds) {
    std::string path;
    if (!encodeAAC(name, sampleRate, channels, seconds, "adts", &path)) return {};
    const Bytes data = readFile(path);
    std::vector<Bytes> frames;
    size_t i = 0;
    while (i + 7 <= data.size()) {
        if (data[i] != 0xff || (data[i + 1] & 0xf6) != 0xf0) {
            ++i;
            continue;
        }
        const bool crc = (data[i + 1] & 1) == 0;
        // This length includes the header. Low bits 0 of the fourth byte, then 0x20 and 0x3f, give
        // 256 + 1 = 257.
        const size_t length = (static_cast<size_t>(data[i + 3] & 3) << 11) | (static_cast<size_t>(data[i + 4]) << 3) |
                              (data[i + 5] >> 5);
        const size_t header = crc ? 9 : 7;
        // A length no larger than the header leaves no payload, and a zero length would keep the
        // loop in place forever.
        if (length <= header || i + length > data.size()) break;
        frames.emplace_back(data.begin() + i + header, data.begin() + i + length);
        i += length;
    }
    return frames;
}

} // namespace fixtures
