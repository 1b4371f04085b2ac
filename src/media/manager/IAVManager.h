#pragma once
// The media module of one room: owns the UDP transport and one output (decoders and play
// thread) per opened remote user. Created by CreateAVModule, deleted by Release.

#include "media/manager/IAVStatus.h"
#include "media/socket/TAudioInfo.h"
#include "media/socket/TBaseInfo.h"
#include "media/video/TVideoInfo.h"

#include <cstdint>

class IAVManager {
public:
    virtual bool Reserved0(int) = 0;
    virtual void Reserved1() = 0;
    virtual bool Reserved2(bool) = 0;
    // Starts the transport; the status sink is required. The transport's result.
    virtual bool Init(IAVStatus* pStatus, const TBASEINFO* pBase, const _TVIDEOINFO* pVideo,
                      const _TAUDIOINFO* pAudio) = 0;
    virtual void SetBaseInfo(const TBASEINFO* pBase) = 0;
    virtual void SetVideoInfo(const _TVIDEOINFO* pVideo) = 0;
    virtual void SetAudioInfo(const _TAUDIOINFO* pAudio) = 0;
    virtual int32_t GetNetRate() = 0;
    virtual bool Reserved8() = 0;
    virtual bool Reserved9() = 0;
    // Opens the user's output (an earlier one is parked) and asks the server for its streams.
    virtual bool AddUser(int32_t user) = 0;
    // Stops and parks the user's output; deleted by a later AddUser after 1000 ms or Close.
    virtual bool DeleteUser(int32_t user) = 0;
    virtual bool Reserved12(bool b) = 0;
    virtual bool Reserved13(bool b) = 0;
    virtual void SetUserVideoOpen(int32_t user, bool bOpen) = 0;
    virtual void SetUserAudioOpen(int32_t user, bool bOpen) = 0;
    virtual int32_t GetAudioFrameSize() = 0;
    virtual void Reserved17(int, int) = 0;
    virtual void Reserved18(int, int, int, int) = 0;
    virtual void Stop() = 0;
    virtual void Release() = 0;

protected:
    virtual ~IAVManager() = default;
};

IAVManager* CreateAVModule();
