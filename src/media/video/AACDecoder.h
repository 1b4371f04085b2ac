#pragma once

#include <cstdint>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

// AAC decoding layer over libavcodec: the "aac" decoder for raw frames (configured with an
// AudioSpecificConfig given out of band) and "aac_latm" for LOAS frames (which carry their
// configuration). Output is interleaved signed 16-bit PCM.
//
// libavcodec's AAC decoders offer no error concealment (the codec context's concealment
// setting serves video decoders only): a damaged frame is an error and yields nothing.
struct AACDecoderContext {
    AVCodecContext* hDecoder = nullptr;
    int nFlags = 0;
    AVPacket* pInput = nullptr;  // input handed to the decoder
    AVFrame* pFrame = nullptr;   // decoded planar samples
    int16_t aPCM[16384] = {};    // interleaved PCM of the last frame
    int nFrameBytes = 0;         // 4096 for raw framing, 2048 x channels for LOAS
};

// Position of the rate in the sampling-frequency table of MPEG-4 audio; 0 when absent.
int AACDecoder_SampleRateIndex(unsigned int nSampleRate);
// The 4-byte configuration for raw frames: AAC LC, the index of rate / 2, one channel.
void AACDecoder_MakeConfig(unsigned int nSampleRate, unsigned char aConfig[4]);
// What the raw-frame decoder is actually given: the first 16 bits of that configuration
// (the AAC LC core at rate / 2, one channel), then explicit signalling of the HE-AAC the
// streams are: SBR present at the full rate (sync extension 0x2b7, object type 5) and no
// parametric stereo (sync extension 0x548). A decoder that learns of SBR only from the
// frames themselves delivers half frames until it meets SBR data, and FFmpeg's takes an
// undeclared parametric stereo for granted (two channels); declared, every frame is 2048
// samples of one channel at the full rate, SBR data or not.
constexpr int kAACHEConfigBytes = 7;
void AACDecoder_MakeHEConfig(unsigned int nSampleRate, unsigned char aConfig[kAACHEConfigBytes]);

// framing 0: raw frames; 1: LOAS (one or two channels). Any other framing, or LOAS with
// another channel count, gives no context.
AACDecoderContext* AACDecoder_Open(unsigned int nSampleRate, int nChannels, int nFraming);
// Decodes one frame; returns the bytes of PCM written to pOut, 0 on an error, on no output
// or when the PCM would not fit in nOutCapacity.
int AACDecoder_Decode(AACDecoderContext* pContext, const unsigned char* pData, int nLength, unsigned char* pOut,
                      int nOutCapacity);
// Drops the decoding state (overlap, pending frames) and keeps the configuration.
void AACDecoder_Reset(AACDecoderContext* pContext);
void AACDecoder_Close(AACDecoderContext* pContext);
int AACDecoder_GetFrameSize(AACDecoderContext* pContext);
