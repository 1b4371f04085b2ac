#include "peers/demo/DemoClip.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <fstream>
#include <iterator>

extern char** environ;

namespace peers::demo {

namespace {

using ClipBytes = DemoClip::Bytes;

// Runs a program found on PATH with exactly these arguments (no shell, so no text of a path
// is ever read as a command), its input and output on /dev/null. True when it exited with 0.
bool run(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    for (int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// ffmpeg with the options of every call, then `arguments`.
bool ffmpeg(std::initializer_list<std::string> arguments) {
    std::vector<std::string> all{"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
    all.insert(all.end(), arguments);
    return run(all);
}

ClipBytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return ClipBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Offsets of the NAL headers of an Annex B stream, with the start of each start code.
struct Nal {
    size_t start;
    size_t header;
};
std::vector<Nal> nals(const ClipBytes& s) {
    std::vector<Nal> out;
    for (size_t i = 0; i + 3 < s.size(); ++i) {
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
            out.push_back({(i > 0 && s[i - 1] == 0) ? i - 1 : i, i + 3});
            i += 2;
        }
    }
    return out;
}

void putLE(ClipBytes& out, size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The stream cut at each access-unit delimiter, each picture wrapped as a transport unit:
// output type, key-frame group and index in the group, the picture, repeat flag and spare.
std::vector<ClipBytes> videoUnits(const ClipBytes& stream) {
    std::vector<ClipBytes> units;
    const auto all = nals(stream);
    uint32_t group = 0;
    uint16_t index = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if ((stream[all[i].header] & 0x1f) != 9) continue;  // not a delimiter
        size_t end = stream.size();
        bool key = false;
        for (size_t j = i + 1; j < all.size(); ++j) {
            const int type = stream[all[j].header] & 0x1f;
            if (type == 9) {
                end = all[j].start;
                break;
            }
            if (type == 5) key = true;
        }
        if (key) {
            ++group;
            index = 0;
        } else {
            ++index;
        }
        ClipBytes unit(12, 0);
        putLE(unit, 0, 3, 4);
        putLE(unit, 4, group, 4);
        putLE(unit, 8, index, 2);
        unit.insert(unit.end(), stream.begin() + static_cast<long>(all[i].start),
                    stream.begin() + static_cast<long>(end));
        unit.push_back(0);
        unit.push_back(0);
        units.push_back(std::move(unit));
    }
    return units;
}

// MPEG-1 layer III frames of a CBR stream, two to a unit.
std::vector<ClipBytes> audioUnits(const ClipBytes& data) {
    static const int kBitrates[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int kRates[4] = {44100, 48000, 32000, 0};
    std::vector<ClipBytes> units;
    ClipBytes pending;
    int frames = 0;
    size_t i = 0;
    while (i + 4 <= data.size()) {
        const int bitrate = kBitrates[data[i + 2] >> 4];
        const int rate = kRates[(data[i + 2] >> 2) & 3];
        if (data[i] != 0xff || (data[i + 1] & 0xfe) != 0xfa || bitrate == 0 || rate == 0) {
            ++i;
            continue;
        }
        const size_t length = static_cast<size_t>(144000 * bitrate / rate + ((data[i + 2] >> 1) & 1));
        if (i + length > data.size()) break;
        pending.insert(pending.end(), data.begin() + static_cast<long>(i),
                       data.begin() + static_cast<long>(i + length));
        i += length;
        if (++frames == 2) {
            units.push_back(std::move(pending));
            pending.clear();
            frames = 0;
        }
    }
    return units;
}

}  // namespace

bool DemoClip::toolsPresent() { return run({"ffmpeg", "-version"}) && run({"lame", "--version"}); }

bool DemoClip::make(const std::filesystem::path& dir, int seconds, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // Absolute, so that no file name can be read by the tools as an option or a protocol.
    const auto base = std::filesystem::absolute(dir, ec);
    if (ec) {
        error = "no folder for the media: " + ec.message();
        return false;
    }
    const auto h264 = base / "host.h264";
    const auto wav = base / "host.wav";
    const auto mp3 = base / "host.mp3";
    const std::string frames = std::to_string(seconds * kFrameRate);
    const std::string gop = std::to_string(kFrameRate);
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    if (!ffmpeg({"-f",           "lavfi",
                 "-i",           "testsrc=s=" + size + ":r=" + std::to_string(kFrameRate),
                 "-frames:v",    frames,
                 "-c:v",         "libx264",
                 "-profile:v",   "baseline",
                 "-pix_fmt",     "yuv420p",
                 "-bf",          "0",
                 "-threads",     "1",
                 "-x264-params", "keyint=" + gop + ":min-keyint=" + gop + ":scenecut=0:repeat-headers=1:aud=1",
                 "-f",           "h264",
                 h264.string()})) {
        error = "ffmpeg could not make the H.264 test pattern";
        return false;
    }
    if (!ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=" + std::to_string(kSampleRate), "-t",
                 std::to_string(seconds), "-ac", "1", "-c:a", "pcm_s16le", wav.string()}) ||
        !run({"lame", "--quiet", "-t", "-m", "m", "--cbr", "-b", "64", wav.string(), mp3.string()})) {
        error = "ffmpeg and lame could not make the MP3 tone";
        return false;
    }
    video = videoUnits(readFile(h264));
    audio = audioUnits(readFile(mp3));
    if (video.empty() || audio.empty()) {
        error = "the generated media held no pictures or no sound";
        return false;
    }
    return true;
}

bool DemoSounds::make(const std::filesystem::path& dir, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const auto base = std::filesystem::absolute(dir, ec);
    if (ec) {
        error = "no folder for the sounds: " + ec.message();
        return false;
    }
    struct Sound {
        const char* name;
        std::string expression;  // of time t in seconds
        double seconds;
        std::string* into;
    };
    const Sound sounds[] = {
        // A voice-like warble: a pitch wandering around 200 Hz, syllables four times a second.
        {"voice", "0.5*sin(2*PI*200*t-35/1.3*cos(2*PI*1.3*t))*(0.55+0.45*sin(2*PI*4*t))*min(1,4*t)",
         static_cast<double>(kVoiceSeconds), &voice},
        // A chime: B5 then E6, dying away.
        {"effect", "0.6*exp(-5*t)*if(lt(t,0.12),sin(2*PI*988*t),sin(2*PI*1319*t))", 0.6, &effect},
        // A tune of eight half-second notes of a pentatonic scale from C4, each fading.
        {"music", "0.3*(1-0.6*mod(2*t,1))*sin(2*PI*t*262*pow(2,(2*mod(floor(2*t)*3,8)-mod(floor(2*t),3))/12))", 4.0,
         &music},
    };
    for (const Sound& sound : sounds) {
        const auto wav = base / (std::string(sound.name) + ".wav");
        const auto mp3 = base / (std::string(sound.name) + ".mp3");
        if (!ffmpeg({"-f", "lavfi", "-i",
                     "aevalsrc=exprs='" + sound.expression + "':s=22050:d=" + std::to_string(sound.seconds), "-ac", "1",
                     "-c:a", "pcm_s16le", wav.string()}) ||
            !run({"lame", "--quiet", "-m", "m", "--cbr", "-b", "48", wav.string(), mp3.string()})) {
            error = std::string("ffmpeg and lame could not make the ") + sound.name + " sound";
            return false;
        }
        const ClipBytes bytes = readFile(mp3);
        sound.into->assign(bytes.begin(), bytes.end());
        if (sound.into->empty()) {
            error = std::string("the ") + sound.name + " sound came out empty";
            return false;
        }
    }
    return true;
}

}  // namespace peers::demo
