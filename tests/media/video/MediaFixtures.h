#pragma once
// Media fixtures made at run time with the ffmpeg and lame tools, and the small parsers
// that cut their output into the units the media engine receives.

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<uint8_t>;

// A folder below CORVINA_HOME (or the system temporary folder) for generated files.
std::string workDir();
// Runs a shell command quietly; true when it exited with 0.
bool run(const std::string& command);
Bytes readFile(const std::string& path);

// H.264 baseline, Annex B, an access-unit delimiter before every picture, SPS/PPS before
// every key frame, one key frame every `gop` frames, no B-frames. `source` is a lavfi
// source such as "testsrc=s=320x240:r=25" or "color=c=red:s=320x240:r=25".
// Returns the path of the stream, or "" when ffmpeg failed.
std::string makeH264(const std::string& name, const std::string& source, int frames, int gop);
// The reference pictures of a stream decoded by ffmpeg as RGB24, top row first.
Bytes decodeToRGB24(const std::string& streamPath);

// Splits an Annex B stream into access units at each access-unit delimiter.
std::vector<Bytes> splitAccessUnits(const Bytes& stream);
// Whether the access unit holds an IDR slice.
bool isKeyUnit(const Bytes& accessUnit);

// A video unit as the transport delivers it: the 12-byte frame header (output type, group,
// index), the H.264 data and the two trailer bytes (repeat flag, spare).
Bytes videoUnit(const Bytes& accessUnit, uint32_t outputType, uint32_t group, int16_t index, uint8_t repeat = 0);
// Every access unit of a stream as a unit: group g+1 for the g-th key-frame group, index
// inside the group.
std::vector<Bytes> videoUnits(const std::vector<Bytes>& accessUnits, uint32_t outputType = 3);

// Mono MP3 (MPEG-1 layer III, CBR, no tag frame) of a tone; returns its frames.
std::vector<Bytes> makeMP3Frames(const std::string& name, int sampleRate, double seconds);
// AAC LC in LOAS frames; returns the frames (each starting at the sync word).
std::vector<Bytes> makeLoasFrames(const std::string& name, int sampleRate, int channels, double seconds);
// AAC LC raw frames (ADTS headers stripped).
std::vector<Bytes> makeRawAACFrames(const std::string& name, int sampleRate, int channels, double seconds);

} // namespace fixtures
