// The texts the user reads that several places show are declared once, in the module headers
// <Module>Texts.h, and nowhere else written out: a wording changed in one place only shows the
// user two wordings of one message.
#include "build/Vocabulary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vocabulary::joined;

namespace {

constexpr const char* kTextHeaders = "Texts.h";

TEST(UserTexts, EachTextAndConstantIsDeclaredOnce) {
    const vocabulary::Declared declared = vocabulary::declared(kTextHeaders);
    EXPECT_GE(declared.byValue.size(), 50u) << "the module headers were not found below " << CORVINA_SOURCES;
    const std::vector<std::string> twice = vocabulary::declaredTwice(declared);
    EXPECT_TRUE(twice.empty()) << "declared more than once:\n" << joined(twice);
}

TEST(UserTexts, DeclaredTextsAreNotWrittenOutElsewhere) {
    const std::vector<std::string> places =
        vocabulary::textsWrittenOutElsewhere(vocabulary::declared(kTextHeaders), kTextHeaders);
    EXPECT_TRUE(places.empty()) << "use the declared constant instead of the text:\n" << joined(places);
}

}  // namespace
