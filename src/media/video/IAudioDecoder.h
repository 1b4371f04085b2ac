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

protected:
    virtual ~IAudioDecoder() = default;
};
