#pragma once

// A video decoder behind CVideoDecoder: turns one video unit (header and trailer still
// attached) into a YUV 4:2:0 planar picture.
class IVideoDecoder0 {
public:
    virtual bool Init(int nWidth, int nHeight) = 0;
    virtual void* GetHandle() = 0;
    // 0 on success (which may mean "no picture": *pWidth and *pHeight are then 0), -1 on error.
    virtual int Decode(const unsigned char* pInBuffer, int nInBufferLength, unsigned char* pOutBuffer,
                       int nOutBufferLength, int* pWidth, int* pHeight) = 0;
    // Closes the decoding handle and deletes the object.
    virtual void Release() = 0;

protected:
    virtual ~IVideoDecoder0() = default;
};
