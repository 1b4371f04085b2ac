#pragma once
// Helpers shared by the media module tests.

#include "media/manager/IAVStatus.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace moduletest {

using Bytes = std::vector<uint8_t>;

// Number of threads of this process.
int ThreadCount();
// Waits (real time, 1 ms steps) until `done` holds; false after `bound`.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(10));

// Records what the module reports.
class RecordingStatus : public IAVStatus {
public:
    struct FlagCall {
        int32_t user;
        int audio;
        int video;
    };
    void OnUserAVStatus(int32_t user, int audio, int video) override;
    void OnInputVideoData(const uint8_t*, int) override {}
    void OnOutputVideoData(int32_t user, const uint8_t* rgb, int length) override;
    void OnInputAuidoValue(int, int) override {}
    int32_t GetAudioBufferCount(int32_t) override { return 0; }
    void OnDeleteOutput(int32_t) override {}
    void OnRelease() override {}
    void OnOutputAudioData(int32_t user, uint32_t, uint32_t, int, int, int, const uint8_t* buffer, int length) override;
    void OnInputAuidoData(const uint8_t*, int) override {}

    std::vector<FlagCall> Flags();
    std::vector<Bytes> Audio();
    int VideoCount();

private:
    std::mutex m_mutex;
    std::vector<FlagCall> m_flags;
    std::vector<Bytes> m_audio;
    int m_video = 0;
};

}  // namespace moduletest
