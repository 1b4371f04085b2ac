/*
 * Pins the text helpers of protocol/base with tables of cases: character set conversion, Base64
 * and the small string functions. The GBK and UTF-8 constants spell the same characters in both
 * sets, so one pair serves as input in one direction and as expected output in the other.
 * Conversion tests start with "old" in the output, and the area test starts with '#' in its
 * buffers, so a value that was written can be told from one that was left alone. The tests share
 * nothing but the constants.
 */
#include "protocol/base/Base64.h"
#include "protocol/base/CodeConvert.h"
#include "protocol/base/StringUtil.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

const std::string kZhongWenGbk = "\xD6\xD0\xCE\xC4";  // 中文
const std::string kZhongWenUtf8 = "\xE4\xB8\xAD\xE6\x96\x87";
const std::string kGbkOnly = "\x81\x40";  // 丂: in GBK, not in GB2312
const std::string kGbkOnlyUtf8 = "\xE4\xB8\x82";

TEST(TextTest, CodeConvertCases) {
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        std::string in;
        int result;
        std::string out;
    };
    // A failed conversion returns -1 but leaves what came before the bad byte: "x\xFFy" gives "x".
    // The first 4 bytes of the UTF-8 text are one whole character and one byte of the next, so
    // only 2 GBK bytes come out.
    const Case cases[] = {
        {"gbk to utf-8", "GBK", "UTF-8", "ab" + kZhongWenGbk, 0, "ab" + kZhongWenUtf8},
        {"gb2312 to utf-8", "GB2312", "UTF-8", kZhongWenGbk, 0, kZhongWenUtf8},
        {"gbk-only character from gbk", "GBK", "UTF-8", kGbkOnly, 0, kGbkOnlyUtf8},
        {"gbk-only character from gb2312", "GB2312", "UTF-8", "a" + kGbkOnly, -1, "a"},
        {"cut lead byte at the end", "GBK", "UTF-8", kZhongWenGbk + "\xD6", -1, kZhongWenUtf8},
        {"stray byte in the middle", "GBK", "UTF-8", "x\xFFy", -1, "x"},
        {"utf-8 to gbk", "UTF-8", "GBK", "a" + kZhongWenUtf8, 0, "a" + kZhongWenGbk},
        {"broken utf-8 to gbk", "UTF-8", "GBK", kZhongWenUtf8.substr(0, 4), -1, kZhongWenGbk.substr(0, 2)},
        {"empty", "GBK", "UTF-8", "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = "old";
        EXPECT_EQ(CodeConvert(c.from, c.to, c.in.data(), c.in.size(), out, 1200), c.result);
        EXPECT_EQ(out, c.out);
    }
    // An unknown character set fails before the output is touched, while a failure inside the text
    // replaces the old content.
    std::string untouched = "old";
    EXPECT_EQ(CodeConvert("NO-SUCH-SET", "UTF-8", "a", 1, untouched), -1);
    EXPECT_EQ(untouched, "old");
}

TEST(TextTest, CodeConvertByCharDropsWhatFormsNoCharacter) {
    struct Case {
        const char* name;
        std::string in;
        int result;
        std::string out;
    };
    // Bad bytes are skipped and the rest goes on, so 0 means that something was converted. Empty
    // input therefore gives -1 here, where CodeConvert gives 0.
    const Case cases[] = {
        {"stray byte in the middle", kZhongWenGbk.substr(0, 2) + "\xFF" + kZhongWenGbk.substr(2), 0, kZhongWenUtf8},
        {"cut lead byte at the end", "ok\xD6", 0, "ok"},
        {"nothing converts", "\xFF\xFF", -1, ""},
        {"empty", "", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = "old";
        EXPECT_EQ(CodeConvertByChar("GB2312", "UTF-8", c.in.data(), c.in.size(), out, 1200), c.result);
        EXPECT_EQ(out, c.out);
    }
}

TEST(TextTest, Base64Rfc4648Vectors) {
    // Lengths 0 to 6 meet each remainder of 3: one byte over ends in "==", two in "=", none
    // without padding.
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(Base64Encode(plain), encoded);
        EXPECT_EQ(Base64Decode(encoded), plain);
        char area[16] = {};
        EXPECT_EQ(Base64Encode(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), area, sizeof(area)),
                  static_cast<int>(encoded.size()));
        EXPECT_EQ(std::string(area), encoded);
    }
    // 300 bytes become 400 characters, well past the 76 at which MIME breaks lines; the text must
    // stay on one line.
    const std::string longInput(300, '\xA5');
    const std::string longText = Base64Encode(longInput);
    EXPECT_EQ(longText.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(Base64Decode(longText), longInput);
}

TEST(TextTest, Base64DecodeSkipsForeignCharactersAndLeftovers) {
    EXPECT_EQ(Base64Decode("Zm9v\r\nYm Fy"), "foobar");
    EXPECT_EQ(Base64Decode("Zm9v\xC3\xA9YmFy"), "foobar");
    EXPECT_EQ(Base64Decode("Zg"), "f");       // two left: one byte
    EXPECT_EQ(Base64Decode("Zm9vY"), "foo");  // one left: nothing
    // A padding sign does not end the text; it is skipped like any foreign character, which leaves
    // Zm9v.
    EXPECT_EQ(Base64Decode("=Zm=9v="), "foo");
    EXPECT_EQ(Base64Decode("===="), "");
}

TEST(TextTest, Base64AreasAreNeverOverrun) {
    const unsigned char in[] = "foobar";
    char small[7] = {'#', '#', '#', '#', '#', '#', '#'};
    // Two groups would need 8 characters, so with 6 allowed one group is written. The '#' right
    // behind it shows that no terminating zero is added.
    EXPECT_EQ(Base64Encode(in, 6, small, 6), 4);  // only whole groups that fit
    EXPECT_EQ(std::string(small, 7), "Zm9v###");
    unsigned char out[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(Base64Decode("Zm9vYmFy", 8, out, 3), 3);
    EXPECT_EQ(out[3], '#');
    EXPECT_EQ(Base64Decode(nullptr, 4, out, 3), 0);
    EXPECT_EQ(Base64Encode(nullptr, 4, small, 7), 0);
}

TEST(TextTest, SmallUtilities) {
    EXPECT_EQ(IntToString(-5), "-5");
    EXPECT_EQ(IntToString(0), "0");
    EXPECT_EQ(ReplaceAll("a<b>&c<", "<", ""), "ab>&c");
    EXPECT_EQ(ReplaceAll("aaa", "a", "bb"), "bbbbbb");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    // The third argument stands in for an empty part at the start, in the middle or at the end, so
    // the other parts keep their positions.
    EXPECT_EQ(Split("a,,b", ",", "-"), (std::vector<std::string>{"a", "-", "b"}));
    EXPECT_EQ(Split("a,b,", ",", "-"), (std::vector<std::string>{"a", "b", "-"}));
    EXPECT_EQ(Split(",a", ",", "-"), (std::vector<std::string>{"-", "a"}));
    EXPECT_EQ(Split("abc", "|", "-"), (std::vector<std::string>{"abc"}));
    EXPECT_THROW(Split("", ",", "-"), std::invalid_argument);
    // EXPECT_THROW checks the type alone, so the message is compared in a catch block, and
    // ADD_FAILURE catches a call that returns.
    try {
        Split("a", "", "-");
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "split:empty string/0");
    }
}

}  // namespace
