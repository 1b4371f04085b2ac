#pragma once
// The audio/video engine of a room as the room screen drives it: start it with the room's
// media description, open remote users into views, switch their audio and video, close
// them, and release it. Created by CreateAVModuleIOS. Every call returns at once: the engine
// does what it asks on its own worker, in the order asked.

#include "platform/ui/views/View.h"

#include <cstdint>
#include <memory>

class IAVModuleIOS {
public:
    // An RGB24 picture (bottom row first) of the video size given to Init, shown by every
    // output opened later until its first decoded frame. Other lengths are ignored.
    virtual void SetDefaultVideoFrame(const uint8_t* pBytes, int nLength) = 0;
    // Starts (or restarts) the engine; false when the transport refuses the description (an
    // address text of 7 characters or fewer, port, room or user 0). A start that fails later
    // (the address does not resolve, no socket) is logged and leaves the engine silent.
    virtual bool Init(const char* szServerIP, uint32_t nServerPort, int32_t nRoomID, int32_t nUserID,
                      int32_t nPlayDelay, int32_t nVideoCodecType, int32_t nWidth, int32_t nHeight, int32_t nFrameRate,
                      int32_t nVideoRate, bool bVideoOpen, int32_t nAudioCodecType, uint32_t nSampleRate,
                      int32_t nChannels, int32_t nAudioRate, int32_t nBitsPerSample, int nAudioFlag) = 0;
    // Deletes the engine, once the work asked before is done.
    virtual void Release() = 0;
    // Shows the remote user in a view of the given frame inside `parent` and hears it.
    virtual void OpenUser(int32_t nUserID, const std::shared_ptr<platform::ui::View>& parent, int32_t x, int32_t y,
                          int32_t nWidth, int32_t nHeight) = 0;
    virtual void CloseUser(int32_t nUserID) = 0;
    virtual void SetAudioOpen(int32_t nUserID, bool bOpen) = 0;
    virtual void SetVideoOpen(int32_t nUserID, bool bOpen) = 0;
    virtual void StopUser(int32_t nUserID) = 0;
    virtual void RemoveOutput(int32_t nUserID) = 0;
    // Bits 0-7 own loss × 100, 8-15 the server's loss figure × 100, 16-31 round trip / 2 ms.
    virtual int32_t GetNetRate() = 0;

protected:
    virtual ~IAVModuleIOS() = default;
};

IAVModuleIOS* CreateAVModuleIOS();
