#pragma once

// An audio decoder behind CAudioDecoder.
class IAudioDecoder {
public:
    virtual bool Open(unsigned int nSampleRate, int nChannels) = 0;
    virtual void Reserved(int a, int b, int c, int d) = 0;
    // Bytes of signed 16-bit PCM written to pOut, 0 for nothing.
    virtual int Decode(const unsigned char* pData, int nLength, unsigned char* pOut, int nOutCapacity) = 0;
    // Deletes the object.
    virtual void Release() = 0;
    virtual void Close() = 0;
    virtual int GetFrameSize() = 0;
    // Starts decoding afresh after a unit that gave nothing: by default a new decoder. A
    // decoder that learns its configuration from the stream keeps what it learnt.
    virtual bool Restart(unsigned int nSampleRate, int nChannels) { return Open(nSampleRate, nChannels); }

protected:
    virtual ~IAudioDecoder() = default;
};
