// The game packets on their own: what the builder makes of the script's items and how the
// reader cuts a stream, whatever its splits.
#include "game/GamePacketBuilder.h"
#include "game/GamePacketReader.h"

#include <gtest/gtest.h>

#include <climits>

using platform::Value;

namespace {

// The cast to unsigned comes before the shift so that negative values yield their two's complement
// bytes: -2 becomes FE FF FF FF.
std::string le(int32_t v) {
    std::string out;
    for (int s = 0; s < 32; s += 8) out.push_back(static_cast<char>((static_cast<uint32_t>(v) >> s) & 0xff));
    return out;
}

// The leading length counts itself, the fields and the body: five fields and six body bytes give 4
// + 20 + 6 = 30. A content length among the fields is not derived from the body, so a test can
// make the two disagree.
std::string packet(std::initializer_list<int32_t> fields, std::string_view body) {
    std::string out = le(static_cast<int32_t>(4 + 4 * fields.size() + body.size()));
    for (int32_t f : fields) out += le(f);
    out.append(body);
    return out;
}

Value items(std::string_view json) { return Value::fromJson(json).value(); }

// The number of names sets the head size: the length and five fields of four bytes make 24. The
// body size is looked up under "contentlength".
const GamePacketReader::Names kFive = {"cmd", "seq", "uid", "code", "contentlength"};

struct Reading {
    std::vector<std::string> calls;
    bool ok = true;
};

// One reader takes all the pieces, so bytes left over from one feed must be completed by the next.
// Head and result are joined with "|" to let a single string comparison check both.
Reading read(GamePacketReader::NamesPtr names, const std::vector<std::string>& pieces) {
    GamePacketReader reader([names] { return names; });
    Reading r;
    for (const auto& piece : pieces) {
        r.ok =
            reader.feed(piece, [&](std::string head, std::string result) { r.calls.push_back(head + "|" + result); });
    }
    return r;
}

}  // namespace

// An absent packet means the builder must refuse the items, which is distinct from returning an
// empty string.
struct BuildCase {
    const char* name;
    const char* items;
    std::optional<std::string> packet;
};

class GamePacketBuild : public ::testing::TestWithParam<BuildCase> {};

TEST_P(GamePacketBuild, MakesThePacketOrNothing) {
    EXPECT_EQ(GamePacketBuilder::build(items(GetParam().items)), GetParam().packet);
}

// The expected lengths follow one pattern: the length field, four bytes for each int before the
// last item, the last item in its declared length, and a closing zero. "abc" with length 6 after
// an int gives 4 + 4 + 6 + 1 = 15; "abcdef" with length 2 gives 4 + 2 + 1 = 7. An unknown last
// type still takes up its declared length, filled with zeros. The cap case is one byte over 1024 *
// 1024.
INSTANTIATE_TEST_SUITE_P(
    Items, GamePacketBuild,
    ::testing::Values(
        BuildCase{"IntThenString", R"([{"type":"int","value":1001},{"type":"string","value":"abc","length":3}])",
                  le(12) + le(1001) + std::string("abc\0", 4)},
        BuildCase{"LoneInt", R"([{"type":"int","value":7,"length":4}])", le(9) + le(7) + std::string(1, '\0')},
        BuildCase{"LongerLengthPads", R"([{"type":"int","value":1001},{"type":"string","value":"abc","length":6}])",
                  le(15) + le(1001) + std::string("abc\0\0\0\0", 7)},
        BuildCase{"ShorterLengthCuts", R"([{"type":"string","value":"abcdef","length":2}])",
                  le(7) + std::string("ab\0", 3)},
        BuildCase{
            "OtherTypesBeforeTheLastAreLeftOut",
            R"([{"type":"string","value":"x"},{"type":"int","value":-2},{"type":"bool","value":1},{"type":"int","value":5,"length":4}])",
            le(13) + le(-2) + le(5) + std::string(1, '\0')},
        BuildCase{"UnknownLastTypeWritesNothing", R"([{"type":"blob","value":"zz","length":2}])",
                  le(7) + std::string(3, '\0')},
        BuildCase{"NegativeLength", R"([{"type":"string","value":"abc","length":-1}])", std::nullopt},
        BuildCase{"IntUnderFourBytes", R"([{"type":"int","value":7,"length":2}])", std::nullopt},
        BuildCase{"AboveTheCap", R"([{"type":"string","value":"abc","length":1048577}])", std::nullopt},
        BuildCase{"EmptyArray", "[]", std::nullopt}, BuildCase{"NotAnArray", R"({"type":"int"})", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GamePacketRead, FiveNameRuleGivesHeadAndCompactBody) {
    auto names = std::make_shared<const GamePacketReader::Names>(kFive);
    // The space and the line break vanish from the result, yet contentlength still reports the six
    // bytes that were sent.
    const auto r = read(names, {packet({1, 2, 3, 4, 6}, "ab cd\n")});
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0], R"({"cmd":"1","seq":"2","uid":"3","code":"4","contentlength":"6"}|{"resultInfo":"abcd"})");
}

struct SplitCase {
    const char* name;
    std::vector<size_t> cuts;  // piece sizes; the rest goes last
};

class GamePacketSplits : public ::testing::TestWithParam<SplitCase> {};

TEST_P(GamePacketSplits, AnySplitGivesTheSamePackets) {
    auto names = std::make_shared<const GamePacketReader::Names>(kFive);
    // The packets take 30, 24 and 27 bytes, 81 in all. They cover a body with white space, an
    // empty body and a negative content length.
    const std::string stream =
        packet({1, 0, 0, 0, 6}, "ab cd\n") + packet({2, 0, 0, 0, 0}, "") + packet({3, 0, 0, 0, -3}, "xyz");
    std::vector<std::string> pieces;
    size_t at = 0;
    for (size_t cut : GetParam().cuts) {
        pieces.push_back(stream.substr(at, cut));
        at += cut;
    }
    // The remainder may be empty, but the cuts must not add up to more than the stream, or substr
    // throws.
    pieces.push_back(stream.substr(at));
    const auto r = read(names, pieces);
    ASSERT_EQ(r.calls.size(), 3u);
    EXPECT_EQ(r.calls[0], R"({"cmd":"1","seq":"0","uid":"0","code":"0","contentlength":"6"}|{"resultInfo":"abcd"})");
    EXPECT_EQ(r.calls[1], R"({"cmd":"2","seq":"0","uid":"0","code":"0","contentlength":"0"}|{"resultInfo":""})");
    // A negative content length is read by its magnitude, so three body bytes are taken, while the
    // head keeps the sign.
    EXPECT_EQ(r.calls[2], R"({"cmd":"3","seq":"0","uid":"0","code":"0","contentlength":"-3"}|{"resultInfo":"xyz"})");
}

// 20 falls inside the first 24-byte head and 27 three bytes into its body; 30 and 24 match the
// first two packets exactly. Eighty single bytes leave one for the last piece, so every piece is
// one byte.
INSTANTIATE_TEST_SUITE_P(Pieces, GamePacketSplits,
                         ::testing::Values(SplitCase{"Whole", {}}, SplitCase{"HeadCut", {20}},
                                           SplitCase{"BodyCut", {27}}, SplitCase{"AtPacketEnd", {30, 24}},
                                           SplitCase{"Bytes", std::vector<size_t>(80, 1)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GamePacketRead, TwentyBytesWaitForTheRest) {
    auto names = std::make_shared<const GamePacketReader::Names>(kFive);
    GamePacketReader reader([names] { return names; });
    const std::string whole = packet({1, 2, 3, 4, 6}, "ab cd\n");
    int calls = 0;
    auto sink = [&](std::string, std::string) { ++calls; };
    // Twenty bytes hold the length and four fields but not yet the content length, so the reader
    // cannot know where the packet ends.
    reader.feed(whole.substr(0, 20), sink);
    EXPECT_EQ(calls, 0);
    reader.feed(whole.substr(20), sink);
    EXPECT_EQ(calls, 1);
    // Nothing may stay behind after a complete packet, or the next one would be cut at the wrong
    // place.
    EXPECT_EQ(reader.carried(), 0u);
}

TEST(GamePacketRead, LongBodyArrivesWhole) {
    auto names = std::make_shared<const GamePacketReader::Names>(kFive);
    const std::string body(5000, 'q');
    const auto r = read(names, {packet({1, 2, 3, 4, 5000}, body)});
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_NE(r.calls[0].find(body), std::string::npos);
}

TEST(GamePacketRead, LengthBeyondTheCapEndsTheStream) {
    auto names = std::make_shared<const GamePacketReader::Names>(kFive);
    // INT_MIN is included because its magnitude does not fit in an int32_t, so a plain negation
    // would overflow. The others lie one past the cap on either side.
    for (int32_t length : {INT_MIN, 1024 * 1024 + 1, -(1024 * 1024 + 1)}) {
        GamePacketReader reader([names] { return names; });
        int calls = 0;
        auto sink = [&](std::string, std::string) { ++calls; };
        // A valid packet follows in the same feed and another in the next; neither may be
        // delivered, because the refusal is permanent for this reader.
        EXPECT_FALSE(reader.feed(packet({1, 2, 3, 4, length}, "") + packet({1, 2, 3, 4, 0}, ""), sink)) << length;
        EXPECT_FALSE(reader.feed(packet({1, 2, 3, 4, 0}, ""), sink));
        EXPECT_EQ(calls, 0);
    }
}

TEST(GamePacketRead, BodyThatIsNotUtf8GivesAnEmptyObject) {
    auto names = std::make_shared<const GamePacketReader::Names>(kFive);
    // The bytes FF and FE never occur in UTF-8. The packet still produces a call, but with an
    // object that lacks resultInfo.
    const auto r = read(names, {packet({1, 2, 3, 4, 2}, "\xff\xfe")});
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0].substr(r.calls[0].find('|')), "|{}");
}

TEST(GamePacketRead, ThreeNameRuleFramesAtSixteenBytes) {
    auto names =
        std::make_shared<const GamePacketReader::Names>(GamePacketReader::Names{"cmd", "code", "contentlength"});
    // Three names make a head of 4 + 3 * 4 = 16 bytes. The first packet is 18 bytes long, so a
    // reader that assumed 24 would eat into the second.
    const auto r = read(names, {packet({7, 8, 2}, "hi") + packet({9, 0, 0}, "")});
    ASSERT_EQ(r.calls.size(), 2u);
    EXPECT_EQ(r.calls[0], R"({"cmd":"7","code":"8","contentlength":"2"}|{"resultInfo":"hi"})");
    EXPECT_EQ(r.calls[1], R"({"cmd":"9","code":"0","contentlength":"0"}|{"resultInfo":""})");
}

TEST(GamePacketRead, WithoutARuleEveryTwentyFourBytesIsAnEmptyPacket) {
    // Without names there is no content length, so 48 bytes split into two bare 24-byte heads.
    // Read as a length, the leading 01 01 01 01 would be 16843009, far beyond the cap, yet the
    // stream is not refused.
    const auto r = read(nullptr, {std::string(48, '\x01')});
    ASSERT_EQ(r.calls.size(), 2u);
    EXPECT_EQ(r.calls[0], R"({}|{"resultInfo":""})");
}

TEST(GamePacketRead, LineSeparatorsAreEscapedForTheScript) {
    auto names = std::make_shared<const GamePacketReader::Names>(kFive);
    // The literal is split because a hex escape takes every hex digit that follows: "\xA8b" would
    // swallow the b. The bytes are U+2028 and U+2029, legal in JSON strings but line ends in older
    // JavaScript source.
    const std::string body =
        "a\xE2\x80\xA8"
        "b\xE2\x80\xA9";
    const auto r = read(names, {packet({1, 2, 3, 4, static_cast<int32_t>(body.size())}, body)});
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_NE(r.calls[0].find(R"("resultInfo":"a\u2028b\u2029")"), std::string::npos) << r.calls[0];
}

TEST(GamePacketRead, RuleNamesComeFromTheFirstElementsHead) {
    const auto rule = Value::fromJson(
        R"([{"head":[{"content":"cmd"},{"content":"seq"},{"content":"uid"},{"content":"code"},{"content":"contentlength"}]}])");
    // The order of the head entries matters, as it decides which field each name receives. A rule
    // that is no array, or whose first element has no head, gives null.
    const auto names = GamePacketReader::namesOfRule(*rule);
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, kFive);
    EXPECT_FALSE(GamePacketReader::namesOfRule(Value("text")));
    EXPECT_FALSE(GamePacketReader::namesOfRule(*Value::fromJson("[{}]")));
}
