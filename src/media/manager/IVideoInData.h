#pragma once
// The capture side's video sink (local camera). Nothing in this program feeds it.

#include <cstdint>

class IVideoInData {
public:
    virtual void OnVideoScrData(int a, int b, const uint8_t* bytes, int length) = 0;
    virtual void SendVideoData(const uint8_t* bytes, int length) = 0;

protected:
    virtual ~IVideoInData() = default;
};
