/*
 * Checks platform::Value, a tree of nulls, numbers, booleans, strings, dates, bytes, arrays,
 * dictionaries and shared objects, together with its JSON and property list forms. The first tests
 * read and change values directly: reading the wrong kind gives a neutral result, while writing to
 * it is refused. The later ones send text through fromJson or fromPlist and often back through
 * toJson or toPlist, comparing the trees. Since equality overlooks some differences, such as key
 * order and integer against real, those are checked separately. Broken, oversized or too deeply
 * nested text has to come back as an empty optional.
 */
#include "platform/foundation/Value.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <string>

using platform::Value;

namespace {

// One value with the result expected from each of the five converting readers.
struct LenientCase {
    Value value;
    int asInt;
    int64_t asLongLong;
    double asDouble;
    bool asBool;
    std::string asString;
};

TEST(ValueReaders, LenientTable) {
    // Text is read from its start and the rest is ignored. The integer readers stop at the dot, so
    // "-7.5e1x" gives -7, while the double reader takes the exponent and gives -75. Numbers out of
    // range stop at the limit of the type. The boolean reader has its own rules: "YES" is true
    // although its number is 0, and ".5" is false although Value(0.5) is true. 9007199254740993 is
    // 2^53 + 1, which a double cannot hold, hence the 992 in that column.
    const LenientCase cases[] = {
        {Value(), 0, 0, 0.0, false, ""},
        {Value(42), 42, 42, 42.0, true, "42"},
        {Value(-3.9), -3, -3, -3.9, true, "-3.9"},
        {Value(0.5), 0, 0, 0.5, true, "0.5"},
        {Value(3.0), 3, 3, 3.0, true, "3"},
        {Value(true), 1, 1, 1.0, true, "1"},
        {Value(false), 0, 0, 0.0, false, "0"},
        {Value(" 12abc"), 12, 12, 12.0, true, " 12abc"},
        {Value("-7.5e1x"), -7, -7, -75.0, true, "-7.5e1x"},
        {Value("+8"), 8, 8, 8.0, true, "+8"},
        {Value("abc"), 0, 0, 0.0, false, "abc"},
        {Value(""), 0, 0, 0.0, false, ""},
        {Value("YES"), 0, 0, 0.0, true, "YES"},
        {Value("true"), 0, 0, 0.0, true, "true"},
        {Value("NO"), 0, 0, 0.0, false, "NO"},
        {Value("0"), 0, 0, 0.0, false, "0"},
        {Value("007"), 7, 7, 7.0, true, "007"},
        {Value(".5"), 0, 0, 0.5, false, ".5"},
        {Value("99999999999"), INT_MAX, 99999999999LL, 99999999999.0, true, "99999999999"},
        {Value("-99999999999999999999999"), INT_MIN, INT64_MIN, -1e23, true, "-99999999999999999999999"},
        {Value(1e30), INT_MAX, INT64_MAX, 1e30, true, "1e+30"},
        {Value(int64_t{9007199254740993}), INT_MAX, 9007199254740993LL, 9007199254740992.0, true, "9007199254740993"},
        {Value::array({1, 2}), 0, 0, 0.0, false, ""},
        {Value::dictionary({{"a", 1}}), 0, 0, 0.0, false, ""},
    };
    for (const auto& c : cases) {
        // The JSON form labels the row in a failure message.
        SCOPED_TRACE(c.value.toJson());
        EXPECT_EQ(c.value.intValue(), c.asInt);
        EXPECT_EQ(c.value.longLongValue(), c.asLongLong);
        EXPECT_DOUBLE_EQ(c.value.doubleValue(), c.asDouble);
        EXPECT_EQ(c.value.boolValue(), c.asBool);
        EXPECT_EQ(c.value.stringValue(), c.asString);
    }
}

TEST(ValueReaders, MissingKeysAndWrongKindsReadNull) {
    // The number is stored as text in one entry and as a number in another, and both can be read
    // either way.
    const Value info = Value::dictionary({{"message", "1034"}, {"arg0", 7}, {"list", Value::array({"x"})}});
    EXPECT_EQ(info["message"].intValue(), 1034);
    EXPECT_EQ(info["arg0"].stringValue(), "7");
    EXPECT_TRUE(info["object"].isNull());
    EXPECT_EQ(info["object"].intValue(), 0);
    // A missing key gives a null value, and indexing null by key or by position gives null again,
    // so a long path needs no checks on the way.
    EXPECT_EQ(info["object"]["deeper"][3].stringValue(), "");
    EXPECT_TRUE(info["list"][1].isNull());
    EXPECT_EQ(info["list"][0].string(), "x");
    EXPECT_TRUE(Value(5)["x"].isNull());
    EXPECT_TRUE(Value("text")[0].isNull());
    EXPECT_TRUE(Value(5).arrayValue().empty());
    // string() does not convert: a number gives empty text here, while stringValue() above turned
    // 7 into "7".
    EXPECT_EQ(Value(5).string(), "");
}

// The first write decides what a null value becomes: set makes it a dictionary and append makes it
// an array. After that the other kind of write returns false.
TEST(ValueWriters, SetAppendAndKinds) {
    Value v;
    EXPECT_TRUE(v.set("a", 1));  // null becomes a dictionary
    EXPECT_TRUE(v.isDictionary());
    EXPECT_FALSE(v.append(2));  // not an array
    Value n(5);
    EXPECT_FALSE(n.set("a", 1));
    // A refused write leaves the value as it was.
    EXPECT_EQ(n, Value(5));
    Value list;
    EXPECT_TRUE(list.append("x"));
    EXPECT_TRUE(list.append(Value::dictionary({{"k", "v"}})));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]["k"].string(), "v");
    EXPECT_TRUE(v.remove("a"));
    // The result tells whether the key was there, so removing it a second time gives false.
    EXPECT_FALSE(v.remove("a"));
    EXPECT_TRUE(v.empty());
}

TEST(ValueDictionary, KeepsOrderAndFindsKeysInLargeDictionaries) {
    Value d = Value::dictionary();
    // Keys go in from k199 down to k0 while the values count up, so the key with number m holds
    // 199 - m. Insertion order thus differs from the order of the numbers.
    for (int i = 0; i < 200; ++i) d.set("k" + std::to_string(199 - i), i);
    d.set("k150", "replaced");  // keeps its position
    ASSERT_EQ(d.size(), 200u);
    const auto keys = d.dictionaryValue().keys();
    EXPECT_EQ(keys.front(), "k199");
    // Position 49 belongs to k(199 - 49), which is k150; replacing its value did not move it to
    // the end.
    EXPECT_EQ(keys[49], "k150");
    EXPECT_EQ(d["k150"].string(), "replaced");
    EXPECT_TRUE(d.remove("k199"));
    EXPECT_EQ(d.dictionaryValue().keys().front(), "k198");
    // Removing the first key shifts the position of the others, so each one left is looked up
    // again.
    for (int i = 0; i < 199; ++i) EXPECT_EQ(d["k" + std::to_string(i)].isNull(), false) << i;
    EXPECT_TRUE(d["k199"].isNull());
    // Copies keep a working index.
    Value copy = d;
    // Adding to the copy must not show in the original, which the check for null on d confirms.
    copy.set("new", 1);
    EXPECT_EQ(copy["new"].intValue(), 1);
    EXPECT_TRUE(d["new"].isNull());
    // From the filling rule above: 199 - 3 = 196.
    EXPECT_EQ(copy["k3"].intValue(), 196);
}

TEST(ValueDictionary, RemovingFromTheMiddleKeepsEveryOtherKeyFound) {
    Value d = Value::dictionary();
    for (int i = 0; i < 100; ++i) d.set("k" + std::to_string(i), i);
    // Takes out 10, 13, 16 and so on up to 97, thirty keys in all, each removal shifting the
    // entries behind it.
    for (int i = 10; i < 100; i += 3) ASSERT_TRUE(d.remove("k" + std::to_string(i)));
    for (int i = 0; i < 100; ++i) {
        // The same rule as the removal loop, so i = 13 counts as removed and i = 14 does not.
        const bool removed = i >= 10 && (i - 10) % 3 == 0;
        EXPECT_EQ(d["k" + std::to_string(i)].isNull(), removed) << i;
        if (!removed) {
            // Checks the value as well as the presence: a lookup that is off by one entry would
            // find a neighbour and still not be null.
            EXPECT_EQ(d["k" + std::to_string(i)].intValue(), i) << i;
        }
    }
    // Shrunk to a handful, then grown again.
    for (int i = 0; i < 100; ++i) d.remove("k" + std::to_string(i));
    // The pass above also asks for keys that were already gone, which has no effect on the size.
    EXPECT_EQ(d.size(), 0u);
    for (int i = 0; i < 50; ++i) d.set("n" + std::to_string(i), i);
    EXPECT_EQ(d["n42"].intValue(), 42);
}

TEST(ValueEquality, NumbersDictionariesAndObjects) {
    // An integer and a real are equal when their values are, but a boolean is a kind of its own
    // and differs from the number 1.
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_NE(Value(1), Value(true));
    EXPECT_NE(Value(1), Value("1"));
    // The order of keys does not count in a dictionary; the order of elements does in an array.
    EXPECT_EQ(Value::dictionary({{"a", 1}, {"b", 2}}), Value::dictionary({{"b", 2}, {"a", 1}}));
    EXPECT_NE(Value::array({1, 2}), Value::array({2, 1}));
    auto obj = std::make_shared<std::string>("payload");
    const Value h = Value::object(obj);
    ASSERT_TRUE(h.isObject());
    // The value hands back the pointer it was given, not a copy of the payload.
    EXPECT_EQ(h.object<std::string>(), obj);
    // Asking for another type than the one stored gives a null pointer instead of a wrong cast.
    EXPECT_EQ(h.object<int>(), nullptr);
    EXPECT_EQ(h, Value::object(obj));
}

// ---- JSON ----

TEST(ValueJson, RoundTripWithChineseNestingAndNumbers) {
    // Written without spaces and in the writer's own number style, so that the output can be
    // compared with it character for character.
    const std::string text =
        R"({"code":"A00006","名字":"张三 \"引号\"","data":{"result":"true","list":[1,-2,9007199254740993,0.1,2.5e-8,true,null,[]],"empty":{}}})";
    std::string error;
    const auto v = Value::fromJson(text, &error);
    ASSERT_TRUE(v) << error;
    EXPECT_EQ((*v)["名字"].string(), "张三 \"引号\"");
    // Refers into the tree held by v, so v has to outlive it.
    const Value& list = (*v)["data"]["list"];
    EXPECT_TRUE(list[2].isInteger());
    // Passing through a double would give 9007199254740992, so the integer has to be kept as an
    // integer from reading to writing.
    EXPECT_EQ(list[2].longLongValue(), 9007199254740993LL);
    EXPECT_TRUE(list[3].isReal());
    EXPECT_TRUE(list[6].isNull());
    EXPECT_EQ(v->dictionaryValue().keys(), (std::vector<std::string>{"code", "名字", "data"}));
    EXPECT_EQ(v->toJson(), text);  // keys keep their order, numbers their kind
    // The form written with true has to read back to an equal tree, though its text is not
    // compared.
    const auto again = Value::fromJson(v->toJson(true));
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *v);
}

TEST(ValueJson, RealsComeBackExactly) {
    // Includes the largest finite double, the smallest one above zero and a value that needs
    // seventeen digits; a writer using fewer digits would change the last.
    for (const char* text : {"[0.1e-23]", "[1.7976931348623157e308]", "[5e-324]", "[0.30000000000000004]"}) {
        const auto v = Value::fromJson(text);
        ASSERT_TRUE(v) << text;
        const auto again = Value::fromJson(v->toJson());
        ASSERT_TRUE(again) << text;
        // Compares with EXPECT_EQ and not EXPECT_DOUBLE_EQ, which would let a difference of a few
        // units in the last place pass.
        EXPECT_EQ((*again)[0].doubleValue(), (*v)[0].doubleValue()) << text;
    }
}

// Numbers are converted exactly; those too small for a double read as zero of their sign,
// those too large fail the reading ("too big").
TEST(ValueJson, NumbersReadExactlyOrFailCleanly) {
    struct Case {
        const char* text;
        bool integer;
        double value;
    };
    // 2.4703282292062328e-324 lies just above half of the smallest double, so it rounds up to
    // 5e-324 and not down to zero. 9223372036854775808 is one more than an int64_t can hold and
    // becomes a real, while its negative still fits. -0 is read as an integer, which has no
    // negative zero, so its sign is lost.
    const Case cases[] = {
        {"1.0000000000000000001e-333", false, 0.0},
        {"[232e-327]", false, 0.0},
        {"[-232e-327]", false, -0.0},
        {"[0.000001e-330]", false, 0.0},
        {"[2.4703282292062328e-324]", false, 5e-324},
        {"[2.2250738585072011e-308]", false, 2.2250738585072011e-308},
        {"[1.7976931348623157e308]", false, 1.7976931348623157e308},
        {"[0.1]", false, 0.1},
        {"[123456789012345678901234567890]", false, 123456789012345678901234567890.0},
        {"[9223372036854775808]", false, 9223372036854775808.0},
        {"[9223372036854775807]", true, 9223372036854775807.0},
        {"[-9223372036854775808]", true, -9223372036854775808.0},
        {"[-0]", true, 0.0},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto v = Value::fromJson(c.text, &error);
        ASSERT_TRUE(v) << c.text << ": " << error;
        // The first row is a bare number at the top level; the others sit inside an array.
        const Value& n = v->isArray() ? (*v)[0] : *v;
        EXPECT_EQ(n.isInteger(), c.integer) << c.text;
        EXPECT_EQ(n.doubleValue(), c.value) << c.text;
        // Needed because -0.0 == 0.0 holds, so the comparison above cannot see a lost sign.
        EXPECT_EQ(std::signbit(n.doubleValue()), std::signbit(c.value)) << c.text;
        if (c.integer) {
            EXPECT_EQ(static_cast<double>(n.longLongValue()), c.value) << c.text;
        }
    }
    // As a double this number equals 2^63, so the loop could not tell the two apart; comparing
    // integers does.
    EXPECT_EQ((*Value::fromJson("[9223372036854775807]"))[0].longLongValue(), INT64_MAX);
    // 1.7976931348623159e308 is just past the largest double and would round to infinity, and
    // 99e307 is 9.9e308. The error has to come up inside a dictionary and at the top level too.
    for (const char* text : {"[1e309]", "[-1.7976931348623159e308]", "{\"a\":[99e307]}", "1e400"}) {
        std::string error;
        EXPECT_FALSE(Value::fromJson(text, &error)) << text;
        EXPECT_NE(error.find("too big"), std::string::npos) << text << ": " << error;
    }
}

// A UTF-16 surrogate escape without its partner reads as U+FFFD, so every string is UTF-8.
TEST(ValueJson, LoneSurrogatesReadAsReplacementCharacter) {
    const std::string fffd = "\xEF\xBF\xBD";
    std::string error;
    const auto v =
        Value::fromJson(R"(["\udda2\u2026","\ud800","a\ud83d\ude00\udc00b","\\udda2","\ud83dx\ud83d"])", &error);
    ASSERT_TRUE(v) << error;
    EXPECT_EQ((*v)[0].string(), fffd + "\xE2\x80\xA6");
    EXPECT_EQ((*v)[1].string(), fffd);
    EXPECT_EQ((*v)[2].string(), "a\xF0\x9F\x98\x80" + fffd + "b");
    EXPECT_EQ((*v)[3].string(), "\\udda2");
    EXPECT_EQ((*v)[4].string(), fffd + "x" + fffd);
    const auto again = Value::fromJson(v->toJson());
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *v);
}

TEST(ValueJson, UnicodeEscapesDecodeToUtf8) {
    const auto v = Value::fromJson(R"(["\u4e2d\u6587","\ud83d\ude00","a\/b\n"])");
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)[0].string(), "中文");
    EXPECT_EQ((*v)[1].string(), "\xF0\x9F\x98\x80");
    EXPECT_EQ((*v)[2].string(), "a/b\n");
}

TEST(ValueJson, WritesDatesBytesAndNonFiniteNumbers) {
    const Value v = Value::dictionary({{"d", Value(Value::Date(std::chrono::seconds(1709618829)))},
                                       {"b", Value::bytes("foo")},
                                       {"nan", Value(std::nan(""))},
                                       {"real", 3.0}});
    // JSON has no form for three of these, so the date is written as UTC text, the bytes as Base64
    // and the NaN as null. The real keeps its .0, without which it would read back as an integer.
    EXPECT_EQ(v.toJson(), R"({"d":"2024-03-05T06:07:09Z","b":"Zm9v","nan":null,"real":3.0})");
}

TEST(ValueJson, BrokenInputFailsClearly) {
    // Covers text that ends early, commas with nothing after them, content after the value, a byte
    // that is not UTF-8, and numbers such as 01 and 1.5e that the JSON grammar does not allow.
    const std::string cases[] = {"",           "{",        "[1,]",      R"({"a":})", "tru",        "[1] x",
                                 R"({"a" 1})", "\"\xff\"", R"("\u12")", "01",        "{\"a\":1,}", "[\"unterminated]",
                                 "[1e309]",    "[1.5e]"};
    for (const auto& text : cases) {
        std::string error;
        EXPECT_FALSE(Value::fromJson(text, &error)) << text;
        // The message gives a position for the empty text as well.
        EXPECT_NE(error.find("offset"), std::string::npos) << text << ": " << error;
    }
    // A reader that calls itself for each bracket could use up the stack at this depth, so the
    // limit has to apply while reading.
    std::string deep(100000, '[');
    std::string error;
    EXPECT_FALSE(Value::fromJson(deep, &error));
    EXPECT_NE(error.find("too deep"), std::string::npos) << error;
}

// A reply cannot make the tree as large as it likes: past a bound on the number of values the
// reading stops with an error, and a text within it reads whole.
TEST(ValueJson, TooManyElementsFailClearly) {
    // Builds an array of n equal items, with a comma before each but the first.
    const auto numbers = [](size_t n, const char* item) {
        std::string text = "[";
        for (size_t i = 0; i < n; ++i) text += i == 0 ? item : std::string(",") + item;
        return text + "]";
    };
    // A number, an empty dictionary and a string, so the bound has to count values of different
    // kinds.
    for (const char* item : {"7", "{}", "\"x\""}) {
        SCOPED_TRACE(item);
        const auto within = Value::fromJson(numbers(100'000, item));
        ASSERT_TRUE(within);
        EXPECT_EQ(within->arrayValue().size(), 100'000u);
        std::string error;
        // The bound itself is not fixed here, just that it lies between 100,000 and 2,000,000
        // elements.
        EXPECT_FALSE(Value::fromJson(numbers(2'000'000, item), &error));
        EXPECT_NE(error.find("too many elements"), std::string::npos) << error;
    }
}

TEST(ValueJson, NestingLimitIsTheSameForJsonAndPlists) {
    const std::string ok = std::string(200, '[') + std::string(200, ']');
    const auto v = Value::fromJson(ok);
    ASSERT_TRUE(v);
    const auto viaPlist = Value::fromPlist(v->toPlist());
    // The plist reader has to accept the same 200 levels, or a tree read from JSON could be
    // written and then not read again.
    ASSERT_TRUE(viaPlist);
    EXPECT_EQ(*viaPlist, *v);
    // One more pair of brackets makes 201 levels. This upper side is checked for JSON alone.
    EXPECT_FALSE(Value::fromJson("[" + ok + "]"));
}

// ---- property lists ----

Value sampleTree() {
    // Five bytes, including a zero and values above 0x7f; the plist test expects them as AP8QgGE=.
    Value::Bytes raw = {0x00, 0xFF, 0x10, 0x80, 'a'};
    // Holds the kinds a property list can store, also nested. The markup entry has characters that
    // XML needs escaped, and a carriage return, which an XML parser turns into a plain line feed
    // unless it is written as a character reference.
    return Value::dictionary({
        {"name", "中文名字"},
        {"markup", "a < b && c > d\r\nnext"},
        {"empty", ""},
        {"count", -42},
        {"big", int64_t{1} << 40},
        {"ratio", 0.25},
        {"on", true},
        {"off", false},
        {"when", Value(Value::Date(std::chrono::seconds(1709618829)))},
        {"blob", Value(raw)},
        {"list", Value::array({Value::dictionary({{"AccessTokenKey", "tok"},
                                                  {"ExpirationDateKey", Value(Value::Date(std::chrono::seconds(0)))}}),
                               Value::array(), 7})},
    });
}

TEST(ValuePlist, RoundTripWithChineseNestingAndDates) {
    const Value tree = sampleTree();
    const std::string xml = tree.toPlist();
    EXPECT_NE(xml.find("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\""), std::string::npos);
    EXPECT_NE(xml.find("<date>2024-03-05T06:07:09Z</date>"), std::string::npos);
    EXPECT_NE(xml.find("<data>AP8QgGE=</data>"), std::string::npos);
    std::string error;
    const auto back = Value::fromPlist(xml, &error);
    ASSERT_TRUE(back) << error << "\n" << xml;
    EXPECT_EQ(*back, tree);
    // Equality ignores the order of keys, so the order is compared on its own.
    EXPECT_EQ(back->dictionaryValue().keys(), tree.dictionaryValue().keys());
    // The kinds are checked separately because an integer and a real of the same value compare
    // equal.
    EXPECT_TRUE((*back)["count"].isInteger());
    EXPECT_TRUE((*back)["ratio"].isReal());
    EXPECT_TRUE((*back)["when"].isDate());
}

TEST(ValuePlist, ReadsHandWrittenFile) {
    // The layout differs from a compact file in ways the reader has to accept: a comment between
    // entries, spaces around the integer, Base64 broken over indented lines, and a string made
    // partly of CDATA.
    const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <!-- faces -->
    <key>[/微笑]</key>
    <string>1</string>
    <key>n</key> <integer> 12 </integer>
    <key>r</key><real>1.5</real>
    <key>c</key><string><![CDATA[x<y]]>&amp;z</string>
    <key>d</key><data>
    Zm9v
    YmFy
    </data>
    <key>t</key><true/>
</dict>
</plist>)";
    std::string error;
    const auto v = Value::fromPlist(xml, &error);
    ASSERT_TRUE(v) << error;
    EXPECT_EQ((*v)["[/微笑]"].intValue(), 1);
    EXPECT_EQ((*v)["n"].longLongValue(), 12);
    EXPECT_DOUBLE_EQ((*v)["r"].doubleValue(), 1.5);
    // The CDATA part and the escaped ampersand after it have to be joined into one string.
    EXPECT_EQ((*v)["c"].string(), "x<y&z");
    const auto& bytes = (*v)["d"].bytesValue();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "foobar");
    EXPECT_TRUE((*v)["t"].boolValue());
}

TEST(ValuePlist, LeavesOutWhatPlistsCannotHoldAndCleansText) {
    // The literal is split after \x01 because a hex escape takes as many hex digits as follow, and
    // b is one of them.
    const Value v = Value::dictionary({{"null", Value()},
                                       {"obj", Value::object(std::make_shared<int>(1))},
                                       {"ctl", std::string("a\x01") + "b\xff"},
                                       {"kept", 1}});
    const auto back = Value::fromPlist(v.toPlist());
    ASSERT_TRUE(back);
    // The null and the object are left out together with their keys, since a key without a value
    // would make the list unreadable.
    EXPECT_EQ(back->dictionaryValue().keys(), (std::vector<std::string>{"ctl", "kept"}));
    // The control character and the stray byte each become U+FFFD, so a string with unsuitable
    // text is kept and not dropped.
    EXPECT_EQ((*back)["ctl"].string(),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
}

TEST(ValuePlist, BrokenInputFailsClearly) {
    const std::string head = "<plist version=\"1.0\">";
    // A key needs a value after it and a value needs a key before it, and the root holds exactly
    // one value. The integer of twenty digits fails, unlike in JSON, where such a number becomes a
    // real. Texts that refer to entities they declare themselves fail as well; in the last one the
    // references would expand to 80,000 characters.
    const std::string cases[] = {
        "",
        "not xml",
        "<plist>",
        head + "<dict><key>a</key></dict></plist>",
        head + "<dict><string>a</string></dict></plist>",
        head + "<integer>12x</integer></plist>",
        head + "<integer>99999999999999999999</integer></plist>",
        head + "<real>abc</real></plist>",
        head + "<date>2024-02-30T00:00:00Z</date></plist>",
        head + "<data>Zm9v!</data></plist>",
        head + "<widget/></plist>",
        head + "<string>a</string><string>b</string></plist>",
        head + "</plist>",
        head + "<string>a<b/></string></plist>",
        "<!DOCTYPE plist [<!ENTITY e \"x\">]><plist><string>&e;</string></plist>",
        "<!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
        "<plist><string>&d;&d;&d;&d;&d;&d;&d;&d;</string></plist>",
    };
    for (const auto& xml : cases) {
        std::string error;
        EXPECT_FALSE(Value::fromPlist(xml, &error)) << xml;
        // The wording is the same whether the XML or the meaning of its elements is at fault.
        EXPECT_NE(error.find("property list"), std::string::npos) << xml << ": " << error;
    }
    std::string deep = head;
    // None of these arrays is closed, so the text has to fail in any case; what counts is that
    // reading it returns at this depth.
    for (int i = 0; i < 5000; ++i) deep += "<array>";
    EXPECT_FALSE(Value::fromPlist(deep));
}

}  // namespace
