#pragma once
// Inflating zlib and gzip data in memory, reading whole gzip files, and reading GXZ files
// (the engine's compressed-texture container, plain "GXZ!" or encoded "GXZp").

#include <sys/types.h>

namespace gx {

class ZipUtils {
public:
    // Inflates zlib or gzip data (the header is detected) into a new[] block and returns its
    // length; the block starts at `outLengthHint` bytes and doubles while needed. On error
    // *out is null and 0 is returned.
    static ssize_t gxInflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                           ssize_t outLengthHint);
    // The same with a 256 KB first guess.
    static ssize_t gxInflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out);

    // Reads a whole gzip file into a malloc'd block; −1 (and *out null) on failure,
    // a damaged or cut-off file included.
    static int gxInflateGZipFile(const char* path, unsigned char** out);

    // Reads a GXZ file (found through the engine's file access) into a malloc'd block and
    // returns the inflated length; −1 (and *out null) on failure.
    static int gxInflateGXZFile(const char* fileName, unsigned char** out);

    // Decodes `len` 32-bit words of an encoded GXZ file in place: the first 512 words and
    // every 64th word after them.
    static void gxDecodeEncodedPvr(unsigned int* data, ssize_t len);

    // The 128-bit key of encoded GXZ files, set by whoever ships such files. Setting a part
    // makes the next decode build its keystream again.
    static void setPvrEncryptionKeyPart(int index, unsigned int value);
    static void setPvrEncryptionKey(unsigned int keyPart1, unsigned int keyPart2, unsigned int keyPart3,
                                    unsigned int keyPart4);

    // Length of the first guess of gxInflateMemory.
    static constexpr ssize_t kInflateHint = 256 * 1024;
    // Smallest first guess: a hint of 0 must still be able to grow.
    static constexpr ssize_t kMinInflateHint = 1024;
    // First read size of gxInflateGZipFile.
    static constexpr unsigned int kGZipBufferSize = 512 * 1024;
};

}  // namespace gx
