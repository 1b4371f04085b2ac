#pragma once

#include "media/video/CVideoDecoder.h"
#include "media/video/IVideoOut.h"

#include <cstdint>
#include <vector>

// One remote user's video output: accepts the frames of one group in order, decodes them
// into a planar work picture and, for output type 3, converts it into an RGB24 picture
// stored bottom row first (the way the video view draws it).
class CCamOut : public IVideoOut {
public:
    CCamOut() = default;
    ~CCamOut() override = default;
    CCamOut(const CCamOut&) = delete;
    CCamOut& operator=(const CCamOut&) = delete;

    bool Open(const _TVIDEOINFO& videoInfo) override;
    bool DecodeData(const unsigned char* pInBuffer, int nInBufferLength, unsigned char* pOutBuffer,
                    int nOutBufferLength) override;
    bool DecodePicture(const unsigned char* pInBuffer, int nInBufferLength, bool* pRGB24) override;
    void WritePicture(unsigned char* pOutBuffer, bool bBottomFirst) const override;
    void Release() override;

    // The decoder holder, for inspection.
    CVideoDecoder* GetVideoDecoder() { return &m_videoDecoder; }

private:
    // The 12-byte header of the last accepted frame.
    struct FrameHeader {
        uint32_t dwOutputType = 0;
        uint32_t dwGroupID = 0;
        int16_t sFrameIndex = 0;
    };

    // One decode into the work buffer; 0 only when a picture of the stream's size came out.
    int decodeOnce(const unsigned char* pInBuffer, int nInBufferLength);
    // Starts the decoder at the first frame; false when it cannot start.
    bool startDecoder();

    CVideoDecoder m_videoDecoder;
    FrameHeader m_currentGroup;
    _TVIDEOINFO m_videoInfo;
    int m_nWorkSize = 0;
    bool m_bFirstDecode = false;
    bool m_bDecoderReady = false;  // the decoder was started (Init) for this opening
    std::vector<unsigned char> m_workBuffer;
    int m_nHeight = 0;
    int m_nWidth = 0;
};
