// Our DES against OpenSSL's DES-ECB, used here only as a reference.
#include "protocol/base/CDes.h"
#include "protocol/base/DesEncryptString.h"
#include "support/ReferenceDes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Fixes the cipher to one known key, block and result, without the reference code. One 8-byte
// block comes out as 16 upper-case hex digits.
TEST(DesTest, StandardVector) {
    CDes des;
    const unsigned char key[8] = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
    const unsigned char plain[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    des.SetKey(key, 8);
    ASSERT_TRUE(des.EncryptAll(plain, 8));
    EXPECT_STREQ(des.GetHexResult(), "85E813540F0AB405");
}

TEST(DesTest, MatchesTheReferenceOnZeroPaddedTexts) {
    // Keys of 7, 8 and 9 bytes: below, at and above the 8 bytes DES uses.
    for (const std::string key : {"abcdefg", "k3y!8byt", "ninebytes"}) {
        for (const std::string text : {"x", "12345678", "123456789", "password12345678"}) {
            SCOPED_TRACE(key + " / " + text);
            std::string result;
            ASSERT_EQ(DesEncryptString(key, text, result), 1);
            // The length rounds up to whole blocks, and each gives 16 digits: 9 bytes make (9 + 7)
            // / 8 = 2 blocks, so 32 digits.
            EXPECT_EQ(result.size(), 16 * ((text.size() + 7) / 8));
            EXPECT_EQ(result, testsupport::referenceDesHex(key, text));
        }
    }
}

TEST(DesTest, ShortKeyIsZeroExtendedAndLongKeyCut) {
    std::string a, b, c, d;
    ASSERT_EQ(DesEncryptString("abcdefg", "text", a), 1);
    // The explicit length 8 keeps the trailing NUL in the key; built from the bare literal, the
    // string would stop at it and repeat the first case.
    ASSERT_EQ(DesEncryptString(std::string("abcdefg\0", 8), "text", b), 1);
    EXPECT_EQ(a, b);
    ASSERT_EQ(DesEncryptString("abcdefgh", "text", c), 1);
    ASSERT_EQ(DesEncryptString("abcdefghXYZ", "text", d), 1);
    EXPECT_EQ(c, d);
}

TEST(DesTest, SameBlockGivesSameDigitsAnywhere) {
    std::string result;
    ASSERT_EQ(DesEncryptString("key", "ABCDEFGHABCDEFGH", result), 1);
    // Blocks are enciphered independently, without chaining, so equal blocks show as equal digits.
    EXPECT_EQ(result.substr(0, 16), result.substr(16, 16));
}

TEST(DesTest, RefusedInputsLeaveTheResult) {
    std::string result = "keep";
    EXPECT_EQ(DesEncryptString("", "text", result), 0);
    EXPECT_EQ(DesEncryptString("key", "", result), 0);
    EXPECT_EQ(DesEncryptString("key", std::string(4097, 'a'), result), 0);
    EXPECT_EQ(result, "keep");
    // 4096 bytes is the longest accepted text: 512 full blocks, hence 512 * 16 = 8192 digits.
    EXPECT_EQ(DesEncryptString("key", std::string(4096, 'a'), result), 1);
    EXPECT_EQ(result.size(), 8192u);
    EXPECT_EQ(result, testsupport::referenceDesHex("key", std::string(4096, 'a')));
}

}  // namespace
