#pragma once

#include "media/video/TVideoInfo.h"

// One remote user's video output: keeps a stream's frame groups in order, decodes each
// unit and (for output type 3) hands back an upright-for-the-view RGB24 picture.
class IVideoOut {
public:
    virtual bool Open(const _TVIDEOINFO& videoInfo) = 0;
    // unit: 12-byte frame header, H.264 data, 2 trailer bytes. pOutBuffer must hold at
    // least nWidth * nHeight * 3 bytes.
    virtual bool DecodeData(const unsigned char* pInBuffer, int nInBufferLength, unsigned char* pOutBuffer,
                            int nOutBufferLength) = 0;
    // DecodeData in two steps, so that the picture can be written straight into the memory that
    // shows it: decodes the unit (false as DecodeData) and keeps its picture; *pRGB24 tells
    // whether the unit asks for an RGB24 picture (output type 3), which WritePicture then writes,
    // width * height * 3 bytes, bottom row first or top row first.
    virtual bool DecodePicture(const unsigned char* pInBuffer, int nInBufferLength, bool* pRGB24) = 0;
    virtual void WritePicture(unsigned char* pOutBuffer, bool bBottomFirst) const = 0;
    // Deletes the object.
    virtual void Release() = 0;

protected:
    virtual ~IVideoOut() = default;
};

IVideoOut* CreateCamOut();
