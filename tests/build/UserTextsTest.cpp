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

TEST(UserTexts, EachTextAndConstantIsDeclaredOnce) { EXPECT_EQ(vocabulary::declarationFault(kTextHeaders, 50u), ""); }

TEST(UserTexts, DeclaredTextsAreNotWrittenOutElsewhere) {
    const std::vector<std::string> places =
        vocabulary::textsWrittenOutElsewhere(vocabulary::declared(kTextHeaders), kTextHeaders);
    EXPECT_TRUE(places.empty()) << "use the declared constant instead of the text:\n" << joined(places);
}

}  // namespace
