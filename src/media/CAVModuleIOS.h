#pragma once
// The facade of the audio/video engine: turns the room's media description into the
// engine's three records, owns the media module and one platform output per opened user,
// and routes the module's decoded pictures and PCM to the matching output.
//
// Threads: the operations come from the room screen's threads and are serialized here;
// the callbacks come from the users' play threads and the UDP thread. The output list has
// its own lock, held only to look an output up or change the list; outputs are shared, so
// one that a play thread is feeding outlives its removal until the callback returns. No
// module call is made under the list lock.

#include "media/CAVOutput.h"
#include "media/IAVModuleIOS.h"
#include "media/manager/IAVManager.h"
#include "media/manager/IAVStatus.h"

#include <memory>
#include <mutex>
#include <vector>

class CAVModuleIOS : public IAVModuleIOS, public IAVStatus {
public:
    CAVModuleIOS();
    ~CAVModuleIOS() override;

    void SetDefaultVideoFrame(const uint8_t* pBytes, int nLength) override;
    bool Init(const char* szServerIP, uint32_t nServerPort, int32_t nRoomID, int32_t nUserID, int32_t nPlayDelay,
              int32_t nVideoCodecType, int32_t nWidth, int32_t nHeight, int32_t nFrameRate, int32_t nVideoRate,
              bool bVideoOpen, int32_t nAudioCodecType, uint32_t nSampleRate, int32_t nChannels, int32_t nAudioRate,
              int32_t nBitsPerSample, int nAudioFlag) override;
    void Release() override;
    void OpenUser(int32_t nUserID, const std::shared_ptr<platform::ui::View>& parent, int32_t x, int32_t y,
                  int32_t nWidth, int32_t nHeight) override;
    void CloseUser(int32_t nUserID) override;
    void SetAudioOpen(int32_t nUserID, bool bOpen) override;
    void SetVideoOpen(int32_t nUserID, bool bOpen) override;
    void StopUser(int32_t nUserID) override;
    void RemoveOutput(int32_t nUserID) override;
    int32_t GetNetRate() override;

    // IAVStatus
    void OnUserAVStatus(int32_t, int, int) override {}
    void OnInputVideoData(const uint8_t*, int) override {}
    void OnOutputVideoData(int32_t user, const uint8_t* rgb, int length) override;
    void OnInputAuidoValue(int, int) override {}
    int32_t GetAudioBufferCount(int32_t user) override;
    int32_t GetAudioPlayedIn(int32_t user) override;
    void OnDeleteOutput(int32_t) override {}
    void OnRelease() override {}
    void OnOutputAudioData(int32_t user, uint32_t levelsLow, uint32_t levelsHigh, int, int, int, const uint8_t* buffer,
                           int length) override;
    void OnInputAuidoData(const uint8_t*, int) override {}

    // Diagnostics.
    int GetOutputCount();
    std::shared_ptr<CAVOutput> GetOutput(int32_t nUserID);
    bool HasDefaultFrame();
    IAVManager* GetModule() const { return m_pModule; }

private:
    void Uninit();
    void CloseUserLocked(int32_t nUserID);
    void StopUserLocked(int32_t nUserID);
    void RemoveOutputLocked(int32_t nUserID);

    IAVManager* m_pModule = nullptr;
    std::vector<std::shared_ptr<CAVOutput>> m_outputs;  // opening order
    std::vector<uint8_t> m_defaultFrame;
    TBASEINFO m_baseInfo{};
    _TAUDIOINFO m_audioInfo{};
    _TVIDEOINFO m_videoInfo{};

    std::mutex m_listLock;          // the output list (callbacks take it)
    std::recursive_mutex m_opLock;  // the operations (callbacks never take it)
};
