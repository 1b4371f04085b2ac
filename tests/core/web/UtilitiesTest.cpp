/*
 * Checks the text, date, reply and alert helpers one after another, mostly with tables of input
 * and expected output, and without any network. The tables also pin down unusual results that
 * callers may depend on, so a changed row means changed behaviour for them. The last two cases put
 * up real alerts, which are shared by the whole program; each one taps its alerts away so that the
 * next check can count from zero.
 */
#include "core/util/Additions.h"
#include "core/util/Addtions.h"
#include "core/util/AlertViewBlocks.h"
#include "core/util/NSStringUtils.h"
#include "core/util/OutsideAddress.h"
#include "core/web/ReplyEnvelope.h"
#include "platform/foundation/Md5.h"

#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/testing/UiTesting.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Utilities, Md5Texts) {
    EXPECT_EQ(Additions::md5(std::optional<std::string>("")), "D41D8CD98F00B204E9800998ECF8427E");
    // No text gives no digest, which differs from the digest of an empty text in the line above.
    EXPECT_EQ(Additions::md5(std::optional<std::string>()), std::nullopt);
    EXPECT_EQ(Additions::md5(std::string_view("abc")), "900150983CD24FB0D6963F7D28E17F72");
    // The view holds 7 bytes with a zero in the middle. This function stops at the zero and so
    // returns the digest of "abc".
    EXPECT_EQ(Additions::md5(std::string_view("abc\0def", 7)), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(Additions::md5Hash("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // The similarly named class hashes all 7 bytes, so the two are not interchangeable for binary
    // data.
    EXPECT_EQ(Addtions::md5Hash(std::string_view("abc\0def", 7)), md5LowerHex(std::string_view("abc\0def", 7)));
    const std::string guid = Additions::generateGuid();
    // Asserted before indexing: 32 digits and 4 dashes, the first of them at index 8.
    ASSERT_EQ(guid.size(), 36u);
    EXPECT_EQ(guid[8], '-');
    EXPECT_NE(guid, Additions::generateGuid());
}

TEST(Utilities, EscapingTable) {
    struct Case {
        // A plain function pointer, so that rows for different helpers of the same signature fit
        // into one table.
        std::string (*op)(std::string_view);
        const char* in;
        const char* out;
    };
    // The two address encoders differ: the first turns '.' into %2E, the second leaves '.' and '~'
    // alone. Escaping HTML doesn't touch the apostrophe. Unescaping makes a single pass, so
    // "&amp;amp;" becomes "&amp;" and not "&", and names it doesn't handle, such as "&nbsp;", stay
    // as they are.
    const Case cases[] = {
        {Additions::encodeAsURIComponent, "a b.c-_Z9", "a%20b%2Ec-_Z9"},
        {Additions::encodeAsURIComponent, "中", "%E4%B8%AD"},
        {Additions::URLEncodedString, "a b!*'();:@&=+$,/?%#[]",
         "a%20b%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"},
        {Additions::URLEncodedString, "x-y_z.~", "x-y_z.~"},
        {Additions::base64encode, "", ""},
        {Additions::base64encode, "中文", "5Lit5paH"},
        {Additions::escapeHTML, "<a href=\"x\">&</a>'", "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;'"},
        {Additions::unescapeHTML, "&lt;b&gt;&quot;&amp;amp;&nbsp;&", "<b>\"&amp;&nbsp;&"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.op(c.in), c.out);
    }
}

TEST(Utilities, QueryTexts) {
    // Both ';' and '&' separate pairs. A piece counts only with exactly one '=', so "c" and
    // "d=x=y" are dropped, and for a repeated name the last value wins (a is 3). That leaves a, b
    // and e. The escapes D6 D0 are decoded in the given encoding to 中.
    const Value q = Additions::queryDictionaryUsingEncoding("a=1;b=2&c&d=x=y&a=3&e=%D6%D0", TextEncoding::Gb18030);
    EXPECT_EQ(q.size(), 3u);
    EXPECT_EQ(q["a"].string(), "3");
    EXPECT_EQ(q["b"].string(), "2");
    EXPECT_EQ(q["e"].string(), "中");
    EXPECT_FALSE(q.contains("c"));
    EXPECT_FALSE(q.contains("d"));

    EXPECT_EQ(Additions::stringByAddingQueryDictionary("http://h/a", Value::dictionary({{"k", "a?b=c&d"}, {"n", 1}})),
              "http://h/a?k=a%3Fb%3Dc&d&n=1");
    // The address already has a '?', so the new pair is joined with '&'. In the next check an
    // empty dictionary still leaves a '?' at the end.
    EXPECT_EQ(Additions::stringByAddingQueryDictionary("http://h/a?x=1", Value::dictionary({{"k", "v"}})),
              "http://h/a?x=1&k=v");
    EXPECT_EQ(Additions::stringByAddingQueryDictionary("http://h/a", Value::dictionary()), "http://h/a?");
}

TEST(Utilities, VersionOrderTable) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    // A release ranks above its own alpha (1.2 over 1.2a5), and alpha numbers compare as numbers
    // (a5 below a10). The main part does not: 2.10 comes before 2.9, unlike in
    // CheckVersion::compareNumerically, so the two can't replace each other.
    const Case cases[] = {
        {"1.2", "1.2a5", 1}, {"1.2a5", "1.2a10", -1}, {"1.2a5", "1.2", -1},  {"1.2", "1.2", 0},
        {"2.10", "2.9", -1}, {"1.3", "1.2a9", 1},     {"1.2a7", "1.2a7", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(Additions::versionStringCompare(c.a, c.b), c.order);
    }
}

TEST(Utilities, BlankTests) {
    EXPECT_TRUE(NSStringUtils::isWhitespaceAndNewlines(""));
    // This test accepts line breaks and the wide space U+3000. The other one below refuses a text
    // with a line break, and both accept the empty text.
    EXPECT_TRUE(NSStringUtils::isWhitespaceAndNewlines(" \t\r\n\u3000"));
    EXPECT_FALSE(NSStringUtils::isWhitespaceAndNewlines(" a "));
    EXPECT_TRUE(NSStringUtils::isEmptyOrWhitespace(""));
    EXPECT_TRUE(NSStringUtils::isEmptyOrWhitespace(" \t "));
    EXPECT_FALSE(NSStringUtils::isEmptyOrWhitespace(" \n "));
    // A lone 0xff is not valid UTF-8 and counts as neither empty nor blank.
    EXPECT_FALSE(NSStringUtils::isEmptyOrWhitespace("\xff"));
}

// A null value gives the caller's default for each type tried here. A missing key differs by type:
// flags and integers become false and 0 whatever the default says, while texts and times return
// the default.
TEST(Utilities, DictionaryReadsWithDefaults) {
    const auto json = Value::fromJson(
        R"({"n":null,"b":"true","i":"42","l":9000000000,"s":"text","num":7,)"
        R"("t1":"Tue Mar 04 10:20:30 +0800 2014","t2":"Tue, 04 Mar 2014 02:20:30 +0000","bad":"yesterday"})");
    ASSERT_TRUE(json);
    const Value& d = *json;
    EXPECT_TRUE(Additions::getBoolValueForKeyDefaultValue(d, "n", true));
    EXPECT_TRUE(Additions::getBoolValueForKeyDefaultValue(d, "b", false));
    EXPECT_FALSE(Additions::getBoolValueForKeyDefaultValue(d, "absent", true));
    EXPECT_EQ(Additions::getIntValueForKeyDefaultValue(d, "n", 5), 5);
    EXPECT_EQ(Additions::getIntValueForKeyDefaultValue(d, "i", 5), 42);
    EXPECT_EQ(Additions::getIntValueForKeyDefaultValue(d, "absent", 5), 0);
    // 9000000000 doesn't fit into 32 bits, so this shows that the value isn't narrowed on the way.
    EXPECT_EQ(Additions::getLongLongValueValueForKeyDefaultValue(d, "l", 1), 9000000000LL);
    EXPECT_EQ(Additions::getLongLongValueValueForKeyDefaultValue(d, "n", 1), 1);
    EXPECT_EQ(Additions::getStringValueForKeyDefaultValue(d, "s", "d"), "text");
    EXPECT_EQ(Additions::getStringValueForKeyDefaultValue(d, "num", "d"), "7");
    EXPECT_EQ(Additions::getStringValueForKeyDefaultValue(d, "n", "d"), "d");
    EXPECT_EQ(Additions::getStringValueForKeyDefaultValue(d, "absent", "d"), "d");
    // Both date forms name one moment: 10:20:30 at +0800 is 02:20:30 UTC, or 1393899630 seconds. A
    // text that is no date gives the default.
    EXPECT_EQ(Additions::getTimeValueForKeyDefaultValue(d, "t1", -1), 1393899630);
    EXPECT_EQ(Additions::getTimeValueForKeyDefaultValue(d, "t2", -1), 1393899630);
    EXPECT_EQ(Additions::getTimeValueForKeyDefaultValue(d, "bad", -1), -1);
    EXPECT_EQ(Additions::getTimeValueForKeyDefaultValue(d, "absent", -1), -1);
}

TEST(Utilities, EnvelopeTable) {
    struct Case {
        const char* body;
        bool json, object, success, hasData;
        std::string msg;
    };
    // The answers build on each other: JSON, then an object, then the success code. An array is
    // JSON but has no code to read. Success doesn't promise data: a missing or null "data" is
    // still a success, so hasData() has to be asked separately.
    const Case cases[] = {
        {R"({"code":"A00006","msg":"","data":{"result":"true"}})", true, true, true, true, ""},
        {R"({"code":"A00006","msg":""})", true, true, true, false, ""},
        {R"({"code":"A00006","data":null})", true, true, true, false, ""},
        {R"({"code":"A40001","msg":"用户名已存在"})", true, true, false, false, "用户名已存在"},
        {R"(["A00006"])", true, false, false, false, ""},
        {"<html>error</html>", false, false, false, false, ""},
        {"", false, false, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto e = ReplyEnvelope::parse(c.body);
        EXPECT_EQ(e.isJson(), c.json);
        EXPECT_EQ(e.isObject(), c.object);
        EXPECT_EQ(e.isSuccess(), c.success);
        EXPECT_EQ(e.hasData(), c.hasData);
        EXPECT_EQ(e.msg(), c.msg);
        if (!c.json) {
            EXPECT_FALSE(e.parseError().empty());
        }
    }
    // The total is the server's figure and not the length of the list: 31 here, with two records
    // in this reply.
    const auto list = ReplyEnvelope::parse(R"({"code":"A00006","data":{"totalNumber":31,"results":[{},{"a":1}]}})");
    EXPECT_EQ(list.totalNumber(), 31);
    ASSERT_TRUE(list.hasResults());
    EXPECT_EQ(list.results().size(), 2u);
}

TEST(Utilities, AlertCallbacksPerAlert) {
    struct Heard {
        std::vector<int> dismissed;
        int cancelled = 0;
    };
    // The callbacks hold references to these, so they have to be declared before the alerts and
    // outlive the taps.
    Heard first, second;
    auto a = AlertViewBlocks::showAlertViewWithTitleMessageCancelButtonTitleOtherButtonTitlesOnDismissOnCancel(
        "提示", "一", "取消", {"甲", "乙"}, [&](int i) { first.dismissed.push_back(i); }, [&] { ++first.cancelled; });
    auto b = AlertViewBlocks::showAlertViewWithTitleMessageCancelButtonTitleOtherButtonTitlesOnDismissOnCancel(
        "提示", "二", "取消", {"丙"}, [&](int i) { second.dismissed.push_back(i); }, [&] { ++second.cancelled; });
    EXPECT_EQ(a->buttonTitleAtIndex(0), "取消");
    EXPECT_EQ(a->buttonTitleAtIndex(2), "乙");
    EXPECT_EQ(AlertViewBlocks::pendingCount(), 2u);
    // The first alert still has its own callbacks after the second was shown.
    ASSERT_TRUE(a->tapButtonAtIndex(2));
    // The dismiss callback counts without the cancel button: button 2 of the alert arrives as 1.
    // Button 0 goes to the cancel callback instead.
    EXPECT_EQ(first.dismissed, std::vector<int>{1});
    EXPECT_TRUE(second.dismissed.empty());
    ASSERT_TRUE(b->tapButtonAtIndex(0));
    EXPECT_EQ(second.cancelled, 1);
    EXPECT_EQ(first.cancelled, 0);
    // Callbacks are dropped once their alert is closed; entries that stayed would pile up over the
    // life of the program.
    EXPECT_EQ(AlertViewBlocks::pendingCount(), 0u);

    Heard third;
    auto c = AlertViewBlocks::showAlertViewWithTitleMessageCancelButtonTitleOtherButtonTitlesOnDismissOnCancel(
        "", "", "取消", {"甲", "乙"}, [&](int i) { third.dismissed.push_back(i); }, [&] { ++third.cancelled; });
    ASSERT_TRUE(platform::ui::UiTesting::tapAlertButton(1));
    EXPECT_EQ(third.dismissed, std::vector<int>{0});
}

// Nothing here opens an address that leaves the program: each says so in one alert, naming what
// is missing and the number or the address (a secret parameter masked).
TEST(Utilities, OutsideAddressesNothingOpensSaySo) {
    struct Case {
        const char* address;
        const char* message;
    };
    const Case cases[] = {
        {"tel://400-820-5566", "没有可以拨打电话的应用：400-820-5566"},
        {"tel:4008205566", "没有可以拨打电话的应用：4008205566"},
        {"http://x.example/a", "没有可以打开这个地址的浏览器：http://x.example/a"},
        {"HTTPS://x.example/p?uid=5&pwd=ab12", "没有可以打开这个地址的浏览器：HTTPS://x.example/p?uid=5&pwd=******"},
        {"alipay://pay?o=1", "没有可以打开这个地址的应用：alipay://pay?o=1"},
    };
    auto& app = platform::ui::Application::sharedApplication();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const size_t opened = app.openedURLs().size();
        // False means that nothing took the address, although the attempt is still listed in
        // openedURLs.
        EXPECT_FALSE(OutsideAddress::open(c.address));
        ASSERT_EQ(app.openedURLs().size(), opened + 1);
        EXPECT_EQ(app.openedURLs().back(), c.address);
        const auto alerts = platform::ui::UiTesting::findByClass("AlertView");
        ASSERT_EQ(alerts.size(), 1u);
        const auto alert = std::dynamic_pointer_cast<platform::ui::AlertView>(alerts[0]);
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message(), c.message);
        // The text can also be had without an attempt to open, and both ways must give the same
        // wording.
        EXPECT_EQ(OutsideAddress::notOpenedMessage(c.address), c.message);
        // Closed within the pass, because the next row expects to find exactly one alert.
        ASSERT_TRUE(alert->tapButtonAtIndex(0));
        EXPECT_TRUE(platform::ui::UiTesting::findByClass("AlertView").empty());
    }
}
