// Notification names are declared once, in each module's <Module>Notifications.h, and call
// sites use the declared constants: a misspelt text at a post or observe site compiles and
// silently cuts a feature off, a misspelt constant does not compile.
#include "build/SourceScan.h"
#include "build/Vocabulary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vocabulary::joined;

namespace {

constexpr const char* kNotificationHeaders = "Notifications.h";

// The calls that post or observe a notification by name, and which of their arguments may be
// that name (removeObserversOf(owner, name); observe(screen, name, handler)).
const std::vector<vocabulary::Call> kNameCalls = {
    {"post", 0, 0},     {"addObserver", 0, 0}, {"removeObserversOf", 0, 1}, {"observe", 0, 1}, {"stopObserving", 0, 0},
    {"postLine", 0, 0}, {"relay", 0, 0},
};

bool everyFile(const std::string&) { return true; }

TEST(NotificationNames, EachNameAndConstantIsDeclaredOnce) {
    EXPECT_EQ(vocabulary::declarationFault(kNotificationHeaders, 50u), "");
}

TEST(NotificationNames, PostAndObserveSitesNameNoLiteral) {
    const std::vector<std::string> sites =
        vocabulary::literalsAtCallsInSources(kNotificationHeaders, kNameCalls, everyFile);
    EXPECT_TRUE(sites.empty()) << "declare these names in the module's <Module>Notifications.h and use the constant:\n"
                               << joined(sites);
}

TEST(NotificationNames, DeclaredNamesAreNotWrittenOutElsewhere) {
    const std::vector<std::string> places =
        vocabulary::textsWrittenOutElsewhere(vocabulary::declared(kNotificationHeaders), kNotificationHeaders);
    EXPECT_TRUE(places.empty()) << "use the declared constant instead of the text:\n" << joined(places);
}

// The scan itself: what counts as a literal name at a site, and what does not.
TEST(NotificationNames, ScanFindsLiteralNamesOnlyInCode) {
    struct Case {
        const char* code;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {R"(center.post("A");)", {"1 post(\"A\")"}},
        {"nc->addObserver(\n  \"B\", this, cb);", {"2 addObserver(\"B\")"}},
        {R"(center.removeObserversOf(this, "C");)", {"1 removeObserversOf(\"C\")"}},
        {R"(observe(*this, "D", &X::y);)", {"1 observe(\"D\")"}},
        {R"(center.post(kName, "an object text");)", {}},
        {R"(center.post(notification::kA, Value::dictionary({{"key", "v"}}));)", {}},
        {"// center.post(\"E\");\n/* addObserver(\"F\", this, cb); */", {}},
        {R"--(const char* s = "post(\"G\")"; repost("H"); post_("I");)--", {}},
        {R"--(auto r = R"x(post("J"))x"; center.post(r);)--", {}},
        {R"(center.post("K" "L");)", {"1 post(\"K\" \"L\")"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vocabulary::literalsAtCalls(sourcescan::withoutComments(c.code), kNameCalls), c.expected) << c.code;
}

}  // namespace
