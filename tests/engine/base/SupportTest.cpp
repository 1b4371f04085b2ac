/*
 * Runs the support helpers over tables of good and bad input. The local helpers pack data with
 * zlib and write files below the directory named by CORVINA_HOME, and the ZipUtils functions then
 * have to give the same bytes back. Buffers from the in-memory decoders and the UTF-16 conversion
 * are freed with delete[], those from the file readers with free. The decoding key is state shared
 * by all ZipUtils calls, so it must be set before a file is encoded or read.
 */
#include "engine/support/GXTime.h"
#include "engine/support/ZipUtils.h"
#include "engine/support/base64.h"
#include "engine/support/gxPointExtension.h"
#include "engine/support/gxUTF8.h"

#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace gx;

namespace {

// CORVINA_HOME has to be set, as a std::string can't be built from a null pointer.
std::string home(const std::string& name) { return std::string(std::getenv("CORVINA_HOME")) + "/" + name; }

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on file before a
    // reader opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::vector<unsigned char> pattern(size_t n) {
    std::vector<unsigned char> v(n);
    // Without the i / 7 term the bytes would repeat every 256 positions and hide a misplaced
    // block; with it v[0] is 0 and v[256] is 36.
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>((i * 31 + i / 7) & 0xFF);
    return v;
}

std::vector<unsigned char> zlibCompress(const std::vector<unsigned char>& data) {
    // compressBound gives the worst case; compress then stores the real size in len, and the
    // buffer is cut to it.
    uLongf len = compressBound(data.size());
    std::vector<unsigned char> out(len);
    compress(out.data(), &len, data.data(), data.size());
    out.resize(len);
    return out;
}

std::vector<unsigned char> gzipCompress(const std::vector<unsigned char>& data) {
    z_stream s{};
    // 15 is the largest window, and adding 16 asks zlib for a gzip wrapper instead of its own.
    deflateInit2(&s, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::vector<unsigned char> out(deflateBound(&s, data.size()) + 32);
    s.next_in = const_cast<Bytef*>(data.data());
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    // Z_FINISH completes the stream in a single call only if the output has room for everything,
    // hence the bound above.
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// Builds the 16-byte header and appends the body: signature, compression type, version, four zero
// bytes and the length, with the high byte first. A length of 5000 is written as 00 00 13 88.
std::vector<unsigned char> gxzFile(const char* signature, uint16_t compression, uint16_t version, uint32_t length,
                                   const std::vector<unsigned char>& body) {
    std::vector<unsigned char> f(signature, signature + 4);
    f.push_back(compression >> 8), f.push_back(compression & 0xFF);
    f.push_back(version >> 8), f.push_back(version & 0xFF);
    f.insert(f.end(), 4, 0);
    for (int shift = 24; shift >= 0; shift -= 8) f.push_back((length >> shift) & 0xFF);
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

}  // namespace

TEST(Base64Test, DecodeTable) {
    struct Case {
        const char* in;
        bool ok;
        std::string out;
    } cases[] = {{"", true, ""},
                 {"TWFu", true, "Man"},
                 {"TQ==", true, "M"},
                 {"TWE=", true, "Ma"},
                 {"T===", false, ""},
                 {"TW\r\nFu\n", true, "Man"},
                 {"TWFuTQ", true, "Man"},  // leftover symbols without '=' are dropped
                 {"TWFu=TWFu", true, "Man"},
                 {"/+/+", true, "\xff\xef\xfe"}};
    for (const Case& c : cases) {
        // Starts from a non-null dummy so that the table shows the call setting the pointer
        // itself, on failure too.
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        const int n = base64Decode(reinterpret_cast<const unsigned char*>(c.in), std::strlen(c.in), &out);
        // A length of 0 is returned both for empty input and for a failure; only the pointer tells
        // them apart.
        if (!c.ok) {
            EXPECT_EQ(n, 0) << c.in;
            EXPECT_EQ(out, nullptr) << c.in;
            continue;
        }
        ASSERT_NE(out, nullptr) << c.in;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.out) << c.in;
        delete[] out;
    }
}

TEST(InflateTest, ZlibAndGzipRoundTripsAndFailures) {
    const std::vector<unsigned char> data = pattern(1 << 20);
    for (const auto& packed : {zlibCompress(data), gzipCompress(data)}) {
        // The hint may only affect the first buffer size. With 0 or 1 the output has to grow many
        // times to reach 1 MiB, and the result must be the same.
        for (ssize_t hint : {ZipUtils::kInflateHint, ssize_t(0), ssize_t(1)}) {
            unsigned char* out = nullptr;
            const ssize_t n = ZipUtils::gxInflateMemoryWithHint(packed.data(), packed.size(), &out, hint);
            ASSERT_EQ(n, static_cast<ssize_t>(data.size())) << hint;
            EXPECT_EQ(std::memcmp(out, data.data(), n), 0);
            delete[] out;
        }
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        // Ten bytes cover the checksum trailer and some compressed data, so the stream never
        // reaches its end and the partial output is dropped.
        EXPECT_EQ(ZipUtils::gxInflateMemory(packed.data(), packed.size() - 10, &out), 0);  // truncated
        EXPECT_EQ(out, nullptr);
    }
    std::vector<unsigned char> damaged = zlibCompress(pattern(1000));
    // This byte belongs to the zlib header, so the stream is refused before any data is inflated.
    damaged[0] ^= 0xFF;
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    EXPECT_EQ(ZipUtils::gxInflateMemory(damaged.data(), damaged.size(), &out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(ZipUtils::gxInflateMemory(nullptr, 0, &out), 0);
}

TEST(InflateTest, GzipFileWholeTruncatedAndMissing) {
    const std::vector<unsigned char> data = pattern(3 * 1024 * 1024);  // needs two chunk growths
    const std::vector<unsigned char> packed = gzipCompress(data);
    writeFile(home("whole.gz"), packed);
    unsigned char* out = nullptr;
    ASSERT_EQ(ZipUtils::gxInflateGZipFile(home("whole.gz").c_str(), &out), static_cast<int>(data.size()));
    EXPECT_EQ(std::memcmp(out, data.data(), data.size()), 0);
    std::free(out);

    writeFile(home("cut.gz"), std::vector<unsigned char>(packed.begin(), packed.begin() + packed.size() / 2));
    out = reinterpret_cast<unsigned char*>(1);
    // The file readers report failure as -1, where the in-memory functions return 0.
    EXPECT_EQ(ZipUtils::gxInflateGZipFile(home("cut.gz").c_str(), &out), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(ZipUtils::gxInflateGZipFile(home("absent.gz").c_str(), &out), -1);
}

// The claimed length limits the output but need not match it. Version 2 is accepted and 3 refused,
// as is compression type 1. The header-only file has 10 bytes and so ends inside the header.
TEST(GXZTest, PlainEncodedAndRefusedFiles) {
    const std::vector<unsigned char> data = pattern(5000);
    const std::vector<unsigned char> body = zlibCompress(data);
    struct Case {
        const char* name;
        std::vector<unsigned char> file;
        int result;
    } cases[] = {
        {"plain.gxz", gxzFile("GXZ!", 0, 2, 5000, body), 5000},
        {"short-claim.gxz", gxzFile("GXZ!", 0, 0, 4000, body), -1},        // body inflates past the claim
        {"long-claim.gxz", gxzFile("GXZ!", 0, 0, 6000, body), 5000},       // the real length is returned
        {"huge-claim.gxz", gxzFile("GXZ!", 0, 0, 0x7FFFFFF0u, body), -1},  // no body inflates that far
        {"version3.gxz", gxzFile("GXZ!", 0, 3, 5000, body), -1},
        {"type1.gxz", gxzFile("GXZ!", 1, 0, 5000, body), -1},
        {"signature.gxz", gxzFile("GXZ?", 0, 0, 5000, body), -1},
        {"truncated.gxz", gxzFile("GXZ!", 0, 0, 5000, std::vector<unsigned char>(body.begin(), body.end() - 20)), -1},
        {"header-only.gxz", std::vector<unsigned char>{'G', 'X', 'Z', '!', 0, 0, 0, 0, 0, 0}, -1},
        {"empty.gxz", {}, -1},
    };
    for (const Case& c : cases) {
        writeFile(home(c.name), c.file);
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        const int n = ZipUtils::gxInflateGXZFile(home(c.name).c_str(), &out);
        EXPECT_EQ(n, c.result) << c.name;
        if (n < 0) {
            EXPECT_EQ(out, nullptr) << c.name;
        } else {
            // Compares the n bytes returned, not the claimed length, since one row claims 6000 and
            // holds 5000.
            EXPECT_EQ(std::memcmp(out, data.data(), n), 0) << c.name;
            std::free(out);
        }
    }
    unsigned char* out = nullptr;
    EXPECT_EQ(ZipUtils::gxInflateGXZFile(home("missing.gxz").c_str(), &out), -1);
}

TEST(GXZTest, EncodedFileDecodesWithTheKey) {
    ZipUtils::setPvrEncryptionKey(0x12345678u, 0x9abcdef0u, 0x0f1e2d3cu, 0x4b5a6978u);
    const std::vector<unsigned char> data = pattern(20000);
    std::vector<unsigned char> file = gxzFile("GXZp", 0, 0, 20000, zlibCompress(data));
    // The coding works on 32-bit words, so the tail is padded: 10 bytes become (10 + 3) / 4 * 4 =
    // 12. The zeros lie behind the end of the zlib stream and don't disturb inflating. Offset 12
    // is where the length field starts, so that field is encoded along with the body.
    file.resize(12 + (file.size() - 12 + 3) / 4 * 4, 0);  // whole words after offset 12
    // Encoding is the same XOR as decoding.
    std::vector<unsigned int> words((file.size() - 12) / 4);
    std::memcpy(words.data(), file.data() + 12, words.size() * 4);
    ZipUtils::gxDecodeEncodedPvr(words.data(), words.size());
    std::memcpy(file.data() + 12, words.data(), words.size() * 4);
    writeFile(home("encoded.gxz"), file);
    unsigned char* out = nullptr;
    ASSERT_EQ(ZipUtils::gxInflateGXZFile(home("encoded.gxz").c_str(), &out), 20000);
    EXPECT_EQ(std::memcmp(out, data.data(), 20000), 0);
    std::free(out);

    // A wrong key leaves garbage, which is refused.
    ZipUtils::setPvrEncryptionKeyPart(0, 1);
    EXPECT_EQ(ZipUtils::gxInflateGXZFile(home("encoded.gxz").c_str(), &out), -1);
    // The pointer still held the buffer freed above, so null proves that the failed call reset it.
    EXPECT_EQ(out, nullptr);
}

TEST(GXZTest, DecodingTouchesTheFirst512WordsThenEvery64th) {
    // XOR with zero leaves the keystream word itself, so any non-zero word has been touched.
    std::vector<unsigned int> words(2100, 0);
    ZipUtils::gxDecodeEncodedPvr(words.data(), words.size());
    int changed = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        // For 2100 words this gives 512 plus the 25 indices 512, 576, up to 2048, which is 537.
        const bool expected = i < 512 || (i - 512) % 64 == 0;
        if (!expected) {
            EXPECT_EQ(words[i], 0u) << i;
        }
        changed += words[i] != 0;
    }
    EXPECT_GE(changed, 530);  // 537 words are touched; a keystream word may be 0
}

// A character beyond 16 bits becomes two units: 0x1F600 less 0x10000 is 0xF600, which splits into
// 0xD83D and 0xDE00. Overlong forms, surrogates, cut sequences and values above 0x10FFFF are
// refused, and one bad byte rejects the whole text, even after a valid "a".
TEST(UTF8Test, ConversionTable) {
    struct Case {
        const char* in;
        std::vector<unsigned short> out;
        bool ok;
    } cases[] = {{"", {}, true},
                 {"ab", {'a', 'b'}, true},
                 {"\xE4\xB8\xAD", {0x4E2D}, true},
                 {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}, true},
                 {"\xC0", {}, false},
                 {"\xC0\x80", {}, false},
                 {"\xED\xA0\x80", {}, false},  // a surrogate
                 {"\xE4\xB8", {}, false},      // cut off
                 {"\xF4\x90\x80\x80", {}, false},
                 {"a\xFF", {}, false}};
    for (const Case& c : cases) {
        // Failure must leave the length unwritten, which the -1 shows.
        int length = -1;
        unsigned short* u = gx_utf8_to_utf16(c.in, &length);
        if (!c.ok) {
            EXPECT_EQ(u, nullptr) << c.in;
            EXPECT_EQ(length, -1) << c.in;
            continue;
        }
        ASSERT_NE(u, nullptr) << c.in;
        EXPECT_EQ(length, static_cast<int>(c.out.size()));
        // No length is passed, so the converted text has to end with a zero unit.
        EXPECT_EQ(gx_utf16_vector_from_text(u), c.out) << c.in;
        delete[] u;
    }
    EXPECT_EQ(gx_utf8_to_utf16(nullptr), nullptr);

    std::string source = "a\xE4\xB8\xAD";
    // At worst each source byte becomes one 4-byte character.
    std::vector<char> buffer(source.size() * 4);
    char* result = buffer.data();
    const unsigned char* error = nullptr;
    ASSERT_TRUE(ConvertUTF8toWide(4, source, result, error));
    // Two characters of 4 bytes each. The call advances result to the end of its output, so it is
    // set back before the next conversion.
    EXPECT_EQ(result - buffer.data(), 8);
    result = buffer.data();
    ASSERT_TRUE(ConvertUTF8toWide(1, source, result, error));
    EXPECT_EQ(result - buffer.data(), 4);
    source = "ok\xC1\x81";
    EXPECT_FALSE(ConvertUTF8toWide(1, source, result, error));
    // The error pointer marks the first bad byte, behind the two valid letters, and points into
    // source.
    EXPECT_EQ(error, reinterpret_cast<const unsigned char*>(source.data()) + 2);
    EXPECT_DEATH(ConvertUTF8toWide(3, source, result, error), "WideCharWidth == 1");
}

TEST(UTF8Test, SpacesAndTrimming) {
    // The values include the edges of ranges: 9 and 13 count while 8 and 14 don't, and 8202 counts
    // while 8203 doesn't.
    for (unsigned short s : {9, 13, 32, 133, 160, 5760, 8192, 8202, 8232, 8233, 8239, 8287, 12288})
        EXPECT_TRUE(gx_is_unicode_space(s)) << s;
    for (unsigned short s : {8, 14, 97, 8203, 12289}) EXPECT_FALSE(gx_is_unicode_space(s)) << s;

    // 0x3000 is 12288 from the list above, so trimming goes by the Unicode spaces and not just
    // ASCII. Nothing but spaces leaves an empty vector.
    std::vector<unsigned short> spaces{' ', 0x3000, '\t'};
    gx_utf16_trim_trailing_whitespace(&spaces);
    EXPECT_TRUE(spaces.empty());
    std::vector<unsigned short> word{' ', 'a', ' ', 'b'};
    gx_utf16_trim_trailing_whitespace(&word);
    // Leading and inner spaces stay.
    EXPECT_EQ(word.size(), 4u);
    std::vector<unsigned short> tail{'a', ' ', ' '};
    gx_utf16_trim_trailing_whitespace(&tail);
    EXPECT_EQ(tail.size(), 1u);
    EXPECT_EQ(gx_utf16_find_last_not_char({'a', 'b', 'b'}, 'b'), 0);
    // -1 means that every unit matches, which also holds for no other result, as indices start at
    // 0.
    EXPECT_EQ(gx_utf16_find_last_not_char({'b', 'b'}, 'b'), -1);
}

TEST(SupportNumericsTest, PotClampPointsMatrixAndClock) {
    // A power of two maps to itself, and 0 stays 0.
    const unsigned long pots[][2] = {{0, 0}, {1, 1}, {5, 8}, {64, 64}, {65, 128}};
    for (const auto& p : pots) EXPECT_EQ(gxNextPOT(p[0]), p[1]) << p[0];
    // Bounds given in the wrong order are swapped, so this clamps to 0..10.
    EXPECT_EQ(clampf(5, 10, 0), 5);
    EXPECT_EQ(clampf(-1, 10, 0), 0);
    EXPECT_EQ(clampf(11, 0, 10), 10);
    // A zero vector has no direction; the x axis is returned instead of dividing by its length.
    EXPECT_TRUE(gxpNormalize(GXPointZero).equals(GXPoint(1, 0)));
    EXPECT_TRUE(gxpNormalize(GXPoint(3, 4)).equals(GXPoint(0.6f, 0.8f)));
    EXPECT_FLOAT_EQ(gxpLength(GXPoint(3, 4)), 5);
    EXPECT_FLOAT_EQ(gxpToAngle(GXPoint(0, 1)), 1.5707964f);

    float m[16];
    const GXAffineTransform t = affineTransformMake(1, 2, 3, 4, 5, 6);
    CGAffineToGL(&t, m);
    // Column-major order: a and b open the first column, c and d the second, and tx and ty land in
    // slots 12 and 13.
    const float expected[16] = {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], expected[i]) << i;

    // Time moves only by advance while this object lives, so the difference can be checked
    // exactly.
    platform::ScopedManualClock clock;
    gx_timeval before{}, after{};
    EXPECT_EQ(GXTime::gettimeofdayGX(&before, nullptr), 0);
    clock->advance(std::chrono::milliseconds(1500));
    GXTime::gettimeofdayGX(&after, nullptr);
    // Seconds and microseconds are joined first, as the microsecond field alone may fall when a
    // second rolls over.
    EXPECT_EQ((after.tv_sec - before.tv_sec) * 1000000 + (after.tv_usec - before.tv_usec), 1500000);
    EXPECT_EQ(GXTime::gettimeofdayGX(nullptr, nullptr), 0);
}
