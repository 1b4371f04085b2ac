/*
 * Filters a user's video frames by group and index, decodes the accepted ones into a planar work
 * picture and converts that to RGB24. Open comes first, since it sets the picture size and creates
 * the decoder. DecodePicture checks and decodes a frame, WritePicture converts what the work
 * buffer then holds, and DecodeData does both in one call. The position in the group moves on
 * before decoding, so it records accepted frames, not decoded ones.
 */
#include "media/video/CCamOut.h"

#include "media/util/AVUtil.h"
#include "media/video/ColorConvert.h"

#include <new>

namespace {

constexpr int kFrameHeaderBytes = 12;
constexpr int kTrailerBytes = 2;
constexpr int kOutputTypeRGB24 = 3;
// Larger pictures than this are refused when the output is opened.
constexpr int kMaxDimension = 8192;

uint32_t readLE32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Bytes FF FF give -1. A negative index is neither 0 nor above the current one, so such a frame is
// refused.
int16_t readLE16(const unsigned char* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }

}  // namespace

bool CCamOut::Open(const _TVIDEOINFO& videoInfo) {
    m_videoInfo = videoInfo;
    if (videoInfo.nWidth <= 0 || videoInfo.nHeight <= 0 || videoInfo.nWidth > kMaxDimension ||
        videoInfo.nHeight > kMaxDimension) {
        m_nWidth = m_nHeight = m_nWorkSize = 0;
        AVTrace("decoder open bad size %d %d\r\n", videoInfo.nWidth, videoInfo.nHeight);
        return false;
    }
    // Three bytes per pixel is twice what the planar 4:2:0 picture needs. At the limit of 8192 by
    // 8192 this is 201326592, which still fits an int.
    m_nWorkSize = videoInfo.nWidth * videoInfo.nHeight * 3;
    m_nWidth = videoInfo.nWidth;
    m_nHeight = videoInfo.nHeight;
    // Sized once per opening; a reopening with another picture size resizes it.
    m_workBuffer.assign(static_cast<size_t>(m_nWorkSize), 0);
    m_bFirstDecode = true;

    AVTrace("decoder open start...");
    // Create below makes a new decoder, so the next frame has to run Init again.
    m_bDecoderReady = false;
    if (!m_videoDecoder.Create(videoInfo.nCodecType)) return false;
    // The decoder itself starts with the first frame, on the thread that decodes (an output is
    // opened on the main thread, where starting it cost several milliseconds).
    AVTrace("decoder open succ");
    return true;
}

bool CCamOut::startDecoder() {
    if (m_bDecoderReady) return true;
    // A failed Init leaves the flag false, so the next decoding attempt tries again.
    m_bDecoderReady = m_nWidth > 0 && m_nHeight > 0 && m_videoDecoder.Init(m_nWidth, m_nHeight);
    AVTrace("decoder init %d", m_bDecoderReady ? 1 : 0);
    return m_bDecoderReady;
}

int CCamOut::decodeOnce(const unsigned char* pInBuffer, int nInBufferLength) {
    if (!startDecoder()) return -1;
    int nWidth = 0;
    int nHeight = 0;
    const int r =
        m_videoDecoder.Decode(pInBuffer, nInBufferLength, m_workBuffer.data(), m_nWorkSize, &nWidth, &nHeight);
    if (r != 0) return r;
    // A call without a picture, or with a picture of another size than the stream's, has
    // nothing that could be shown.
    if (nWidth != m_nWidth || nHeight != m_nHeight) return -1;
    return 0;
}

bool CCamOut::DecodeData(const unsigned char* pInBuffer, int nInBufferLength, unsigned char* pOutBuffer,
                         int nOutBufferLength) {
    AV_ASSERT(pOutBuffer != NULL);
    AV_ASSERT(nOutBufferLength >= m_nWidth * m_nHeight * 3);  // the size Open accepted
    bool bRGB24 = false;
    if (!DecodePicture(pInBuffer, nInBufferLength, &bRGB24)) return false;
    // For other output types the call still succeeds, but pOutBuffer is left untouched.
    if (bRGB24) WritePicture(pOutBuffer, true);  // bottom row first, as the view draws it
    return true;
}

void CCamOut::WritePicture(unsigned char* pOutBuffer, bool bBottomFirst) const {
    if (bBottomFirst) {
        YUV420PToRGB24Flipped(m_workBuffer.data(), m_nWidth, m_nHeight, pOutBuffer);
    } else {
        YUV420PToRGB24(m_workBuffer.data(), m_nWidth, m_nHeight, pOutBuffer);
    }
}

bool CCamOut::DecodePicture(const unsigned char* pInBuffer, int nInBufferLength, bool* pRGB24) {
    AV_ASSERT(pInBuffer != NULL && pRGB24 != NULL);
    AV_ASSERT(nInBufferLength > 0);
    *pRGB24 = false;
    if (nInBufferLength < kFrameHeaderBytes + kTrailerBytes) return false;

    FrameHeader header;
    header.dwOutputType = readLE32(pInBuffer);
    header.dwGroupID = readLE32(pInBuffer + 4);
    header.sFrameIndex = readLE16(pInBuffer + 8);
    const unsigned char byRepeat = pInBuffer[nInBufferLength - 2];

    // Index 0 starts a group only if its id differs from the current one; after that each index
    // must be exactly one higher. Once 0 and 1 are accepted, frame 3 is refused, and so is 4,
    // until frame 2 or frame 0 of another group arrives.
    if (header.sFrameIndex == 0 && header.dwGroupID != m_currentGroup.dwGroupID) {
        m_currentGroup = header;
    } else if (header.dwGroupID == m_currentGroup.dwGroupID && header.sFrameIndex > m_currentGroup.sFrameIndex &&
               header.sFrameIndex == m_currentGroup.sFrameIndex + 1) {
        m_currentGroup.sFrameIndex = header.sFrameIndex;
    } else {
        AVTrace("DecodeData wait i frame\n");
        return false;
    }

    AVTrace("decode video start\r\n");
    int r = decodeOnce(pInBuffer, nInBufferLength);
    // A nonzero repeat byte has the same frame decoded again if the first pass failed or if no
    // second pass has run since Open. The second result replaces the first. Frames with a zero
    // byte leave m_bFirstDecode set.
    if (byRepeat != 0 && (r != 0 || m_bFirstDecode)) {
        r = decodeOnce(pInBuffer, nInBufferLength);
        m_bFirstDecode = false;
    }
    if (r != 0) {
        AVTrace("video decode failed\r\n");
        return false;
    }
    AVTrace("decode video succ");
    *pRGB24 = header.dwOutputType == kOutputTypeRGB24;
    return true;
}

void CCamOut::Release() { delete this; }

IVideoOut* CreateCamOut() { return new (std::nothrow) CCamOut(); }
