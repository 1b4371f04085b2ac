#pragma once
// The facade of the audio/video engine: turns the room's media description into the
// engine's three records, owns the media module and one platform output per opened user,
// and routes the module's decoded pictures and PCM to the matching output.
//
// Threads: the operations come from the room screen's threads and return at once: what they
// ask is done in their order on the media module's worker (one serial queue for every facade),
// because starting the module makes threads and a socket, adding a user waits 50 ms for the
// transport, and closing joins threads: the room's main thread never waits for any of that.
// Init still answers at once whether the transport takes the description at all; a start that
// fails later (an address that does not resolve, no socket) is logged and leaves the facade
// without a module. Release() hands the facade to the worker, which deletes it after the work
// queued before. The callbacks come from the users' play threads and the UDP thread. The
// output list has its own lock, held only to look an output up or change the list; outputs
// are shared, so one that a play thread is feeding outlives its removal until the callback
// returns. No module call is made under the list lock.

#include "media/CAVOutput.h"
#include "media/IAVModuleIOS.h"
#include "media/manager/IAVManager.h"
#include "media/manager/IAVStatus.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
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
    bool OnOutputVideoPicture(int32_t user, int32_t width, int32_t height, PictureWriter write,
                              const void* picture) override;
    void OnInputAuidoValue(int, int) override {}
    int32_t GetAudioBufferCount(int32_t user) override;
    int32_t GetAudioPlayedIn(int32_t user) override;
    void OnDeleteOutput(int32_t) override {}
    void OnRelease() override {}
    void OnOutputAudioData(int32_t user, uint32_t levelsLow, uint32_t levelsHigh, int, int, int, const uint8_t* buffer,
                           int length) override;
    void OnInputAuidoData(const uint8_t*, int) override {}

    // Waits until the work queued by every facade so far is done (tests, and a program that
    // wants the modules ended before it goes). Not from the module's worker.
    static void WaitForModuleWork();

    // Diagnostics; each first waits for the work queued before it.
    int GetOutputCount();
    std::shared_ptr<CAVOutput> GetOutput(int32_t nUserID);
    bool HasDefaultFrame();
    IAVManager* GetModule();
    // The thread that ran the last operation (the module's worker).
    std::thread::id GetWorkThread();

private:
    // Runs the work on the module's worker, after the work queued before it.
    void Post(std::function<void()> work);
    std::shared_ptr<CAVOutput> FindOutput(int32_t nUserID);
    void StartLocked(const TBASEINFO& base, int32_t nVideoCodecType, int32_t nWidth, int32_t nHeight,
                     int32_t nFrameRate, int32_t nVideoRate, bool bVideoOpen, int32_t nAudioCodecType,
                     uint32_t nSampleRate, int32_t nChannels, int32_t nAudioRate, int32_t nBitsPerSample,
                     int nAudioFlag);
    void OpenUserLocked(int32_t nUserID, const std::shared_ptr<platform::ui::View>& parent, int32_t x, int32_t y,
                        int32_t nWidth, int32_t nHeight);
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
    std::atomic<std::thread::id> m_workThread{};
};
