#pragma once
// One opened remote user on the platform side: a video view for the decoded pictures and
// an audio-queue player for the PCM frames. The facade feeds it from the user's play
// thread and opens, stops and closes it from the room's thread; one lock serializes the
// two, so a frame is never handed to a view or player that is being closed.

#include "media/AudioPlay.h"
#include "media/VideoPlay.h"
#include "media/socket/TAudioInfo.h"
#include "media/video/TVideoInfo.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CAVOutput {
public:
    explicit CAVOutput(int32_t nUserID) : m_nUserID(nUserID) {}
    virtual ~CAVOutput();
    CAVOutput(const CAVOutput&) = delete;
    CAVOutput& operator=(const CAVOutput&) = delete;

    // Creates the view inside `parent`, showing `firstPicture` (an RGB24 picture as AddVideo
    // takes it; none when empty) from its first drawing. Codec types 1 and 5 make the audio
    // record mono.
    void Open(const std::shared_ptr<platform::ui::View>& parent, int32_t x, int32_t y, int32_t width, int32_t height,
              _TAUDIOINFO* pAudioInfo, const _TVIDEOINFO* pVideoInfo, const std::vector<uint8_t>& firstPicture = {});
    // An RGB24 picture, bottom row first.
    void AddVideo(const uint8_t* pRGB, int nLength);
    // The same picture written by `write` straight into the view's next picture (RGB24, top row
    // first, width * height * 3 bytes); dropped where AddVideo would drop it.
    void WriteVideo(int32_t width, int32_t height, const std::function<void(uint8_t*)>& write);
    // A buffer from the module: a 32-bit PCM length, then the PCM frame (then anything).
    void AddAudio(const uint8_t* pBuffer, int nLength);
    void Stop();
    void Close();
    int32_t GetBufferCount();
    // The player's GetPlayedIn, -1 without a player.
    int32_t GetAudioPlayedIn();
    int32_t GetUserID() const { return m_nUserID; }
    int32_t GetAudioBufferSize() const { return m_nAudioBufferSize; }

    // Diagnostics.
    std::shared_ptr<VideoPlay> GetVideoPlay();
    bool IsAudioStarted();
    bool IsAudioPlaying();

    // Bytes of one PCM frame for an audio record, by codec type.
    static int32_t AudioBufferSizeFor(const _TAUDIOINFO& audioInfo);

private:
    void StartAudio();  // lock held
    void CloseLocked();

    std::mutex m_lock;
    int32_t m_nAudioBufferSize = 0;
    const int32_t m_nUserID;
    bool m_bAudioStarted = false;
    std::atomic<bool> m_bStopped{false};
    std::shared_ptr<VideoPlay> m_pVideoPlay;
    std::unique_ptr<AudioPlay> m_pAudioPlay;
    const _TAUDIOINFO* m_pAudioInfo = nullptr;
    const _TVIDEOINFO* m_pVideoInfo = nullptr;
};
