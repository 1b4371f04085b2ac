/*
 * Checks the text helpers by feeding fixed inputs through them and comparing exact bytes:
 * character set conversion, UTF-8 measuring and cutting, Base64, MD5, UUIDs, percent-escaping,
 * dates, regular expressions and the masking of secrets in log lines. Several tests walk a table,
 * and where a conversion has an inverse the loop runs it both ways, so one row pins both
 * directions. Functions that can fail return an optional, which the tests either assert before use
 * or read with a "?" fallback. The date tests share a fixture that replaces the process's time
 * zone and puts it back afterwards.
 */
#include "platform/foundation/Base64.h"
#include "platform/foundation/Charset.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/PercentEscape.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/Utf8.h"
#include "platform/foundation/Uuid.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

using namespace platform;

namespace {

// Writes two lowercase digits per byte, high half first, so that binary results can be compared
// and printed: byte 0xd6 gives d[13] and d[6], "d6".
std::string hex(std::string_view bytes) {
    static const char* d = "0123456789abcdef";
    std::string out;
    // The loop variable has to be unsigned: where plain char is signed, a byte of 0x80 or more
    // would shift to a negative index into the digit table.
    for (const unsigned char c : bytes) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

// The inverse of hex for test data. Text that does not start with a hex digit makes std::stoi
// throw, which fails the test.
std::string unhex(std::string_view h) {
    std::string out;
    // Comparing i + 1 with the size keeps an empty string out of the loop without an unsigned
    // subtraction, and it drops an odd digit left at the end.
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16));
    return out;
}

// ---- character sets ----

struct CharsetCase {
    TextEncoding encoding;
    std::string utf8;
    std::optional<std::string> encodedHex;  // nullopt: not representable
};

TEST(Charset, EncodeAndDecodeTable) {
    // The same character can differ by target: 镕 has the two-byte code e946 in GBK and GB18030 but
    // none in GB2312. GB18030 also has four-byte codes, so ä and the emoji convert there, while
    // GBK has to refuse the emoji.
    const CharsetCase cases[] = {
        {TextEncoding::Gbk, "中文", "d6d0cec4"},
        {TextEncoding::Gb2312, "中文", "d6d0cec4"},
        {TextEncoding::Gb18030, "中文", "d6d0cec4"},
        {TextEncoding::Gbk, "abc，", "616263a3ac"},
        {TextEncoding::Gbk, "镕", "e946"},
        {TextEncoding::Gb2312, "镕", std::nullopt},  // GBK-only character
        {TextEncoding::Gb18030, "镕", "e946"},
        {TextEncoding::Gb18030, "ä", "81308a31"},
        {TextEncoding::Gb18030, "\xF0\x9F\x98\x80", "9439fc36"},
        {TextEncoding::Gbk, "\xF0\x9F\x98\x80", std::nullopt},
        {TextEncoding::Gbk, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(encodingName(c.encoding)) + " " + c.utf8);
        const auto encoded = fromUtf8(c.utf8, c.encoding);
        // Compares success with expected success, so a conversion that wrongly succeeds fails the
        // row just as a missing one does. The assertion also guards the dereferences below.
        ASSERT_EQ(encoded.has_value(), c.encodedHex.has_value());
        // Both sides are empty here, so there are no bytes to compare or decode.
        if (!encoded) continue;
        EXPECT_EQ(hex(*encoded), *c.encodedHex);
        // Decoding starts from the bytes just produced, which the line above has compared with the
        // table.
        const auto decoded = toUtf8(*encoded, c.encoding);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, c.utf8);
    }
}

TEST(Charset, BrokenInputFailsWithoutOverRead) {
    struct Broken {
        TextEncoding encoding;
        std::string bytes;
        // A fragment the error message has to contain, which tells input that ends too early from
        // input that is wrong in the middle.
        const char* why;
    };
    // In d6d0ce the pair d6d0 is complete and ce then waits for a second byte that does not come.
    // In d620 the second byte is present, but 0x20 cannot follow a lead byte, so that row expects
    // "invalid" and not "cut".
    const Broken cases[] = {
        {TextEncoding::Gbk, unhex("d6d0ce"), "cut"},  // cut lead byte at the end
        {TextEncoding::Gb18030, unhex("d6d0ce"), "cut"},
        {TextEncoding::Gb2312, unhex("d6"), "cut"},
        {TextEncoding::Gb18030, unhex("8130"), "cut"},    // half a four-byte sequence
        {TextEncoding::Gbk, unhex("41ff42"), "invalid"},  // stray byte
        {TextEncoding::Gb18030, unhex("ff"), "invalid"},
        {TextEncoding::Gbk, unhex("d620"), "invalid"},  // lead byte with a bad trail byte
        {TextEncoding::Utf8, unhex("e4b8"), "UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hex(c.bytes));
        // Copy into an exact-size heap block so that any read past the end trips ASan.
        std::unique_ptr<char[]> exact(new char[c.bytes.size()]);
        std::copy(c.bytes.begin(), c.bytes.end(), exact.get());
        std::string error;
        // The length is passed explicitly because the block has no terminating zero.
        EXPECT_FALSE(toUtf8(std::string_view(exact.get(), c.bytes.size()), c.encoding, &error));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
    std::string error;
    // The other direction has to check its source too: 中 is E4 B8 AD in UTF-8 and the last byte is
    // missing here.
    EXPECT_FALSE(fromUtf8("ab\xE4\xB8", TextEncoding::Gb18030, &error));  // cut UTF-8 input
    EXPECT_FALSE(error.empty());
    // A failure leaves the thread's converter usable.
    EXPECT_EQ(gbkToUtf8(unhex("d6d0")).value_or("?"), "中");
}

// Three different measures are in play: UTF-16 units, characters and bytes. Mixing them up goes
// unnoticed with ASCII, so the rows use Chinese text and an emoji.
TEST(Utf8, LengthsAndCuts) {
    EXPECT_EQ(utf16Length("abc"), 3u);
    EXPECT_EQ(utf16Length("中文"), 2u);
    // One unit for a, a surrogate pair for the emoji and one unit for 中 make 4; the character
    // count of the same text below is 3.
    EXPECT_EQ(utf16Length("a\xF0\x9F\x98\x80中"), 4u);
    // A byte that is not UTF-8 counts as one unit instead of failing the call.
    EXPECT_EQ(utf16Length("a\xff"), 2u);
    EXPECT_EQ(utf8CharacterCount("a\xF0\x9F\x98\x80中"), 3u);
    // The limit is in bytes and a character is kept whole or dropped. 中 takes three bytes, so a
    // limit of 2 leaves nothing, and a limit of 4 leaves room for 中 and a.
    EXPECT_EQ(truncateUtf8("中ab", 2), "");
    EXPECT_EQ(truncateUtf8("中ab", 4), "中a");
    EXPECT_EQ(truncateUtf8("ab中", 4), "ab");
    EXPECT_TRUE(isValidUtf8("中文"));
    EXPECT_FALSE(isValidUtf8("\xC0\x80"));      // overlong
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80"));  // surrogate
    // The two bytes of the unfinished character are replaced one by one, which gives two
    // replacement characters.
    EXPECT_EQ(sanitizeUtf8("a\xE4\xB8"), "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

// ---- Base64 ----

TEST(Base64, Rfc4648Vectors) {
    const std::pair<std::string, std::string> vectors[] = {{"", ""},
                                                           {"f", "Zg=="},
                                                           {"fo", "Zm8="},
                                                           {"foo", "Zm9v"},
                                                           {"foob", "Zm9vYg=="},
                                                           {"fooba", "Zm9vYmE="},
                                                           {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(base64Encode(plain), encoded);
        // The "?" stands for failure, so the empty row also proves that decoding "" succeeds with
        // an empty result.
        EXPECT_EQ(base64Decode(encoded).value_or("?"), plain);
    }
    // The bits of fb ff split into 62, 63 and 60, which are +, / and 8. This pins the standard
    // alphabet, since the URL form uses other characters for 62 and 63.
    EXPECT_EQ(base64Encode(std::string("\xfb\xff", 2)), "+/8=");
}

TEST(Base64, CrlfWrappedForm) {
    std::string data;
    // The product runs up to 693 and the cast keeps its low eight bits, so the data includes zero
    // bytes and bytes above 0x7f.
    for (int i = 0; i < 100; ++i) data += static_cast<char>(i * 7);
    // 48 bytes make 16 groups of four characters. A size of exactly 64 means that a full last line
    // gets no line break after it.
    EXPECT_EQ(base64Encode(data.substr(0, 48), Base64Lines::Wrap64Crlf).size(), 64u);  // exactly one line
    const std::string wrapped = base64Encode(data, Base64Lines::Wrap64Crlf);
    // 100 bytes need 34 groups, hence 136 characters, plus two breaks of two bytes. The assertion
    // comes first because substr throws when its start lies past the end.
    ASSERT_EQ(wrapped.size(), 136u + 4);  // 136 characters on lines of 64, 64 and 8
    EXPECT_EQ(wrapped.substr(64, 2), "\r\n");
    // The second break sits at 64 + 2 + 64 = 130, so the last line starts at 132, where the next
    // search begins.
    EXPECT_EQ(wrapped.substr(130, 2), "\r\n");
    EXPECT_EQ(wrapped.find("\r\n", 132), std::string::npos);
    EXPECT_EQ(base64Decode(wrapped).value_or("?"), data);
}

TEST(Base64, DecoderRejectsOrIgnoresGarbage) {
    // Line breaks and spaces are skipped even in the default mode; other foreign characters need
    // Base64Garbage::Ignore.
    EXPECT_EQ(base64Decode("Zm9v\r\n YmFy").value_or("?"), "foobar");
    EXPECT_EQ(base64Decode("Zg").value_or("?"), "f");  // padding optional
    // "Z" and "Zm9vY" leave a single character over, whose six bits cannot fill a byte. The rows
    // with = have data after the padding, too much padding, or padding before the data.
    for (const char* bad : {"Zm9v!", "Z", "Zm9vY", "Zg=a", "Zg===", "=Zg", "Zm9v\x80"})
        EXPECT_FALSE(base64Decode(bad)) << bad;
    EXPECT_EQ(base64Decode("Zm9v!Ym*Fy", Base64Garbage::Ignore).value_or("?"), "foobar");
}

// ---- MD5 and UUID ----

TEST(Md5, Vectors) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {"中文", "a7bac2239fcdcb3a067903d8077c4a07"},
    };
    for (const auto& [text, digest] : vectors) {
        EXPECT_EQ(md5LowerHex(text), digest);
        std::string upper = digest;
        // The cast to unsigned char is required by std::toupper, whose behaviour is undefined for
        // negative values other than EOF.
        for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(md5UpperHex(text), upper);
    }
}

TEST(Uuid, FormatAndUniqueness) {
    // The fixed 4 is the version digit of a random UUID and [89AB] its variant digit. Lowercase
    // letters do not match, so the case of the output is pinned as well.
    const auto shape = Regex::compile("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");
    ASSERT_TRUE(shape);
    const std::string a = makeUuid(), b = makeUuid();
    EXPECT_TRUE(shape->matches(a)) << a;
    EXPECT_NE(a, b);
}

// ---- percent-escaping ----

TEST(PercentEscape, Utf8AndGb18030Tables) {
    struct Case {
        std::string text;
        // Characters to escape on top of those escaped by default.
        std::string extra;
        std::string utf8;
        std::string gb18030;
    };
    // By default the separators of an address stay as they are, so a whole URL passes unchanged; a
    // value that goes inside a parameter needs the extra set, which turns + into %2B. The percent
    // sign becomes %25, without which unescaping could not restore the text.
    const Case cases[] = {
        {"中文 a+b", "", "%E4%B8%AD%E6%96%87%20a+b", "%D6%D0%CE%C4%20a+b"},
        {"中文 a+b", std::string(kUrlReservedCharacters), "%E4%B8%AD%E6%96%87%20a%2Bb", "%D6%D0%CE%C4%20a%2Bb"},
        {"http://h/p?a=1&b=2#f", "", "http://h/p?a=1&b=2#f", "http://h/p?a=1&b=2#f"},
        {"a\r\nb", "", "a%0D%0Ab", "a%0D%0Ab"},
        {"100%", "", "100%25", "100%25"},
        {"[x]{y}|\\^`\"<>", "", "%5Bx%5D%7By%7D%7C%5C%5E%60%22%3C%3E", "%5Bx%5D%7By%7D%7C%5C%5E%60%22%3C%3E"},
        {"-_.!~*'()", "", "-_.!~*'()", "-_.!~*'()"},
        {"a/b=c", "/=", "a%2Fb%3Dc", "a%2Fb%3Dc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(percentEscape(c.text, c.extra), c.utf8);
        // The overload that takes an encoding returns an optional, because the text may not
        // convert; for UTF-8 it has to agree with the plain overload.
        EXPECT_EQ(percentEscape(c.text, TextEncoding::Utf8, c.extra).value_or("?"), c.utf8);
        EXPECT_EQ(percentEscape(c.text, TextEncoding::Gb18030, c.extra).value_or("?"), c.gb18030);
        // A plus sign comes back as a plus sign and not as a space, as the first row shows.
        EXPECT_EQ(percentUnescape(c.utf8).value_or("?"), c.text);
        EXPECT_EQ(percentUnescape(c.gb18030, TextEncoding::Gb18030).value_or("?"), c.text);
    }
    EXPECT_FALSE(percentEscape("\xE4\xB8", TextEncoding::Gb18030));  // not text
    // The first four are cut short or hold a digit that is not hexadecimal. %FF is well formed,
    // but the byte it gives is not UTF-8.
    for (const char* bad : {"%4", "%", "%zz", "a%G1", "%FF"}) EXPECT_FALSE(percentUnescape(bad)) << bad;
}

// ---- dates ----

class DateFormats : public ::testing::Test {
protected:
    // The sign in a POSIX zone string is reversed, so CST-8 lies eight hours ahead of UTC. The
    // call to tzset makes the C library read the changed variable.
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // The value is copied into a string because the pointer from getenv may stop being valid
        // once setenv runs.
        m_saved = tz != nullptr ? std::optional<std::string>(tz) : std::nullopt;
        ::setenv("TZ", "CST-8", 1);  // China Standard Time, no daylight saving
        ::tzset();
    }
    void TearDown() override {
        if (m_saved)
            ::setenv("TZ", m_saved->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    // Empty means that TZ was not set, which TearDown has to tell apart from a TZ set to an empty
    // string.
    std::optional<std::string> m_saved;
};

using Date = DateFormatter::Date;
// Builds an instant from seconds since 1970 in UTC; the time zone plays no part, and negative
// seconds fall before 1970.
Date at(int64_t seconds, int millis = 0) {
    return Date(std::chrono::seconds(seconds)) + std::chrono::milliseconds(millis);
}

TEST_F(DateFormats, FormatAndParseTable) {
    const Date when = at(1709618829, 123);  // 2024-03-05 14:07:09.123 in UTC+8, a Tuesday
    struct Case {
        const char* pattern;
        const char* text;
        std::optional<int64_t> parsedMs;  // what the text parses back to; nullopt: not compared
    };
    const int64_t day = 1709568000;  // 2024-03-05 00:00 local
    // A field absent from the pattern is lost in the text, so most parsed values end in 000
    // milliseconds or fall on local midnight. With no date the day is 1970-01-01, where 14:07:09
    // local is 06:07:09 UTC, hence the 6 in the sum. Quoted letters are literal text and two
    // quotes stand for one.
    const Case cases[] = {
        {"yyyy-MM-dd HH:mm:ss", "2024-03-05 14:07:09", 1709618829000},
        {"yyyyMMddHHmmss", "20240305140709", 1709618829000},
        {"yyyyMMdd", "20240305", day * 1000},
        {"yyyy-MM-dd", "2024-03-05", day * 1000},
        {"HH:mm:ss", "14:07:09", (6 * 3600 + 7 * 60 + 9) * 1000LL},  // 1970-01-01 local
        {"MM-dd HH:mm", "03-05 14:07", std::nullopt},
        {"yyyy年MM月dd日", "2024年03月05日", day * 1000},
        {"yyyy-MM-dd'T'HH:mm:ss.SSS", "2024-03-05T14:07:09.123", 1709618829123},
        {"h:mm a", "2:07 下午", std::nullopt},
        {"yy/M/d E", "24/3/5 周二", day * 1000},
        {"EEEE", "星期二", std::nullopt},
        {"'at' HH'h' ''mm''", "at 14h '07'", std::nullopt},
        {"mm", "07", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        const DateFormatter f(c.pattern);
        EXPECT_EQ(f.format(when), c.text);
        const auto parsed = f.parse(c.text);
        // Rows without a comparable value still have to parse.
        ASSERT_TRUE(parsed);
        if (c.parsedMs) {
            EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(parsed->time_since_epoch()).count(),
                      *c.parsedMs);
        }
    }
    EXPECT_EQ(formatDate(at(1709618829), "h a"), "2 下午");
    // The English marker is read although formatting writes the Chinese one. The pattern has no
    // seconds, so the 9 seconds of the sample time are taken off.
    EXPECT_EQ(parseDate("2024-03-05 02:07 PM", "yyyy-MM-dd hh:mm a"), at(1709618829 - 9));
    EXPECT_EQ(parseDate("2024-3-5", "yyyy-M-d"), at(day));
}

TEST_F(DateFormats, UnreadableDatesFail) {
    // A value outside its range fails instead of rolling over: 30 February does not become 1
    // March, and 24:00 does not become the next day. The whole text has to be used up and the
    // whole pattern filled, so a trailing x and a missing digit fail too.
    const std::pair<const char*, const char*> cases[] = {
        {"2024-02-30 00:00:00", "yyyy-MM-dd HH:mm:ss"},
        {"2024-13-01", "yyyy-MM-dd"},
        {"2024-03-05 24:00:00", "yyyy-MM-dd HH:mm:ss"},
        {"2024-03-05 14:07", "yyyy-MM-dd HH:mm:ss"},
        {"2024-03-05 14:07:09x", "yyyy-MM-dd HH:mm:ss"},
        {"2024030514070", "yyyyMMddHHmmss"},
        {"", "yyyy-MM-dd"},
        {"abc", "HH:mm:ss"},
        {"13:00 PM", "hh:mm a"},
    };
    for (const auto& [text, pattern] : cases) EXPECT_FALSE(parseDate(text, pattern)) << text << " / " << pattern;
}

// Runs outside the fixture, because this form is in UTC and the local zone must not affect it.
// 06:07:09Z is the instant that the fixture's zone shows as 14:07:09.
TEST(Iso8601, UtcRoundTrip) {
    EXPECT_EQ(formatIso8601(at(0)), "1970-01-01T00:00:00Z");
    EXPECT_EQ(formatIso8601(at(-1)), "1969-12-31T23:59:59Z");
    EXPECT_EQ(parseIso8601("2024-03-05T06:07:09Z"), at(1709618829));
    EXPECT_FALSE(parseIso8601("2024-03-05 06:07:09"));
}

// ---- regular expressions ----

TEST(Regex, CapturesAllMatchesAndReplace) {
    // The first group is greedy and an underscore is a word character, so it first takes
    // "ios_appstore" and then gives back until the second underscore can match.
    const auto bundle = Regex::compile(R"(_(\w+)_(\w+)\.app)");
    ASSERT_TRUE(bundle);
    const auto m = bundle->firstMatch("/var/x/Corvina_ios_appstore.app/Corvina");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->group(1), "ios");
    EXPECT_EQ(m->group(2), "appstore");
    // "/var/x/" and "Corvina" are seven bytes each, so the match starts at the underscore at 14.
    EXPECT_EQ(m->offset(), 14u);

    // The lazy .+? stops at the first closing bracket; a greedy one would run from the first face
    // to the last.
    const auto faces = Regex::compile(R"(\[/(.+?)\](\d)?)");
    ASSERT_TRUE(faces);
    const auto all = faces->allMatches("你好[/微笑]和[/大哭]2!");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].group(1), "微笑");
    // An optional group that took no part is told from one that matched empty text by its matched
    // flag.
    EXPECT_FALSE(all[0][2].matched);
    EXPECT_EQ(all[1].group(1), "大哭");
    EXPECT_EQ(all[1].group(2), "2");
    EXPECT_EQ(faces->replace("a[/微笑]b[/哭]", "<$1>"), "a<微笑>b<哭>");
    EXPECT_EQ(faces->replace("a[/微笑]b[/哭]", "<$1>", false), "a<微笑>b[/哭]");

    const auto empty = Regex::compile("x*");
    ASSERT_TRUE(empty);
    // The three matches lie before 中, between the characters and at the end; stepping by bytes
    // would give seven.
    EXPECT_EQ(empty->allMatches("中文").size(), 3u);  // empty matches step whole characters
}

TEST(Regex, UserTextIsEscapedNeverCompiled) {
    // Holds characters with a meaning in patterns, and also \E, which would end a \Q quotation
    // early if the escaping relied on one.
    const std::string user = "a.b(c*)\\E[";
    const auto literal = Regex::compile(Regex::escape(user), Regex::CaseInsensitive);
    ASSERT_TRUE(literal);
    EXPECT_TRUE(literal->matches("xxA.B(C*)\\e[yy"));
    // An unescaped dot would accept the x here.
    EXPECT_FALSE(literal->matches("axb(cc)\\E["));
    // Dollar signs in a replacement refer to groups, so text that is to appear as typed needs its
    // own escaping, separate from that of the pattern.
    EXPECT_EQ(literal->replace("1 a.b(c*)\\E[ 2", Regex::escapeReplacement("$1 & $$")), "1 $1 & $$ 2");

    std::string error;
    EXPECT_FALSE(Regex::compile("a(b", Regex::None, &error));
    EXPECT_NE(error.find("offset"), std::string::npos) << error;

    // A pathological pattern gives up instead of hanging.
    const auto slow = Regex::compile("(a+)+$");
    ASSERT_TRUE(slow);
    // The nested repetition can split the run of a's in a huge number of ways, and the final b
    // makes each of them fail.
    EXPECT_FALSE(slow->matches(std::string(5000, 'a') + "b"));
    EXPECT_FALSE(slow->matches("\xff"));  // not UTF-8: no match, no error
    // tryMatches tells giving up from finding nothing.
    EXPECT_FALSE(slow->tryMatches(std::string(5000, 'a') + "b").has_value());
    EXPECT_EQ(slow->tryMatches("xyz"), std::optional<bool>(false));
    EXPECT_EQ(slow->tryMatches("baa"), std::optional<bool>(true));
}

}  // namespace

TEST(LogMasking, SecretParametersOfAnAddressAreMasked) {
    // A name counts in either case but has to be whole: mac and IFA are masked, machine and ifaddr
    // are not. A parameter can start after ?, &, ; or #, and the mask has the same length whatever
    // the value was.
    const struct {
        const char* address;
        const char* logged;
    } cases[] = {
        {"http://h/p?uidx=1&uid=2000&pwd=0cc175b9c0f1b6a8&udid=AB",
         "http://h/p?uidx=1&uid=2000&pwd=******&udid=******"},
        // The device's identifiers, by their whole names only.
        {"http://h/domobApplication.aspx?mac=0a:1b:2c&IFA=5E2F&type=1&series=aVBob25l&machine=x&ifaddr=y",
         "http://h/domobApplication.aspx?mac=******&IFA=******&type=1&series=aVBob25l&machine=x&ifaddr=y"},
        {"http://h/p?DeviceToken=abcd;Password=x#access_token=t",
         "http://h/p?DeviceToken=******;Password=******#access_token=******"},
        {"http://h/p?PWD=1&pwd=&token", "http://h/p?PWD=******&pwd=&token"},  // nothing to hide in the last two
        {"http://h/p?a=1&b=2&", "http://h/p?a=1&b=2&"},
        {"http://h/token=1", "http://h/token=1"},  // only parameters count
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(maskedAddress(c.address), c.logged);
    }
    // Takes just whether a secret is present, so the value itself does not reach the call.
    EXPECT_EQ(maskedSecret(true), "******");
    EXPECT_EQ(maskedSecret(false), "(null)");
}

// Every line that goes through the log keeps no secret, whatever carried it there: an address
// inside a chat line or a page load, a key and value in plain text, JSON.
TEST(LogMasking, EveryLoggedLineHidesSecretValues) {
    // The rows differ in what ends a value: a quote, a #, a space or the end of the line. A JSON
    // string is masked up to its closing quote, so "s 2" is hidden whole despite its space. A
    // longer word ending in DeviceToken counts as that name, while Mac inside m_listMacList does
    // not.
    const struct {
        const char* line;
        const char* logged;
    } cases[] = {
        {"contentStr = <a href='http://h/paystr.aspx?uidx=1&uid=u&pwd=0cc175b9c0f1b6a8&udid=D'>充值</a>",
         "contentStr = <a href='http://h/paystr.aspx?uidx=1&uid=u&pwd=******&udid=******'>充值</a>"},
        {"POST http://h/mobile_info_return.aspx?type=4&mac=0a1b2c3d&idx=10086&ifa=5E2F4A",
         "POST http://h/mobile_info_return.aspx?type=4&mac=******&idx=10086&ifa=******"},
        {"m_listMacList:3 pMacList:2", "m_listMacList:3 pMacList:2"},
        {"web page load: http://h/vip.aspx?uid=2&password=abc#top",
         "web page load: http://h/vip.aspx?uid=2&password=******#top"},
        {"notificationDeviceToken: 0A1B2C3D", "notificationDeviceToken: ******"},
        {"DeviceToken = 0A1B2C3D", "DeviceToken = ******"},
        {R"(reply {"token":"t-1","name":"x","Secret": "s 2"})",
         R"(reply {"token":"******","name":"x","Secret": "******"})"},
        {"pwd=a pwd=b", "pwd=****** pwd=******"},
        {"DeviceToken = ******", "DeviceToken = ******"},  // already masked
        {"password: ", "password: "},                      // nothing to hide
        {"http://h/p?a=1 time: 12:30 token", "http://h/p?a=1 time: 12:30 token"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(maskedLine(c.line), c.logged);
        // A new capture for each row, made before the call to log, so it holds just this row's
        // line.
        LogCapture capture;
        log(c.line);
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.lines().front(), c.logged);
    }
}
