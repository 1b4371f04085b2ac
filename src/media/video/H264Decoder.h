#pragma once

struct AVCodec;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

// Thin decoding layer over libavcodec's H.264 decoder.
struct H264DecoderContext {
    const AVCodec* pCodec = nullptr;
    AVCodecContext* pCodecCtx = nullptr;
    int nPictureCount = 0;        // pictures decoded and copied out
    AVFrame* pFrame = nullptr;    // receives pictures
    AVPacket* pPacket = nullptr;  // handed to the decoder
    int nPixelCount = 0;          // width * height of the last picture, 0 before the first
    int nLastResult = 0;          // result of the last decode call
    int nGotPicture = 0;          // whether the last call produced a picture
};

H264DecoderContext* H264Decoder_Open();
// Decodes one access unit. Every picture that comes out is copied into pOut as planar
// YUV 4:2:0 (see ColorConvert.h for the layout) when pOut holds width * height * 3 / 2
// bytes, and its size is reported in *pWidth/*pHeight; both are 0 when the call produced
// no picture. Returns -1 on a decoder error or when the last picture did not fit, else 0.
int H264Decoder_Decode(H264DecoderContext* pContext, const unsigned char* pData, int nSize, unsigned char* pOut,
                       int nOutLength, int* pWidth, int* pHeight);
void H264Decoder_Close(H264DecoderContext* pContext);
