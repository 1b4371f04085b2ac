/*
 * Turns compressed AAC frames into interleaved 16-bit PCM through libavcodec. Open picks the
 * decoder by framing and, for raw frames, attaches a configuration built bit by bit from the
 * sample rate. Decode sends one unit, drains the decoder, converts into the context's own buffer
 * and copies to the caller only when the whole result fits. The context owns the codec, packet,
 * frame and PCM buffer, so one context serves one stream at a time, until Close frees it.
 */
#include "media/video/AACDecoder.h"

#include <cstring>
#include <new>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
}

namespace {

constexpr unsigned int kSampleRates[16] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                                           16000, 12000, 11025, 8000,  7350,  0,     0,     0};
// Counts samples over all channels and must not exceed the length of aPCM in AACDecoderContext.
constexpr int kPCMSamples = 16384;

inline int16_t floatToS16(float f) {
    const float s = f * 32768.0f;
    if (s >= 32767.0f) return 32767;
    if (s <= -32768.0f) return -32768;
    return static_cast<int16_t>(s);
}

// Interleaves the frame's samples as signed 16-bit into aPCM; returns the sample count
// written, or -1 for a sample layout this layer does not know or a frame too large.
int convertFrame(const AVFrame* pFrame, int16_t* pPCM) {
    const int nChannels = pFrame->ch_layout.nb_channels;
    const int nSamples = pFrame->nb_samples;
    if (nChannels <= 0 || nSamples < 0 || nChannels * nSamples > kPCMSamples) return -1;
    switch (pFrame->format) {
        case AV_SAMPLE_FMT_FLTP:
            for (int c = 0; c < nChannels; ++c) {
                const auto* pIn = reinterpret_cast<const float*>(pFrame->extended_data[c]);
                // Sample i of channel c lands at i * nChannels + c: in stereo, sample 3 of the
                // second channel goes to index 7.
                for (int i = 0; i < nSamples; ++i) pPCM[i * nChannels + c] = floatToS16(pIn[i]);
            }
            return nChannels * nSamples;
        case AV_SAMPLE_FMT_S16P:
            for (int c = 0; c < nChannels; ++c) {
                const auto* pIn = reinterpret_cast<const int16_t*>(pFrame->extended_data[c]);
                for (int i = 0; i < nSamples; ++i) pPCM[i * nChannels + c] = pIn[i];
            }
            return nChannels * nSamples;
        case AV_SAMPLE_FMT_S16:
            // This format is already interleaved in the first plane, so one copy is enough.
            std::memcpy(pPCM, pFrame->extended_data[0], static_cast<size_t>(nChannels * nSamples) * sizeof(int16_t));
            return nChannels * nSamples;
        default: return -1;
    }
}

}  // namespace

// The search ends before the table's zero entries, so a rate of 0 does not match one of them. A
// result of 0 is also the true index of 96000, so callers can't tell an unknown rate from it.
int AACDecoder_SampleRateIndex(unsigned int nSampleRate) {
    for (int i = 0; i < 13; ++i) {
        if (kSampleRates[i] == nSampleRate) return i;
    }
    return 0;
}

void AACDecoder_MakeConfig(unsigned int nSampleRate, unsigned char aConfig[4]) {
    // The 4-bit index straddles the two bytes: its upper three bits end the first and its lowest
    // bit starts the second. For 48000, half is 24000 with index 6, giving 0x13 0x08; for 44100,
    // 22050 has index 7, giving 0x13 0x88.
    const int nIndex = AACDecoder_SampleRateIndex(nSampleRate / 2);
    aConfig[0] = static_cast<unsigned char>(0x10 | (nIndex >> 1));
    aConfig[1] = static_cast<unsigned char>(((nIndex & 1) << 7) | 0x08);
    aConfig[2] = 0;
    aConfig[3] = 0;
}

void AACDecoder_MakeHEConfig(unsigned int nSampleRate, unsigned char aConfig[kAACHEConfigBytes]) {
    unsigned char aCore[4];
    AACDecoder_MakeConfig(nSampleRate, aCore);
    uint64_t nBits = 0;
    int nCount = 0;
    // Appends the low nWidth bits of the value below those already collected, so fields come out
    // in the order of the calls. All 56 bits fit the 64-bit accumulator.
    const auto put = [&](unsigned int nValue, int nWidth) {
        nBits = (nBits << nWidth) | (nValue & ((1u << nWidth) - 1));
        nCount += nWidth;
    };
    put(aCore[0], 8);
    put(aCore[1], 8);
    put(0x2b7, 11);  // sync extension
    put(5, 5);       // SBR
    put(1, 1);       // present
    // The full rate this time, where the core carried half: index 3 for 48000.
    put(static_cast<unsigned int>(AACDecoder_SampleRateIndex(nSampleRate)), 4);
    put(0x548, 11);  // sync extension
    put(0, 1);       // no parametric stereo
    // The fields above add up to 49 bits, so 7 zero bits fill the seventh byte and align the first
    // field to the top of byte 0.
    put(0, kAACHEConfigBytes * 8 - nCount);
    // Highest byte first: byte 0 is taken with a shift of 48, byte 6 with a shift of 0.
    for (int i = 0; i < kAACHEConfigBytes; ++i)
        aConfig[i] = static_cast<unsigned char>(nBits >> (8 * (kAACHEConfigBytes - 1 - i)));
}

AACDecoderContext* AACDecoder_Open(unsigned int nSampleRate, int nChannels, int nFraming) {
    if (nFraming != 0 && nFraming != 1) return nullptr;
    // A LOAS frame is 2048 bytes a channel; callers size their PCM buffers for at most two
    // channels (4096 bytes), so other channel counts get no decoder rather than an overrun.
    if (nFraming == 1 && (nChannels < 1 || nChannels > 2)) return nullptr;
    const AVCodec* pCodec = avcodec_find_decoder_by_name(nFraming == 0 ? "aac" : "aac_latm");
    if (pCodec == nullptr) return nullptr;
    auto* pContext = new (std::nothrow) AACDecoderContext();
    if (pContext == nullptr) return nullptr;
    pContext->hDecoder = avcodec_alloc_context3(pCodec);
    pContext->pInput = av_packet_alloc();
    pContext->pFrame = av_frame_alloc();
    // Close accepts a partly built context, as the libav free functions do nothing for a null
    // pointer.
    if (pContext->hDecoder == nullptr || pContext->pInput == nullptr || pContext->pFrame == nullptr) {
        AACDecoder_Close(pContext);
        return nullptr;
    }
    if (nFraming == 0) {
        // libavcodec may read past the end of the configuration, so zeroed padding follows it; it
        // must come from libav's allocator because the codec context frees it.
        auto* pConfig = static_cast<uint8_t*>(av_mallocz(kAACHEConfigBytes + AV_INPUT_BUFFER_PADDING_SIZE));
        if (pConfig == nullptr) {
            AACDecoder_Close(pContext);
            return nullptr;
        }
        AACDecoder_MakeHEConfig(nSampleRate, pConfig);
        // From here the codec context owns the buffer, and later failures must not free it
        // separately. It has to be set before avcodec_open2, which reads it.
        pContext->hDecoder->extradata = pConfig;
        pContext->hDecoder->extradata_size = kAACHEConfigBytes;
    }
    if (avcodec_open2(pContext->hDecoder, pCodec, nullptr) < 0) {
        AACDecoder_Close(pContext);
        return nullptr;
    }
    pContext->nFlags = 0;
    // Raw framing yields 2048 mono samples of two bytes; LOAS yields 1024 samples a channel, so
    // stereo gives 4096 as well.
    pContext->nFrameBytes = nFraming == 0 ? 4096 : 2048 * nChannels;
    return pContext;
}

int AACDecoder_Decode(AACDecoderContext* pContext, const unsigned char* pData, int nLength, unsigned char* pOut,
                      int nOutCapacity) {
    if (pContext == nullptr || pData == nullptr || nLength <= 0 || pOut == nullptr) return 0;
    AVPacket* pPacket = pContext->pInput;
    // Not reference counted: libavcodec copies the bytes into a padded buffer of its own.
    pPacket->data = const_cast<uint8_t*>(pData);
    pPacket->size = nLength;
    const int nSent = avcodec_send_packet(pContext->hDecoder, pPacket);
    // The packet only borrowed the caller's bytes; clearing it leaves no pointer to them once the
    // call returns.
    pPacket->data = nullptr;
    pPacket->size = 0;
    if (nSent < 0) return 0;
    int nSamples = 0;
    // One frame in gives at most one frame out; take every frame the decoder has so that
    // nothing is left behind for the next unit, keeping the last.
    for (;;) {
        const int r = avcodec_receive_frame(pContext->hDecoder, pContext->pFrame);
        // EAGAIN is the normal end of the loop: the decoder wants more input. If it comes on the
        // first pass, nSamples stays 0 and the call reports no output.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
        if (r < 0) return 0;
        // Each pass overwrites aPCM from its start, so only the last frame's samples and count
        // survive.
        nSamples = convertFrame(pContext->pFrame, pContext->aPCM);
        av_frame_unref(pContext->pFrame);
        if (nSamples < 0) return 0;
    }
    const int nBytes = nSamples * 2;
    // A frame that does not fit is dropped whole, never cut: 2048 mono samples need 4096 bytes,
    // and a capacity of 4095 returns 0.
    if (nBytes <= 0 || nBytes > nOutCapacity) return 0;
    std::memcpy(pOut, pContext->aPCM, static_cast<size_t>(nBytes));
    return nBytes;
}

void AACDecoder_Reset(AACDecoderContext* pContext) {
    if (pContext == nullptr || pContext->hDecoder == nullptr) return;
    // The codec stays open with its configuration, so decoding can go on with the next frame, for
    // instance after a jump in the stream.
    avcodec_flush_buffers(pContext->hDecoder);
}

// Takes null and contexts that Open gave up on halfway; the pointer is invalid afterwards.
void AACDecoder_Close(AACDecoderContext* pContext) {
    if (pContext == nullptr) return;
    avcodec_free_context(&pContext->hDecoder);  // frees the configuration too
    av_packet_free(&pContext->pInput);
    av_frame_free(&pContext->pFrame);
    delete pContext;
}

// The nominal size set by Open, not the size of the last decoded frame; 0 without a context.
int AACDecoder_GetFrameSize(AACDecoderContext* pContext) { return pContext == nullptr ? 0 : pContext->nFrameBytes; }
