// The play-out stage after the socket, on the manual clock: datagrams of a listed user go
// through the receive pipeline (ordering, unit assembly, parity, the media clock and its
// window), complete units into the user's play queues as the module hands them over, and
// passes of the play thread decode them (audio first, video paced against it) into the
// output's pictures and PCM frames.
//
// Input: one byte choosing the audio codec (bit 0: MP3 or AAC in LOAS frames) and the play
// delay, then steps: byte op; op % 4 == 0: move the clock by (next byte) ms and run a pass of
// the pipeline and of the play thread; otherwise a 16-bit length and that many bytes form a
// datagram; op bit 2 forces its user number to the listed user.

#include "DatagramSteps.h"
#include "base/CBuffer.h"
#include "media/manager/COutput.h"
#include "media/manager/CPlayThread.h"
#include "media/socket/CUDPSocket.h"
#include "media/socket/UDPHead.h"
#include "platform/foundation/Clock.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t kUser = 11;

class Status : public IAVStatus {
public:
    void OnUserAVStatus(int32_t, int, int) override {}
    void OnInputVideoData(const uint8_t*, int) override {}
    void OnOutputVideoData(int32_t, const uint8_t* rgb, int length) override { touch(rgb, length); }
    void OnInputAuidoValue(int, int) override {}
    int32_t GetAudioBufferCount(int32_t) override { return buffers; }
    void OnDeleteOutput(int32_t) override {}
    void OnRelease() override {}
    void OnOutputAudioData(int32_t, uint32_t, uint32_t, int, int, int, const uint8_t* buffer, int length) override {
        touch(buffer, length);
        buffers = (buffers + 1) % 4;
    }
    void OnInputAuidoData(const uint8_t*, int) override {}

    unsigned sum = 0;
    int buffers = 0;

private:
    void touch(const uint8_t* bytes, int length) {
        for (int i = 0; i < length; i += 64) sum += bytes[i];
        if (length > 0) sum += bytes[length - 1];
    }
};

// What the module does with a complete unit: into the user's play queues.
class Module : public IAVSocketMessage {
public:
    explicit Module(CPlayThread& play) : m_play(play) {}
    void OnAVData(uint32_t user, int command, uint32_t, const uint8_t* bytes, int length) override {
        if (user != kUser) return;
        if (command == AV_UDP_SEND_P2S_VIDEO) m_play.AddVideoData(bytes, length);
        if (command == AV_UDP_SEND_P2S_AUDIO) m_play.AddAudioData(bytes, length);
    }
    void OnRelease() override {}

private:
    CPlayThread& m_play;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::ScopedManualClock* clock = new platform::ScopedManualClock();
    if (size < 1) return 0;
    const uint8_t setup = data[0];

    Status status;
    COutput output(static_cast<int32_t>(kUser), &status);
    _TVIDEOINFO video;
    video.nWidth = 32;
    video.nHeight = 32;
    video.nFrameRate = 25;
    output.InitVideo(video);
    _TAUDIOINFO audio;
    audio.nCodecType = (setup & 1) != 0 ? 6 : 0;
    audio.nSampleRate = (setup & 1) != 0 ? 44100 : 32000;
    audio.nChannels = 1;
    output.InitAudio(audio);
    CPlayThread play;  // never started: the passes are run here
    play.SetOutput(&output);
    play.SetIntervals(25, (setup & 1) != 0 ? 43 : 14);

    Module module(play);
    CUDPSocket socket;  // never opened: its sends fail quietly
    socket.SetOwnNumbers(7, 99);
    socket.SetSink(&module);
    socket.SetBasePlayDelay(100 * ((setup >> 1) & 7));
    logInSocket(socket, (setup & 16) != 0);
    socket.InsertUser(kUser);

    const auto pass = [&](uint32_t ms) {
        (*clock)->advance(std::chrono::milliseconds(ms));
        socket.ProcessUsers();
        play.PlayAudioFromBuffer();
        play.PlayVideoFromBuffer();
    };
    DatagramSteps steps(data, size, 1, 10);
    DatagramStep step;
    while (steps.next(step)) {
        if (step.isPause()) {
            pass(step.pause);
            continue;
        }
        step.forceUser(kUser);
        if (step.packet.empty()) continue;
        CBuffer datagram(step.packet.data(), static_cast<uint32_t>(step.packet.size()));
        socket.OnServerData(&datagram, 0, 0);
    }
    for (int i = 0; i < 40; ++i) pass(50);
    socket.SetSink(nullptr);
    return 0;
}
