// The JSON field helper: defaults for absent, null and wrongly typed members, the first of two
// equal keys, and whole-value getters that give the shared null value instead of failing.
#include "studio/reader/JsonFieldHelper.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using gx::extension::GXData;
using gx::extension::JsonFieldHelper;

namespace {

// The text goes in as pointer and byte count, so the result does not depend on a terminator. A
// rapidjson document can be moved but not copied, so returning it hands the parsed values to the
// caller.
rapidjson::Document parse(const std::string& text) {
    rapidjson::Document doc;
    JsonFieldHelper::parseDocument(doc, text.data(), text.size());
    return doc;
}

JsonFieldHelper& h() { return *JsonFieldHelper::sharedInstance(); }

TEST(JsonFieldHelperTest, ReadsMembersAndFallsBackToTheDefault) {
    const auto doc = parse(R"({"z": 3, "n": null, "x": 2, "k": 1, "k": 2, "s": "text", "b": true,
                              "arr": [1.5, null, "two"], "a": null})");
    EXPECT_EQ(h().getIntValue(doc, "z", 0), 3);
    EXPECT_EQ(h().getIntValue(doc, "w", 7), 7);
    EXPECT_EQ(h().getIntValue(doc, "n", 5), 5);
    EXPECT_FLOAT_EQ(h().getFloatValue(doc, "x", 0.0f), 2.0f);
    // rapidjson does not merge equal keys, so both members "k" are in the document and the
    // helper's lookup decides which one is read.
    EXPECT_EQ(h().getIntValue(doc, "k", 0), 1) << "of two equal keys the first wins";
    EXPECT_STREQ(h().getStringValue(doc, "s"), "text");
    EXPECT_EQ(h().getStringValue(doc, "missing"), nullptr);
    EXPECT_TRUE(h().getBoolValue(doc, "b", false));
    EXPECT_EQ(h().getArrayCount(doc, "arr", 0), 3);
    EXPECT_EQ(h().getArrayCount(doc, "nothing", 0), 0);
    EXPECT_FLOAT_EQ(h().getFloatItem(doc, "arr", 0, 9.0f), 1.5f);
    // Element 1 is null. No element has the value 9, so getting 9 shows that the default was used.
    EXPECT_FLOAT_EQ(h().getFloatItem(doc, "arr", 1, 9.0f), 9.0f);
    EXPECT_STREQ(h().getStringItem(doc, "arr", 2), "two");
    EXPECT_TRUE(h().hasMember(doc, "a"));
    // Presence and validity differ: "a" is found as a member, yet its null value does not count as
    // valid.
    EXPECT_FALSE(h().isValid(h().getMember(doc, "a")));
    EXPECT_FALSE(h().isValidIndex(doc, 0)) << "an object has no index";
    EXPECT_TRUE(h().isValidIndex(h().getMember(doc, "arr"), 2));
    EXPECT_FALSE(h().isValidIndex(h().getMember(doc, "arr"), 3));
    EXPECT_FALSE(h().isValidIndex(h().getMember(doc, "arr"), -1));
}

TEST(JsonFieldHelperTest, WrongKindsGiveTheDefaultOrTheNullValue) {
    const auto doc = parse(R"({"t": "12", "f": 1.9, "neg": -1.9, "big": 1e20, "o": {"x": 1}, "arr": [0],
                              "num": 4, "b": 1})");
    EXPECT_EQ(h().getIntValue(doc, "t", -1), -1) << "text is no number";
    EXPECT_FLOAT_EQ(h().getFloatValue(doc, "t", -1.0f), -1.0f);
    // 1.9 becomes 1 and −1.9 becomes −1; rounding down would have made the second −2.
    EXPECT_EQ(h().getIntValue(doc, "f", 0), 1) << "truncated toward zero";
    EXPECT_EQ(h().getIntValue(doc, "neg", 0), -1);
    // Converting 1e20 straight to int is undefined in C++, so the range has to be checked before
    // the conversion.
    EXPECT_EQ(h().getIntValue(doc, "big", 0), INT_MAX) << "clamped to the int range";
    EXPECT_EQ(h().getArrayCount(doc, "o", -1), -1) << "an object is no array";
    EXPECT_EQ(h().getStringValue(doc, "num", "d"), std::string("d"));
    EXPECT_FALSE(h().getBoolValue(doc, "b", false)) << "a number is no boolean";
    EXPECT_TRUE(h().getMemberItem(doc, "arr", 1).IsNull()) << "an index past the end";
    EXPECT_TRUE(h().getMemberItem(doc, "o", 0).IsNull());
    EXPECT_TRUE(h().getItem(h().getMember(doc, "num"), 0).IsNull());
    // A failed lookup gives a null value that further getters accept, so calls can be nested
    // without a check between them.
    EXPECT_TRUE(h().getMember(h().getMember(doc, "arr"), "x").IsNull()) << "an array has no members";
    EXPECT_EQ(h().getIntValue(h().getMember(doc, "arr"), "x", 3), 3);
}

TEST(JsonFieldHelperTest, BrokenDocumentsAreANullRoot) {
    // In order: no text, an object never closed, a complete object followed by more text, and
    // nesting 100000 levels deep, where a recursive parser would need stack for each level.
    for (const std::string& text :
         {std::string(""), std::string("{"), std::string("{\"a\": 1} trailing"), std::string(100000, '[')}) {
        const auto doc = parse(text);
        EXPECT_TRUE(doc.IsNull()) << text.substr(0, 20);
        EXPECT_EQ(h().getArrayCount(doc, "a", 0), 0);
    }
    // Parsed by byte count: what follows the given length is never read.
    const std::string withTail = "{\"a\": 5}GARBAGE";
    rapidjson::Document doc;
    // The object {"a": 5} is exactly 8 bytes long. With the full length the tail would make the
    // document broken, like the trailing text above.
    JsonFieldHelper::parseDocument(doc, withTail.data(), 8);
    EXPECT_EQ(h().getIntValue(doc, "a", 0), 5);
}

TEST(JsonFieldHelperTest, DataCopiesItsBytes) {
    unsigned char bytes[] = {1, 2, 3};
    auto* data = new GXData(bytes, sizeof bytes);
    // Changing the source after construction tells a copy from a kept pointer: byte 0 must still
    // read 1.
    bytes[0] = 9;
    EXPECT_EQ(data->getSize(), 3u);
    EXPECT_EQ(data->getBytes()[0], 1);
    data->release();
}

}  // namespace
