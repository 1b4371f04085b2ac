/*
 * Turns compressed data into heap blocks by three routes: a growing inflate over memory, a chunked
 * read of gzip files, and a read of GXZ files whose header gives the output size. The memory route
 * returns a new[] block, to be freed with delete[]; both file routes return malloc blocks, to be
 * freed with free. Encoded GXZ files first pass through gxDecodeEncodedPvr, which XORs words with
 * a keystream built from four key parts. Key parts, keystream and valid flag are process-wide and
 * guarded by s_keyMutex, and the key has to be set before an encoded file is read.
 */
#include "engine/support/ZipUtils.h"

#include "engine/support/gxFileAccess.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

namespace gx {

namespace {

constexpr unsigned int kKeystreamWords = 1024;
constexpr unsigned int kSecurityLength = 512;
constexpr unsigned int kDistance = 64;
constexpr size_t kGXZHeaderSize = 16;
// Deflate never expands data by more than this ratio; a header that claims more lies.
constexpr uint64_t kMaxDeflateRatio = 1032;

std::mutex s_keyMutex;
unsigned int s_uEncryptedPvrKeyParts[4] = {0, 0, 0, 0};
unsigned int s_uEncryptionKey[kKeystreamWords];
// Cleared when a key part changes; the next decode then rebuilds the keystream while holding the
// lock.
bool s_bEncryptionKeyIsValid = false;

uint32_t readBE32(const unsigned char* p) {
    // Each byte is widened before its shift, because a top byte of 0x80 or more shifted by 24
    // would not fit a signed int.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint16_t readBE16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// XXTEA encryption, in place, of a block of n words under `key`: 6 rounds.
void buildKeystream(unsigned int* v, unsigned int n, const unsigned int key[4]) {
    constexpr unsigned int kDelta = 0x9E3779B9u;
    unsigned int rounds = 6;
    unsigned int sum = 0;
    // The block is treated as a ring: the word before the first one is the last one.
    unsigned int z = v[n - 1];
    unsigned int y;
    do {
        sum += kDelta;
        const unsigned int e = (sum >> 2) & 3;
        unsigned int p;
        // Captures by reference, so each call sees the current y, z, p, sum and e. It has to run
        // after y was set to the following word and while z still holds the preceding word's
        // newest value.
        auto mx = [&]() {
            return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
        };
        for (p = 0; p < n - 1; ++p) {
            y = v[p + 1];
            z = v[p] += mx();
        }
        // The last word's successor is the first word, already changed in this round. p has left
        // the loop equal to n - 1, which is why it is declared outside: mx picks the key part from
        // it.
        y = v[0];
        z = v[n - 1] += mx();
    } while (--rounds);
}

}  // namespace

ssize_t ZipUtils::gxInflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                          ssize_t outLengthHint) {
    if (out == nullptr) return 0;
    *out = nullptr;
    // zlib counts its input in a 32-bit uInt, so a longer input is refused instead of being cut
    // short by the cast.
    if (in == nullptr || inLength <= 0 || static_cast<uint64_t>(inLength) > UINT_MAX) return 0;
    // A hint of 0 or below becomes 1024 bytes, which then grows to 2048, 4096 and so on.
    size_t bufferSize = static_cast<size_t>(std::min<ssize_t>(std::max(outLengthHint, kMinInflateHint), UINT_MAX));
    auto* buffer = new (std::nothrow) unsigned char[bufferSize];
    if (buffer == nullptr) return 0;

    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inLength);
    stream.next_out = buffer;
    stream.avail_out = static_cast<uInt>(bufferSize);
    // 15 + 32: zlib and gzip headers are both detected.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) {
        delete[] buffer;
        return 0;
    }
    bool ok = false;
    for (;;) {
        const int err = inflate(&stream, Z_NO_FLUSH);
        // Only the end marker counts as success. If the data ends exactly where the buffer does,
        // one more doubling gives inflate the room to report it.
        if (err == Z_STREAM_END) {
            ok = true;
            break;
        }
        if (err != Z_OK && err != Z_BUF_ERROR) break;  // data, dictionary, memory or stream errors
        // inflate stops when either input or output is used up, so free output space here means
        // that the stream is cut off.
        if (stream.avail_out > 0) break;               // input ran out before the end marker
        // The output is full: double the block and go on after the old end.
        if (bufferSize > UINT_MAX) break;
        // The block comes from new[], which has no realloc, hence the allocate, copy and delete by
        // hand.
        auto* grown = new (std::nothrow) unsigned char[bufferSize * 2];
        if (grown == nullptr) break;
        std::memcpy(grown, buffer, bufferSize);
        delete[] buffer;
        buffer = grown;
        // The old block was full, so exactly bufferSize bytes are kept and the new half is just as
        // large.
        stream.next_out = buffer + bufferSize;
        stream.avail_out = static_cast<uInt>(bufferSize);
        bufferSize *= 2;
    }
    const size_t produced = stream.total_out;
    inflateEnd(&stream);
    if (!ok) {
        delete[] buffer;
        return 0;
    }
    *out = buffer;
    return static_cast<ssize_t>(produced);
}

ssize_t ZipUtils::gxInflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out) {
    return gxInflateMemoryWithHint(in, inLength, out, kInflateHint);
}

int ZipUtils::gxInflateGZipFile(const char* path, unsigned char** out) {
    if (out == nullptr) return -1;
    *out = nullptr;
    if (path == nullptr) return -1;
    // gzopen also accepts a file without a gzip header, and gzread then returns its bytes
    // unchanged.
    gzFile file = gzopen(path, "rb");
    if (file == nullptr) return -1;

    unsigned int bufferSize = kGZipBufferSize;
    size_t total = bufferSize;
    size_t offset = 0;
    auto* buffer = static_cast<unsigned char*>(std::malloc(total));
    bool ok = buffer != nullptr;
    while (ok) {
        // Before each read, total - offset equals bufferSize, so a full chunk fits. The sizes run
        // 512 KB, 1 MB, 2 MB, for totals of 512 KB, 1.5 MB and 3.5 MB.
        const int len = gzread(file, buffer + offset, bufferSize);
        if (len < 0) {
            ok = false;
            break;
        }
        offset += static_cast<size_t>(len);
        if (static_cast<unsigned int>(len) < bufferSize) break;  // end of file
        // A full read: the next chunk is twice as large.
        if (bufferSize > UINT_MAX / 4 || total + bufferSize * 2 > static_cast<size_t>(INT_MAX)) {
            ok = false;
            break;
        }
        bufferSize *= 2;
        total += bufferSize;
        auto* grown = static_cast<unsigned char*>(std::realloc(buffer, total));
        // When realloc fails the old block is still allocated, so buffer keeps pointing at it for
        // the free below.
        if (grown == nullptr) {
            ok = false;
            break;
        }
        buffer = grown;
    }
    // A damaged or cut-off stream is not a file read to its end.
    int errnum = Z_OK;
    // A truncated file can look like a short final read, and the error state tells the two apart.
    // It must be asked for before gzclose, which frees that state.
    if (ok) gzerror(file, &errnum);
    if (errnum != Z_OK) ok = false;
    gzclose(file);
    if (!ok) {
        std::free(buffer);
        return -1;
    }
    *out = buffer;
    return static_cast<int>(offset);
}

int ZipUtils::gxInflateGXZFile(const char* fileName, unsigned char** out) {
    if (out == nullptr) return -1;
    *out = nullptr;
    unsigned long fileSize = 0;
    std::unique_ptr<unsigned char[]> data(readFileData(fileName, "rb", &fileSize));
    // The header alone takes 16 bytes.
    if (!data || fileSize < kGXZHeaderSize) return -1;

    const unsigned char* header = data.get();
    // Bytes 4 to 7 lie before the encoded part, so type and version can be read in both variants
    // before any decoding.
    const uint16_t compressionType = readBE16(header + 4);
    const uint16_t version = readBE16(header + 6);
    if (std::memcmp(header, "GXZ!", 4) == 0) {
        if (version > 2 || compressionType != 0) return -1;
    } else if (std::memcmp(header, "GXZp", 4) == 0) {
        if (version != 0 || compressionType != 0) return -1;
        // Everything from offset 12 (the length field included) is encoded.
        const size_t words = (fileSize - 12) / 4;
        std::unique_ptr<unsigned int[]> encoded(new unsigned int[words]);
        for (size_t i = 0; i < words; ++i) {
            const unsigned char* p = data.get() + 12 + i * 4;
            // The encoded words are little-endian, unlike the big-endian header fields; assembling
            // them byte by byte gives the same result on any host.
            encoded[i] = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        }
        gxDecodeEncodedPvr(encoded.get(), static_cast<ssize_t>(words));
        for (size_t i = 0; i < words; ++i) {
            unsigned char* p = data.get() + 12 + i * 4;
            p[0] = encoded[i] & 0xFF;
            p[1] = (encoded[i] >> 8) & 0xFF;
            p[2] = (encoded[i] >> 16) & 0xFF;
            p[3] = (encoded[i] >> 24) & 0xFF;
        }
    } else {
        return -1;
    }

    // Read only now, because in an encoded file the length itself has just been decoded.
    const uint32_t claimed = readBE32(header + 12);
    const uint64_t bodyLength = fileSize - kGXZHeaderSize;
    // A length beyond what the body can inflate to, or beyond the result type, is a lie.
    if (claimed > static_cast<uint32_t>(INT_MAX) || claimed > bodyLength * kMaxDeflateRatio + 64) return -1;
    // malloc(0) may return null, which would be taken for lack of memory, so an empty result still
    // gets one byte.
    auto* buffer = static_cast<unsigned char*>(std::malloc(claimed > 0 ? claimed : 1));
    if (buffer == nullptr) return -1;
    // Goes in as the room available and comes back as the bytes written. More data than claimed
    // makes uncompress fail; less is accepted, and the smaller length is returned.
    uLongf destLength = claimed;
    const int err = uncompress(buffer, &destLength, data.get() + kGXZHeaderSize, static_cast<uLong>(bodyLength));
    if (err != Z_OK) {
        std::free(buffer);
        return -1;
    }
    *out = buffer;
    return static_cast<int>(destLength);
}

void ZipUtils::gxDecodeEncodedPvr(unsigned int* data, ssize_t len) {
    if (data == nullptr || len <= 0) return;
    // Held for the whole decode, so that no key part or keystream word changes halfway through.
    std::lock_guard<std::mutex> lock(s_keyMutex);
    if (!s_bEncryptionKeyIsValid) {
        // buildKeystream encrypts in place, so the block must start from zeros; otherwise the
        // previous keystream would feed into the new one.
        std::memset(s_uEncryptionKey, 0, sizeof s_uEncryptionKey);
        buildKeystream(s_uEncryptionKey, kKeystreamWords, s_uEncryptedPvrKeyParts);
        s_bEncryptionKeyIsValid = true;
    }
    unsigned int b = 0;
    ssize_t i = 0;
    for (; i < len && i < static_cast<ssize_t>(kSecurityLength); ++i) {
        data[i] ^= s_uEncryptionKey[b++];
        if (b >= kKeystreamWords) b = 0;
    }
    // The keystream index still moves by one per decoded word: word 512 uses entry 512, word 576
    // uses entry 513. After word 33216 has used entry 1023, word 33280 starts again at entry 0.
    for (; i < len; i += kDistance) {
        data[i] ^= s_uEncryptionKey[b++];
        if (b >= kKeystreamWords) b = 0;
    }
}

void ZipUtils::setPvrEncryptionKeyPart(int index, unsigned int value) {
    if (index < 0 || index > 3) return;
    std::lock_guard<std::mutex> lock(s_keyMutex);
    // Setting the value already in place keeps the keystream, which saves a rebuild.
    if (s_uEncryptedPvrKeyParts[index] != value) {
        s_uEncryptedPvrKeyParts[index] = value;
        s_bEncryptionKeyIsValid = false;
    }
}

void ZipUtils::setPvrEncryptionKey(unsigned int keyPart1, unsigned int keyPart2, unsigned int keyPart3,
                                   unsigned int keyPart4) {
    setPvrEncryptionKeyPart(0, keyPart1);
    setPvrEncryptionKeyPart(1, keyPart2);
    setPvrEncryptionKeyPart(2, keyPart3);
    setPvrEncryptionKeyPart(3, keyPart4);
}

}  // namespace gx
