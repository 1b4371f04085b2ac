#include "media/video/H264Decoder.h"

#include "media/video/ColorConvert.h"

#include <cstring>
#include <new>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace {

void copyPlane(const uint8_t* pSrc, int nSrcStride, int nRowBytes, int nRows, uint8_t* pDst) {
    for (int i = 0; i < nRows; ++i) {
        std::memcpy(pDst + static_cast<size_t>(i) * nRowBytes, pSrc + static_cast<ptrdiff_t>(i) * nSrcStride,
                    static_cast<size_t>(nRowBytes));
    }
}

// Copies the frame's three planes into pOut in the shared planar layout.
void copyPicture(const AVFrame* pFrame, int nWidth, int nHeight, uint8_t* pOut) {
    copyPlane(pFrame->data[0], pFrame->linesize[0], nWidth, nHeight, pOut);
    copyPlane(pFrame->data[1], pFrame->linesize[1], nWidth / 2, nHeight / 2, pOut + YUV420PUOffset(nWidth, nHeight));
    copyPlane(pFrame->data[2], pFrame->linesize[2], nWidth / 2, nHeight / 2, pOut + YUV420PVOffset(nWidth, nHeight));
}

}  // namespace

H264DecoderContext* H264Decoder_Open() {
    auto* pContext = new (std::nothrow) H264DecoderContext();
    if (pContext == nullptr) return nullptr;
    pContext->pPacket = av_packet_alloc();
    pContext->pCodec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (pContext->pPacket == nullptr || pContext->pCodec == nullptr) {
        H264Decoder_Close(pContext);
        return nullptr;
    }
    pContext->pCodecCtx = avcodec_alloc_context3(pContext->pCodec);
    if (pContext->pCodecCtx == nullptr) {
        H264Decoder_Close(pContext);
        return nullptr;
    }
#if defined(AV_CODEC_CAP_TRUNCATED) && defined(AV_CODEC_FLAG_TRUNCATED)
    if (pContext->pCodec->capabilities & AV_CODEC_CAP_TRUNCATED) {
        pContext->pCodecCtx->flags |= AV_CODEC_FLAG_TRUNCATED;
    }
#endif
    // Default settings: libavcodec's default thread count and frame/slice thread types.
    if (avcodec_open2(pContext->pCodecCtx, pContext->pCodec, nullptr) < 0) {
        H264Decoder_Close(pContext);
        return nullptr;
    }
    pContext->pFrame = av_frame_alloc();
    if (pContext->pFrame == nullptr) {
        H264Decoder_Close(pContext);
        return nullptr;
    }
    pContext->nPictureCount = 0;
    return pContext;
}

namespace {

// Hands the caller's bytes to the decoder as one packet; below 0 on failure.
int sendPacket(H264DecoderContext* pContext, const unsigned char* pData, int nSize) {
    AVPacket* pPacket = pContext->pPacket;
    // The packet borrows the caller's bytes; libavcodec copies them into a padded buffer
    // of its own because the packet is not reference counted.
    pPacket->data = const_cast<uint8_t*>(pData);
    pPacket->size = nSize;
    const int nResult = avcodec_send_packet(pContext->pCodecCtx, pPacket);
    pPacket->data = nullptr;
    pPacket->size = 0;
    // EAGAIN is not expected with one packet in, every picture out; treat as an error.
    return nResult == AVERROR(EAGAIN) ? -1 : nResult;
}

// Takes the picture just received into the caller's buffer when it fits; false for a picture
// that cannot be shown (another chroma layout than 4:2:0, or no size).
bool takePicture(H264DecoderContext* pContext, unsigned char* pOut, int nOutLength, int* pWidth, int* pHeight,
                 bool* pFits) {
    const AVFrame* pFrame = pContext->pFrame;
    const int nWidth = pFrame->width;
    const int nHeight = pFrame->height;
    if ((pFrame->format != AV_PIX_FMT_YUV420P && pFrame->format != AV_PIX_FMT_YUVJ420P) || nWidth <= 0 ||
        nHeight <= 0) {
        av_frame_unref(pContext->pFrame);
        return false;
    }
    const long long nPixels = static_cast<long long>(nWidth) * nHeight;
    pContext->nPixelCount = static_cast<int>(nPixels);
    pContext->nGotPicture = 1;
    if (pWidth != nullptr) *pWidth = nWidth;
    if (pHeight != nullptr) *pHeight = nHeight;
    *pFits = pOut != nullptr && nOutLength >= nPixels + nPixels / 2;
    if (*pFits) {
        copyPicture(pFrame, nWidth, nHeight, pOut);
        ++pContext->nPictureCount;
    }
    av_frame_unref(pContext->pFrame);
    return true;
}

}  // namespace

int H264Decoder_Decode(H264DecoderContext* pContext, const unsigned char* pData, int nSize, unsigned char* pOut,
                       int nOutLength, int* pWidth, int* pHeight) {
    if (pWidth != nullptr) *pWidth = 0;
    if (pHeight != nullptr) *pHeight = 0;
    if (pContext == nullptr || pContext->pCodecCtx == nullptr) return -1;
    pContext->nGotPicture = 0;
    if (pData == nullptr || nSize <= 0) {
        pContext->nLastResult = 0;
        return 0;
    }
    if (sendPacket(pContext, pData, nSize) < 0) {
        pContext->nLastResult = -1;
        return -1;
    }
    bool bFits = true;
    for (;;) {
        const int nResult = avcodec_receive_frame(pContext->pCodecCtx, pContext->pFrame);
        if (nResult == AVERROR(EAGAIN) || nResult == AVERROR_EOF) break;
        if (nResult < 0 || !takePicture(pContext, pOut, nOutLength, pWidth, pHeight, &bFits)) {
            pContext->nLastResult = -1;
            return -1;
        }
    }
    pContext->nLastResult = bFits ? 0 : -1;
    return pContext->nLastResult;
}

void H264Decoder_Close(H264DecoderContext* pContext) {
    if (pContext == nullptr) return;
    avcodec_free_context(&pContext->pCodecCtx);
    av_frame_free(&pContext->pFrame);
    av_packet_free(&pContext->pPacket);
    delete pContext;
}
