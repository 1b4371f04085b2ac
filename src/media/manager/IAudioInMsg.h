#pragma once
// The capture side's audio sink (local microphone). Nothing in this program feeds it.

#include <cstdint>

class IAudioInMsg {
public:
    virtual int OnAudioInValue(int code, int a, int b) = 0;
    virtual void SendAudioData(const uint8_t* bytes, int length) = 0;
    virtual void OnAudioInData(const uint8_t* bytes, int length) = 0;

protected:
    virtual ~IAudioInMsg() = default;
};
