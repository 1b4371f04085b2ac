// The gzip file reader and the in-memory zlib/gzip inflater on arbitrary bytes.
//
// Bytes changed at random in a compressed stream almost always end it at once (a bad code, a
// failed check), so the mutator mostly works on what the stream holds: it inflates the input,
// lets the fuzzer change the inflated bytes, and compresses them again as gzip or zlib, with a
// level and strategy that vary; one time in four it changes the compressed bytes themselves.
#include "FuzzFile.h"

#include "engine/support/ZipUtils.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// The fuzzer's own byte mutator; absent from the replay program, which never mutates.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize) __attribute__((weak));

namespace {

constexpr size_t kMaxPayload = 64 * 1024;

// What `data` inflates to (zlib or gzip, as far as it reads), at most kMaxPayload bytes.
std::vector<uint8_t> payloadOf(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out(kMaxPayload);
    z_stream s{};
    if (inflateInit2(&s, 15 + 32) != Z_OK) return {};
    s.next_in = const_cast<Bytef*>(data);
    s.avail_in = static_cast<uInt>(size);
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    inflate(&s, Z_FINISH);
    out.resize(s.total_out);
    inflateEnd(&s);
    return out;
}

// `payload` compressed into `data` (at most maxSize bytes); 0 when it does not fit.
size_t compressInto(const std::vector<uint8_t>& payload, uint8_t* data, size_t maxSize, unsigned seed) {
    const int windowBits = (seed & 1) != 0 ? 15 + 16 : 15;  // gzip or zlib
    const int level = static_cast<int>((seed >> 1) % 10);
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    z_stream s{};
    if (deflateInit2(&s, level, Z_DEFLATED, windowBits, 8, strategies[(seed >> 5) % 5]) != Z_OK) return 0;
    s.next_in = const_cast<Bytef*>(payload.data());
    s.avail_in = static_cast<uInt>(payload.size());
    s.next_out = data;
    s.avail_out = static_cast<uInt>(maxSize);
    const int result = deflate(&s, Z_FINISH);
    const size_t written = s.total_out;
    deflateEnd(&s);
    return result == Z_STREAM_END ? written : 0;
}

// zlib itself is not instrumented, so the coverage of the readers above is all the fuzzer
// would see, and every seed already gives it. This walk through the stream block by block
// turns the inflater's states into branches here: each reason a stream ends with, whether
// a block boundary, the last block or the header's end was reached, and the order of
// magnitude of what came out.
void probe(const uint8_t* data, size_t size) {
    static const char* const kReasons[] = {"incorrect header check",
                                           "unknown compression method",
                                           "invalid window size",
                                           "unknown header flags set",
                                           "header crc mismatch",
                                           "invalid block type",
                                           "invalid stored block lengths",
                                           "too many length or distance symbols",
                                           "invalid code lengths set",
                                           "invalid bit length repeat",
                                           "invalid code -- missing end-of-block",
                                           "invalid literal/lengths set",
                                           "invalid distances set",
                                           "invalid literal/length code",
                                           "invalid distance code",
                                           "invalid distance too far back",
                                           "incorrect data check",
                                           "incorrect length check"};
    std::vector<uint8_t> out(16 * 1024);
    z_stream s{};
    if (inflateInit2(&s, 15 + 32) != Z_OK) return;
    s.next_in = const_cast<Bytef*>(data);
    s.avail_in = static_cast<uInt>(size);
    volatile unsigned seen = 0;
    for (int step = 0; step < 256; ++step) {
        s.next_out = out.data();
        s.avail_out = static_cast<uInt>(out.size());
        const int result = inflate(&s, Z_BLOCK);
        if ((s.data_type & 128) != 0) seen = seen + 1;  // at a block boundary
        if ((s.data_type & 64) != 0) seen = seen + 2;   // in the last block
        if ((s.data_type & 256) != 0) seen = seen + 4;  // at the end of the header
        if (result == Z_NEED_DICT) {
            seen = seen + 8;
            break;
        }
        if (result != Z_OK) break;
    }
    if (s.msg != nullptr) {
        for (const char* reason : kReasons) {
            if (std::strcmp(s.msg, reason) == 0) {
                seen = seen + 16;
                break;
            }
        }
    }
    switch (s.total_out == 0 ? 0 : 64 - __builtin_clzll(static_cast<unsigned long long>(s.total_out))) {
        case 0: seen = seen + 1; break;
        case 1:
        case 2:
        case 3: seen = seen + 2; break;
        case 4:
        case 5:
        case 6: seen = seen + 3; break;
        case 7:
        case 8:
        case 9:
        case 10: seen = seen + 4; break;
        case 11:
        case 12:
        case 13:
        case 14: seen = seen + 5; break;
        default: seen = seen + 6; break;
    }
    inflateEnd(&s);
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    if (LLVMFuzzerMutate == nullptr) return size;
    if (seed % 4 == 0) return LLVMFuzzerMutate(data, size, maxSize);
    std::vector<uint8_t> payload = payloadOf(data, size);
    const size_t kept = payload.size();
    payload.resize(std::max<size_t>(kept * 2, 64));
    payload.resize(LLVMFuzzerMutate(payload.data(), kept, payload.size()));
    const size_t written = compressInto(payload, data, maxSize, seed / 4);
    return written != 0 ? written : LLVMFuzzerMutate(data, size, maxSize);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    probe(data, size);
    unsigned char* out = nullptr;
    const ssize_t inflated = gx::ZipUtils::gxInflateMemoryWithHint(data, static_cast<ssize_t>(size), &out, 0);
    if (inflated < 0 || (out == nullptr && inflated != 0)) __builtin_trap();
    delete[] out;

    FuzzFile file(data, size);
    if (!file.ok()) return 0;
    out = nullptr;
    const int n = gx::ZipUtils::gxInflateGZipFile(file.path(), &out);
    if ((n < 0) != (out == nullptr)) __builtin_trap();
    std::free(out);
    return 0;
}
