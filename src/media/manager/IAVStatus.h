#pragma once
// What the media module reports upward (to the facade): decoded pictures and PCM of the
// remote users, their open flags, and the player's fill level used to pace video.

#include <cstdint>

class IAVStatus {
public:
    // A remote user's open flag as reported by the server; -1 stands for "not reported".
    virtual void OnUserAVStatus(int32_t user, int audioState, int videoState) = 0;
    virtual void OnInputVideoData(const uint8_t* bytes, int length) = 0;
    // A decoded RGB24 picture (bottom row first), on the user's play thread.
    virtual void OnOutputVideoData(int32_t user, const uint8_t* rgb, int length) = 0;
    // A decoded picture of width × height, offered before OnOutputVideoData so that it can be
    // written straight into the memory that shows it: a sink that takes it calls
    // write(memory, bottomFirst) at most once, with width * height * 3 bytes for RGB24 rows in
    // the order it asks for, and returns true (also when it drops the picture); false leaves
    // the picture to OnOutputVideoData. On the user's play thread.
    using PictureWriter = void (*)(const void* picture, uint8_t* rgb, bool bottomFirst);
    virtual bool OnOutputVideoPicture(int32_t, int32_t /*width*/, int32_t /*height*/, PictureWriter /*write*/,
                                      const void* /*picture*/) {
        return false;
    }
    virtual void OnInputAuidoValue(int a, int b) = 0;
    // PCM buffers queued in the user's player and not yet played; on the play thread.
    virtual int32_t GetAudioBufferCount(int32_t user) = 0;
    // Milliseconds until the user's player finishes the buffer it plays now (the count then
    // drops); -1 when none plays or the player cannot say. On the play thread.
    virtual int32_t GetAudioPlayedIn(int32_t) { return -1; }
    // The user's play loop has ended; on the play thread.
    virtual void OnDeleteOutput(int32_t user) = 0;
    // The UDP thread has ended.
    virtual void OnRelease() = 0;
    // A decoded audio unit: a 32-bit PCM frame size, the PCM frame, and when the unit had
    // other bytes a 32-bit count and those bytes. On the user's play thread.
    virtual void OnOutputAudioData(int32_t user, uint32_t levelsLow, uint32_t levelsHigh, int reserved1, int reserved2,
                                   int reserved3, const uint8_t* buffer, int length) = 0;
    virtual void OnInputAuidoData(const uint8_t* bytes, int length) = 0;

protected:
    virtual ~IAVStatus() = default;
};
